#pragma once
// The engine's pipeline, headless: the current IR and a parameter snapshot
// in, result families out. Each stage keeps its last inputs and output and
// runs again only when one of them changed:
//   IR -> cut (IR-C) -> smoothing (IR-CS) -> ranges, target, amounts -> design.
// Families computed but not yet reported (a run cancelled half-way) are
// reported by the next run, so the reader never misses one.

#include "aeq/AeqParamObjects.h"
#include "aeq/AeqResults.h"
#include "aeq/FirDesigner.h"
#include "aeq/IirDesigner.h"

#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace olvo::aeq {

class CorrectionEngine {
public:
    CorrectionEngine();
    ~CorrectionEngine();
    CorrectionEngine(const CorrectionEngine&) = delete;
    CorrectionEngine& operator=(const CorrectionEngine&) = delete;

    // The current IR as a spectrum table (Hz, dB, degrees). A table the
    // engine cannot take leaves it without an IR: every family then comes
    // out empty.
    void LoadIr(std::span<const double> freq, std::span<const double> magnDb, std::span<const double> phaseDeg);

    // Runs the stages whose inputs changed. `deliver` gets the families
    // ready so far: first the analysis (IR, IR-C, IR-CS, target, post EQ,
    // amounts), then the design. False when cancelled before the end.
    using Deliver = std::function<void(ResultSet&&)>;
    bool Run(const ParamSnapshot& params, const std::atomic<bool>* cancel, const Deliver& deliver);

    // What the last design worked from and what it reached, for the quality
    // bench and the benchmarks.
    struct Diagnostics {
        std::vector<double> desiredDb;    // the correction wanted, on the design axis
        std::vector<double> designMagDb;  // IR-CS as the designs see it
        bool iirDesigned = false;
        // As a fresh design sees it (no warm start); the result also keeps
        // to the bounds the bass guard added.
        IirDesignInput iir;
        IirDesignResult iirResult;
        bool firDesigned = false;
        FirDesignInput fir;  // without its cancel flag and cache
        FirDesignResult firResult;
    };
    const Diagnostics& LastDesign() const;

    // The engine's IR window as of the last run.
    IrWindow Window() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The verification: the samples of a new measurement analysed with the
// given window and smoothing, as the engine analyses its own IR.
VerifyCurves Verify(std::span<const double> samples, int32_t aeqMode, IrWindow& window, const Smoothing& smoothMagn,
                    const Smoothing& smoothPhase);

} // namespace olvo::aeq
