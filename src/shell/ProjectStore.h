#pragma once
// What a session or project holds beside the device table, the images, the
// work records and the response curves: the imported-response records, the
// groups and the overview's view state, in the form the files store them.

#include "shell/SessionRecords.h"

#include <array>

namespace olvo {

// The groups and their members (GroupTable) are read and changed through
// the device session's group rules; the store keeps them with the project.
struct ProjectStore : GroupTable {
    // Each device's imported-response record. Its first 12 words, the
    // channels' shown flags, live with the imported responses
    // (DeviceCurves::ExtIrOn); the copy here holds the rest and the names.
    std::array<ExternalResponseData, kDeviceSlots> external;
    std::array<int32_t, kGroupCount> groupWindowTop{};
    std::array<int32_t, kGroupCount> groupWindowLeft{};
    std::array<OverviewViewState, kDeviceSlots> views{};
};

} // namespace olvo
