#pragma once
// The system data file "data/sysdata.bin" that the FIR designer loads at
// start-up. Layout, little-endian:
//   0  8 bytes  magic "OLVOSYSD"
//   8  u16      format version (kSystemDataVersion)
//  10  u16      header size (16)
//  12  u32      payload size in bytes
//  16  payload  the channel FIR designer's tables: the sections of every
//               crossover slope code and the design delays (layout beside
//               DesignerTables in platform/DspToolObject.h)
// The file must end exactly after the payload.

#include <QByteArray>
#include <QString>

#include <optional>

namespace olvo {

constexpr uint16_t kSystemDataVersion = 1;
constexpr int kSystemDataHeaderSize = 16;

enum class SystemDataError { None, Missing, Unreadable, BadHeader, BadVersion, BadSize };

struct SystemData {
    uint16_t version = kSystemDataVersion;
    QByteArray payload;
};

struct SystemDataLoad {
    std::optional<SystemData> data;
    SystemDataError error = SystemDataError::None;
};

SystemDataLoad LoadSystemDataFile(const QString& path);
SystemDataLoad ParseSystemData(const QByteArray& bytes);
QByteArray BuildSystemData(const QByteArray& payload);

} // namespace olvo
