// The input EQ mode of the channel commands: how an input's 31 bands are
// organised (one or two sections, how many bands in use), the defaults a mode
// change installs, and the mode's command 17.

#include "channel/ChannelCommands.h"
#include "channel/LatencyAlign.h"

#include "channel/ChannelFields.h"
#include "device/BitPacking.h"
#include "device/StartupTables.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <array>

namespace olvo {

using namespace channel;

namespace {

constexpr uint8_t kFlatGainByte = 30;  // 0 dB, band switched on

// Modes 1 and 3 split the input EQ into two sections, each with its own bit in InputEqOnMask;
// modes 0 and 2 have one section.
bool TwoSections(int mode) { return mode == 1 || mode == 3; }

} // namespace

// Sets both of the input's section bits in the image, whatever the mode. For a mode the factory
// tables hold, it then rewrites all five band rows in the image only: frequency and Q come from
// that mode's table, the type is 0 and the gain is the flat byte. Last, it asks the session to
// reset the channel's EQ.
void ChannelCommands::ResetInputEqToFlat(int slot, int input)
{
    if (!IsInput(input)) {
        return;
    }
    // Bits input and input + 4 are the input's two section bits; both are set even in a
    // one-section mode.
    StoreBit(slot, param::InputEqOnMask, input, 1);
    StoreBit(slot, param::InputEqOnMask, input + 4, 1);
    const int mode = Record(slot).Elem(param::InputEqMode, input);
    // A mode outside the four the default tables hold keeps its bands.
    if (mode >= 0 && mode < kInputEqModes) {
        // Type is left zero-filled, so every band gets type 0.
        std::array<uint8_t, kInputPeqBands> type{};
        std::array<uint8_t, kInputPeqBands> high{};
        std::array<uint8_t, kInputPeqBands> low{};
        std::array<uint8_t, kInputPeqBands> q{};
        std::array<uint8_t, kInputPeqBands> gain{};
        for (size_t b = 0; b < kInputPeqBands; ++b) {
            // Each mode's defaults are a block of kInputPeqBands entries, so band 5 of mode 2
            // reads entry 2 * kInputPeqBands + 5.
            const size_t k = static_cast<size_t>(mode) * kInputPeqBands + b;
            high[b] = kFactoryInputEqTables.freqHigh[k];
            low[b] = kFactoryInputEqTables.freqLow[k];
            q[b] = kFactoryInputEqTables.q[k];
            gain[b] = kFlatGainByte;
        }
        const std::array<std::pair<const ParamField*, const std::array<uint8_t, kInputPeqBands>*>, 5> rows = {
            {{&param::InputPeqType, &type},
             {&param::InputPeqFreqHigh, &high},
             {&param::InputPeqFreqLow, &low},
             {&param::InputPeqQ, &q},
             {&param::InputPeqGain, &gain}}};
        for (const auto& [field, values] : rows) {
            session_.SetParameterRow(slot, *field, input, *values, WriteMode::ImageOnly);
        }
    }
    // This also runs for an out-of-range mode, whose bands are kept.
    session_.ResetChannelEq(slot, input);
}

// Both section captions get the mode's name, or an empty name when the mode is past the end of the
// name list. The mode is then sent on side 0.
void ChannelCommands::ApplyInputEqMode(int slot, int input)
{
    if (!IsInput(input)) {
        return;
    }
    const int mode = Record(slot).Elem(param::InputEqMode, input);
    if (ChannelView* view = View(slot)) {
        const QString name = mode < names_.eqInputModeNames.size() ? names_.eqInputModeNames.at(mode) : QString();
        view->SetEqModeCaption(0, name);
        view->SetEqModeCaption(1, name);
    }
    Send(slot, kCmdEqMode, {0, input, mode});
}

// Reads only the image. It sends every band, then the section bypass bits, then the FIR data and
// its bypass bit, so the device ends up with the input's whole EQ state.
void ChannelCommands::SendInputEq(int slot, int input)
{
    const ParameterRecord& r = Record(slot);
    for (int b = 0; b < kInputPeqBands; ++b) {
        Send(slot, kCmdPeqBand,
             {0, input, b, r.Cell(param::InputPeqType, input, b), r.Cell(param::InputPeqFreqHigh, input, b),
              r.Cell(param::InputPeqFreqLow, input, b), r.Cell(param::InputPeqQ, input, b),
              r.Cell(param::InputPeqGain, input, b)});
    }
    const int mask = r[param::InputEqOnMask.record];
    const int mode = r.Elem(param::InputEqMode, input);
    // Section 0 is bit input + 4 in the two-section modes, else bit input;
    // section 1 (bit input) exists only in the two-section modes.
    const int section0 = TwoSections(mode) ? input + 4 : input;
    // For example, input 2 in mode 1 sends bit 6 as section 0 and then bit 2 as section 1, while
    // in mode 0 only bit 2 is sent.
    Send(slot, kCmdEqBypass, {0, section0, GetBit(section0, static_cast<uint8_t>(mask))});
    if (TwoSections(mode)) {
        Send(slot, kCmdEqBypass, {0, input, GetBit(input, static_cast<uint8_t>(mask))});
    }
    SendInputFir(slot, input);
    Send(slot, kCmdFirBypass, {0, input, GetBit(input, Record(slot)[param::InputFirOnMask.record])});
}

// Copies the input's FIR name row out of the image and passes it back to the session. It then
// passes the taps span and the span from latency to state mask, writes the channel's FIR, and
// sends kCmdApplyFilterData. Unlike the row writes elsewhere in this file, these session calls
// pass no write mode.
void ChannelCommands::SendInputFir(int slot, int input)
{
    if (!IsInput(input)) {
        return;
    }
    const ParameterRecord& r = Record(slot);
    std::array<uint8_t, 16> name{};
    for (int j = 0; j < param::InputFirNames.cols; ++j) {
        name[static_cast<size_t>(j)] = r.Cell(param::InputFirNames, input, j);
    }
    session_.SetParameterRow(slot, param::InputFirNames, input, name);
    session_.SetParameterSpan(slot, param::InputFirTapsHigh, param::InputFirTapsLow,
                              ImageSpanBytes(Record(slot), param::InputFirTapsHigh, param::InputFirTapsLow));
    session_.SetParameterSpan(slot, param::InputFirLatencyHigh, param::InputFirStateMask,
                              ImageSpanBytes(Record(slot), param::InputFirLatencyHigh, param::InputFirStateMask));
    session_.WriteChannelFir(slot, input);
    Send(slot, kCmdApplyFilterData, {0, input});
}

void ChannelCommands::CopyInputEqModeToLinked(int slot, int input)
{
    if (!IsInput(input)) {
        return;
    }
    // For each linked input k, the source's mode is copied into k's image and sent, and k's bands
    // are reset to that mode's defaults and sent. The latency link is then checked again, because
    // the mode decides whether FIR latency counts in LatencyAlign::ChannelLatency.
    ForEachLinked(slot, input, [&](int k) {
        const uint8_t mode = Record(slot).Elem(param::InputEqMode, input);
        Store(slot, param::InputEqMode, 0, k, mode);
        Send(slot, kCmdEqMode, {0, k, mode});
        ResetInputEqToFlat(slot, k);
        // What was stored goes to the device too, so that device and image agree.
        SendInputEq(slot, k);
        latencyLink_.CheckLatencyLink(slot);
    });
}

void ChannelCommands::ReconcileInputEqMode(int slot, int input, const ParameterRecord& polled)
{
    if (!IsInput(input) || !MayReconcile(slot, true)) {
        return;
    }
    const uint8_t mode = polled.Elem(param::InputEqMode, input);
    // An unchanged polled mode writes nothing.
    if (Record(slot).Elem(param::InputEqMode, input) == mode) {
        return;
    }
    Store(slot, param::InputEqMode, 0, input, mode);
    // When another page is shown, only the mode is stored and the bands in the image stay as they
    // were.
    if (view_.EditorPage(slot) != input) {
        return;
    }
    // The page shows what the device holds: its bands and section bits come
    // in before they are shown, and nothing goes back.
    for (const ParamField* field : {&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                    &param::InputPeqQ, &param::InputPeqGain}) {
        // All five band fields are copied from the poll into the image only, so nothing is sent
        // back to the device.
        std::array<uint8_t, kInputPeqBands> row{};
        for (int b = 0; b < kInputPeqBands; ++b) {
            row[static_cast<size_t>(b)] = polled.Cell(*field, input, b);
        }
        session_.SetParameterRow(slot, *field, input, row, WriteMode::ImageOnly);
    }
    // Both section bits come from the poll, as in ResetInputEqToFlat, whatever the new mode is.
    StoreBit(slot, param::InputEqOnMask, input, GetBit(input, polled[param::InputEqOnMask.record]));
    StoreBit(slot, param::InputEqOnMask, input + 4, GetBit(input + 4, polled[param::InputEqOnMask.record]));
}

// Sets the same captions as ApplyInputEqMode but sends no command. The band view is refreshed only
// when the editor shows this input.
void ChannelCommands::ShowInputEqMode(int slot, int input)
{
    ChannelView* view = View(slot);
    if (!IsInput(input) || !view) {
        return;
    }
    const int mode = Record(slot).Elem(param::InputEqMode, input);
    const QString name = mode < names_.eqInputModeNames.size() ? names_.eqInputModeNames.at(mode) : QString();
    view->SetEqModeCaption(0, name);
    view->SetEqModeCaption(1, name);
    if (view_.EditorPage(slot) == input) {
        view->RefreshInputEq(input);
    }
}

} // namespace olvo
