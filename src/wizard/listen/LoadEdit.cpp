/*
 * Loads a stored AEQ staging record into the wizard's editing state. LoadEdit checks the record,
 * takes its IR, then hands the mode, smoothing, target, post EQ, corrections, FIR and IIR to a
 * LoadEditPage in a fixed order. StateLoadEditPage writes each value into the context's AEQ work
 * state. WindowLoadEditPage first calls that, then mirrors the value into the window's controls.
 * The format check, the IR question and taking the IR all come before the first setting changes,
 * so a refused or declined load leaves the settings as they were.
 */
#include "wizard/listen/LoadEdit.h"

#include "aeq/AeqResultStore.h"
#include "common/Services.h"
#include "controls/Combos.h"
#include "controls/UpDown.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/plots/GridRowTables.h"
#include "wizard/plots/TraceCatalog.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

// Uses a decimal comma or point as DecimalCommaFlag says.
std::string Number(double v) { return aeq::ShortNumberText(v, DecimalCommaFlag() ? ',' : '.'); }

double RoundTo(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // For example, RoundTo(1.23456, 2) scales to 123.456, rounds to 123 and returns 1.23.
    return std::nearbyint(v * scale) / scale;
}

bool CurveHolds(const aeq::SegmentCurve& c, int16_t last)
{
    const size_t n = c.starts.size();
    // The starts, stops and values are parallel arrays, so all three must have the same non-zero
    // length; a `last` of -1 skips the index check.
    return n > 0 && c.stops.size() == n && c.values.size() == n && (last < 0 || static_cast<size_t>(last) < n);
}

// A staged row up to the last one that the user added and never filled in:
// it holds no value (no segment, no band) and comes back empty.
bool LeftEmpty(const aeq::GridRowTable& rows, int i)
{
    // Rows past LastItem, or rows TableRow does not give, never count as left empty.
    const aeq::GridRow* r = i <= rows.LastItem ? TableRow(rows, i) : nullptr;
    return r != nullptr && !r->RowEnabled;
}

// The segment rows that hold a segment, each the next one of the curve.
int16_t LastSegmentOfCurve(const aeq::GridRowTable& rows)
{
    // For example, with LastItem 2 and row 1 left empty, held is 2 and the result is 1, so the
    // curve needs at least two entries; with LastItem -1 the result is -1 and CurveHolds skips the
    // index check.
    int held = 0;
    for (int i = 0; i <= rows.LastItem; ++i)
        held += LeftEmpty(rows, i) ? 0 : 1;
    return static_cast<int16_t>(held - 1);
}

// Every staged count inside its table and every array long enough for it.
bool StagingFits(const AeqParamSection& p)
{
    // Every table must keep its fixed MaxItem, hold exactly MaxItem + 1 rows and have a LastItem
    // from -1 up to MaxItem. LoadEdit indexes the rows and curves by these counts without any
    // further check.
    const auto within = [](const aeq::GridRowTable& t, int16_t maxItem) {
        return t.MaxItem == maxItem && static_cast<int>(t.Rows.size()) == maxItem + 1 && t.LastItem >= -1 &&
               t.LastItem <= maxItem;
    };
    return within(p.smoothMagn.rows, aeq::kSmoothRowsMaxItem) && within(p.smoothPhase.rows, aeq::kSmoothRowsMaxItem) &&
           within(p.target.segRows, aeq::kTargetSegMaxItem) && within(p.target.peqRows, aeq::kPeqRowsMaxItem) &&
           within(p.postEq.rows, aeq::kPeqRowsMaxItem) && CurveHolds(p.target.curve, LastSegmentOfCurve(p.target.segRows)) &&
           CurveHolds(p.smoothMagn.curve, -1) && CurveHolds(p.smoothPhase.curve, -1) &&
           p.settings.correctionType >= 0 && p.settings.correctionType <= 2 && p.settings.aeqMode >= 0;
}

aeq::GridRowTable SmoothingRows(const aeq::GridRowTable& staged)
{
    aeq::GridRowTable t = aeq::GridRowTable::Empty(aeq::kSmoothRowsMaxItem);
    // An empty staged table comes back as a single row covering 0 to 24000 with the OFF text, so
    // the grid always shows at least one row.
    if (staged.LastItem < 0) {
        t.Rows[0] = {"0", "24000", GetLanguageText(QStringLiteral("StrOFF")).toStdString(), true, true, true};
        t.LastItem = 0;
        return t;
    }
    for (int i = 0; i <= staged.LastItem; ++i) {
        const aeq::GridRow& r = staged.Rows[static_cast<size_t>(i)];
        // Copied rows keep their texts and their added and enabled flags; the sixth field is set
        // to false, whereas the default row above sets it to true.
        t.Rows[static_cast<size_t>(i)] = {r.strCol1, r.strCol2, r.strCol3, r.RowAdded, r.RowEnabled, false};
    }
    t.LastItem = staged.LastItem;
    return t;
}

// The PEQ bands of the target or the post EQ with their rows: bands up to
// the staged last index as stored (bells, enabled), the others silent. A
// staged row never filled in (an add the user left empty) comes back as
// that empty row over a silent band, as the next start would show it, not
// as a band the user never set.
std::vector<aeq::PeqBand> PeqBands(const std::array<aeq::PeqBandRecord, aeq::kPeqBandCount>& staged,
                                   const aeq::GridRowTable& stagedRows, aeq::GridRowTable& rows)
{
    const int16_t last = stagedRows.LastItem;
    rows = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
    std::vector<aeq::PeqBand> bands;
    // Always returns kPeqBandCount bands. Rows above `last` stay as Empty left them, and
    // rows.LastItem ends at `last`.
    for (int i = 0; i < aeq::kPeqBandCount; ++i) {
        const aeq::PeqBandRecord& r = staged[static_cast<size_t>(i)];
        if (i <= last && !LeftEmpty(stagedRows, i)) {
            bands.push_back({true, 0, r.freq, r.gain, r.q});
            rows.Rows[static_cast<size_t>(i)] = {Number(r.freq), Number(r.gain), Number(r.q), true, true, false};
        } else {
            // A band that is not filled keeps its stored frequency and Q but gets a gain of 0.
            bands.push_back({true, 0, r.freq, 0.0, r.q});
            if (i <= last)
                rows.Rows[static_cast<size_t>(i)] = {"", "", "", true, false, false};
        }
        if (i <= last)
            rows.LastItem = static_cast<int16_t>(i);
    }
    return bands;
}

int FindName(const std::vector<std::string>& list, const std::string& name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

} // namespace

LoadEditResult LoadEdit(const AeqStaging& staging, LoadEditPage& page)
{
    const AeqParamSection& p = staging.params;
    // Every check that can refuse runs before anything is set, so the page sees no partial load.
    if (!StagingFits(p)) {
        page.Refuse();
        return LoadEditResult::Refused;
    }
    if (staging.ir.frequency.size() > static_cast<size_t>(kMaxIrFilePoints)) {
        page.RefuseIr();
        return LoadEditResult::Refused;
    }
    // Only an IR whose name differs from the current one asks the user; a No returns Declined with
    // nothing changed.
    if (page.CurrentIrName() != staging.ir.name && !page.AskLoadOtherIr()) {
        return LoadEditResult::Declined;
    }
    if (!page.TakeIr(staging.ir)) {
        return LoadEditResult::Refused;
    }
    // Only now: a declined or refused load must not change what the next STORE does to unused bands.
    page.SetResetUnusedOption(p.resetUnused);
    page.SelectAeqMode(p.settings.aeqMode);

    const aeq::IrWindow window = IrWindowOf(p.irWindow);

    // Family 0 is magnitude and family 1 is phase; ApplyCorrection below uses the same convention.
    for (int family = 0; family < 2; ++family) {
        const aeq::SmoothingBlock& b = family == 0 ? p.smoothMagn : p.smoothPhase;
        page.SetSmoothing(family, aeq::Smoothing{b.curve.starts, b.curve.stops, b.curve.values},
                          SmoothingRows(b.rows));
    }

    // Target: its preset by name, its segments, its bands, its kind and level.
    const std::vector<std::string> targetNames = page.TargetPresetNames();
    // The preset is chosen by its stored name only when the page still lists it. ApplyTarget below
    // then applies the stored index, the segments and the bands on top.
    if (const int i = FindName(targetNames, p.target.presetName); i >= 0) {
        page.ChooseTargetPreset(i);
    }
    aeq::Target target;
    aeq::GridRowTable segRows = aeq::GridRowTable::Empty(aeq::kTargetSegMaxItem);
    const int16_t lastSeg = p.target.segRows.LastItem;
    // With no staged segment rows, the target gets one segment with start -1, stop 0 and slope 0,
    // and row 0 is marked as added but otherwise empty.
    if (lastSeg < 0) {
        target.SegmentStarts = {-1.0};
        target.SegmentStops = {0.0};
        target.SegmentSlopes = {0.0};
        segRows.Rows[0].RowAdded = true;
        segRows.LastItem = 0;
    } else {
        target.SegmentStarts.clear();
        target.SegmentStops.clear();
        target.SegmentSlopes.clear();
        // The curve holds the segments of the rows filled in, in row order;
        // a row left empty holds none.
        size_t next = 0;
        // `next` advances only on filled rows. StagingFits checked the curve against the count of
        // filled rows, so `next` stays in range.
        for (int i = 0; i <= lastSeg; ++i) {
            const auto at = static_cast<size_t>(i);
            segRows.LastItem = static_cast<int16_t>(i);
            if (LeftEmpty(p.target.segRows, i)) {
                segRows.Rows[at] = aeq::GridRow{"", "", "", true, false, false};
                continue;
            }
            const double start = p.target.curve.starts[next];
            const double stop = p.target.curve.stops[next];
            const double slope = p.target.curve.values[next];
            ++next;
            target.SegmentStarts.push_back(start);
            target.SegmentStops.push_back(stop);
            target.SegmentSlopes.push_back(slope);
            // A segment with a negative start is still added to the target, but its row is shown
            // empty and disabled.
            segRows.Rows[at] = start >= 0.0 ? aeq::GridRow{Number(start), Number(stop), Number(slope), true, true, false}
                                            : aeq::GridRow{"", "", "", true, false, false};
        }
        // If every staged row was left empty, the same placeholder segment is used as when there
        // are no rows.
        if (target.SegmentStarts.empty()) {
            target.SegmentStarts = {-1.0};
            target.SegmentStops = {0.0};
            target.SegmentSlopes = {0.0};
        }
    }
    aeq::GridRowTable peqRows;
    target.Bands = PeqBands(p.target.bands, p.target.peqRows, peqRows);
    int16_t presetIndex = p.target.presetIndex;
    bool modified = p.target.modified;
    // With an empty preset list the index also falls back to 0; in that case the preset name below
    // is empty.
    if (presetIndex < 0 || presetIndex >= static_cast<int>(targetNames.size())) {
        presetIndex = 0;  // the list lost the preset: the first one, marked as changed
        modified = true;
    }
    // Indexes 0 and 1 give their own kind; any higher index gives kind 2.
    const int16_t kind = presetIndex < 2 ? presetIndex : int16_t{2};
    target.TargetKind = p.target.target.kind;
    target.TargetLevel = p.target.target.level;
    target.TargetOn = true;
    const std::string presetName =
        targetNames.empty() ? std::string() : targetNames[static_cast<size_t>(presetIndex)];
    page.ApplyTarget(target, segRows, peqRows, AeqPreset{presetIndex, presetName, modified}, kind);
    page.ShowTargetLevel(p.target.target.level);

    // Post EQ: its preset by name, its bands and the modified flag.
    if (const int i = FindName(page.PostPresetNames(), p.postEq.presetName); i >= 0) {
        page.ChoosePostPreset(i);
    }
    aeq::PostEq postEq;
    aeq::GridRowTable postRows;
    postEq.Bands = PeqBands(p.postEq.bands, p.postEq.rows, postRows);
    page.ApplyPostEq(postEq, postRows, p.postEq.modified);

    aeq::AeqFir fir;
    // The frequency limit is always 18000 Hz, whatever the record holds.
    fir.FirFreqLimit = 18000.0;
    fir.Taps = p.fir.taps;
    fir.Latency = p.fir.latency;
    fir.MinimumPhase = p.fir.minimumPhase;
    fir.LinearPhase = p.fir.linearPhase;
    fir.AutoLatency = p.fir.autoLatency;
    fir.MinimizeLatency = p.fir.minimizeLatency;
    fir.MinimizeError = p.fir.minimizeError;
    aeq::AeqIir iir{p.iir.rate, p.iir.count, p.iir.maxGain, p.iir.minGain};

    // The work state gets both the stored value and its nearest whole number; the window shows
    // only the whole number.
    page.SetMaxBoost(p.settings.maxBoost, static_cast<int>(std::nearbyint(p.settings.maxBoost)));
    // A type the channel cannot run only shows a message. The load goes on and still returns
    // Loaded, with the previous correction type kept.
    page.SelectCorrectionType(p.settings.correctionType);

    for (int family = 0; family < 2; ++family) {
        const aeq::CorrectionRecord& r = family == 0 ? p.magnCorr.record : p.phaseCorr.record;
        aeq::Correction c;
        c.On = r.on;
        c.AutoRange = r.autoRange;
        // Auto points is always off after a load, whatever the record held.
        c.AutoPoints = false;
        c.MinFreq = r.minFreq;
        c.MaxFreq = r.maxFreq;
        c.Bands.assign(r.bands.begin(), r.bands.end());
        page.ApplyCorrection(family, c);
    }

    // With auto latency on and phase correction off, both phase options are cleared, whatever the
    // record stored.
    if (fir.AutoLatency && !p.phaseCorr.record.on) {
        fir.MinimumPhase = false;
        fir.LinearPhase = false;
    }
    // The second argument is (Taps - 48) × 0.0208333… rounded to one decimal; for example, 1008
    // taps give 960 × 0.0208333… = 20.0.
    page.ApplyFir(fir, RoundTo((fir.Taps - 48) * 0.0208333333333333, 1));

    const int maxIir = page.ChannelMaxIir();
    // The stored rate and gain limits are replaced by 96000 and ±15 dB; only the filter count is
    // kept, capped at the channel's maximum.
    iir.IirRate = 96000;
    iir.IirMaxGain = 15.0;
    iir.IirMinGain = -15.0;
    if (iir.IirCount > maxIir) {
        iir.IirCount = maxIir;
    }
    page.ApplyIir(iir);
    // The IR window comes last, after the correction and filter settings.
    page.ApplyIrWindow(window);
    return LoadEditResult::Loaded;
}

// ---- The page's state ----

StateLoadEditPage::StateLoadEditPage(WizardContext& context) : context_(context) {}

// Called only after the IR is taken, as the comment in LoadEdit requires.
void StateLoadEditPage::SetResetUnusedOption(int16_t on) { context_.aeqState.SetResetUnusedFilters(on); }

bool StateLoadEditPage::AskLoadOtherIr()
{
    const WizardTexts& t = context_.texts;
    // True only when the user answers Yes to the message texts 21 and 22.
    return ShowMessage(t.message.value(21), t.message.value(22), MessageIcon::Question, MessageButtons::YesNo) ==
           kMessageYes;
}

bool StateLoadEditPage::TakeIr(const IrResponse& ir)
{
    // The file first: the engine and the file never hold different IRs.
    if (!SaveIrFile(IrStatePath(context_.paths.aeq), ir)) {
        ShowMessage(Text("StrIrNotStored"), Text("StrCantloadFile"), MessageIcon::Exclamation);
        return false;
    }
    // On failure, irName_ and the engine's response stay as they were.
    irName_ = ir.name;
    context_.aeqState.GiveResponse(ir);
    return true;
}

void StateLoadEditPage::SelectAeqMode(int mode)
{
    AeqWorkStateOwner& s = context_.aeqState;
    // SetAeqMode is called only when the mode actually changes.
    if (s.Working().AeqMode != mode) {
        s.SetAeqMode(mode);
    }
}

void StateLoadEditPage::SetSmoothing(int family, const aeq::Smoothing& smoothing, const aeq::GridRowTable& rows)
{
    AeqWorkStateOwner& s = context_.aeqState;
    s.SetRows(family == 0 ? AeqRowTable::SmoothMagn : AeqRowTable::SmoothPhase, rows);
    (family == 0) ? s.SetSmoothMagn(smoothing) : s.SetSmoothPhase(smoothing);
}

std::vector<std::string> StateLoadEditPage::TargetPresetNames() const { return context_.aeqState.TargetPresetNames(); }

void StateLoadEditPage::ChooseTargetPreset(int index)
{
    const std::vector<std::string> names = TargetPresetNames();
    // The kind is the index capped at 2, matching what LoadEdit computes, and the preset starts
    // out unmodified. The index must be valid in the names list, which FindName guarantees.
    context_.aeqState.SetTargetPreset(AeqPreset{static_cast<int16_t>(index), names[static_cast<size_t>(index)], false},
                                      static_cast<int16_t>(std::min(index, 2)));
}

void StateLoadEditPage::ApplyTarget(const aeq::Target& target, const aeq::GridRowTable& segRows,
                                    const aeq::GridRowTable& peqRows, const AeqPreset& preset, int16_t kind)
{
    AeqWorkStateOwner& s = context_.aeqState;
    // The rows go in before the target and the preset.
    s.SetRows(AeqRowTable::TargetSeg, segRows);
    s.SetRows(AeqRowTable::TargetPeq, peqRows);
    s.SetTarget(target);
    s.SetTargetPreset(preset, kind);
}

std::vector<std::string> StateLoadEditPage::PostPresetNames() const { return context_.aeqState.PostPresetNames(); }

void StateLoadEditPage::ChoosePostPreset(int index)
{
    const std::vector<std::string> names = PostPresetNames();
    context_.aeqState.SetPostPreset(AeqPreset{static_cast<int16_t>(index), names[static_cast<size_t>(index)], false});
}

void StateLoadEditPage::ApplyPostEq(const aeq::PostEq& postEq, const aeq::GridRowTable& rows, bool modified)
{
    AeqWorkStateOwner& s = context_.aeqState;
    s.SetRows(AeqRowTable::PostPeq, rows);
    s.SetPostEq(postEq);
    // Takes the preset that is currently held, whether ChoosePostPreset set it or not, and changes
    // only its modified flag.
    AeqPreset preset = s.PostPreset();
    preset.modified = modified;
    s.SetPostPreset(preset);
}

void StateLoadEditPage::SetMaxBoost(double stored, int whole) { context_.aeqState.SetMaxBoost(stored, whole); }

void StateLoadEditPage::SelectCorrectionType(int type)
{
    const int capability = GetChannelAeqCapability(context_.ModelCode(), context_.link.channel, context_.Parameters());
    if (!CorrectionTypeFits(type, capability)) {
        // FIR, IIR and the combined type each get their own message.
        const char* key = type == kCorrectionFir ? "StrMsgBox_8" : type == kCorrectionIir ? "StrMsgBox_9" : "StrMsgBox_10";
        ShowMessage(Text(key), context_.texts.pageButton.value(2), MessageIcon::Exclamation);
        return;
    }
    context_.aeqState.SelectCorrectionType(type);
}

void StateLoadEditPage::ApplyCorrection(int family, const aeq::Correction& correction)
{
    AeqWorkStateOwner& s = context_.aeqState;
    (family == 0) ? s.SetMagnCorr(correction) : s.SetPhaseCorr(correction);
}

// The maximum latency is not stored in the work state.
void StateLoadEditPage::ApplyFir(const aeq::AeqFir& fir, double /*maxLatencyMs*/) { context_.aeqState.SetFir(fir); }

int StateLoadEditPage::ChannelMaxIir() const
{
    return GetChannelMaxIir(context_.ModelCode(), context_.link.channel, context_.Parameters());
}

void StateLoadEditPage::ApplyIir(const aeq::AeqIir& iir) { context_.aeqState.SetIir(iir); }

void StateLoadEditPage::ApplyIrWindow(const aeq::IrWindow& window) { context_.aeqState.SetIrWindow(window); }

void StateLoadEditPage::Refuse()
{
    ShowMessage(Text("StrWrongFileFormat"), Text("StrCantloadFile"), MessageIcon::Exclamation);
}

void StateLoadEditPage::RefuseIr()
{
    ShowMessage(Text("StrIrTooLong"), Text("StrCantloadFile"), MessageIcon::Exclamation);
}

// ---- The window's page ----

WindowLoadEditPage::WindowLoadEditPage(FrmWizQuelta& window) : StateLoadEditPage(window.Context()), window_(window)
{
    // Starts from the window's IR name, so LoadEdit's name comparison uses what the window shows.
    irName_ = window.CurrentIrName;
}

bool WindowLoadEditPage::TakeIr(const IrResponse& ir)
{
    if (!StateLoadEditPage::TakeIr(ir)) {
        return false;
    }
    // The window's name and label change only after the state has taken the IR.
    window_.CurrentIrName = ir.name;
    window_.Form().LabelImportExportIR->SetCaption(ir.name);
    window_.Form().LabelImportExportIR->setToolTip(ir.name);
    return true;
}

void WindowLoadEditPage::ApplyTarget(const aeq::Target& target, const aeq::GridRowTable& segRows,
                                     const aeq::GridRowTable& peqRows, const AeqPreset& preset, int16_t kind)
{
    StateLoadEditPage::ApplyTarget(target, segRows, peqRows, preset, kind);
    window_.Form().UCLabelFileList->cCaption(QString::fromStdString(preset.Caption()));
}

void WindowLoadEditPage::ShowTargetLevel(double dB)
{
    const WizardForm& f = window_.Form();
    f.TextTargetLevel->setText(QString::fromStdString(Number(dB)));
    // The up-down control gets the index of the half-dB step nearest to the level.
    f.UCUpDownTargetLevel->SetValues(static_cast<short>(NearestHalfDbIndex(dB)));
}

void WindowLoadEditPage::ApplyPostEq(const aeq::PostEq& postEq, const aeq::GridRowTable& rows, bool modified)
{
    StateLoadEditPage::ApplyPostEq(postEq, rows, modified);
    // Shows the caption of the post preset that is actually held after the base call has set its
    // modified flag.
    window_.Form().UCLabelFileListPPeq->cCaption(QString::fromStdString(context_.aeqState.PostPreset().Caption()));
}

void WindowLoadEditPage::SetMaxBoost(double stored, int whole)
{
    StateLoadEditPage::SetMaxBoost(stored, whole);
    window_.Form().UCUpDownBoost->SetValues(static_cast<short>(whole));
    window_.Form().TextBoost->setText(QString::number(whole));
}

void WindowLoadEditPage::ApplyCorrection(int family, const aeq::Correction& correction)
{
    StateLoadEditPage::ApplyCorrection(family, correction);
    const WizardForm& f = window_.Form();
    // Family 0 fills fields 0 and 1, family 1 fills fields 2 and 3 (the minimum and maximum
    // frequency).
    f.TextFreqMinMax[static_cast<size_t>(2 * family)]->setText(QString::fromStdString(Number(correction.MinFreq)));
    f.TextFreqMinMax[static_cast<size_t>(2 * family + 1)]->setText(QString::fromStdString(Number(correction.MaxFreq)));
}

void WindowLoadEditPage::ApplyFir(const aeq::AeqFir& fir, double maxLatencyMs)
{
    StateLoadEditPage::ApplyFir(fir, maxLatencyMs);
    window_.Form().TextTaps->setText(QString::number(fir.Taps));
    // The latency is shown rounded to two decimals; the maximum latency is not shown here.
    window_.Form().TextLatency->setText(QString::fromStdString(Number(RoundTo(fir.Latency, 2))));
}

void WindowLoadEditPage::ApplyIir(const aeq::AeqIir& iir)
{
    StateLoadEditPage::ApplyIir(iir);
    window_.Form().UCUpDownnFilterIIR->SetValues(static_cast<short>(iir.IirCount));
    window_.Form().TextnFilterIIR->setText(QString::number(iir.IirCount));
}

} // namespace olvo::wizard
