/*
 * Saves the wizard's working AEQ state with its impulse response to a session file, and reads such
 * files back into listen items for the listen plots. CaptureAeqFile gathers the encoded device
 * record, the result curves and the parameter sections, and SaveAeqToSession reads the IR state
 * file, writes the result atomically and reports a failure. ReadListenItemFile decodes a file, and
 * MakeListenItem turns its stored curves into plot curves (phases to degrees, unwrapped, group
 * delay where an axis fits). ReportListenRead shows the message for a failed read, and
 * ShowListenItem loads an item into the plots.
 */
#include "wizard/listen/AeqItemStore.h"

#include "aeq/SpectrumMath.h"
#include "common/AtomicFile.h"
#include "common/Services.h"
#include "platform/BlockCodecObject.h"
#include "wizard/state/WizardContext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

// 180 / π, used to turn radians into degrees.
constexpr double kDegreesPerRadian = 57.2957795130823;

// Copies the owner's working state, row tables and presets into the form aeq::CaptureWorkState
// takes.
aeq::AeqWorkState WorkStateOf(const AeqWorkStateOwner& s)
{
    aeq::AeqWorkState w;
    w.working = s.Working();
    w.deviceView = s.DeviceView();
    w.targetPeqRows = s.Rows(AeqRowTable::TargetPeq);
    w.targetSegRows = s.Rows(AeqRowTable::TargetSeg);
    w.postPeqRows = s.Rows(AeqRowTable::PostPeq);
    w.smoothMagnRows = s.Rows(AeqRowTable::SmoothMagn);
    w.smoothPhaseRows = s.Rows(AeqRowTable::SmoothPhase);
    w.corrMagnRows = s.Rows(AeqRowTable::CorrMagn);
    w.corrPhaseRows = s.Rows(AeqRowTable::CorrPhase);
    const AeqPreset target = s.TargetPreset();
    w.targetPresetIndex = target.index;
    w.targetPresetName = target.name;
    w.targetModified = target.modified;
    const AeqPreset post = s.PostPreset();
    w.postPresetIndex = post.index;
    w.postPresetName = post.name;
    w.postModified = post.modified;
    w.resetUnusedFilters = s.ResetUnusedFilters();
    return w;
}

// 0 for an empty vector; the time curves' start comes from the first axis value.
double First(const std::vector<double>& v) { return v.empty() ? 0.0 : v.front(); }

void Degrees(std::vector<double>& v)
{
    for (double& x : v) {
        x *= kDegreesPerRadian;
    }
}

// A time curve from its samples and start time.
ResultTimeCurve TimeCurve(const std::vector<double>& samples, double start)
{
    ResultTimeCurve t;
    // The decibel curve and the axis are sized from the samples, and the axis is filled from the
    // start time.
    t.linear = samples;
    aeq::LevelDb(samples, t.decibel);
    t.axis.resize(samples.size());
    aeq::TimeAxis(t.axis, start);
    return t;
}

// A stored phase (radians) with its unwrapped form, both in degrees, and,
// when `axis` is given, the group delay from the unwrapped radians.
void PhaseCurves(const std::vector<double>& phaseRad, const std::vector<double>* axis, ResultFrequencyCurves& f)
{
    // The group delay is computed from the unwrapped radians before both curves are turned into
    // degrees. An axis of another length gives zeros, and a null axis leaves groupDelay as it was,
    // for the caller to fill.
    f.phase = phaseRad;
    aeq::Unwrap(f.phase, f.unwrappedPhase);
    if (axis != nullptr) {
        if (axis->size() == f.unwrappedPhase.size()) {
            aeq::GroupDelayMs(*axis, f.unwrappedPhase, f.groupDelay);
        } else {
            f.groupDelay.assign(f.unwrappedPhase.size(), 0.0);
        }
    }
    Degrees(f.phase);
    Degrees(f.unwrappedPhase);
}

// A frequency axis with as many points as v, filled in linear and log form.
ResultFrequencyAxis AxesSizedLike(const std::vector<double>& v)
{
    ResultFrequencyAxis a;
    a.linear.resize(v.size());
    aeq::FrequencyAxes(a.linear, a.log);
    return a;
}

} // namespace

// Copies each section of the captured state into the file's parameter section.
AeqParamSection CaptureParamSection(const AeqWorkStateOwner& state)
{
    const aeq::AeqSavedState s = aeq::CaptureWorkState(WorkStateOf(state));
    AeqParamSection p;
    p.view = *s.device;
    p.settings = *s.settings;
    p.irWindow = *s.irWindow;
    p.fir = *s.fir;
    p.iir = *s.iir;
    p.target = *s.target;
    p.postEq = *s.postEq;
    p.magnCorr = *s.magnCorr;
    p.phaseCorr = *s.phaseCorr;
    p.smoothMagn = *s.smoothMagn;
    p.smoothPhase = *s.smoothPhase;
    p.resetUnused = s.resetUnusedFilters;
    return p;
}

AeqFileContent CaptureAeqFile(const AeqWorkStateOwner& state, const IrResponse& ir, int deviceType,
                              const QDateTime& now)
{
    AeqFileContent f;
    // The device record is built from the correction type and the last design's taps and IIR
    // filters, then encoded as bytes.
    const CorrectionSource design = state.LastDesign();
    f.packedRecord = BlockCodecObject::Encode(
        BuildAeqDeviceRecord({state.Working().CorrectionType, design.taps, design.iir}, deviceType, now));
    f.ir = ir;
    const aeq::AeqResultStore& store = state.Store();
    const aeq::AeqResultCurves& c = store.curves;
    AeqCurveSection& k = f.curves;
    k.irCTime = c.IrCTimeLin;
    k.irCStart = First(c.IrCTimeAxis);
    k.irCMagn = c.IrCMagn;
    k.irCPhase = c.IrCPhaseRad;
    k.irCSMagn = c.IrCSMagn;
    k.irCSPhase = c.IrCSPhaseRad;
    k.target = c.TargetMagn;
    k.postEq = c.PostEqMagn;
    k.aeqTime = c.AeqTimeLin;
    k.aeqStart = First(c.AeqTimeAxis);
    k.irCEqTime = c.IrCEqTimeLin;
    k.irCEqStart = First(c.IrCEqTimeAxis);
    k.aeqMagn = c.AeqMagn;
    k.irCEqMagn = c.IrCEqMagn;
    k.irCSEqMagn = c.IrCSEqMagn;
    k.aeqPhase = c.AeqPhaseRad;
    k.irCEqPhase = c.IrCEqPhaseRad;
    k.irCSEqPhase = c.IrCSEqPhaseRad;
    k.irCEqGroupDelay = c.IrCEqGroupDly;
    k.irCSEqGroupDelay = c.IrCSEqGroupDly;
    k.timeFirst = store.IrTimeFirst;
    k.timeLast = store.IrTimeLast;
    k.unwrapHomeMax = store.calc[aeq::kPlotUnwrapped][0].YMaxDefault;
    k.unwrapHomeMin = store.calc[aeq::kPlotUnwrapped][0].YMinDefault;
    k.groupDelayHomeMax = store.calc[aeq::kPlotGroupDelay][0].YMaxDefault;
    k.groupDelayHomeMin = store.calc[aeq::kPlotGroupDelay][0].YMinDefault;
    f.params = CaptureParamSection(state);
    // The result is scaled by 48, rounded and clamped to the int16 range: 2.5 becomes 120 samples,
    // which MakeListenItem reads back as 120 / 48000 = 0.0025 s.
    f.params.view.firLatencySamples =
        static_cast<int16_t>(std::clamp(std::nearbyint(store.AeqLatencyResult * 48.0), -32768.0, 32767.0));
    f.params.view.deviceType = static_cast<int16_t>(deviceType);
    return f;
}

// When the IR state file can't be opened or doesn't read as Ok, nothing is written; that case, a
// failed mkpath or a failed write each show one message and return false.
bool SaveAeqToSession(WizardContext& context, const QString& pathWithoutExtension)
{
    QFile irFile(IrStatePath(context.paths.aeq));
    IrFileRead ir;
    if (irFile.open(QIODevice::ReadOnly)) {
        ir = ReadIrFile(irFile.readAll());
    }
    // The caller passes the path without its extension; kAeqExtension is appended here.
    const QString path = pathWithoutExtension + QLatin1String(kAeqExtension);
    const QByteArray bytes =
        ir.status == IrFileStatus::Ok
            ? WriteAeqFile(CaptureAeqFile(context.aeqState, ir.ir, context.ModelCode(), QDateTime::currentDateTime()))
            : QByteArray();
    const bool written =
        !bytes.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath()) && WriteFileAtomically(path, bytes);
    if (!written) {
        ShowMessage(Text("StrMsgBox_26"), Text("StrSAVE"), MessageIcon::Exclamation);
    }
    return written;
}

// The measurement axis is sized like the IrC phase and gives group delay for irC and irCS; the
// correction axis is sized like the target and gives it for aeq. The equalized curves take their
// stored group delay instead.
ListenItem MakeListenItem(const AeqFileRead& read)
{
    const AeqFileContent& f = read.content;
    const AeqCurveSection& k = f.curves;
    ListenItem item;
    ListenCurveSet& s = item.curves;
    s.irCTime = TimeCurve(k.irCTime, k.irCStart);
    s.irC.magnitude = k.irCMagn;
    s.measurementAxis = AxesSizedLike(k.irCPhase);
    PhaseCurves(k.irCPhase, &s.measurementAxis.linear, s.irC);
    s.irCS.magnitude = k.irCSMagn;
    PhaseCurves(k.irCSPhase, &s.measurementAxis.linear, s.irCS);
    s.target = k.target;
    s.correctionAxis = AxesSizedLike(k.target);
    s.postEq = k.postEq;
    s.targetPostEq = k.target;
    // The sum covers only the shorter of the two curves; target points beyond it keep their value.
    for (size_t i = 0; i < s.targetPostEq.size() && i < s.postEq.size(); ++i) {
        s.targetPostEq[i] += s.postEq[i];
    }
    s.aeqTime = TimeCurve(k.aeqTime, k.aeqStart);
    s.irCEqualizedTime = TimeCurve(k.irCEqTime, k.irCEqStart);
    s.aeq.magnitude = k.aeqMagn;
    s.irCEqualized.magnitude = k.irCEqMagn;
    s.irCSEqualized.magnitude = k.irCSEqMagn;
    PhaseCurves(k.aeqPhase, &s.correctionAxis.linear, s.aeq);
    PhaseCurves(k.irCEqPhase, nullptr, s.irCEqualized);
    s.irCEqualized.groupDelay = k.irCEqGroupDelay;
    PhaseCurves(k.irCSEqPhase, nullptr, s.irCSEqualized);
    s.irCSEqualized.groupDelay = k.irCSEqGroupDelay;

    item.unwrapHomeMax = k.unwrapHomeMax;
    item.unwrapHomeMin = k.unwrapHomeMin;
    item.groupDelayHomeMax = k.groupDelayHomeMax;
    item.groupDelayHomeMin = k.groupDelayHomeMin;
    // The range starts at the first IrC time point (0 when empty) and is widened by each non-empty
    // time axis, so an empty IrC curve keeps 0 within the range.
    item.timeMax = First(s.irCTime.axis);
    item.timeMin = item.timeMax;
    for (const ResultTimeCurve* t : {&s.irCTime, &s.irCEqualizedTime, &s.aeqTime}) {
        if (!t->axis.empty()) {
            item.timeMax = std::max(item.timeMax, t->axis.back());
            item.timeMin = std::min(item.timeMin, t->axis.front());
        }
    }

    const AeqParamSection& p = f.params;
    item.timing.aeqMode = p.settings.aeqMode;
    item.timing.correctionType = p.settings.correctionType;
    item.timing.firLatencySeconds =
        p.fir.autoLatency ? p.view.firLatencySamples / 48000.0 : p.fir.latency * 0.001;
    item.irWindow = IrWindowOf(p.irWindow);
    item.smoothMagn = aeq::Smoothing{p.smoothMagn.curve.starts, p.smoothMagn.curve.stops, p.smoothMagn.curve.values};
    item.smoothPhase =
        aeq::Smoothing{p.smoothPhase.curve.starts, p.smoothPhase.curve.stops, p.smoothPhase.curve.values};

    const DecodedDeviceRecord& r = read.record;
    item.blocks = r.blocks;
    ListenItemSummary& m = item.summary;
    m.aeqType = static_cast<int16_t>(p.settings.correctionType);
    m.magnCorrOn = p.magnCorr.record.on ? 1 : 0;
    m.phaseCorrOn = p.phaseCorr.record.on ? 1 : 0;
    m.firTaps = static_cast<int16_t>(r.firTaps);
    m.iirFilters = static_cast<int16_t>(r.iirBands);
    m.year = static_cast<int16_t>(r.date.year);
    m.month = static_cast<int16_t>(r.date.month);
    m.day = static_cast<int16_t>(r.date.day);
    m.hour = static_cast<int16_t>(r.date.hour);
    m.minute = static_cast<int16_t>(r.date.minute);
    item.ir = f.ir;
    item.params = p;
    return item;
}

// An empty path or a missing file gives Missing, and a file that won't open gives Broken. item is
// written only on Ok and is left unchanged otherwise.
ListenReadStatus ReadListenItemFile(const QString& path, ListenItem& item)
{
    QFile file(path);
    if (path.isEmpty() || !file.exists()) {
        return ListenReadStatus::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return ListenReadStatus::Broken;
    }
    const AeqFileRead read = ReadAeqFile(file.readAll());
    switch (read.status) {
    case AeqFileStatus::Ok:
        break;
    case AeqFileStatus::WrongFormat:
        return ListenReadStatus::WrongFormat;
    case AeqFileStatus::Broken:
        return ListenReadStatus::Broken;
    case AeqFileStatus::TooManyPoints:
        return ListenReadStatus::TooManyPoints;
    }
    item = MakeListenItem(read);
    return ListenReadStatus::Ok;
}

void ReportListenRead(ListenReadStatus status)
{
    switch (status) {
    case ListenReadStatus::Missing:
        ShowMessage(Text("StrMsgBox_17"), Text("StrMsgBox_18"), MessageIcon::Exclamation);
        break;
    case ListenReadStatus::WrongFormat:
    // Both statuses show the same wrong-format message.
    case ListenReadStatus::Broken:
        ShowMessage(Text("StrWrongFileFormat"), Text("StrMsgBox_18"), MessageIcon::Exclamation);
        break;
    case ListenReadStatus::TooManyPoints:
        ShowMessage(Text("StrIrTooLong"), Text("StrMsgBox_18"), MessageIcon::Exclamation);
        break;
    case ListenReadStatus::Ok:
        break;
    }
}

void ShowListenItem(ListenPlots& plots, const ListenItem& item)
{
    plots.listenCurves = item.curves;
    plots.item = item.timing;
    plots.itemAnalysis = {item.irWindow, item.smoothMagn, item.smoothPhase};
    ListenPlotShared& l = plots.listen;
    l.timeDefaultMin = item.timeMin;
    l.timeDefaultMax = item.timeMax;
    // The same ranges go into each of the three indexes. Records 3 and 4 get both the current and
    // the default range, so returning to the default range shows the item's stored limits; record
    // 2 is not touched.
    for (int i = 0; i < 3; ++i) {
        PlotRangeRecord& t = *l.ranges.Record(0, i);
        t.XMin = item.timeMin;
        t.XMax = item.timeMax;
        PlotRangeRecord& m = *l.ranges.Record(1, i);
        m.XMin = 10.0;
        m.XMax = 22000.0;
        m.YMin = -15.0;
        m.YMax = 15.0;
        PlotRangeRecord& u = *l.ranges.Record(3, i);
        u.YMin = u.YMinDefault = item.unwrapHomeMin;
        u.YMax = u.YMaxDefault = item.unwrapHomeMax;
        PlotRangeRecord& g = *l.ranges.Record(4, i);
        g.YMin = g.YMinDefault = item.groupDelayHomeMin;
        g.YMax = g.YMaxDefault = item.groupDelayHomeMax;
    }
    plots.ShowListenCurves();
}

} // namespace olvo::wizard
