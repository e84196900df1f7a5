/*
 * Runs the correction engine on one background thread fed through a mutex-guarded mailbox. Each
 * hand-over call edits the newest parameters or stores a new IR under the lock, marks a
 * computation pending, raises the cancel flag and wakes the thread. The thread copies the
 * parameters and any new IR, clears both flags and runs the engine. Each report is wrapped in a
 * shared pointer and posted to the object's thread, where it replaces current_ and raises
 * DataAvailable. StartProcessing and EndProcessing are posted around a whole run of back-to-back
 * computations, not around each one.
 */
#include "aeq/AeqEngineObject.h"

#include "aeq/CorrectionEngine.h"
#include "aeq/SpectrumMath.h"

#include <QMetaObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace olvo::aeq {

// The calling thread and the worker share this. Every field but cancel is touched only under
// mutex; cancel is atomic because its address goes to the engine's Run, which works outside the
// lock while Submit may set it.
struct AeqEngineObject::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    ParamSnapshot params = DefaultSnapshot();  // the newest parameters
    struct IrTable {
        std::vector<double> freq, magn, phase;
    };
    // The swap at the worker's copy step moves the table out and leaves this empty, so each IR is
    // loaded once. Two LoadIr calls before the worker wakes keep only the later table.
    std::optional<IrTable> ir;  // a new IR not yet taken by the worker
    bool pending = false;       // a computation is asked for
    bool stop = false;
    std::atomic<bool> cancel{false};
    std::thread thread;
};

AeqEngineObject::AeqEngineObject(QObject* parent)
    : QObject(parent), worker_(std::make_unique<Worker>()), current_(std::make_shared<const ResultSet>())
{
    Worker* w = worker_.get();
    // The lambda captures this and w; the destructor joins the thread before worker_ is freed.
    w->thread = std::thread([this, w] {
        CorrectionEngine engine;
        // A thread-local mirror of busy_, so StartProcessing is posted only when an idle worker
        // begins, not for each computation in a burst.
        bool busy = false;
        for (;;) {
            ParamSnapshot params;
            std::optional<Worker::IrTable> ir;
            {
                std::unique_lock lock(w->mutex);
                // The predicate also covers a Submit made before the thread first waits: pending
                // is already true, so it does not block.
                w->wake.wait(lock, [w] { return w->pending || w->stop; });
                if (w->stop) {
                    return;
                }
                params = w->params;
                ir.swap(w->ir);
                w->pending = false;
                // Cleared together with the copy, so a Submit arriving after this point cancels
                // the run about to start, and one arriving before is already folded into params.
                w->cancel = false;
            }
            if (!busy) {
                busy = true;
                // Queued with this as context, the lambda runs on the object's thread; busy_ is
                // written only there.
                QMetaObject::invokeMethod(this, [this] {
                    busy_ = true;
                    emit StartProcessing();
                }, Qt::QueuedConnection);
            }
            if (ir) {
                engine.LoadIr(ir->freq, ir->magn, ir->phase);
            }
            // Each report becomes an immutable shared set; the posted lambda keeps it alive until
            // current_ takes it on the object's thread, so a reference from Results() stays valid
            // until the next report is applied there.
            engine.Run(params, &w->cancel, [this](ResultSet&& r) {
                auto set = std::make_shared<const ResultSet>(std::move(r));
                QMetaObject::invokeMethod(this, [this, set] {
                    current_ = set;
                    emit DataAvailable();
                }, Qt::QueuedConnection);
            });
            std::lock_guard lock(w->mutex);
            // A Submit during Run leaves pending set, so busy stays true, no EndProcessing is
            // posted and the loop goes straight to the newer parameters. On stop, no EndProcessing
            // is posted.
            if (!w->pending && !w->stop) {
                busy = false;
                QMetaObject::invokeMethod(this, [this] {
                    busy_ = false;
                    emit EndProcessing();
                }, Qt::QueuedConnection);
            }
        }
    });
}

AeqEngineObject::~AeqEngineObject()
{
    {
        std::lock_guard lock(worker_->mutex);
        // Setting stop and cancel under the lock lets the worker see stop whether it is waiting or
        // finishing a run.
        worker_->stop = true;
        worker_->cancel = true;
    }
    worker_->wake.notify_one();
    worker_->thread.join();
}

template <typename Edit>
void AeqEngineObject::Submit(Edit&& edit)
{
    {
        std::lock_guard lock(worker_->mutex);
        edit(*worker_);
        worker_->pending = true;
        // A computation under way is stale now.
        worker_->cancel = true;
    }
    worker_->wake.notify_one();
}

void AeqEngineObject::HandBack(IrWindow& window) const
{
    // Copies from the last applied report, not from the computation just submitted, since Submit
    // returns before the worker runs.
    const IrWindow& e = current_->window;
    window.AutoCutStartA = e.AutoCutStartA;
    window.AutoCutStopA = e.AutoCutStopA;
    window.AutoCutStartB = e.AutoCutStartB;
    window.AutoCutStopB = e.AutoCutStopB;
    window.AutoTaper = e.AutoTaper;
}

void AeqEngineObject::HandBack(Correction& correction, bool magnitude) const
{
    const CorrectionProposal& p = magnitude ? current_->magnCorr : current_->phaseCorr;
    // A zero AutoMaxFreq means the report has no range proposal, and the caller's Auto values stay
    // as they were.
    if (p.AutoMaxFreq > 0.0) {
        correction.AutoMinFreq = p.AutoMinFreq;
        correction.AutoMaxFreq = p.AutoMaxFreq;
    }
}

int32_t AeqEngineObject::ApplyParam(Param& param)
{
    // Capturing param by reference holds because Submit runs the edit under the lock before
    // returning.
    Submit([&param](Worker& w) {
        ParamSnapshot& s = w.params;
        s.AeqMode = param.AeqMode;
        s.CorrectionType = param.CorrectionType;
        s.MaxBoost = param.MaxBoost;
        // Only what was attached replaces the engine's groups.
        const uint32_t a = param.attached;
        if (a & 1u) s.irWindow = param.irWindow;
        if (a & 2u) s.smoothMagn = param.smoothMagn;
        if (a & 4u) s.smoothPhase = param.smoothPhase;
        if (a & 8u) s.target = param.target;
        if (a & 16u) s.postEq = param.postEq;
        if (a & 32u) s.magnCorr = param.magnCorr;
        if (a & 64u) s.phaseCorr = param.phaseCorr;
        if (a & 128u) s.fir = param.fir;
        if (a & 256u) s.iir = param.iir;
    });
    HandBack(param.irWindow);
    return 0;
}

int32_t AeqEngineObject::LoadIr(std::vector<double>& freq, std::vector<double>& magnDb, std::vector<double>& phaseDeg)
{
    // Copies the three vectors under the lock, replacing any table the worker has not yet taken.
    Submit([&](Worker& w) { w.ir = Worker::IrTable{freq, magnDb, phaseDeg}; });
    return 0;
}

int32_t AeqEngineObject::ApplyIrWindow(IrWindow& window)
{
    Submit([&window](Worker& w) { w.params.irWindow = window; });
    HandBack(window);
    return 0;
}

int32_t AeqEngineObject::ApplySmoothMagn(Smoothing& smoothing)
{
    Submit([&smoothing](Worker& w) { w.params.smoothMagn = smoothing; });
    return 0;
}

int32_t AeqEngineObject::ApplySmoothPhase(Smoothing& smoothing)
{
    Submit([&smoothing](Worker& w) { w.params.smoothPhase = smoothing; });
    return 0;
}

int32_t AeqEngineObject::ApplyTarget(Target& target)
{
    Submit([&target](Worker& w) { w.params.target = target; });
    return 0;
}

int32_t AeqEngineObject::ApplyPostEq(PostEq& postEq)
{
    Submit([&postEq](Worker& w) { w.params.postEq = postEq; });
    return 0;
}

int32_t AeqEngineObject::ApplyMagnCorr(Correction& correction)
{
    Submit([&correction](Worker& w) { w.params.magnCorr = correction; });
    HandBack(correction, true);
    return 0;
}

int32_t AeqEngineObject::ApplyPhaseCorr(Correction& correction)
{
    Submit([&correction](Worker& w) { w.params.phaseCorr = correction; });
    HandBack(correction, false);
    return 0;
}

int32_t AeqEngineObject::ApplyFir(AeqFir& fir)
{
    Submit([&fir](Worker& w) { w.params.fir = fir; });
    return 0;
}

int32_t AeqEngineObject::ApplyIir(AeqIir& iir)
{
    Submit([&iir](Worker& w) { w.params.iir = iir; });
    return 0;
}

void AeqEngineObject::SetAeqMode(int32_t mode)
{
    Submit([mode](Worker& w) { w.params.AeqMode = mode; });
}

void AeqEngineObject::SetCorrectionType(int32_t type)
{
    Submit([type](Worker& w) { w.params.CorrectionType = type; });
}

void AeqEngineObject::SetMaxBoost(double dB)
{
    Submit([dB](Worker& w) { w.params.MaxBoost = dB; });
}

// Before the first DataAvailable this is the default-constructed ResultSet made in the
// constructor.
const ResultSet& AeqEngineObject::Results() const { return *current_; }

} // namespace olvo::aeq
