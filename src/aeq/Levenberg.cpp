/*
 * Minimises the squared norm of a caller's residual function inside box bounds with damped
 * Gauss-Newton steps. Each outer iteration builds the normal equations once, then tries up to
 * eight damping levels. Every trial point is projected into the bounds, and the first one that
 * lowers the cost is kept, so x stays inside the box throughout.
 */
#include "aeq/Levenberg.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>

namespace olvo::aeq {

namespace {

// Clamps each of the first params entries; a bound vector shorter than params leaves the later
// entries unbounded on that side.
void Project(const LmProblem& p, std::vector<double>& x)
{
    for (int i = 0; i < p.params; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (k < p.lower.size()) {
            x[k] = std::max(x[k], p.lower[k]);
        }
        if (k < p.upper.size()) {
            x[k] = std::min(x[k], p.upper[k]);
        }
    }
}

} // namespace

LmResult Minimize(const LmProblem& problem, const LmResiduals& residuals, std::vector<double>& x, int maxIterations,
                  const std::atomic<bool>* cancel)
{
    using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const int n = problem.params;
    const int m = problem.residuals;
    LmResult result;
    // With nothing to fit, cost 0 and zero iterations are returned and x is left unchanged.
    if (n <= 0 || m <= 0) {
        return result;
    }
    Project(problem, x);
    Eigen::VectorXd r(m), rTrial(m);
    // Row-major so that the callback's row-by-row Jacobian layout maps straight onto its storage.
    Matrix jac(m, n);
    residuals(x.data(), r.data(), jac.data());
    double cost = r.squaredNorm();
    double lambda = 1e-3;
    std::vector<double> trial(x.size());
    for (int it = 0; it < maxIterations; ++it) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            break;
        }
        result.iterations = it + 1;
        // J^T J is symmetric: its lower half is all the solve reads.
        Eigen::MatrixXd jtj = Eigen::MatrixXd::Zero(n, n);
        jtj.selfadjointView<Eigen::Lower>().rankUpdate(jac.transpose());
        const Eigen::VectorXd g = jac.transpose() * r;
        bool improved = false;
        for (int attempt = 0; attempt < 8; ++attempt) {
            Eigen::MatrixXd a = jtj;
            for (int i = 0; i < n; ++i) {
                // The damping scales with each diagonal entry, floored at 1e-9 so that a parameter
                // the residuals ignore still gets a nonzero pivot.
                a(i, i) += lambda * std::max(jtj(i, i), 1e-9);
            }
            const Eigen::VectorXd step = a.ldlt().solve(-g);
            if (!step.allFinite()) {
                lambda *= 10.0;
                continue;
            }
            for (int i = 0; i < n; ++i) {
                trial[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] + step(i);
            }
            Project(problem, trial);
            // Trials are costed without a Jacobian; the Jacobian is evaluated again only at an
            // accepted point.
            residuals(trial.data(), rTrial.data(), nullptr);
            const double trialCost = rTrial.squaredNorm();
            if (std::isfinite(trialCost) && trialCost < cost) {
                const double gain = cost - trialCost;
                x = trial;
                lambda = std::max(lambda / 3.0, 1e-9);
                improved = true;
                // A relative gain of at most 1e-7 ends the search after this step. Setting it to
                // maxIterations leaves the outer loop, and iterations keeps this pass's count.
                const bool done = gain <= 1e-7 * cost;
                cost = trialCost;
                residuals(x.data(), r.data(), jac.data());
                if (done) {
                    it = maxIterations;
                }
                break;
            }
            lambda *= 4.0;
        }
        if (!improved) {
            break;
        }
    }
    result.cost = cost;
    return result;
}

} // namespace olvo::aeq
