#pragma once
// The records that session and project files hold besides the device table
// and the device images and work records, in the form those files store them:
// the imported responses, the groups and the overview's view state. The
// subsystems that own the live records map theirs to and from these; until
// they land the shell keeps them.

#include "device/CommonHelpers.h"
#include "device/DeviceTable.h"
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

// A group as the files store it, with the defaults of a free group slot.
struct GroupRecordData {
    std::string name;
    int16_t used = 0;
    int16_t windowState = 0;
    int32_t windowHandle = 255;
    int32_t windowSpare = 255;
    std::array<uint8_t, 27> parameters{0, 2, 88, 0, 0, 0, 0, 0, 0, 1, 3, 7, 250, 244,
                                       232, 208, 16, 16, 16, 16, 30, 30, 30, 30, 0, 0, 0};
    std::vector<int16_t> memberTable = std::vector<int16_t>(65 * 4, 0);
    std::vector<int16_t> members = std::vector<int16_t>(256, 0);  // slot x 4 + input, -1 member
    std::vector<int16_t> reserved9 = std::vector<int16_t>(256, 255);
    int16_t reserved10 = 0;
    std::vector<int16_t> reserved11 = DefaultReserved11();
    std::vector<int16_t> memberStates = std::vector<int16_t>(256, 0);
    int16_t reserved13 = 2;

    static std::vector<int16_t> DefaultReserved11();
    bool operator==(const GroupRecordData&) const = default;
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

// A device record read from a file can be used without further checks: its
// link type, model code and tile cells are values the program writes.
bool DeviceRecordFitsTables(const DeviceRecord& r);

} // namespace olvo
