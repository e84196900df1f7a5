#pragma once
// The records that session and project files hold besides the device table
// and the device images and work records, in the form those files store them:
// the imported responses, the groups and the overview's view state. The
// subsystems that own the live records map theirs to and from these; until
// they land the shell keeps them.

#include "device/CommonHelpers.h"
#include "device/DeviceTable.h"
#include "device/GroupMembership.h"
#include "device/RecordStream.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace olvo {

constexpr int kReservedBlockSize = 28672;
constexpr int kExternalCurvesPerDevice = 2 * kMaxChannels;
constexpr int kViewWords = 108;

// The imported responses of a device as the files hold them: 24 words (the
// first 12 the channels' shown flags) and a name per channel.
struct ExternalResponseData {
    std::array<int16_t, 24> values{};
    std::array<std::string, kMaxChannels> names{};

    bool operator==(const ExternalResponseData&) const = default;
};

using OverviewViewState = std::array<int16_t, kViewWords>;

void WriteExternalResponses(RecordWriter& w, const ExternalResponseData& d);
bool ReadExternalResponses(RecordReader& r, ExternalResponseData& d);
// One dynamic array of floats: dimension count 1, element count, lower bound 0,
// the elements. An empty array is stored with dimension count 0.
void WriteFloatArray(RecordWriter& w, const std::vector<float>& values);
bool ReadFloatArray(RecordReader& r, std::vector<float>& values);
void WriteGroupRecord(RecordWriter& w, const GroupRecordData& g);
bool ReadGroupRecord(RecordReader& r, GroupRecordData& g);

} // namespace olvo
