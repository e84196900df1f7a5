#pragma once
// What a session or project holds of each device besides its DeviceRecord,
// images and work record, and the groups and overview state, in the form the
// files store them. Also the per-slot response curve arrays that
// AllocateDeviceCurves sizes as devices enter and leave the list.

#include "shell/SessionRecords.h"

#include <array>
#include <vector>

namespace olvo {

// Curve arrays of one slot: six per channel, four per input, two per PEQ band
// entry 0..188, two per crossover filter entry 0..15.
constexpr int kCurveArraysPerSlot = 6 * kMaxChannels + 4 * kMaxInputs + 2 * 189 + 2 * 16;

struct ProjectStore {
    ProjectStore();

    std::array<ExternalResponseData, kDeviceSlots> external;
    std::array<std::array<std::vector<float>, kExternalCurvesPerDevice>, kDeviceSlots> externalCurves;
    std::array<GroupRecordData, kGroupCount> groups;
    std::array<int32_t, kGroupCount> groupWindowTop{};
    std::array<int32_t, kGroupCount> groupWindowLeft{};
    std::array<OverviewViewState, kDeviceSlots> views{};
    std::array<std::vector<std::vector<float>>, kDeviceSlots> curves;
    // -1 where an input's group bit was already set on the device before the
    // program grouped it (index slot x 4 + input): such a bit is left alone.
    std::array<int16_t, 256> inputGroupedOnDevice{};
};

// Sizes the slot's curve arrays to the device's present state: a present
// device's single-element arrays grow to kCurvePoints values, an absent
// device's large arrays shrink to one element. Arrays already in the wanted
// state are left alone.
void AllocateDeviceCurves(ProjectStore& store, const DeviceTable& devices, int slot);

} // namespace olvo
