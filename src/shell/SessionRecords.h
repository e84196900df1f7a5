#pragma once
// The records that session and project files hold besides the device table,
// in the form those files store them. The subsystems that own the live
// records (device work record, imported responses, groups, overview) map
// theirs to and from these when they land; until then the shell keeps them.

#include "device/DeviceTable.h"
#include "shell/LeRecords.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace olvo {

constexpr int kImageBlockSize = 4096;       // settings 0..191, parameters 192..2111
constexpr int kReservedBlockSize = 28672;
constexpr int kSettingsImageSize = 192;
constexpr int kCurvePoints = 8193;          // a present device's curve arrays
constexpr int kExternalCurvesPerDevice = 2 * kMaxChannels;
constexpr int kGroupCount = 8;
constexpr int kViewWords = 108;

// The device work record, field after field.
struct WorkRecordData {
    std::array<int16_t, 12> channelLinkFlags{};
    std::array<int16_t, 12> channelCursorWords{};
    std::array<int16_t, 4> inputEqWords{};
    int16_t reserved0 = 0;
    int16_t adminFlag = 0;
    std::array<int16_t, 25> reserved1{};
    int16_t delayUnitWord = 0;
    std::array<std::string, 51> programSlotNames{};
    std::array<int16_t, 51> programSlotFlags{};
    std::array<std::string, 12> firNames{};
    std::array<std::string, 12> channelNames{};
    std::vector<uint32_t> firTaps = std::vector<uint32_t>(6144, 0);  // channel c, tap t at c + 12 t
    std::array<int16_t, 12> channelReloadFlags{};
    std::array<int16_t, 8> outputMarkFlags{};
    std::array<uint8_t, 188> reserved2{};

    bool operator==(const WorkRecordData&) const = default;
};

// The imported responses of a device: 24 words and a name per channel.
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
    std::vector<int16_t> members = std::vector<int16_t>(256, 0);
    std::vector<int16_t> reserved9 = std::vector<int16_t>(256, 255);
    int16_t reserved10 = 0;
    std::vector<int16_t> reserved11 = DefaultReserved11();
    std::vector<int16_t> memberStates = std::vector<int16_t>(256, 0);
    int16_t reserved13 = 2;

    static std::vector<int16_t> DefaultReserved11();
    bool operator==(const GroupRecordData&) const = default;
};

using OverviewViewState = std::array<int16_t, kViewWords>;

void WriteDeviceRecord(LeWriter& w, const DeviceRecord& r);
DeviceRecord ReadDeviceRecord(LeReader& r);
void WriteWorkRecord(LeWriter& w, const WorkRecordData& d);
WorkRecordData ReadWorkRecord(LeReader& r);
void WriteExternalResponses(LeWriter& w, const ExternalResponseData& d);
ExternalResponseData ReadExternalResponses(LeReader& r);
// One dynamic array of floats: dimension count 1, element count, lower bound 0,
// the elements. An empty array is stored with dimension count 0.
void WriteFloatArray(LeWriter& w, const std::vector<float>& values);
std::vector<float> ReadFloatArray(LeReader& r);
void WriteGroupRecord(LeWriter& w, const GroupRecordData& g);
GroupRecordData ReadGroupRecord(LeReader& r);

} // namespace olvo
