#pragma once
// What the program keeps of a device beside its two images: channel link
// flags, the administrator flag, stored program names, FIR and channel names,
// the FIR taps of every channel as numbers, and per-channel bookkeeping.
// Saved in session, project, program, backup and hand-off files in one form,
// which the wizard reads as well.

#include "device/RecordStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace olvo {

constexpr int kWorkChannels = 12;
constexpr int kProgramSlotCount = 51; // stored programs 0..50
constexpr int kFirTapsPerChannel = 512;
constexpr int kFirTapCount = kFirTapsPerChannel * kWorkChannels;
constexpr int kWorkReservedWords = 25;
constexpr int kWorkReservedTail = 188;

struct DeviceWorkRecord {
    std::array<int16_t, kWorkChannels> ChannelLinkFlags{};   // 1 linked, 0 not
    std::array<int16_t, kWorkChannels> ChannelCursorWords{};
    std::array<int16_t, 4> InputEqWords{};
    int16_t ReservedWord = 0;
    int16_t AdminFlag = 0;                                   // 1 while logged in as administrator
    std::array<int16_t, kWorkReservedWords> ReservedWords{};
    int16_t DelayUnitWord = 0;
    std::array<std::string, kProgramSlotCount> ProgramSlotNames{};
    std::array<int16_t, kProgramSlotCount> ProgramSlotFlags{};
    std::array<std::string, kWorkChannels> FirNames{};       // ANSI, as the editor shows them
    std::array<std::string, kWorkChannels> ChannelNames{};
    // Tap t of channel c at c + 12 * t: the tap's 24-bit device code.
    std::array<int32_t, kFirTapCount> FirTaps{};
    std::array<int16_t, kWorkChannels> ChannelReloadFlags{}; // -1 when the channel's data were replaced
    std::array<int16_t, 8> OutputMarkFlags{};                // 1 when an output parameter changed
    std::array<uint8_t, kWorkReservedTail> ReservedTail{};

    int32_t& FirTap(int tap, int channel) { return FirTaps.at(TapIndex(tap, channel)); }
    int32_t FirTap(int tap, int channel) const { return FirTaps.at(TapIndex(tap, channel)); }

    bool operator==(const DeviceWorkRecord&) const = default;

private:
    static size_t TapIndex(int tap, int channel);
};

// A channel's 512 taps as the device keeps them: three bytes each, high byte
// first, the low 24 bits of the number (a negative tap as its two's
// complement); and such bytes (three per tap) back into the record.
std::vector<uint8_t> ChannelFirBytes(const DeviceWorkRecord& work, int channel);
void TakeChannelFirBytes(std::span<const uint8_t> bytes, DeviceWorkRecord& work, int channel);

void WriteWorkRecord(const DeviceWorkRecord& record, RecordWriter& out);
// The record, or nothing when the data end before it does (a text count that
// runs past the end included); the reader is then no longer Ok().
std::optional<DeviceWorkRecord> ReadWorkRecord(RecordReader& in);

} // namespace olvo
