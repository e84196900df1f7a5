/*
 * Works out each channel's filter latency from the image and aligns the linked channels of the
 * side the panel shows to the largest of them. AlignLinkedLatency reads each latency through
 * ChannelLatency and derives each channel's added delay and display text. It warns for each
 * channel whose added delay is over the cap. It stores and sends a delay only when it differs from
 * the one in the image, and it always updates the panel for every channel.
 */
#include "channel/LatencyAlign.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "device/BitPacking.h"
#include "device/DeviceRequester.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace olvo {

namespace {

// Milliseconds per sample at 48 kHz.
constexpr double kMsPerSample = 0.02083332;
constexpr int kSamplesPerMs = 48;
constexpr int kInputAlignKind = 3;
constexpr int kOutputAlignKind = 4;

} // namespace

QString LatencyText(int samples)
{
    // Rounds to three decimals: 100 samples give 2.083332 ms, which becomes 2.083. A longer text
    // such as 20.833, from 1000 samples, loses its last character.
    const double ms = std::round(samples * kMsPerSample * 1000.0) / 1000.0;
    QString text = FormatNumber(ms);
    if (text.size() > 5) {
        text.chop(1);
    }
    return text;
}

LatencyAlign::LatencyAlign(DeviceSession& session, LatencyPanel& panel) : session_(session), panel_(panel)
{
}

// On outputs, crossover mode 1 counts the FIR latency word only when either latency flag is set.
// Modes 2 and 3 count it unless the output's bit in OutputFirOnMask is set, and any other mode
// gives 0. On inputs, only modes 2 and 3 with a clear InputFirOnMask bit count the word.
int LatencyAlign::ChannelLatency(int slot, bool outputs, int k) const
{
    const ParameterRecord& r = session_.Parameters(slot);
    if (outputs) {
        const int word = r.Word(param::OutputFirLatencyHigh, param::OutputFirLatencyLow, 0, k);
        switch (r.Elem(param::OutputXoverMode, k)) {
        case 1:
            return r.Elem(param::OutputLatency19Flag, k) != 0 || r.Elem(param::OutputLatency40Flag, k) != 0 ? word : 0;
        case 2:
        case 3:
            return GetBit(k, r[param::OutputFirOnMask.record]) != 0 ? 0 : word;
        default:
            return 0;
        }
    }
    const int mode = r.Elem(param::InputEqMode, k);
    if ((mode != 2 && mode != 3) || GetBit(k, r[param::InputFirOnMask.record]) != 0) {
        return 0;
    }
    return r.Word(param::InputFirLatencyHigh, param::InputFirLatencyLow, 0, k);
}

void LatencyAlign::AlignLinkedLatency(int slot)
{
    const bool outputs = panel_.LatencySide(slot) != 0;
    const int n = outputs ? session_.Devices().GetOutputCount(slot) : session_.Devices().GetInputCount(slot);
    const int cap = outputs ? kOutputLatencyCap : kInputLatencyCap;
    const ParamField& linkMask = outputs ? param::LatencyLinkMask : param::LatencyLinkOn;
    const ParamField& wholeMs = outputs ? param::LatencyBytesC : param::LatencyBytesA;
    const ParamField& restSamples = outputs ? param::LatencyBytesD : param::LatencyBytesB;
    const uint8_t mask = session_.Parameters(slot)[linkMask.record];

    // A negative channel count gives empty vectors and loops that do not run.
    std::vector<int> latency(static_cast<size_t>(std::max(n, 0)));
    int largest = 0;
    int linked = 0;
    for (int k = 0; k < n; ++k) {
        latency[static_cast<size_t>(k)] = ChannelLatency(slot, outputs, k);
        if (GetBit(k, mask) != 0) {
            ++linked;
            largest = std::max(largest, latency[static_cast<size_t>(k)]);
        }
    }
    // With fewer than two linked channels there is nothing to align, so every channel keeps its
    // own latency and gets no added delay.
    if (linked < 2) {
        largest = 0;
    }
    std::vector<int> added(latency.size());
    std::vector<QString> text(latency.size());
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const bool align = GetBit(k, mask) != 0 && largest > 0;
        // Example: linked latencies of 100 and 40 samples give largest 100, added delays of 0 and
        // 60, and both channels show the text for 100 samples.
        added[i] = align ? largest - latency[i] : 0;
        text[i] = LatencyText(align ? largest : latency[i]);
    }
    for (int k = 0; k < n; ++k) {
        if (added[static_cast<size_t>(k)] > cap) {
            ShowMessage(GetLanguageText(QStringLiteral("StrMsgAlignDelay")) +
                            (outputs ? QStringLiteral(" 19 ms") : QStringLiteral(" 40 ms")),
                        GetLanguageText(QStringLiteral("StrLantencyLinkLC")), MessageIcon::Exclamation);
        }
    }
    // While sending is suspended, the image and the device are left alone but the panel is still
    // updated.
    const bool suppressed = session_.Links().SuspendDeviceSend;
    for (int k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        if (!suppressed) {
            const ParameterRecord& r = session_.Parameters(slot);
            // The stored delay is whole milliseconds times 48 plus the leftover samples; only a
            // delay that differs is written.
            const int stored = r.Elem(wholeMs, k) * kSamplesPerMs + r.Elem(restSamples, k);
            if (stored != added[i]) {
                // The value is clamped and then split: 60 becomes 1 ms and 12 samples, and 1000 on
                // outputs is capped at 912, which is 19 ms and 0 samples.
                const int value = std::clamp(added[i], 0, cap);
                const auto ms = static_cast<uint8_t>(value / kSamplesPerMs);
                const auto rest = static_cast<uint8_t>(value % kSamplesPerMs);
                session_.SetParameterCell(slot, wholeMs, 0, k, ms, WriteMode::ImageOnly);
                session_.SetParameterCell(slot, restSamples, 0, k, rest, WriteMode::ImageOnly);
                session_.SendCommand(slot, kCmdDelay,
                                     DeviceParams{static_cast<uint8_t>(outputs ? kOutputAlignKind : kInputAlignKind),
                                                  static_cast<uint8_t>(k), ms, rest, 0, 0, 0, 0});
                if (outputs) {
                    // Only outputs carry an edited mark.
                    session_.SetWorkWord(slot, WorkWord::OutputMark, k, 1);
                }
            }
        }
        panel_.ShowLatency(slot, k, text[i], GetBit(k, mask));
    }
}

} // namespace olvo
