// The IIR and Zul crossovers and the output crossover mode of the EQ commands
// (see EqCommands.h).

#include "channel/EqCommands.h"
#include "channel/LatencyAlign.h"

#include "channel/ChannelFields.h"
#include "channel/EqFields.h"
#include "device/BitPacking.h"
#include "common/NumericText.h"
#include "device/StartupTables.h"
#include "device/StepTables.h"
#include "language/NameTables.h"
#include "common/Services.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace olvo {

using namespace channel;
using namespace eqfields;

// ---- IIR crossover sections ----

void EqCommands::CapLowPass(int slot, int output)
{
    const int o = output - 4;
    if (Word(Record(slot), SectionHigh(1), SectionLow(1), o) > kMaxPeqFreq) {
        session_.SetParameterWord(slot, param::OutputLpFreqHigh, param::OutputLpFreqLow, 0, o, kMaxPeqFreq,
                                  WriteMode::ImageOnly);
    }
}

void EqCommands::ShowXoverSection(EqView& view, int slot, int output, int section, int slope, bool capLowPass)
{
    int freq = Word(Record(slot), SectionHigh(section), SectionLow(section), output - 4);
    if (capLowPass && section == 1 && freq >= kMaxPeqFreq) {
        freq = kMaxPeqFreq;
    }
    view.SetXoverFrequency(section, Decimal(freq));
    view.SetXoverSlope(section, SlopeName(slope));
}

void EqCommands::ApplyXoverFilters(int slot, int output, int section)
{
    // Only sections 0 and 1 exist; any other section number, or a channel outside 4..11, sends
    // nothing.
    if (!IsOutput(output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    // Which field holds a section's slope depends on the output's crossover mode; SectionSlope
    // gives null when the mode has none for this section, and then nothing is sent.
    const ParamField* slope = SectionSlope(Record(slot).Elem(param::OutputXoverMode, o), section);
    if (!slope) {
        return;
    }
    const uint8_t code = Record(slot).Elem(*slope, o);
    // The payload is the output index 0..7, the section, the frequency's high and low bytes, and
    // the slope code, all read from the record as it stands.
    Send(slot, kCmdXoverSection,
         {o, section, Record(slot).Elem(SectionHigh(section), o), Record(slot).Elem(SectionLow(section), o), code});
}

void EqCommands::CopyXoverFiltersToLinked(int slot, int output, int section)
{
    // Only a linked source spreads its values, and only to the other linked outputs.
    if (!IsOutput(output) || !Linked(slot, output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    const int mode = Record(slot).Elem(param::OutputXoverMode, o);
    const ParamField* slope = SectionSlope(mode, section);
    if (!slope) {
        return;
    }
    // k runs over channel numbers 4..11 and t is the same output as an index 0..7, the form the
    // record's elements use.
    for (int k = 4; k < 12; ++k) {
        const int t = k - 4;
        // A target in another crossover mode is skipped, since its slope lives in a different
        // field and the copied code would mean something else there.
        if (k == output || !Linked(slot, k) || Record(slot).Elem(param::OutputXoverMode, t) != mode) {
            continue;
        }
        for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
            Store(slot, *f, 0, t, Record(slot).Elem(*f, o));
        }
        // Each target is sent its own section with the values just copied into it, so the device
        // sees one command per linked output.
        Send(slot, kCmdXoverSection,
             {t, section, Record(slot).Elem(SectionHigh(section), t), Record(slot).Elem(SectionLow(section), t),
              Record(slot).Elem(*slope, t)});
        // Like every other output copy, the target is marked as edited.
        MarkOutputEdited(slot, k);
    }
}

void EqCommands::ReconcileXover(int slot, int output, int section, const ParameterRecord& polled)
{
    // Sections other than 0 and 1, non-outputs and slots where MayReconcile refuses are ignored.
    if (!MayReconcile(slot) || !IsOutput(output) || (section != 0 && section != 1)) {
        return;
    }
    const int o = output - 4;
    const ParamField* slope = SectionSlope(Record(slot).Elem(param::OutputXoverMode, o), section);
    if (!slope) {
        return;
    }
    bool same = true;
    // Once one of the three fields differs, same stays false; identical values leave the record,
    // the edited mark and the device untouched.
    for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
        same = same && Record(slot).Elem(*f, o) == polled.Elem(*f, o);
    }
    if (same) {
        return;
    }
    for (const ParamField* f : {&SectionHigh(section), &SectionLow(section), slope}) {
        Store(slot, *f, 0, o, polled.Elem(*f, o));
    }
    // The polled values are kept and the output is marked edited even when the editor shows
    // another channel; only the send below waits for the page.
    MarkOutputEdited(slot, output);
    if (view_.EditorPage(slot) == output) {
        ApplyXoverFilters(slot, output, section);
    }
}

// ---- Zul crossover ----

namespace {
// The device blocks of the crossover, as runs of neighbouring fields.
void SendXoverFrequencies(DeviceSession& session, int slot)
{
    session.SendParameterSpan(slot, param::OutputHpFreqHigh, param::OutputLpFreqLow);
    session.SendParameterSpan(slot, param::OutputLatency19Flag, param::OutputLatency40Flag);
}
} // namespace

void EqCommands::ApplyXoverFrequencies(int slot, int output)
{
    if (!IsOutput(output)) {
        return;
    }
    const int o = output - 4;
    // The cap goes into the record before the spans are sent, so the device receives the capped
    // low-pass word.
    CapLowPass(slot, output);
    SendXoverFrequencies(session_, slot);
    // This goes last, after the record spans it refers to have been sent.
    Send(slot, kCmdApplyFilterData, {1, o});
}

void EqCommands::CopyXoverFrequenciesToLinked(int slot, int output)
{
    if (!IsOutput(output) || !Linked(slot, output)) {
        return;
    }
    const int o = output - 4;
    // As with the IIR sections, only linked outputs already in the source's mode take the values.
    const int mode = Record(slot).Elem(param::OutputXoverMode, o);
    for (int k = 4; k < 12; ++k) {
        const int t = k - 4;
        if (k == output || !Linked(slot, k) || Record(slot).Elem(param::OutputXoverMode, t) != mode) {
            continue;
        }
        // These are the frequency words and the two latency flags that mode 1 shows in place of
        // slopes.
        for (const ParamField* f : {&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputLatency19Flag,
                                    &param::OutputLpFreqHigh, &param::OutputLpFreqLow, &param::OutputLatency40Flag}) {
            Store(slot, *f, 0, t, Record(slot).Elem(*f, o));
        }
        // The low-latency flag is one bit per output in a shared mask, so bit o of the source is
        // copied into bit t.
        StoreBit(slot, param::OutputLowLatencyMask, t, GetBit(o, Record(slot)[param::OutputLowLatencyMask.record]));
        // The spans go out once for every target, inside the loop.
        SendXoverFrequencies(session_, slot);
        Store(slot, param::OutputFirLatencyHigh, 0, t, Record(slot).Elem(param::OutputFirLatencyHigh, o));
        Store(slot, param::OutputFirLatencyLow, 0, t, Record(slot).Elem(param::OutputFirLatencyLow, o));
        StoreBit(slot, param::OutputFirStateMask, t, GetBit(o, Record(slot)[param::OutputFirStateMask.record]));
        // The FIR latency words and the FIR state mask go out as one span, then the low-latency
        // mask on its own.
        session_.SendParameterSpan(slot, param::OutputFirLatencyHigh, param::OutputFirStateMask);
        session_.SendParameterSpan(slot, param::OutputLowLatencyMask, param::OutputLowLatencyMask);
        // The computed FIR goes along whole: every tap and its curves.
        session_.CopyChannelFir(slot, output, k);
        // The taps copied by the session are uploaded to the target channel right after the copy.
        UploadChannelFir(slot, k);
        MarkOutputEdited(slot, k);
    }
}

// ---- Output crossover mode ----

void EqCommands::ApplyOutputXoverMode(int slot, int output, int mode)
{
    // Modes outside 0..3 and non-outputs leave everything unchanged.
    if (!IsOutput(output) || mode < 0 || mode > 3) {
        return;
    }
    // Only the record and the FIR change here; the mode byte itself reaches the device through
    // SendOutputXoverMode, and nothing is marked edited.
    const int o = output - 4;
    // The mode before the change decides whether modes 2 and 3 start their FIR over or keep the
    // taps already there.
    const int before = Record(slot).Elem(param::OutputXoverMode, o);
    switch (mode) {
    case 0: Store(slot, param::OutputXoverMode, 0, o, 0); break;
    case 1:
        Store(slot, param::OutputXoverMode, 0, o, 1);
        // Entering mode 1 caps the low-pass frequency before the FIR is computed from it.
        CapLowPass(slot, output);
        computeAndSendFir_(slot, output);
        break;
    case 2:
        // Only on entering mode 2: a FIR left in kind 4, the kind mode 3 sets, is reset flat; any
        // other kind gets its taps word set to high 2, low 0.
        if (before != 2) {
            Store(slot, param::OutputXoverMode, 0, o, 2);
            if (Record(slot).Elem(param::OutputFirXoverKind, o) == 4) {
                ResetOutputFirFlat(slot, output);
            } else {
                Store(slot, param::OutputFirTapsHigh, 0, o, 2);
                Store(slot, param::OutputFirTapsLow, 0, o, 0);
            }
        }
        // The design runs on every call in mode 2, also when the mode did not change.
        designXoverFir_(slot, output);
        break;
    case 3:
        if (before != 3) {
            Store(slot, param::OutputXoverMode, 0, o, 3);
            // Mode 3 always uses FIR kind 4, set with a flat reset only on entering the mode.
            Store(slot, param::OutputFirXoverKind, 0, o, 4);
            ResetOutputFirFlat(slot, output);
        }
        designXoverFir_(slot, output);
        break;
    }
    // The FIR work replaced taps behind the session's back: rebuild the totals.
    session_.RecomputeChannelCurves(slot, output);
}

void EqCommands::SendOutputXoverMode(int slot, int output)
{
    if (IsOutput(output)) {
        // The payload is 1, the output index 0..7 and the mode byte from the record.
        Send(slot, kCmdEqMode, {1, output - 4, Record(slot).Elem(param::OutputXoverMode, output - 4)});
    }
}

void EqCommands::CopyOutputXoverModeToLinked(int slot, int output)
{
    if (!IsOutput(output) || !Linked(slot, output)) {
        return;
    }
    // Every linked output other than the source is handed to CopyOutputXoverMode, which itself
    // skips targets already in the source's mode; the latency link is checked after each target.
    for (int k = 4; k < 12; ++k) {
        if (k == output || !Linked(slot, k)) {
            continue;
        }
        CopyOutputXoverMode(slot, output, k);
        latencyLink_.CheckLatencyLink(slot);
    }
}

void EqCommands::CopyOutputXoverMode(int slot, int source, int target)
{
    if (!IsOutput(source) || !IsOutput(target)) {
        return;
    }
    const int m = Record(slot).Elem(param::OutputXoverMode, source - 4);
    const int t = target - 4;
    // A target already in the source's mode is left alone entirely, so its FIR is not designed
    // again as ApplyOutputXoverMode would.
    if (m < 0 || m > 3 || Record(slot).Elem(param::OutputXoverMode, t) == m) {
        return;
    }
    Store(slot, param::OutputXoverMode, 0, t, static_cast<uint8_t>(m));
    // Mode 0 needs only the stored byte; modes 2 and 3 prepare the FIR as ApplyOutputXoverMode
    // does on entering them.
    if (m == 1) {
        computeAndSendFir_(slot, target);
    } else if (m == 2) {
        if (Record(slot).Elem(param::OutputFirXoverKind, t) == 4) {
            ResetOutputFirFlat(slot, target);
        } else {
            Store(slot, param::OutputFirTapsHigh, 0, t, 2);
            Store(slot, param::OutputFirTapsLow, 0, t, 0);
        }
        designXoverFir_(slot, target);
    } else if (m == 3) {
        Store(slot, param::OutputFirXoverKind, 0, t, 4);
        ResetOutputFirFlat(slot, target);
        designXoverFir_(slot, target);
    }
    // Unlike ApplyOutputXoverMode, a copy sends the mode, marks the target edited and rebuilds its
    // curves itself.
    SendOutputXoverMode(slot, target);
    MarkOutputEdited(slot, target);
    session_.RecomputeChannelCurves(slot, target);
}

void EqCommands::ReconcileOutputXoverMode(int slot, int output, int p, const ParameterRecord& polled)
{
    if (!IsOutput(output)) {
        return;
    }
    const int o = output - 4;
    // Whether the editor shows this output is read before any field changes.
    const bool shown = view_.EditorPage(slot) == output;
    if (p < 0 || p > 3) {
        return;
    }
    // The polled mode is stored even when it equals the current one.
    Store(slot, param::OutputXoverMode, 0, o, static_cast<uint8_t>(p));
    auto take = [&](std::initializer_list<const ParamField*> fields) {
        for (const ParamField* f : fields) {
            Store(slot, *f, 0, o, polled.Elem(*f, o));
        }
    };
    // Copies bit o of the polled mask into the same bit of the local record.
    auto takeBit = [&](const ParamField& mask) { StoreBit(slot, mask, o, GetBit(o, polled[mask.record])); };
    auto takeFir = [&] {
        take({&param::OutputFirTapsHigh, &param::OutputFirTapsLow, &param::OutputFirXoverKind,
              &param::OutputFirXoverParam1, &param::OutputFirXoverParam2, &param::OutputFirLatencyHigh,
              &param::OutputFirLatencyLow});
        for (int j = 0; j < 2; ++j) {
            // The two FIR crossover frequencies are cells of row o, two per field.
            Store(slot, param::OutputFirXoverFreqA, o, j, polled.Cell(param::OutputFirXoverFreqA, o, j));
            Store(slot, param::OutputFirXoverFreqB, o, j, polled.Cell(param::OutputFirXoverFreqB, o, j));
        }
        std::string name;
        // The FIR name is 16 bytes, stored one by one and gathered into a string for the session.
        for (int c = 0; c < 16; ++c) {
            const uint8_t ch = polled.Cell(param::OutputFirNames, o, c);
            Store(slot, param::OutputFirNames, o, c, ch);
            name.push_back(static_cast<char>(ch));
        }
        takeBit(param::OutputFirOnMask);
        takeBit(param::OutputFirStateMask);
        // Trailing spaces and NULs are dropped, so a name of "Sub" followed by 13 spaces becomes
        // "Sub" and an all-blank name becomes empty.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) {
            name.pop_back();
        }
        session_.SetFirName(slot, output, name);
    };
    switch (p) {
    case 0:
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputHpSlope, &param::OutputLpFreqHigh,
              &param::OutputLpFreqLow, &param::OutputLpSlope});
        break;
    case 1:
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputLatency19Flag,
              &param::OutputLpFreqHigh, &param::OutputLpFreqLow, &param::OutputLatency40Flag});
        takeBit(param::OutputLowLatencyMask);
        break;
    case 2: takeFir(); break;
    case 3:
        // Mode 3 takes the FIR and also the high- and low-pass frequencies with their shapes.
        takeFir();
        take({&param::OutputHpFreqHigh, &param::OutputHpFreqLow, &param::OutputHpShape, &param::OutputLpFreqHigh,
              &param::OutputLpFreqLow, &param::OutputLpShape});
        break;
    }
    MarkOutputEdited(slot, output);
    // Only mode 1 computes its FIR again; modes 2 and 3 keep the polled taps. The low-pass cap
    // runs only when the editor shows this output.
    if (p == 1) {
        if (shown) {
            CapLowPass(slot, output);
        }
        computeAndSendFir_(slot, output);
    }
}

// ---- Crossover block ----

void EqCommands::ShowXoverBlock(EqView& view, int slot, int output, int mode)
{
    const int o = output - 4;
    const ParameterRecord& r = Record(slot);
    // The FIR on flag is bit o of a shared mask.
    const int firBit = GetBit(o, r[param::OutputFirOnMask.record]);
    const QString lowLatency = GetLanguageText(QStringLiteral("StrLOWLATENCY"));
    switch (mode) {
    case 0:
    case 1:
        view.PlaceXoverFrame(XoverFrame::Fir, false, 495, 510);
        if (mode == 0) {
            view.SetLowLatencyVisible(false, 3735);
        }
        view.PlaceXoverFrame(XoverFrame::HighPass, true, 1125, 240);
        view.PlaceXoverFrame(XoverFrame::LowPass, true, 1125, 1830);
        view.PlaceXoverFrame(XoverFrame::Xover, true, 3735, 510);
        if (mode == 1) {
            view.SetLowLatencyVisible(true, 3735);
            view.SetEqButton(EqButton::LowLatency, 0, GetBit(o, r[param::OutputLowLatencyMask.record]), lowLatency);
        }
        // In mode 1 the latency flags stand where mode 0 has slope codes, and SlopeName turns them
        // into the shown text.
        ShowXoverSection(view, slot, output, 0, r.Elem(mode == 0 ? param::OutputHpSlope : param::OutputLatency19Flag, o),
                         false);
        // Only mode 1 shows the low-pass frequency capped; the record keeps its value.
        ShowXoverSection(view, slot, output, 1, r.Elem(mode == 0 ? param::OutputLpSlope : param::OutputLatency40Flag, o),
                         mode == 1);
        if (mode == 1) {
            view.SetEqLabel(EqLabel::XoverLatency, 0, FirLatencyText(FirLatencySamples(slot, output)));
        }
        view.SetUpperOutputBandsVisible(true);
        break;
    case 2:
        // The bypass button shows the inverse of the on bit: firBit 1 gives value 0 and the name
        // at index 0 of offOnNames.
        view.SetEqButton(EqButton::FirBypass, 1, 1 - firBit, Lookup(names_.offOnNames, 1 - firBit));
        view.PlaceXoverFrame(XoverFrame::Xover, false, 3735, 510);
        view.PlaceXoverFrame(XoverFrame::Fir, true, 3735, 510);
        view.PlaceXoverFrame(XoverFrame::FirInfo, true, 2775, 900);
        view.SetFirLatencyVisible(false);
        view.SetUpperOutputBandsVisible(true);
        break;
    case 3:
        view.PlaceXoverFrame(XoverFrame::HighPass, true, 1125, 0);
        view.PlaceXoverFrame(XoverFrame::LowPass, true, 1125, 1350);
        view.PlaceXoverFrame(XoverFrame::Xover, true, 2780, 1470);
        ShowXoverSection(view, slot, output, 0, r.Elem(param::OutputHpShape, o), false);
        ShowXoverSection(view, slot, output, 1, r.Elem(param::OutputLpShape, o), false);
        view.PlaceXoverFrame(XoverFrame::FirInfo, false, 2775, 480);
        view.PlaceXoverFrame(XoverFrame::Fir, true, 915, 510);
        view.SetEqButton(EqButton::FirBypass, 1, 1 - firBit, Lookup(names_.offOnNames, 1 - firBit));
        // Mode 3 alone hides the upper output bands; modes 0 to 2 show them.
        view.SetUpperOutputBandsVisible(false);
        view.SetFirLatencyVisible(true);
        break;
    }
}

} // namespace olvo
