#pragma once
// Where the device keeps what in its memory: settings at 0 (192 bytes),
// current program at 192 (1920), FIR of channel c at 8192 + 1536 c (512 taps
// of three bytes), stored program s (0..50) at 32768 (s + 1) + 192, its name
// (16 bytes and a flag byte) at its start.

#include <cstdint>

namespace olvo {

constexpr uint32_t kSettingsAddress = 0;
constexpr uint32_t kProgramAddress = 192;
constexpr uint32_t kFirAddress = 8192;
constexpr uint32_t kFirBytes = 1536;
constexpr uint32_t kProgramSlotStride = 32768;
constexpr int kProgramSlotNameBytes = 17;

constexpr uint32_t ProgramSlotAddress(int s) { return kProgramSlotStride * static_cast<uint32_t>(s + 1) + kProgramAddress; }
constexpr uint32_t ChannelFirAddress(int c) { return kFirAddress + kFirBytes * static_cast<uint32_t>(c); }
// Stored program s's first byte (kProgramSlotUsed once a program was
// written there) and the FIR of its channel c.
constexpr uint32_t ProgramSlotStart(int s) { return kProgramSlotStride * static_cast<uint32_t>(s + 1); }
constexpr uint32_t ProgramSlotFirAddress(int s, int c) { return ProgramSlotStart(s) + ChannelFirAddress(c); }
constexpr uint8_t kProgramSlotUsed = 0x55;

} // namespace olvo
