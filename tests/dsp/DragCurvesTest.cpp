// A drag adds the moved band onto the cached product of the others in one
// pass. Every band type and edge code (all passes without a level, zeros of
// the response on the axis, sections without a level curve) must give what a
// fresh build of the channel gives.

#include "dsp/ChannelCurves.h"
#include "support/CurveSizing.h"

#include "device/ParameterRecord.h"
#include "session/ChannelRecordCurves.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>

namespace olvo {
namespace {

constexpr int kDevice = 3;

struct Code {
    int type, freq, qCode, gainByte;
};

void SetBand(ParameterRecord& rec, int band, const Code& c)
{
    rec.Cell(param::InputPeqType, 0, band) = static_cast<uint8_t>(c.type);
    rec.Cell(param::InputPeqFreqHigh, 0, band) = static_cast<uint8_t>(c.freq >> 8);
    rec.Cell(param::InputPeqFreqLow, 0, band) = static_cast<uint8_t>(c.freq & 255);
    rec.Cell(param::InputPeqQ, 0, band) = static_cast<uint8_t>(c.qCode);
    rec.Cell(param::InputPeqGain, 0, band) = static_cast<uint8_t>(c.gainByte);
}

void BuildAll(ResponseCurves& curves, const ParameterRecord& rec)
{
    for (int b = 0; b < 31; ++b)
        ComputePeqBandCurve(curves, kDevice, rec, 0, b);
    BuildPlotCurves(curves, kDevice, 0, rec, {});
}

TEST(DragCurves, AnyBandTypeDraggedMatchesAFreshBuild)
{
    std::vector<Code> codes;
    const int freqs[] = {1, 20, 1000, 12000, 23999, 24000};
    const int qCodes[] = {0, 18, 255};
    const int gains[] = {0, 31, 60, 128 + 42};
    int n = 0;
    for (int type = 0; type <= 18; ++type)
        for (int q : qCodes)
            for (int g : gains)
                codes.push_back({type, freqs[n++ % 6], q, g});

    ParameterRecord rec;
    for (int b = 0; b < 31; ++b)
        SetBand(rec, b, codes[static_cast<size_t>(11 * b + 2) % codes.size()]);
    ResponseCurves curves, fresh;
    test::SizeAllChannels(curves, kDevice, true);
    test::SizeAllChannels(fresh, kDevice, true);
    for (size_t c = 0; c < codes.size(); ++c) {
        SetBand(rec, 5, {0, 1000, 18, 42});
        BuildAll(curves, rec);
        SetBand(rec, 5, codes[c]);   // the drag: band 5 alone changes
        ComputePeqBandCurve(curves, kDevice, rec, 0, 5);
        BuildPlotCurves(curves, kDevice, 0, rec, {});

        // A device build keeps no cache: every section computed whole.
        for (int b = 0; b < 31; ++b)
            ComputePeqBandCurve(fresh, kDevice, rec, 0, b);
        std::array<ChannelBuildParams, kCurveChannels> params{};
        params[0] = ReadChannelBuild(rec, 0);
        BuildDeviceCurves(fresh, kDevice, params, {}, 1);
        const DeviceCurves& got = curves.Device(kDevice);
        const DeviceCurves& want = fresh.Device(kDevice);
        for (const auto& [g, w] : {std::pair{&got.TotalMagnitude[0], &want.TotalMagnitude[0]},
                                   std::pair{&got.InEqMagnitude[0], &want.InEqMagnitude[0]}}) {
            ASSERT_EQ(g->size(), w->size());
            for (size_t i = 0; i < w->size(); ++i)
                ASSERT_NEAR((*g)[i], (*w)[i], 1e-9 + 1e-6 * std::abs((*w)[i])) << c << "/" << i;
        }
        for (const auto& [g, w] : {std::pair{&got.TotalPhase[0], &want.TotalPhase[0]},
                                   std::pair{&got.InEqPhase[0], &want.InEqPhase[0]}}) {
            ASSERT_EQ(g->size(), w->size());
            for (size_t i = 0; i < w->size(); ++i)
                ASSERT_LE(std::abs(std::remainder((*g)[i] - (*w)[i], 360.0)), 1e-4) << c << "/" << i;
        }
    }
}

} // namespace
} // namespace olvo
