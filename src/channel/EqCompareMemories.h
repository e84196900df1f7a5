#pragma once
// The A/B EQ memories as the channel's operations reach them: a channel whose
// EQ a copy, a file or a whole-device write replaced holds neither memory any
// more.

namespace olvo {

class EqCompareMemories {
public:
    virtual ~EqCompareMemories() = default;
    virtual void ClearEqCompare(int slot, int channel) = 0;
};

} // namespace olvo
