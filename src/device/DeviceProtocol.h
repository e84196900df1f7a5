#pragma once
// The device's vocabulary as the programs speak it: command numbers, the
// identify mark, the bus id limit of the RS-485 prefix. Field offsets are in
// ParameterRecord.h and DeviceSettings.h, memory addresses in MemoryMap.h.

#include <cstdint>

namespace olvo {

// The command numbers the programs send.
constexpr uint8_t kCmdIdentify = 0;
constexpr uint8_t kCmdMute = 3;
constexpr uint8_t kCmdGain = 4;
constexpr uint8_t kCmdPolarity = 5;
constexpr uint8_t kCmdDelay = 6;
constexpr uint8_t kCmdRouting = 7;       // a routing or output-sum crossing
constexpr uint8_t kCmdEqBypass = 8;
constexpr uint8_t kCmdPeqBand = 9;
constexpr uint8_t kCmdCompressor = 10;   // long: nine payload bytes
constexpr uint8_t kCmdLimiter = 11;
constexpr uint8_t kCmdXoverSection = 12; // one IIR crossover section: slope and shape
constexpr uint8_t kCmdNoiseGate = 13;
constexpr uint8_t kCmdLinkHandshake = 15;
constexpr uint8_t kCmdApplyFilterData = 16;
constexpr uint8_t kCmdEqMode = 17;       // input EQ mode, output crossover mode
constexpr uint8_t kCmdHardLimiter = 18;
constexpr uint8_t kCmdPreventClip = 19;     // settings byte 92 (0 or 1)
constexpr uint8_t kCmdReadMemory = 20;
constexpr uint8_t kCmdWriteMemory = 21;
constexpr uint8_t kCmdReadLanAddress = 22;  // the address in use, reply bytes 4..15
constexpr uint8_t kCmdSetIpAddress = 23;    // IP address bytes, then the LAN mode
constexpr uint8_t kCmdSetSubnetMask = 24;
constexpr uint8_t kCmdSetGateway = 25;
constexpr uint8_t kCmdStatus = 27;
constexpr uint8_t kCmdRecallProgram = 29;   // a stored program into the current one
constexpr uint8_t kCmdProgramWritten = 30;  // after a whole program was written
constexpr uint8_t kCmdStoreProgram = 31;    // the current program into a stored one
constexpr uint8_t kCmdFactoryProgram = 32;  // the factory program into the current one
constexpr uint8_t kCmdFirBypass = 33;
constexpr uint8_t kCmdLoudness = 34;
constexpr uint8_t kCmdGenerator = 36;       // the five generator bytes at once
constexpr uint8_t kCmdWriteUsageLock = 65;  // long: lock settings and unlock password
constexpr uint8_t kCmdReadUsageLock = 66;   // the lock's record, reply bytes 4..14
constexpr uint8_t kCmdUnlockDevice = 67;    // long: the unlock password; reply byte 4 the answer

constexpr uint8_t kIdentifyMark = 0x90;

// The first byte in front of a frame on the RS-485 bus carries the bus id
// times 4, so only ids up to 63 can be addressed; a larger id would wrap onto
// another device's id.
constexpr int kMaxRs485BusId = 63;
constexpr bool Rs485IdFits(int busId) { return busId >= 0 && busId <= kMaxRs485BusId; }

} // namespace olvo
