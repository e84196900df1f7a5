#pragma once
// The correction engine as the wizard's window holds it. Every hand-over call
// returns at once: it copies its parameter object (handing it back with the
// values the engine owns filled in) and wakes the one worker thread, which
// recomputes what changed. A burst of calls coalesces: the worker drops a
// computation that a newer call made stale and starts from the newest
// parameters, so the last report always matches the last parameters.
//
// Events, all on the thread that created the object (the user-interface
// thread), without arguments: StartProcessing, then DataAvailable once or
// more, then EndProcessing. Read the results in the DataAvailable handler:
// Results() is the report that event brought; a family whose present flag
// is clear keeps the reader's previous curves.
//
// The helper calls (IR to spectrum, level, axes, unwrap, group delay,
// verification) answer synchronously on the caller's thread.

#include "aeq/AeqParamObjects.h"
#include "aeq/AeqResults.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <vector>

namespace olvo::aeq {

class AeqEngineObject : public QObject {
    Q_OBJECT
public:
    explicit AeqEngineObject(QObject* parent = nullptr);
    ~AeqEngineObject() override;

    // ---- Hand-over calls (0 returned; the argument is handed back) ----
    int32_t ApplyParam(Param& param);  // the whole set: settings and the groups attached
    int32_t LoadIr(std::vector<double>& freq, std::vector<double>& magnDb, std::vector<double>& phaseDeg);
    int32_t ApplyIrWindow(IrWindow& window);
    int32_t ApplySmoothMagn(Smoothing& smoothing);
    int32_t ApplySmoothPhase(Smoothing& smoothing);
    int32_t ApplyTarget(Target& target);
    int32_t ApplyPostEq(PostEq& postEq);
    int32_t ApplyMagnCorr(Correction& correction);
    int32_t ApplyPhaseCorr(Correction& correction);
    int32_t ApplyFir(AeqFir& fir);
    int32_t ApplyIir(AeqIir& iir);
    // Plain settings, each a recompute like the calls above.
    void SetAeqMode(int32_t mode);
    void SetCorrectionType(int32_t type);
    void SetMaxBoost(double dB);

    // ---- Helpers, answered at once ----
    // IR samples to frequency (Hz), magnitude (dB) and phase (degrees); the
    // reference point is moved to time zero. -1 for samples the engine
    // cannot take (none, too many, not finite) and for a spectrum beyond the
    // range of a double (the outputs then emptied): the caller refuses such
    // an IR. Verify answers -1 with empty curves in the same cases.
    int32_t IrToSpectrum(const std::vector<double>& ir, std::vector<double>& freq, std::vector<double>& magnDb,
                         std::vector<double>& phaseDeg, int32_t rate = 48000);
    int32_t Level(const std::vector<double>& signal, std::vector<double>& level);
    int32_t TimeAxis(std::vector<double>& axis, double start);
    int32_t FrequencyAxes(std::vector<double>& lin, std::vector<double>& log);
    int32_t Unwrap(const std::vector<double>& phase, std::vector<double>& unwrapped);
    int32_t GroupDelay(const std::vector<double>& freq, const std::vector<double>& unwrapped,
                       std::vector<double>& groupDelayMs);
    int32_t Verify(const std::vector<double>& samples, int32_t aeqMode, IrWindow& window, Smoothing& smoothMagn,
                   Smoothing& smoothPhase, VerifyCurves& out, int32_t rate = 48000);

    // ---- Results ----
    const ResultSet& Results() const;
    // True from StartProcessing to EndProcessing.
    bool Busy() const { return busy_; }

signals:
    void StartProcessing();
    void DataAvailable();
    void EndProcessing();

private:
    struct Worker;
    template <typename Edit>
    void Submit(Edit&& edit);
    void HandBack(IrWindow& window) const;
    void HandBack(Correction& correction, bool magnitude) const;

    std::unique_ptr<Worker> worker_;
    std::shared_ptr<const ResultSet> current_;
    bool busy_ = false;
};

} // namespace olvo::aeq
