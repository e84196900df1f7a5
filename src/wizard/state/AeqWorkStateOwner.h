#pragma once
// The correction page's work state, with one owner: the working parameter
// objects, the engine's results as the page keeps them (the result store),
// the grids' row tables, the preset choices and the page's view flags that
// the state files hold. It makes the correction engine and is the one way
// to it: a change is written here, handed to the engine (the object that
// comes back is kept) and announced by one signal saying what changed.
// Grids, plots and panels read from here, listen to the signals and keep no
// second copy.
//
// The engine's events arrive on the user-interface thread: its start and
// end become ProcessingStarted/ProcessingEnded (the window's busy picture
// and the uploads' busy test follow them); each data event takes the
// results into the store (ResultsTaken tells the page what to show of them)
// and restarts the 2 ms one-shot plot timer, whose single tick serves every
// result of a burst: the range fits of a new IR, the IIR rows, the plots'
// data (CalcPlotShared) and then ResultsChanged with the families that
// arrived, for the plots to add their traces.
//
// Start and end: Reset restores everything from the state files below
// "<AEQ>/Tmp" (each group from its own file, else its defaults) and hands
// the start-up set to the engine; Close writes the state files back and
// ends the engine. Nothing is written before a reset ran, so a start that
// failed never overwrites the user's files.

#include "aeq/AeqEngineObject.h"
#include "aeq/AeqParamRecords.h"
#include "aeq/AeqResultStore.h"
#include "aeq/GridRowTable.h"
#include "wizard/state/CorrectionUpload.h"
#include "wizard/formats/IrStateFile.h"
#include "wizard/plots/CalcPlotHost.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QTimer;

namespace olvo::wizard {

// The parameter groups; Settings is the settings object's own values (AEQ
// mode, correction type, Max Boost).
enum class AeqGroup { Settings, IrWindow, SmoothMagn, SmoothPhase, Target, PostEq, MagnCorr, PhaseCorr, Fir, Iir };

enum class AeqRowTable {
    TargetPeq,
    TargetSeg,
    PostPeq,
    SmoothMagn,
    SmoothPhase,
    CorrMagn,
    CorrPhase,
    AutoCorrMagn,
    AutoCorrPhase,
    Iir,
};

// The chosen target or post-EQ preset: its index in the name list, its name
// and whether it was changed after it was chosen.
struct AeqPreset {
    int16_t index = 0;
    std::string name;
    bool modified = false;
    // The combo's caption: the name, " *" after it when modified.
    std::string Caption() const { return modified ? name + " *" : name; }
};

// The window flags that one plot refresh serves: the families that arrived
// since the refresh before.
struct AeqPlotFlags {
    bool ir = false, irC = false, irCWin = false, irCS = false;
    bool target = false, postEq = false, targetPostEq = false;
    bool aeq = false, iirBands = false;
};

// The preset lists: "FLAT", "AUTO", then the target files ("<AEQ>/Target/*.txt"
// without their extension, in name order); "FLAT", then the post-EQ files.
std::vector<std::string> ListTargetPresetNames(const QString& aeqFolder);
std::vector<std::string> ListPostPresetNames(const QString& aeqFolder);

// The engine's inputs, as the owner calls them.
enum class AeqEngineOp {
    Param, LoadIr, AeqMode, CorrectionType, MaxBoost, IrWindow, SmoothMagn, SmoothPhase, Target, PostEq,
    MagnCorr, PhaseCorr, Fir, Iir,
};

// Stands in for the engine (tests): each call with the working set as it
// stands right after the change.
class AeqEngineCalls {
public:
    virtual ~AeqEngineCalls() = default;
    virtual void Call(AeqEngineOp op, const aeq::Param& working) = 0;
};

class AeqWorkStateOwner : public QObject {
    Q_OBJECT
public:
    // `plots`: the data the calculation plots read; it must outlive the owner.
    AeqWorkStateOwner(const QString& aeqFolder, CalcPlotShared& plots, QObject* parent = nullptr);
    ~AeqWorkStateOwner() override;
    AeqWorkStateOwner(const AeqWorkStateOwner&) = delete;
    AeqWorkStateOwner& operator=(const AeqWorkStateOwner&) = delete;

    // ---- Start and end ----
    struct ResetInputs {
        int16_t deviceType = 0;     // the served device's model, for a missing device file
        std::string offText = "OFF";  // the language's "off", the default smoothing row's width
    };
    // ResetAeqState's state: every curve buffer to one zero element, every
    // group from its state file or its defaults, the start-up set to the
    // engine, the row tables and presets, the listen and verify plots'
    // default ranges. Runs to its end whatever the files hold.
    void Reset(const ResetInputs& inputs);
    bool ResetDone() const { return resetDone_; }
    // The response in use to the engine (its load-IR call).
    void GiveResponse(const IrResponse& ir);
    // The eleven parameter state files from the live state; false when one
    // could not be written, and nothing written before a reset.
    bool SaveStateFiles() const;
    // The window's close: the state files, then the engine ends (no later
    // call reaches it).
    void Close();
    // nullptr after Close.
    aeq::AeqEngineObject* Engine();
    // Every engine call goes to `calls` in place of the engine (nullptr: the
    // engine again).
    void UseEngineCalls(AeqEngineCalls* calls) { calls_ = calls; }

    // ---- Reads ----
    const aeq::Param& Working() const { return work_.working; }
    const aeq::AeqResultStore& Store() const { return store_; }
    // The measurement plots' view ranges: kept in the store, where the fits
    // write them and the plots navigate them.
    aeq::PlotFamilyRanges& MeasureViews() { return store_.meas; }
    // The result curves as the plots draw them (the calculation plots' data
    // point here once a refresh ran).
    const EngineResultCurves& PlotCurves() const { return plotCurves_; }
    const aeq::GridRowTable& Rows(AeqRowTable table) const;
    // Plot view, correction-cursor flags and device type of the device record.
    const aeq::DeviceViewRecord& DeviceView() const { return work_.deviceView; }
    AeqPreset TargetPreset() const
    {
        return {work_.targetPresetIndex, work_.targetPresetName, work_.targetModified};
    }
    AeqPreset PostPreset() const { return {work_.postPresetIndex, work_.postPresetName, work_.postModified}; }
    // 0 FLAT, 1 AUTO, 2 a target file.
    int16_t TargetCurveKind() const { return targetCurveKind_; }
    const std::vector<std::string>& TargetPresetNames() const { return targetNames_; }
    const std::vector<std::string>& PostPresetNames() const { return postNames_; }
    int16_t ResetUnusedFilters() const { return work_.resetUnusedFilters; }
    // The latency box's number (ms): the user's latency, or the design's
    // while the engine chooses it.
    double LatencyText() const { return latencyText_; }
    double MaxLatencyMs() const { return maxLatencyMs_; }
    int ChannelMaxFirTaps() const { return channelMaxFirTaps_; }
    int ChannelMaxIir() const { return channelMaxIir_; }
    // From the engine's start event to its end event.
    bool Busy() const { return busy_; }
    // A plot refresh has run since the reset.
    bool PlotsReady() const { return plotsReady_; }
    // The engine's last design as the upload takes it.
    CorrectionSource LastDesign() const;
    // The target (0) or post-EQ (1) PEQ bands of the working parameter
    // objects, as the grids' procedures and the markers use them: read here,
    // written through SetTarget and SetPostEq.
    PeqBandList& PeqBands(int mode);

    // ---- Changes: stored, handed to the engine, announced ----
    void SetAeqMode(int mode);
    void SetMaxBoost(double dB);
    // A stored Max Boost: the settings keep it, the engine takes the whole dB.
    void SetMaxBoost(double stored, int wholeDb);
    void SetIrWindow(const aeq::IrWindow& window);
    void SetSmoothMagn(const aeq::Smoothing& smoothing);
    void SetSmoothPhase(const aeq::Smoothing& smoothing);
    void SetTarget(const aeq::Target& target);
    void SetPostEq(const aeq::PostEq& postEq);
    void SetMagnCorr(const aeq::Correction& correction);
    void SetPhaseCorr(const aeq::Correction& correction);
    void SetFir(const aeq::AeqFir& fir);
    void SetIir(const aeq::AeqIir& iir);

    // The choice of a correction type: nothing for the type in use; IIR
    // clears the phase correction cursors; the type goes to the engine.
    void SelectCorrectionType(int type);
    // The channel's FIR maximum: taps held to 256..max, the latency limit
    // (taps - 48) / 48 ms to one decimal, a user's latency above it lowered
    // to it; the FIR to the engine.
    void LimitFirTaps(int maxTaps);
    // The channel's IIR maximum: the band count held to 1..max; to the engine.
    void LimitIirBands(int maxBands);
    // The channel's IIR maximum as the panel compares the count with it.
    void SetChannelMaxIir(int maxBands) { channelMaxIir_ = maxBands; }
    // The IIR design's rate and gain limits (dB), not yet handed over.
    void SetIirLimits(int sampleRate, double upper, double lower);

    void SetRows(AeqRowTable table, const aeq::GridRowTable& rows);
    // The preset lists read again from their folders (after a save).
    void RelistPresets();
    void SetTargetPreset(const AeqPreset& preset, int16_t curveKind);
    void SetPostPreset(const AeqPreset& preset);
    void SetResetUnusedFilters(int16_t on);
    void SetPlotView(int view);
    // ShowCorrCursors of the magnitude (0) or phase (1) correction.
    void SetShowCorrCursors(int family, bool shown);

    // The IR window as the panel draws it: the window curve for start..stop
    // (s) into the store and the plots' data; the markers' pair; the user
    // dragged the markers (a new cut result then keeps the dragged curve).
    bool DrawCutWindow(double start, double stop);
    void SetCutMarkers(double start, double stop);
    void SetCutWindowMoved();

    // The plots' auto-fit of the unwrapped-phase and group-delay views
    // (calculation and measurement families); the calculation plots' view
    // ranges follow.
    void CheckMinMaxPlotUnWrap();
    void CheckMinMaxPlotGroupDly();

signals:
    void WorkStateReset();
    void ParamChanged(olvo::wizard::AeqGroup group);
    void RowsChanged(olvo::wizard::AeqRowTable table);
    void PresetChanged();
    // The device record's view values (plot view, correction cursors).
    void ViewChanged();
    void ProcessingStarted();
    void ProcessingEnded();
    // A data event was taken into the store: what the page shows of it (the
    // automatic window, the latency, the range texts; the correction
    // objects' automatic ranges and the automatic rows may have changed).
    void ResultsTaken(const olvo::aeq::HandlerActions& actions);
    // The plot refresh: the plots' data are up to date; add the traces of
    // these families.
    void ResultsChanged(const olvo::wizard::AeqPlotFlags& flags);
    // The IR window curve was drawn anew (trace 2 of the time plots).
    void CutWindowChanged();

private:
    void OnEngineStart();
    void OnEngineData();
    void OnEngineEnd();
    void RefreshResults();
    template <typename Self>
    static auto& RowsOf(Self& self, AeqRowTable table);
    void MirrorToPlots(const AeqPlotFlags& families, bool ranges);
    void MirrorCutWindow();
    void Changed(AeqGroup group);
    // The engine to call, nothing while a stand-in takes the calls (which
    // `op` then reaches with the working set).
    aeq::AeqEngineObject* EngineFor(AeqEngineOp op);
    template <typename Group>
    void HandOver(AeqEngineOp op, int32_t (aeq::AeqEngineObject::*call)(Group&), Group& slot, const Group& value);
    AeqEngineCalls* calls_ = nullptr;

    class BandList;
    std::unique_ptr<BandList> targetBands_;
    std::unique_ptr<BandList> postBands_;
    QString aeqFolder_;
    CalcPlotShared& plots_;
    EngineResultCurves plotCurves_;
    std::unique_ptr<aeq::AeqEngineObject> engine_;
    bool closed_ = false;
    QTimer* timerPlot_ = nullptr;

    aeq::AeqWorkState work_;
    aeq::GridRowTable autoCorrMagnRows_ = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    aeq::GridRowTable autoCorrPhaseRows_ = aeq::GridRowTable::Empty(aeq::kCorrRowsMaxItem);
    aeq::GridRowTable iirRows_ = aeq::GridRowTable::Empty(aeq::kIirRowsMaxItem);
    aeq::AeqResultStore store_;
    int16_t targetCurveKind_ = 0;
    std::vector<std::string> targetNames_;
    std::vector<std::string> postNames_;
    double latencyText_ = 5.0;
    double maxLatencyMs_ = 9.7;
    int channelMaxFirTaps_ = 512;
    int channelMaxIir_ = 50;
    bool busy_ = false;
    bool plotsReady_ = false;
    bool resetDone_ = false;
};

} // namespace olvo::wizard
