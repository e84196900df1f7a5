// Curves on demand: a window's hold computes the curves it shows, equal to
// the bit to a whole computation from the images, follows every change of
// them and frees them at its end; a device no window shows keeps no curves
// and a change of it builds none.

#include "session/DeviceSession.h"

#include "device/ProgramSettings.h"
#include "platform/DspToolObject.h"
#include "support/FakeRequester.h"
#include "support/FreshCurves.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace olvo {
namespace {

// Slot with a hold in most cases; kOther is the second device, used to check that storage and
// signals stay per device.
constexpr int kSlot = 3;
constexpr int kOther = 5;
// Bytes of one stored curve, used to size what an imported magnitude and phase pair occupies.
constexpr size_t kCurveBytes = kCurvePoints * sizeof(float);

class CurveHoldTest : public ::testing::Test {
protected:
    CurveHoldTest()
    {
        // Both slots are made present and active with model 4, reset to factory, then shaped, so
        // every channel has its own nonzero response before any hold exists.
        test::Attach(fake, session);
        session.SetFftObject(&fft);
        for (int slot : {kSlot, kOther}) {
            DeviceRecord& d = test::Access(session).Devices()[slot];
            d.Present = true;
            d.Active = true;
            d.ModelCode = 4;
            session.ResetDeviceToFactory(slot);
            Shape(slot);
        }
    }

    // Bands with gain on every channel, every input EQ mode and output
    // crossover mode, crossover filters and FIR taps of their own on every
    // channel: no two channels' curves agree.
    void Shape(int slot)
    {
        // The enable masks are cleared and input polarity gets bit 1 set, so the curves come from
        // the fields written below.
        ParameterRecord& r = test::Access(session).Images().Parameters(slot);
        r.Elem(param::InputEqOnMask, 0) = 0;
        r.Elem(param::OutputEqOnMask, 0) = 0;
        r.Elem(param::InputFirOnMask, 0) = 0;
        r.Elem(param::OutputFirOnMask, 0) = 0;
        r.Elem(param::InputPolarityMask, 0) = 0x02;
        for (int c = 0; c < kMaxChannels; ++c) {
            // Channels 0 to 3 are inputs and the rest outputs; row is the index within its side,
            // so channel 6 is output row 2.
            const bool input = c < 4;
            const int row = input ? c : c - 4;
            if (input) {
                r.Elem(param::InputEqMode, c) = static_cast<uint8_t>(c);
            } else {
                // Output rows cycle through four crossover modes; HP slopes run from 2 to 9 and LP
                // slopes from 7 to 14 over rows 0 to 7.
                r.Elem(param::OutputXoverMode, row) = static_cast<uint8_t>(row % 4);
                r.Elem(param::OutputHpSlope, row) = static_cast<uint8_t>(2 + row);
                r.Elem(param::OutputLpSlope, row) = static_cast<uint8_t>(7 + row);
                r.Elem(param::OutputHpShape, row) = static_cast<uint8_t>(15 + row % 8);
                r.Elem(param::OutputLpShape, row) = static_cast<uint8_t>(16 + row % 7);
                // HP corners run 60, 70 … 130 and LP corners 9000, 8500 … 5500 across rows 0 to 7.
                r.SetWord(param::OutputHpFreqHigh, param::OutputHpFreqLow, 0, row, 60 + 10 * row);
                r.SetWord(param::OutputLpFreqHigh, param::OutputLpFreqLow, 0, row, 9000 - 500 * row);
            }
            for (int band = 0; band < (input ? 12 : 6); ++band) {
                // Band frequency is 90·(c+1)·(band+1): channel 0 band 0 gives 90, channel 3 band
                // 11 gives 4320.
                r.SetWord(input ? param::InputPeqFreqHigh : param::OutputPeqFreqHigh,
                          input ? param::InputPeqFreqLow : param::OutputPeqFreqLow, row, band, 90 * (c + 1) * (band + 1));
                r.Cell(input ? param::InputPeqGain : param::OutputPeqGain, row, band) =
                    static_cast<uint8_t>(30 + ((c + band) % 7 - 3) * 3);
                r.Cell(input ? param::InputPeqQ : param::OutputPeqQ, row, band) = static_cast<uint8_t>(10 + band);
                r.Cell(input ? param::InputPeqType : param::OutputPeqType, row, band) =
                    static_cast<uint8_t>((c + band) % 17);
            }
        }
        DeviceWorkRecord& w = test::Access(session).Images().Work(slot);
        for (int c = 0; c < kMaxChannels; ++c) {
            for (int t = 0; t < kFirTapsPerChannel; ++t) {
                // Each channel has one large tap at index 3·c and pseudo-varied taps elsewhere in
                // −20000 to 19999; for example tap 1 of channel 0 is 7919 − 20000 = −12081.
                w.FirTap(t, c) = t == 3 * c ? 1500000 : (t * 7919 + c * 104729) % 40000 - 20000;
            }
        }
    }

    // Every curve a window may read of the channel, against a whole computation.
    void ExpectSameAsAWholeComputation(int slot, int channel)
    {
        // A separate ResponseCurves is computed from the same images, and the session's held
        // curves must match it exactly, point for point.
        const std::unique_ptr<ResponseCurves> fresh = test::FreshDeviceCurves(session, slot, &fft);
        const DeviceCurves& got = session.Curves().Device(slot);
        const DeviceCurves& want = fresh->Device(slot);
        const auto c = static_cast<size_t>(channel);
        EXPECT_EQ(got.TotalMagnitude[c], want.TotalMagnitude[c]);
        EXPECT_EQ(got.TotalPhase[c], want.TotalPhase[c]);
        EXPECT_EQ(got.FirMagnitude[c], want.FirMagnitude[c]);
        EXPECT_EQ(got.FirPhase[c], want.FirPhase[c]);
        // Input channels carry the input EQ curves and output channels the HP and LP crossover
        // curves, so each side is checked on the members it owns.
        if (channel < 4) {
            EXPECT_EQ(got.InEqMagnitude[c], want.InEqMagnitude[c]);
            EXPECT_EQ(got.InEqPhase[c], want.InEqPhase[c]);
            EXPECT_EQ(got.InEq7Magnitude[c], want.InEq7Magnitude[c]);
            EXPECT_EQ(got.InEq7Phase[c], want.InEq7Phase[c]);
        } else {
            for (int isLP = 0; isLP < 2; ++isLP) {
                const auto x = static_cast<size_t>(XoverSlot(channel, isLP));
                EXPECT_EQ(got.XoverMagnitude[x], want.XoverMagnitude[x]);
                EXPECT_EQ(got.XoverPhase[x], want.XoverPhase[x]);
            }
        }
        // The program was built, not left flat.
        EXPECT_NE(got.TotalMagnitude[c], Curve(kCurvePoints, 0.0f));
    }

    // Curve bytes the session keeps for one slot; zero means nothing is sized for that device.
    size_t Storage(int slot) const { return session.Curves().StorageBytes(slot); }

    ProgramSettings settings;
    test::FakeRequester fake;
    DspToolObject fft;
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
};

TEST_F(CurveHoldTest, NoWindowNoCurves)
{
    // Every device here is present, shaped and reset, yet none is shown, so nothing is stored.
    EXPECT_EQ(session.Curves().StorageBytes(), 0u) << "devices present, shaped and reset, but shown nowhere";
    for (int c = 0; c < kMaxChannels; ++c) {
        EXPECT_FALSE(session.CurvesKept(kSlot, c));
    }
}

TEST_F(CurveHoldTest, AWindowsCurvesEqualAWholeComputationBitForBit)
{
    struct Case {
        const char* what;
        int channel;   // -1: the whole device
    };
    const Case cases[] = {
        {"input, PEQ only", 0}, {"input, two sections", 1}, {"input with its FIR", 2}, {"input, FIR and two sections", 3},
        {"output, filter crossover", 4}, {"output, FIR crossover", 5}, {"output, windowed FIR", 6},
        {"output, FIR and shaped crossover", 7}, {"the whole device", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        QSignalSpy built(&session, &DeviceSession::ChannelCurvesChanged);
        {
            // A negative channel takes the whole-device hold; the hold is const and lives until
            // the end of the inner block.
            const CurveHold hold =
                k.channel < 0 ? session.HoldDeviceCurves(kSlot) : session.HoldChannelCurves(kSlot, k.channel);
            // The first hold computes the curves itself, so taking it emits no
            // ChannelCurvesChanged.
            EXPECT_EQ(built.count(), 0) << "no other window showed them";
            for (int c = 0; c < kMaxChannels; ++c) {
                const bool held = k.channel < 0 || c == k.channel;
                EXPECT_EQ(session.CurvesKept(kSlot, c), held) << c;
                if (held) {
                    ExpectSameAsAWholeComputation(kSlot, c);
                }
            }
            // Holding one device leaves the other device's storage empty.
            EXPECT_EQ(Storage(kOther), 0u);

            // Held curves follow an edit of the channel, a new program and new taps.
            const int channel = k.channel < 0 ? 9 : k.channel;
            const bool input = channel < 4;
            // Gain of band 2 is set to 52, then a recalled program changes band 0's type, then a
            // FIR with a single nonzero tap at 17 is set. After each step the held curves must
            // again equal a whole computation.
            session.SetParameterCell(kSlot, input ? param::InputPeqGain : param::OutputPeqGain,
                                     input ? channel : channel - 4, 2, 52);
            ExpectSameAsAWholeComputation(kSlot, channel);
            ParameterRecord program = session.Parameters(kSlot);
            program.Cell(input ? param::InputPeqType : param::OutputPeqType, input ? channel : channel - 4, 0) = 14;
            session.ReplaceImages(kSlot, kFromRecall, ImageSet{.parameters = program});
            ExpectSameAsAWholeComputation(kSlot, channel);
            std::vector<int32_t> taps(kFirTapsPerChannel, 0);
            taps[17] = 2097152;
            session.SetChannelFir(kSlot, channel, taps);
            ExpectSameAsAWholeComputation(kSlot, channel);
        }
        // The hold's end frees every curve of the slot.
        EXPECT_EQ(Storage(kSlot), 0u);
        // The edits above changed the program and taps, so the slot is shaped again before the
        // next case.
        Shape(kSlot);
    }
}

TEST_F(CurveHoldTest, TheLastHoldsEndFreesTheStorage)
{
    CurveHold output = session.HoldChannelCurves(kSlot, 4);
    // Storage of a single output channel, the unit the later checks compare against.
    const size_t oneChannel = Storage(kSlot);
    EXPECT_GT(oneChannel, 0u);
    {
        CurveHold device = session.HoldDeviceCurves(kSlot);
        // A whole-device hold stores more than eight times one channel's curves.
        EXPECT_GT(Storage(kSlot), 8 * oneChannel);
        // Reading a band's own curves gives it storage; the end frees it too.
        EXPECT_EQ(session.Curves().Device(kSlot).BandMagnitude[BandSlot(1, 4)].size(), size_t(kCurvePoints));
        // Releasing the device hold drops the storage back to one channel, and the released hold
        // reports no channels.
        device.Release();
        EXPECT_EQ(Storage(kSlot), oneChannel) << "channel 4 is still held";
        EXPECT_EQ(device.Channels(), 0);
    }
    EXPECT_TRUE(session.CurvesKept(kSlot, 4));

    // A hold moves: the curves stay; a hold of another channel in its place
    // lets the first go.
    CurveHold moved;
    // Move assignment hands channel 4 to moved: the source then holds nothing and the storage is
    // unchanged.
    moved = std::move(output);
    EXPECT_EQ(output.Channels(), 0);
    EXPECT_EQ(Storage(kSlot), oneChannel);
    // Assigning a new hold releases channel 4 and keeps channel 6; both are outputs, so the
    // storage is the same size.
    moved = session.HoldChannelCurves(kSlot, 6);
    EXPECT_FALSE(session.CurvesKept(kSlot, 4));
    EXPECT_TRUE(session.CurvesKept(kSlot, 6));
    EXPECT_EQ(Storage(kSlot), oneChannel);
    // Two windows on one channel: the curves stay until both have gone.
    CurveHold second = session.HoldChannelCurves(kSlot, 6);
    moved.Release();
    EXPECT_TRUE(session.CurvesKept(kSlot, 6));
    second.Release();
    EXPECT_EQ(session.Curves().StorageBytes(), 0u);

    // Channel 12 and slot 33 are out of range and throw, leaving no storage behind.
    EXPECT_THROW((void)session.HoldChannelCurves(kSlot, 12), std::out_of_range);
    EXPECT_THROW((void)session.HoldDeviceCurves(33), std::out_of_range);
    EXPECT_EQ(session.Curves().StorageBytes(), 0u);
}

TEST(CurveHold, OutlivingItsSessionDoesNothing)
{
    ProgramSettings settings;
    test::FakeRequester fake;
    auto session = std::make_unique<DeviceSession>(DeviceSessionSetup{.settings = &settings, .requester = &fake});
    // The hold is taken on slot 1 of a session whose devices were never set up.
    CurveHold hold = session->HoldChannelCurves(1, 0);
    EXPECT_TRUE(session->CurvesKept(1, 0));
    // The session is destroyed before the hold; the later Release must do nothing, and the hold
    // then reports no channels.
    session.reset();
    hold.Release();
    EXPECT_EQ(hold.Channels(), 0);
}

TEST_F(CurveHoldTest, AChangeOnADeviceNobodyShowsBuildsNoCurves)
{
    // Another device's window: only its channel is built, and only on its changes.
    const CurveHold elsewhere = session.HoldChannelCurves(kOther, 1);
    std::vector<std::string> built;
    QObject::connect(&session, &DeviceSession::ChannelCurvesChanged, [&built](int slot, int channel) {
        built.push_back(std::to_string(slot) + ":" + std::to_string(channel));
    });
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // Each change targets kSlot, covering field and mask edits, replaced images, FIR changes,
    // resets and explicit recompute calls; none may emit a signal or size storage.
    const Change changes[] = {
        {"a field edit", [&] { session.SetParameterCell(kSlot, param::InputPeqGain, 1, 0, 44); }},
        {"a mask of every channel", [&] { session.SetParameterCell(kSlot, param::OutputPolarityMask, 0, 0, 0x0F); }},
        {"the poll's re-read records",
         [&] {
             ParameterRecord program = session.Parameters(kSlot);
             program.Elem(param::OutputXoverMode, 2) = 3;
             session.ReplaceImages(kSlot, kFromEdit, ImageSet{.settings = session.Settings(kSlot), .parameters = program});
         }},
        {"a recalled program with its FIRs",
         [&] {
             session.ReplaceImages(kSlot, kFromRecall,
                                   ImageSet{.parameters = session.Parameters(kSlot), .work = session.Work(kSlot)});
         }},
        {"new taps", [&] { session.SetChannelFir(kSlot, 5, std::vector<int32_t>(kFirTapsPerChannel, 9)); }},
        {"a FIR copy", [&] { session.CopyChannelFir(kSlot, 5, 6); }},
        {"a flat FIR", [&] { session.ResetChannelEq(kSlot, 2); }},
        {"a factory reset", [&] { session.ResetDeviceToFactory(kSlot); }},
        {"an imported response shown", [&] { session.SetImportedResponseShown(kSlot, 3, true); }},
        {"a redraw asked for", [&] {
             session.RecomputeChannelCurves(kSlot, 0);
             session.RecomputeDeviceCurves(kSlot);
             session.RecomputeFirResponse(kSlot, 4);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        built.clear();
        change.make();
        EXPECT_TRUE(built.empty());
        EXPECT_EQ(Storage(kSlot), 0u);
    }

    // A replaced program on the shown device rebuilds only its held channel, giving exactly one
    // "5:1".
    session.ReplaceImages(kOther, kFromEdit, ImageSet{.parameters = session.Parameters(kOther)});
    EXPECT_EQ(built, std::vector<std::string>{"5:1"});
    EXPECT_EQ(Storage(kOther), session.Curves().StorageBytes()) << "the one held channel, nothing else";

    // On the shown device too, only the channel on show is built.
    const size_t oneChannel = Storage(kOther);
    built.clear();
    // Output polarity, an output PEQ gain and channel 2's FIR do not touch input channel 1, so
    // nothing is rebuilt.
    session.SetParameterCell(kOther, param::OutputPolarityMask, 0, 0, 0x01);
    session.SetParameterCell(kOther, param::OutputPeqGain, 3, 0, 40);
    session.SetChannelFir(kOther, 2, std::vector<int32_t>(kFirTapsPerChannel, 5));
    EXPECT_TRUE(built.empty());
    // The input polarity mask concerns every input, and the PEQ gain is on row 1; each edit
    // rebuilds channel 1 once, so the storage stays one channel's.
    session.SetParameterCell(kOther, param::InputPolarityMask, 0, 0, 0x05);
    session.SetParameterCell(kOther, param::InputPeqGain, 1, 4, 40);
    EXPECT_EQ(built, (std::vector<std::string>{"5:1", "5:1"}));
    EXPECT_EQ(session.Curves().StorageBytes(), oneChannel);
}

TEST_F(CurveHoldTest, ImportedResponsesStayWithoutAWindowAndLeaveWithTheDevice)
{
    // The import keeps its magnitude and phase even with no hold, as two curves of kCurveBytes
    // each.
    session.SetImportedResponse(kSlot, 2, Curve(kCurvePoints, -4.0f), Curve(kCurvePoints, 0.5f));
    EXPECT_EQ(Storage(kSlot), 2 * kCurveBytes) << "what the files store is kept as imported";
    session.SetImportedResponseShown(kSlot, 2, true);
    {
        const CurveHold hold = session.HoldChannelCurves(kSlot, 2);
        // With the import shown, the held channel 2 curves still match a whole computation.
        ExpectSameAsAWholeComputation(kSlot, 2);
    }
    EXPECT_EQ(session.Curves().ImportedMagnitude(kSlot, 2), Curve(kCurvePoints, -4.0f));
    EXPECT_EQ(session.Curves().ImportedMagnitude(kSlot, 3), Curve(kCurvePoints, 0.0f)) << "none imported: zeros";
    // Clearing the device drops its imported curves, which then read as zeros.
    session.ClearDevice(kSlot);
    EXPECT_EQ(Storage(kSlot), 0u);
    EXPECT_EQ(session.Curves().ImportedPhase(kSlot, 2), Curve(kCurvePoints, 0.0f));
}

} // namespace
} // namespace olvo
