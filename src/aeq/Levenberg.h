#pragma once
// A small Levenberg-Marquardt solver for box-bounded least squares:
// minimise |r(x)|^2 with lower <= x <= upper, bounds kept by projection.

#include <atomic>
#include <functional>
#include <vector>

namespace olvo::aeq {

struct LmProblem {
    int params = 0;
    int residuals = 0;
    std::vector<double> lower, upper;
};

struct LmResult {
    double cost = 0.0;  // |r|^2 at the solution
    int iterations = 0;
};

// Fills r (the residuals' values) and, when jacobian is not null, the
// Jacobian row by row (residuals x params).
using LmResiduals = std::function<void(const double* x, double* r, double* jacobian)>;

LmResult Minimize(const LmProblem& problem, const LmResiduals& residuals, std::vector<double>& x, int maxIterations,
                  const std::atomic<bool>* cancel = nullptr);

} // namespace olvo::aeq
