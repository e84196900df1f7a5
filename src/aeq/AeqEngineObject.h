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
