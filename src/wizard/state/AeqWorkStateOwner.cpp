/*
 * Owns the correction page's auto-EQ work state: the working parameters, the grid row tables, the
 * preset choice and the engine's result store. It also mirrors the results into the calculation
 * plots' shared data. Reset loads the saved files from the folder's Tmp, restores the parameters
 * and rows from them, and hands the startup parameters on. Each setter stores its value, passes it
 * to the engine (or to calls_ when that is set) and emits a change signal. Engine results go into
 * the store at once; a single-shot timer then mirrors the flagged curves to the plots and clears
 * the flags. Close saves the state and ends the engine for good.
 */
#include "wizard/state/AeqWorkStateOwner.h"

#include "aeq/AeqStateFiles.h"
#include "aeq/GridRowRestore.h"
#include "aeq/ImpulseAnalysis.h"
#include "common/Services.h"
#include "wizard/formats/TargetFiles.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

// One refresh serves every result of a burst.
constexpr int kPlotTimerMs = 2;
// The fewest FIR taps a channel limit can leave; LimitFirTaps raises any lower count to this.
constexpr int kMinFirTaps = 256;

// True only when the index lies inside the list and the entry there carries exactly this name. A
// negative index fails, and so does a list whose entry at that place was renamed.
bool InList(int16_t index, const std::string& name, const std::vector<std::string>& names)
{
    return index >= 0 && static_cast<size_t>(index) < names.size() && names[static_cast<size_t>(index)] == name;
}

// The highest latency that may be typed for a number of taps, ms: the
// factor is a little below 1/48, so a product half-way between two tenths
// rounds down.
double LatencyLimitMs(int taps) { return aeq::RoundDecimals((taps - 48) * 0.0208333333333333, 1); }

// The table's own size whatever is handed in: rows beyond it are never kept.
aeq::GridRowTable Fitted(const aeq::GridRowTable& in, int16_t maxItem)
{
    aeq::GridRowTable t = in;
    t.MaxItem = maxItem;
    // Example: maxItem 9 gives ten rows whatever was handed in, a LastItem of 12 becomes 9, and a
    // LastItem of -5 becomes -1.
    t.Rows.resize(static_cast<size_t>(maxItem) + 1);
    t.LastItem = std::clamp<int16_t>(t.LastItem, -1, maxItem);
    t.SelectedItem = std::clamp<int16_t>(t.SelectedItem, -1, maxItem);
    return t;
}

void CopyX(const aeq::PlotRange& from, PlotRangeRecord& to)
{
    to.XMin = from.XMin;
    to.XMax = from.XMax;
}

void CopyY(const aeq::PlotRange& from, PlotRangeRecord& to)
{
    to.YMin = from.YMin;
    to.YMax = from.YMax;
}

void CopyHome(const aeq::PlotRange& from, PlotRangeRecord& to)
{
    to.YMinDefault = from.YMinDefault;
    to.YMaxDefault = from.YMaxDefault;
}

// Every instance of one kind of the calculation family.
template <typename Copy>
void CopyKind(const aeq::AeqResultStore& store, PlotRangeTables& ranges, int kind, Copy copy)
{
    // Covers only instances 0..2; an instance for which the tables keep no record is skipped.
    for (int i = 0; i < 3; ++i) {
        if (PlotRangeRecord* r = ranges.Record(kind, i)) {
            copy(store.calc[kind][static_cast<size_t>(i)], *r);
        }
    }
}

ResultFrequencyCurves FrequencyCurves(const aeq::Curve& magn, const aeq::Curve& phase, const aeq::Curve& unwrapped,
                                      const aeq::Curve& groupDelay)
{
    return {magn, phase, unwrapped, groupDelay};
}

// The plots draw the amounts as fractions of one; the store keeps percent.
std::vector<double> Fractions(const aeq::Curve& percent)
{
    std::vector<double> out(percent.size());
    // Example: 50 percent becomes 0.5.
    std::transform(percent.begin(), percent.end(), out.begin(), [](double p) { return p * 0.01; });
    return out;
}

} // namespace

// The PEQ bands of the working target or post EQ; each change goes through
// the owner, so the engine and every listener hear of it.
class AeqWorkStateOwner::BandList final : public PeqBandList {
public:
    BandList(AeqWorkStateOwner& owner, int mode) : owner_(owner), mode_(mode) {}
    int Count() const override { return static_cast<int>(Bands().size()); }
    bool On(int band) const override { return At(band).BandOn; }
    void SetOn(int band, bool on) override { Edit(band, [on](aeq::PeqBand& b) { b.BandOn = on; }); }
    double Frequency(int band) const override { return At(band).BandFreq; }
    void SetFrequency(int band, double hertz) override { Edit(band, [hertz](aeq::PeqBand& b) { b.BandFreq = hertz; }); }
    double Gain(int band) const override { return At(band).BandGain; }
    void SetGain(int band, double decibels) override { Edit(band, [decibels](aeq::PeqBand& b) { b.BandGain = decibels; }); }
    double Q(int band) const override { return At(band).BandQ; }
    void SetQ(int band, double q) override { Edit(band, [q](aeq::PeqBand& b) { b.BandQ = q; }); }

private:
    // Mode 0 reads the target's bands; any other mode reads the post EQ's bands.
    const std::vector<aeq::PeqBand>& Bands() const
    {
        const aeq::Param& w = owner_.Working();
        return mode_ == 0 ? w.target.Bands : w.postEq.Bands;
    }
    // A band outside the list reads as a fresh one.
    const aeq::PeqBand& At(int band) const
    {
        static const aeq::PeqBand kFresh;
        const std::vector<aeq::PeqBand>& b = Bands();
        return band >= 0 && static_cast<size_t>(band) < b.size() ? b[static_cast<size_t>(band)] : kFresh;
    }
    template <typename Change>
    void Edit(int band, Change change)
    {
        // An edit outside the list changes nothing and emits nothing.
        if (band < 0 || band >= Count()) {
            return;
        }
        if (mode_ == 0) {
            // The whole group is copied, changed and set back through the owner. That way the
            // engine step and ParamChanged follow, just as they do for any other setter.
            aeq::Target t = owner_.Working().target;
            change(t.Bands[static_cast<size_t>(band)]);
            owner_.SetTarget(t);
        } else {
            aeq::PostEq p = owner_.Working().postEq;
            change(p.Bands[static_cast<size_t>(band)]);
            owner_.SetPostEq(p);
        }
    }

    AeqWorkStateOwner& owner_;
    int mode_;
};

std::vector<std::string> ListTargetPresetNames(const QString& aeqFolder)
{
    return ListPresetNames(aeqFolder, PresetKind::Target);
}

std::vector<std::string> ListPostPresetNames(const QString& aeqFolder)
{
    return ListPresetNames(aeqFolder, PresetKind::PostEq);
}

// When calls_ is set, it receives the operation with the whole working parameter set and nullptr
// comes back, so the caller skips the engine. Otherwise the engine is returned, created on first
// use, or nullptr after Close.
aeq::AeqEngineObject* AeqWorkStateOwner::EngineFor(AeqEngineOp op)
{
    if (calls_ != nullptr) {
        calls_->Call(op, work_.working);
        return nullptr;
    }
    return Engine();
}

// A group into its place, then to the engine, which hands it back there.
template <typename Group>
void AeqWorkStateOwner::HandOver(AeqEngineOp op, int32_t (aeq::AeqEngineObject::*call)(Group&), Group& slot,
                                 const Group& value)
{
    // The slot is written first, so even without an engine (after Close, or with calls_ set) the
    // working state keeps the new value.
    slot = value;
    if (aeq::AeqEngineObject* engine = EngineFor(op)) {
        (engine->*call)(slot);
    }
}

AeqWorkStateOwner::AeqWorkStateOwner(const QString& aeqFolder, CalcPlotShared& plots, QObject* parent)
    : QObject(parent),
      targetBands_(std::make_unique<BandList>(*this, 0)),
      postBands_(std::make_unique<BandList>(*this, 1)),
      aeqFolder_(aeqFolder),
      plots_(plots)
{
    // OnEngineData calls start() on a running timer, which restarts the countdown; results that
    // arrive within 2 ms of one another therefore end in a single RefreshResults.
    timerPlot_ = new QTimer(this);
    timerPlot_->setSingleShot(true);
    timerPlot_->setInterval(kPlotTimerMs);
    connect(timerPlot_, &QTimer::timeout, this, &AeqWorkStateOwner::RefreshResults);
    // The plots read the trace files from the same folder's Tmp.
    plots_.aeqFolder = aeqFolder_;
}

AeqWorkStateOwner::~AeqWorkStateOwner()
{
    // The engine's worker ends before the state it reports into.
    engine_.reset();
}

aeq::AeqEngineObject* AeqWorkStateOwner::Engine()
{
    // Once closed_ is set, no engine is created again, so every later setter stores its value
    // without an engine step.
    if (!engine_ && !closed_) {
        engine_ = std::make_unique<aeq::AeqEngineObject>();
        connect(engine_.get(), &aeq::AeqEngineObject::StartProcessing, this, &AeqWorkStateOwner::OnEngineStart);
        connect(engine_.get(), &aeq::AeqEngineObject::DataAvailable, this, &AeqWorkStateOwner::OnEngineData);
        connect(engine_.get(), &aeq::AeqEngineObject::EndProcessing, this, &AeqWorkStateOwner::OnEngineEnd);
    }
    return engine_.get();
}

void AeqWorkStateOwner::Reset(const ResetInputs& in)
{
    // Stops a pending refresh so that it cannot mirror the old store's flags after the reset.
    timerPlot_->stop();
    store_ = aeq::AeqResultStore{};
    aeq::ResetResultStore(store_);

    // Each group from its own file or its defaults; a damaged file costs
    // only its own group.
    const aeq::AeqSavedState saved = aeq::LoadAeqStateFiles(aeqFolder_ + QStringLiteral("/Tmp"));
    aeq::RestoredState restored = aeq::RestoreWorkState(saved, in.deviceType);
    work_ = std::move(restored.work);
    // An IIR design corrects the magnitude only; the engine starts from the
    // same switches the page shows.
    for (aeq::Param* p : {&work_.working, &restored.startup}) {
        // Example: correction type 1 with phase correction on becomes phase off and magnitude on,
        // in both the working and the startup set.
        if (p->CorrectionType == 1 && p->phaseCorr.On) {
            p->phaseCorr.On = false;
            p->magnCorr.On = true;
        }
    }
    // The engine starts from the startup set, which is distinct from the working set the page
    // keeps.
    if (calls_ != nullptr) {
        calls_->Call(AeqEngineOp::Param, restored.startup);
    } else if (aeq::AeqEngineObject* e = Engine()) {
        e->ApplyParam(restored.startup);
    }

    // The preset names are listed before the rows are restored, because the restore matches the
    // rows against these lists.
    targetNames_ = ListTargetPresetNames(aeqFolder_);
    postNames_ = ListPostPresetNames(aeqFolder_);
    const aeq::RestoredRows rows = aeq::RestoreGridRows(work_, targetNames_, postNames_, in.offText);
    work_.targetPeqRows = rows.targetPeq;
    work_.targetSegRows = rows.targetSeg;
    work_.postPeqRows = rows.postPeq;
    work_.smoothMagnRows = rows.smoothMagn;
    work_.smoothPhaseRows = rows.smoothPhase;
    work_.corrMagnRows = rows.corrMagn;
    work_.corrPhaseRows = rows.corrPhase;
    autoCorrMagnRows_ = rows.autoCorrMagn;
    autoCorrPhaseRows_ = rows.autoCorrPhase;
    iirRows_ = rows.iir;
    // A preset that is no longer in its list falls back to FLAT; its
    // "modified" mark went with the rows it described.
    if (!InList(work_.targetPresetIndex, work_.targetPresetName, targetNames_)) {
        work_.targetPresetIndex = 0;
        // Index 0 pairs with the first listed name, so index and name agree again.
        work_.targetPresetName = targetNames_.front();
        work_.targetModified = false;
    }
    targetCurveKind_ = rows.targetCurveKind;
    if (!InList(work_.postPresetIndex, work_.postPresetName, postNames_)) {
        work_.postPresetIndex = 0;
        work_.postPresetName = postNames_.front();
        work_.postModified = false;
    }

    aeq::Param& w = work_.working;
    // The shown latency is rounded to two decimals, and the typed limit follows from the restored
    // tap count.
    latencyText_ = aeq::RoundDecimals(w.fir.Latency, 2);
    maxLatencyMs_ = LatencyLimitMs(w.fir.Taps);
    aeq::SetListenVerifyDefaultRanges(store_);

    // The plots count as not ready until the first RefreshResults.
    plotsReady_ = false;
    plots_.showCorrectionAmount = {work_.deviceView.showMagnBands, work_.deviceView.showPhaseBands};
    // All nine flags are set, so every curve group of the fresh store reaches the plots; false
    // leaves the plots' view ranges as they are.
    MirrorToPlots(AeqPlotFlags{true, true, true, true, true, true, true, true, true}, false);
    // SaveStateFiles writes nothing before this point.
    resetDone_ = true;
    emit WorkStateReset();
}

void AeqWorkStateOwner::GiveResponse(const IrResponse& ir)
{
    if (aeq::AeqEngineObject* e = EngineFor(AeqEngineOp::LoadIr)) {
        // Copies are handed over, so the given response stays as it was whatever LoadIr does with
        // its arguments.
        std::vector<double> freq = ir.frequency, magn = ir.magnitude, phase = ir.phase;
        e->LoadIr(freq, magn, phase);
    }
}

bool AeqWorkStateOwner::SaveStateFiles() const
{
    // Before the first Reset there is no state to save, and the files on disk are left untouched.
    if (!resetDone_) {
        return false;
    }
    return aeq::SaveAeqStateFiles(aeqFolder_ + QStringLiteral("/Tmp"), aeq::CaptureWorkState(work_));
}

void AeqWorkStateOwner::Close()
{
    if (closed_) {
        return;
    }
    // The state is saved before the engine ends; after that, a second Close returns at once.
    SaveStateFiles();
    timerPlot_->stop();
    engine_.reset();
    closed_ = true;
    // An engine ended while computing sends no end of its own.
    if (busy_) {
        busy_ = false;
        emit ProcessingEnded();
    }
}

template <typename Self>
auto& AeqWorkStateOwner::RowsOf(Self& self, AeqRowTable table)
{
    // One template serves both Rows and SetRows; Iir, and any value outside the enum, falls
    // through to the IIR rows.
    switch (table) {
    case AeqRowTable::TargetPeq: return self.work_.targetPeqRows;
    case AeqRowTable::TargetSeg: return self.work_.targetSegRows;
    case AeqRowTable::PostPeq: return self.work_.postPeqRows;
    case AeqRowTable::SmoothMagn: return self.work_.smoothMagnRows;
    case AeqRowTable::SmoothPhase: return self.work_.smoothPhaseRows;
    case AeqRowTable::CorrMagn: return self.work_.corrMagnRows;
    case AeqRowTable::CorrPhase: return self.work_.corrPhaseRows;
    case AeqRowTable::AutoCorrMagn: return self.autoCorrMagnRows_;
    case AeqRowTable::AutoCorrPhase: return self.autoCorrPhaseRows_;
    case AeqRowTable::Iir: break;
    }
    return self.iirRows_;
}

const aeq::GridRowTable& AeqWorkStateOwner::Rows(AeqRowTable table) const { return RowsOf(*this, table); }

CorrectionSource AeqWorkStateOwner::LastDesign() const
{
    const aeq::AeqResultCurves& c = store_.curves;
    CorrectionSource s;
    // The taps are copied whether or not any IIR bands exist.
    s.taps = c.AeqFirTaps;
    // A single band at 0 Hz is the arrays' empty state: no band.
    const bool noBands = c.AeqIirFreq.empty() || (c.AeqIirFreq.size() == 1 && c.AeqIirFreq[0] == 0);
    if (!noBands) {
        s.iir = IirBands{c.AeqIirFreq, c.AeqIirGain, c.AeqIirQ};
    }
    return s;
}

// Mode 0 is the target's list; any other value is the post EQ's.
PeqBandList& AeqWorkStateOwner::PeqBands(int mode) { return mode == 0 ? *targetBands_ : *postBands_; }

// ---- Changes ----

void AeqWorkStateOwner::Changed(AeqGroup group) { emit ParamChanged(group); }

void AeqWorkStateOwner::SetAeqMode(int mode)
{
    // The mode is written before the engine step, so calls_ receives it inside the working set.
    work_.working.AeqMode = mode;
    if (aeq::AeqEngineObject* e = EngineFor(AeqEngineOp::AeqMode)) {
        e->SetAeqMode(mode);
    }
    Changed(AeqGroup::Settings);
}

void AeqWorkStateOwner::SetMaxBoost(double dB)
{
    work_.working.MaxBoost = dB;
    if (aeq::AeqEngineObject* e = EngineFor(AeqEngineOp::MaxBoost)) {
        e->SetMaxBoost(dB);
    }
    Changed(AeqGroup::Settings);
}

// The working state keeps the stored value while the engine gets the whole-dB figure, for example
// 6.4 kept and 6 applied. This overload goes to Engine() even when calls_ is set.
void AeqWorkStateOwner::SetMaxBoost(double stored, int wholeDb)
{
    work_.working.MaxBoost = stored;
    if (aeq::AeqEngineObject* e = Engine()) {
        e->SetMaxBoost(static_cast<double>(wholeDb));
    }
    Changed(AeqGroup::Settings);
}

void AeqWorkStateOwner::SetIrWindow(const aeq::IrWindow& window)
{
    HandOver(AeqEngineOp::IrWindow, &aeq::AeqEngineObject::ApplyIrWindow, work_.working.irWindow, window);
    Changed(AeqGroup::IrWindow);
}

void AeqWorkStateOwner::SetSmoothMagn(const aeq::Smoothing& smoothing)
{
    HandOver(AeqEngineOp::SmoothMagn, &aeq::AeqEngineObject::ApplySmoothMagn, work_.working.smoothMagn, smoothing);
    Changed(AeqGroup::SmoothMagn);
}

void AeqWorkStateOwner::SetSmoothPhase(const aeq::Smoothing& smoothing)
{
    HandOver(AeqEngineOp::SmoothPhase, &aeq::AeqEngineObject::ApplySmoothPhase, work_.working.smoothPhase, smoothing);
    Changed(AeqGroup::SmoothPhase);
}

void AeqWorkStateOwner::SetTarget(const aeq::Target& target)
{
    HandOver(AeqEngineOp::Target, &aeq::AeqEngineObject::ApplyTarget, work_.working.target, target);
    Changed(AeqGroup::Target);
}

void AeqWorkStateOwner::SetPostEq(const aeq::PostEq& postEq)
{
    HandOver(AeqEngineOp::PostEq, &aeq::AeqEngineObject::ApplyPostEq, work_.working.postEq, postEq);
    Changed(AeqGroup::PostEq);
}

void AeqWorkStateOwner::SetMagnCorr(const aeq::Correction& correction)
{
    HandOver(AeqEngineOp::MagnCorr, &aeq::AeqEngineObject::ApplyMagnCorr, work_.working.magnCorr, correction);
    Changed(AeqGroup::MagnCorr);
}

void AeqWorkStateOwner::SetPhaseCorr(const aeq::Correction& correction)
{
    HandOver(AeqEngineOp::PhaseCorr, &aeq::AeqEngineObject::ApplyPhaseCorr, work_.working.phaseCorr, correction);
    Changed(AeqGroup::PhaseCorr);
}

void AeqWorkStateOwner::SetFir(const aeq::AeqFir& fir)
{
    // The latency limit follows every tap change. The typed latency is taken only while auto
    // latency is off; otherwise the shown value stays whatever the engine last reported.
    maxLatencyMs_ = LatencyLimitMs(fir.Taps);
    if (!fir.AutoLatency) {
        latencyText_ = aeq::RoundDecimals(fir.Latency, 2);
    }
    HandOver(AeqEngineOp::Fir, &aeq::AeqEngineObject::ApplyFir, work_.working.fir, fir);
    Changed(AeqGroup::Fir);
}

void AeqWorkStateOwner::SetIir(const aeq::AeqIir& iir)
{
    HandOver(AeqEngineOp::Iir, &aeq::AeqEngineObject::ApplyIir, work_.working.iir, iir);
    Changed(AeqGroup::Iir);
}

void AeqWorkStateOwner::SelectCorrectionType(int type)
{
    // The same type again makes no engine call and emits no signal.
    if (type == work_.working.CorrectionType) {
        return;
    }
    work_.working.CorrectionType = type;
    // Switching to type 1 hides the phase-correction cursors, in line with Reset's rule for IIR
    // designs.
    if (type == 1 && work_.deviceView.showPhaseBands) {
        SetShowCorrCursors(1, false);
    }
    if (aeq::AeqEngineObject* e = EngineFor(AeqEngineOp::CorrectionType)) {
        e->SetCorrectionType(type);
    }
    Changed(AeqGroup::Settings);
}

void AeqWorkStateOwner::LimitFirTaps(int maxTaps)
{
    channelMaxFirTaps_ = maxTaps;
    aeq::AeqFir fir = work_.working.fir;
    // The lower bound is tested last, so it wins.
    fir.Taps = std::max(std::min(fir.Taps, maxTaps), kMinFirTaps);
    const double limit = LatencyLimitMs(fir.Taps);
    // The check uses the shown latency rather than fir.Latency, and it applies only when auto
    // latency is off.
    if (!fir.AutoLatency && latencyText_ > limit) {
        fir.Latency = aeq::RoundDecimals(limit, 2);
    }
    SetFir(fir);
}

void AeqWorkStateOwner::LimitIirBands(int maxBands)
{
    channelMaxIir_ = maxBands;
    aeq::AeqIir iir = work_.working.iir;
    // The band count stays between 1 and maxBands; 1 wins when maxBands is below 1.
    iir.IirCount = std::max(std::min(iir.IirCount, maxBands), 1);
    SetIir(iir);
}

void AeqWorkStateOwner::SetIirLimits(int sampleRate, double upper, double lower)
{
    // These are written in place with no engine step; only the listeners hear of the change.
    aeq::AeqIir& iir = work_.working.iir;
    iir.IirRate = sampleRate;
    iir.IirMaxGain = upper;
    iir.IirMinGain = lower;
    Changed(AeqGroup::Iir);
}

void AeqWorkStateOwner::SetRows(AeqRowTable table, const aeq::GridRowTable& rows)
{
    aeq::GridRowTable& t = RowsOf(*this, table);
    // The incoming table is fitted to the existing table's MaxItem, so a caller can neither grow
    // nor shrink a table.
    t = Fitted(rows, t.MaxItem);
    emit RowsChanged(table);
}

void AeqWorkStateOwner::RelistPresets()
{
    targetNames_ = ListTargetPresetNames(aeqFolder_);
    postNames_ = ListPostPresetNames(aeqFolder_);
    emit PresetChanged();
}

void AeqWorkStateOwner::SetTargetPreset(const AeqPreset& preset, int16_t curveKind)
{
    work_.targetPresetIndex = preset.index;
    work_.targetPresetName = preset.name;
    work_.targetModified = preset.modified;
    targetCurveKind_ = curveKind;
    emit PresetChanged();
}

void AeqWorkStateOwner::SetPostPreset(const AeqPreset& preset)
{
    work_.postPresetIndex = preset.index;
    work_.postPresetName = preset.name;
    work_.postModified = preset.modified;
    emit PresetChanged();
}

void AeqWorkStateOwner::SetResetUnusedFilters(int16_t on)
{
    // Any nonzero value is stored as 1.
    work_.resetUnusedFilters = on != 0 ? 1 : 0;
    Changed(AeqGroup::Iir);
}

void AeqWorkStateOwner::SetPlotView(int view)
{
    // Example: 5 becomes 2. An unchanged view emits nothing.
    const auto v = static_cast<int16_t>(std::clamp(view, 0, 2));
    if (v == work_.deviceView.plotView) {
        return;
    }
    work_.deviceView.plotView = v;
    emit ViewChanged();
}

void AeqWorkStateOwner::SetShowCorrCursors(int family, bool shown)
{
    // Family 0 is magnitude and 1 is phase; any other family is ignored.
    if (family != 0 && family != 1) {
        return;
    }
    (family == 0 ? work_.deviceView.showMagnBands : work_.deviceView.showPhaseBands) = shown;
    // The plots read this switch in place, so it is mirrored together with the view state.
    plots_.showCorrectionAmount[static_cast<size_t>(family)] = shown;
    emit ViewChanged();
}

// ---- The IR window ----

bool AeqWorkStateOwner::DrawCutWindow(double start, double stop)
{
    // The curve is built with the current taper. The curve and markers are mirrored and listeners
    // are told even when nothing was drawn.
    const bool drawn = aeq::BuildCutWindowCurve(store_, start, stop, work_.working.irWindow.Taper);
    MirrorCutWindow();
    emit CutWindowChanged();
    return drawn;
}

void AeqWorkStateOwner::SetCutMarkers(double start, double stop)
{
    store_.IrCutStart = start;
    store_.IrCutStop = stop;
    // The reference time is recomputed from the stored offset whenever the markers are set.
    store_.IrRefTime = store_.IrRefOffset * 0.0000208333333333333;
    MirrorCutWindow();
}

// RefreshResults clears this flag along with the plot flags.
void AeqWorkStateOwner::SetCutWindowMoved() { store_.FlagIrCWinMoved = true; }

// ---- Ranges ----

void AeqWorkStateOwner::CheckMinMaxPlotUnWrap()
{
    aeq::CheckMinMaxPlotUnWrap(store_);
    // Only the Y limits go to the plots, for every calculation instance.
    CopyKind(store_, plots_.ranges, aeq::kPlotUnwrapped, CopyY);
}

void AeqWorkStateOwner::CheckMinMaxPlotGroupDly()
{
    aeq::CheckMinMaxPlotGroupDly(store_);
    CopyKind(store_, plots_.ranges, aeq::kPlotGroupDelay, CopyY);
}

// ---- The engine's events ----

void AeqWorkStateOwner::OnEngineStart()
{
    busy_ = true;
    emit ProcessingStarted();
}

void AeqWorkStateOwner::OnEngineEnd()
{
    busy_ = false;
    emit ProcessingEnded();
}

void AeqWorkStateOwner::OnEngineData()
{
    // Data that arrives after Close finds no engine and is dropped.
    if (!engine_) {
        return;
    }
    aeq::Param& w = work_.working;
    // A snapshot of the working switches the result handler needs; the shown latency goes in, so
    // the handler can replace it.
    aeq::HandlerContext ctx;
    ctx.aeqMode = w.AeqMode;
    ctx.correctionType = w.CorrectionType;
    ctx.autoWin = w.irWindow.AutoWin;
    ctx.taper = w.irWindow.Taper;
    ctx.linearPhase = w.fir.LinearPhase;
    ctx.minimumPhase = w.fir.MinimumPhase;
    ctx.autoLatency = w.fir.AutoLatency;
    ctx.phaseCorrOn = w.phaseCorr.On;
    ctx.latencyShown = latencyText_;
    const aeq::HandlerActions act =
        aeq::TakeResults(store_, engine_->Results(), ctx, w.magnCorr, w.phaseCorr, autoCorrMagnRows_, autoCorrPhaseRows_);
    if (act.latencyText) {
        latencyText_ = *act.latencyText;
    }
    if (act.fillAutoCorrMagn) {
        emit RowsChanged(AeqRowTable::AutoCorrMagn);
    }
    if (act.fillAutoCorrPhase) {
        emit RowsChanged(AeqRowTable::AutoCorrPhase);
    }
    emit ResultsTaken(act);
    // Plot mirroring waits for the timer, while the rows and the latency are already current.
    timerPlot_->start();
}

void AeqWorkStateOwner::RefreshResults()
{
    // The stop also covers a call made while the timer is still pending.
    timerPlot_->stop();
    const AeqPlotFlags f{store_.FlagPlotIr,     store_.FlagPlotIrC,    store_.FlagPlotIrCWin,
                         store_.FlagPlotIrCS,   store_.FlagPlotTarget, store_.FlagPlotPostEq,
                         store_.FlagPlotTargetPostEq, store_.FlagPlotAeq, store_.FlagIirBands};
    // A new IR refits the unwrapped-phase ranges and resets the group-delay defaults before
    // anything is mirrored.
    if (f.ir) {
        aeq::FitUnwrapRanges(store_);
        aeq::SetGroupDelayDefaultRanges(store_);
    }
    // IIR rows are filled only when both the design flag and the IIR flag are set; the decimal
    // separator follows DecimalCommaFlag.
    const bool iirRows = f.aeq && f.iirBands;
    if (iirRows) {
        aeq::FillIirRows(store_, iirRows_, DecimalCommaFlag() ? ',' : '.');
    }
    MirrorToPlots(f, true);
    // The flags are cleared after mirroring, so the next burst only reports what it changes
    // itself; the moved-window mark is cleared here as well.
    store_.FlagPlotIr = store_.FlagPlotIrC = store_.FlagPlotIrCS = store_.FlagPlotIrCWin = false;
    store_.FlagPlotTarget = store_.FlagPlotAeq = store_.FlagPlotPostEq = store_.FlagPlotTargetPostEq = false;
    store_.FlagIirBands = store_.FlagIrCWinMoved = false;
    plotsReady_ = true;
    if (iirRows) {
        emit RowsChanged(AeqRowTable::Iir);
    }
    emit ResultsChanged(f);
}

// ---- The plots' data ----

void AeqWorkStateOwner::MirrorCutWindow()
{
    plotCurves_.irCWindowAxis = store_.curves.IrCWinTimeAxis;
    plotCurves_.irCWindow = store_.curves.IrCWinTimeLin;
    plots_.irWindowStart = store_.IrCutStart;
    plots_.irWindowStop = store_.IrCutStop;
    plots_.irWindowReference = store_.IrRefTime;
}

void AeqWorkStateOwner::MirrorToPlots(const AeqPlotFlags& f, bool ranges)
{
    const aeq::AeqResultCurves& c = store_.curves;
    EngineResultCurves& p = plotCurves_;
    // Each group is mirrored only under its own flag; unflagged groups keep the curves the plots
    // already hold.
    if (f.ir) {
        p.irAxis = {c.IrFreqLin, c.IrFreqLog};
        p.ir = FrequencyCurves(c.IrMagn, c.IrPhase, c.IrPhaseUnWr, c.IrGroupDly);
        p.irTime = {c.IrTimeAxis, c.IrTimeLin, c.IrTimeLog};
        plots_.irTimeSpan = {store_.IrTimeFirst, store_.IrTimeLast};
    }
    if (f.irC) {
        p.cutAxis = {c.IrCFreqLin, c.IrCFreqLog};
        p.resultAxis = {c.AeqFreqLin, c.AeqFreqLog};
        p.irC = FrequencyCurves(c.IrCMagn, c.IrCPhase, c.IrCPhaseUnWr, c.IrCGroupDly);
        p.irCTime = {c.IrCTimeAxis, c.IrCTimeLin, c.IrCTimeLog};
    }
    if (f.irCS) {
        p.irCS = FrequencyCurves(c.IrCSMagn, c.IrCSPhase, c.IrCSPhaseUnWr, c.IrCSGroupDly);
    }
    if (f.target) {
        p.target = c.TargetMagn;
    }
    if (f.postEq) {
        p.postEq = c.PostEqMagn;
    }
    if (f.targetPostEq) {
        p.targetPostEq = c.TargetPostEqMagn;
    }
    if (f.aeq) {
        p.aeq = FrequencyCurves(c.AeqMagn, c.AeqPhase, c.AeqPhaseUnWr, c.AeqGroupDly);
        p.aeqTime = {c.AeqTimeAxis, c.AeqTimeLin, c.AeqTimeLog};
        p.irCEqualized = FrequencyCurves(c.IrCEqMagn, c.IrCEqPhase, c.IrCEqPhaseUnWr, c.IrCEqGroupDly);
        p.irCEqualizedTime = {c.IrCEqTimeAxis, c.IrCEqTimeLin, c.IrCEqTimeLog};
        p.irCSEqualized = FrequencyCurves(c.IrCSEqMagn, c.IrCSEqPhase, c.IrCSEqPhaseUnWr, c.IrCSEqGroupDly);
    }
    // The amounts come with the design but under their own flags.
    p.amountMagnitude = Fractions(c.MagnCorrAmount);
    p.amountPhase = Fractions(c.PhaseCorrAmount);
    MirrorCutWindow();
    // The trace level tables are copied on every mirror, so the magnitude fit always sees the
    // current levels.
    std::copy(store_.MagnMaxTable.begin(), store_.MagnMaxTable.end(), plots_.levels.TraceMaxLevels.begin());
    std::copy(store_.MagnMinTable.begin(), store_.MagnMinTable.end(), plots_.levels.TraceMinLevels.begin());
    if (ranges && f.ir) {
        // What the result handler and the fits of a new IR set; the views
        // the user zoomed keep their ranges until then.
        CopyKind(store_, plots_.ranges, aeq::kPlotTime, CopyX);
        // The magnitude kind takes both its X and Y limits, whereas the time kind above takes only
        // X.
        CopyKind(store_, plots_.ranges, aeq::kPlotMagnitude, [](const aeq::PlotRange& a, PlotRangeRecord& b) {
            CopyX(a, b);
            CopyY(a, b);
        });
        for (int kind : {aeq::kPlotUnwrapped, aeq::kPlotGroupDelay}) {
            CopyKind(store_, plots_.ranges, kind, [](const aeq::PlotRange& a, PlotRangeRecord& b) {
                // The unwrapped-phase and group-delay kinds take their Y limits and the Y defaults
                // their default view returns to.
                CopyY(a, b);
                CopyHome(a, b);
            });
        }
    }
    // The plots read plotCurves_ in place through this pointer, so it stays valid only as long as
    // the owner does.
    plots_.curves = &plotCurves_;
}

} // namespace olvo::wizard
