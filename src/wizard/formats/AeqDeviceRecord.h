#pragma once
// The record of a designed correction as a device channel takes it (13,312
// bytes, big-endian inside): marker 33, device type, the save's date and
// time, up to 4,096 FIR taps as 24-bit codes and up to 50 IIR bands. Every
// AEQ file carries it, packed by BlockCodecObject. Built from the design
// with one reading of the clock; decoded into the blocks the listen page
// stores into the device and the summary its INFO panel shows.

#include "wizard/formats/CorrectionSource.h"

#include <QByteArray>
#include <QDateTime>

#include <cstdint>
#include <optional>
#include <vector>

namespace olvo::wizard {

constexpr int kAeqDeviceRecordSize = 13312;
constexpr uint8_t kAeqRecordMarker = 33;
constexpr int kRecordMaxFirTaps = 4096;
constexpr int kRecordMaxIirBands = 50;
constexpr int32_t kUnityTapCode = 2097152;

// The engine's design as the record takes it.
struct AeqDesign {
    int correctionType = 0;  // 0 FIR, 1 IIR, 2 FIR + IIR
    std::vector<double> firTaps;
    IirBands iir;
};

// `now` is read once by the caller. Taps beyond 4,096 and bands beyond 50
// are left out; taps are scaled so that none exceeds 4.0 in magnitude, and a
// tap that lands on +4.0 takes the largest positive code. Band values take
// the low 16 bits (frequency) and are held to one byte (codes).
QByteArray BuildAeqDeviceRecord(const AeqDesign& design, int deviceType, const QDateTime& now);

// The device blocks of a stored item: tap codes as unsigned 24-bit values
// (one unity code when the item has no FIR), and the bands (one band of
// zeros when it has none).
struct ListenDeviceBlocks {
    std::vector<int32_t> tapCodes{kUnityTapCode};
    IirBands iir{{0}, {0}, {0}};
};

struct RecordDate {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

struct DecodedDeviceRecord {
    ListenDeviceBlocks blocks;
    int firTaps = 0;
    int iirBands = 0;
    int deviceType = 0;
    RecordDate date;
};

// Nothing for a record of another length or with counts beyond 4,096 taps
// or 50 bands.
std::optional<DecodedDeviceRecord> DecodeAeqDeviceRecord(const QByteArray& record);

// The upload's form of the blocks.
CorrectionSource SourceFromBlocks(const ListenDeviceBlocks& blocks);

} // namespace olvo::wizard
