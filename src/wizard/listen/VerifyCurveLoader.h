#pragma once
// Where a verify measurement's samples go (ListenPlots implements it): the
// verification into the verify plots; false after its failure message.

#include <span>

namespace olvo::wizard {

class VerifyCurveLoader {
public:
    virtual bool LoadVerifyCurves(std::span<const double> samples) = 0;

protected:
    ~VerifyCurveLoader() = default;
};

} // namespace olvo::wizard
