#pragma once
// What the emulated device does with a command: every command the program
// sends changes the device's memory where the program's own image keeps the
// value (settings at 0, the current program at 192, the FIR of channel c at
// 8192 + 1536 c, stored program s at 32768 (s + 1) + 192 with its FIRs 8000
// bytes on), so that a program reading the device back finds its edits.
//
// Channel commands (p1.. the parameter bytes; side 0 input, 1 output):
//   3 mute, 5 polarity, 33 FIR bypass: bit p2 of the side's mask := p3
//   4 gain: p3 p4 into the gain bytes; side 2: an input's group gain (settings)
//   6 delay: p3 p4 p5 (ms high, ms low, samples); side 3/4: the latency
//     alignment bytes of an input/output (whole ms p3, samples p4)
//   7 routing: p1 0: cell (output p3, input p2); p1 1: output sum (row p2, column p3)
//   8 EQ bypass: bit p2 of the side's EQ mask := p3
//   9 PEQ band: side p1, channel p2, band p3: type, frequency high, low, Q, gain
//   10 compressor (9 payload bytes): side, channel and its six bytes
//   11 limiter, 13 noise gate, 18 hard limiter, 34 loudness filter: their bytes
//   12 crossover section: output p1, section p2, frequency p3 p4, slope p5 (the
//     slope or the shape byte by the output's crossover mode)
//   17 mode: p1 0 an input's EQ mode, 1 an output's crossover mode := p3
// Program commands:
//   29 s: stored program s (and its FIRs) becomes the current program;
//         settings byte 39 := s
//   31 s: the current program (and its FIRs) into stored program s;
//         settings byte 39 := s
//   32: the model's factory program and flat FIRs into the current program
// Memory: 21 writes its data. Commands that only make the device act on
// what its memory holds (15, 16, 30, 35 and the reads) change nothing.
// Settings: 19 p1: prevent output clip (settings 92); 23: IP address p1..p4
// (settings 26..29) and LAN mode p5 (25); 24: subnet mask (30..33); 25:
// gateway (34..37); 36: the signal generator's p1..p5 (64, 65, 66, 93, 94). 22 reads the address in use (EmulatedCommands answers
// nothing; the emulator's reply carries settings 26..37).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace olvo::test {

// One byte of device memory that a command changed.
struct MemoryChange {
    uint32_t address = 0;
    uint8_t before = 0;
    uint8_t after = 0;
};

// Applies a well-formed frame (F0 90 address command .. F7, no bus prefix)
// to the memory of a device of the model; returns each byte that changed,
// in address order.
std::vector<MemoryChange> ApplyDeviceCommand(std::vector<uint8_t>& memory, int modelCode,
                                             const std::vector<uint8_t>& frame);

// The memory of a device of the model as it leaves the factory: factory
// settings with the given name, the factory program as the current and every
// stored program, flat FIRs everywhere.
void FillFactoryMemory(std::vector<uint8_t>& memory, int modelCode, const std::string& name);

// The usage lock of a device that has one; its state lives in the device,
// outside the memory the program reads. 65 stores the lock settings and the
// unlock password (the lock is active while a kind is enabled), 66 answers
// the record, 67 with the stored password lifts the lock (answer 1, else 0).
// A device without a usage lock acknowledges the three as commands it does
// not know (5 bytes). Status row 61 carries bits 4 (active) and 5 (locked).
struct EmulatedUsageLock {
    bool present = false;
    uint8_t status = 0;     // kUsageLockActive, kUsageLockLocked
    uint8_t lockFlags = 0;  // bit 0 after power cycles, bit 1 after hours of use
    uint16_t cycleLimit = 0;
    uint16_t hourLimit = 0;
    uint16_t availableCycles = 0;
    uint16_t timeOnHours = 0;
    uint8_t timeOnMinutes = 0;
    std::array<uint8_t, 16> password{};  // as command 65 carried it
};
constexpr uint8_t kUsageLockActive = 0x10;
constexpr uint8_t kUsageLockLocked = 0x20;

// The 11 record bytes command 66 answers with, high bytes first.
std::array<uint8_t, 11> UsageLockRecord(const EmulatedUsageLock& lock);
// Commands 65 and 67 (a well-formed frame) on a present lock; the answer
// byte of 67 (1 accepted, 0 refused); other commands change nothing, 0.
uint8_t ApplyUsageLockCommand(EmulatedUsageLock& lock, const std::vector<uint8_t>& frame);
// A lock on both kinds (10 power cycles, 48 hours) whose password is
// `password`, blank-padded: active with cycles and time left, or used up.
EmulatedUsageLock ActiveUsageLock(std::string_view password, bool usedUp);

// A few words for the log: "gain", "memory write", ...
std::string CommandName(uint8_t command);
// The changes as address ranges: "42..43 02 58 -> 02 9E"; a long run is
// given by its length only.
std::string DescribeChanges(const std::vector<MemoryChange>& changes);

} // namespace olvo::test
