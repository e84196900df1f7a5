#include "shell/ProjectStore.h"

namespace olvo {

ProjectStore::ProjectStore()
{
    for (auto& slotCurves : externalCurves) {
        slotCurves.fill(std::vector<float>(1, 0.0f));
    }
    for (auto& slotCurves : curves) {
        slotCurves.assign(kCurveArraysPerSlot, std::vector<float>(1, 0.0f));
    }
}

void AllocateDeviceCurves(ProjectStore& store, const DeviceTable& devices, int slot)
{
    const bool present = devices[slot].Present;
    for (std::vector<float>& curve : store.curves.at(static_cast<size_t>(slot))) {
        if (present && curve.size() < 11) {
            curve.assign(kCurvePoints, 0.0f);
        } else if (!present && curve.size() > 11) {
            curve.assign(1, 0.0f);
            curve.shrink_to_fit();
        }
    }
}

} // namespace olvo
