#pragma once
// The session file and the project file (one layout): format number 9,
// 32 device blocks (slots 1..32), 8 group blocks, 32 reserved blocks.
// Device images and reserved blocks pass through the packing object and are
// stored as Int16 highest index, Int16 size mark, then the encoded bytes.
// Also the small session companions: language index and view files.

#include "device/DeviceImages.h"
#include "device/DeviceWorkRecord.h"
#include "link/FileBlocks.h"
#include "shell/SessionRecords.h"

#include <QByteArray>

#include <array>
#include <optional>
#include <vector>

namespace olvo {

constexpr int16_t kSessionFormat = 9;
constexpr int16_t kImageSizeMark = kImageBlockSize - 1;
constexpr int16_t kReservedSizeMark = kReservedBlockSize - 1;

struct SessionDeviceBlock {
    DeviceRecord record;
    ImageBlock image{};
    DeviceWorkRecord work;
    ExternalResponseData external;
    // Channel c's first curve at 2c, its second at 2c + 1.
    std::array<std::vector<float>, kExternalCurvesPerDevice> curves;
};

struct SessionGroupBlock {
    GroupRecordData record;
    int32_t windowTop = 0;
    int32_t windowLeft = 0;
};

struct SessionContent {
    std::vector<SessionDeviceBlock> devices = std::vector<SessionDeviceBlock>(kMaxDevices);  // slot - 1
    std::array<SessionGroupBlock, kGroupCount> groups;
};

enum class SessionReadError { None, WrongFormat, Damaged };

struct SessionRead {
    std::optional<SessionContent> content;
    SessionReadError error = SessionReadError::None;
    // Slots whose block could be read past but not used (a record or curve
    // out of range); they come back empty, the rest of the file is kept.
    std::vector<int> droppedSlots;
};

QByteArray WriteSessionContent(const SessionContent& content);
// A wrong format number, or a short or damaged file whose blocks cannot be
// told apart, gives no content. A device block that can be read past but
// holds values out of range costs that device only.
SessionRead ReadSessionContent(const QByteArray& bytes);

QByteArray WriteLanguageIndex(int16_t languageIndex);
// 0 (English) for a missing or short file; other values as stored.
int16_t ReadLanguageIndex(const QByteArray& bytes);

QByteArray WriteViewFile(const std::array<OverviewViewState, kDeviceSlots>& views);
std::optional<std::array<OverviewViewState, kDeviceSlots>> ReadViewFile(const QByteArray& bytes);

} // namespace olvo
