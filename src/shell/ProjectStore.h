#pragma once
// What a session or project holds beside the device table, the images, the
// work records and the response curves: the imported-response records, the
// groups and the overview's view state, in the form the files store them.

#include "shell/SessionRecords.h"

#include <array>

namespace olvo {

class ProcessorContext;

// The groups and their members (GroupTable) are read and changed through
// the device session's group rules; the store keeps them with the project.
struct ProjectStore : GroupTable {
    // Each device's imported-response record. Its first 12 words, the
    // channels' shown flags, live with the curves (ResponseCurves::ExtIrOn);
    // the copy here holds the rest and the names.
    std::array<ExternalResponseData, kDeviceSlots> external;
    std::array<int32_t, kGroupCount> groupWindowTop{};
    std::array<int32_t, kGroupCount> groupWindowLeft{};
    std::array<OverviewViewState, kDeviceSlots> views{};
};

// Gives the slot's response curves their full length while its device is
// present and shrinks them to one point when it is not; curves already of the
// wanted length keep their contents.
void AllocateDeviceCurves(ProcessorContext& context, int slot);

} // namespace olvo
