/*
 * Emulates how a device's memory answers the command frames a program sends, so that tests can
 * read the device back and find the program's edits. ApplyDeviceCommand reads the command byte and
 * its parameter bytes from a frame. It then writes memory through a Writer, either directly for
 * memory writes and program recall, store or factory reset, or through ApplyChannelCommand and
 * ApplySettingsCommand, which map each command onto fields of the current program or settings
 * addresses. The Writer logs every byte it changes and merges the log into one before/after entry
 * per address. A usage lock kept outside memory, a factory memory filler and log formatters
 * complete the emulation.
 */
#include "support/EmulatedCommands.h"

#include "device/DeviceMemory.h"
#include "device/FactoryRecords.h"
#include "device/ParameterRecord.h"
#include "device/ProgramSettings.h"
#include "device/WorkRecordOps.h"

#include <algorithm>
#include <cstdio>

namespace olvo::test {

namespace {

// Settings byte that records the slot most recently recalled or stored by commands 29 and 31.
constexpr uint32_t kSettingsCurrentProgram = 39;
// Group gains for k 0..3 sit at 67..70 (high byte) and 71..74 (low byte).
constexpr uint32_t kSettingsGroupGainHigh = 67;
constexpr uint32_t kSettingsGroupGainLow = 71;
// FIR blocks per program, laid out back to back, each kFirBytes long.
constexpr int kFirChannels = 12;
// Stored program slots are numbered 0..50; higher slot numbers are ignored.
constexpr int kStoredPrograms = 51;

// The memory with every byte written recorded, so that the log can say what
// a command changed.
class Writer {
public:
    explicit Writer(std::vector<uint8_t>& memory) : memory_(memory) {}

    // Reads past the end of memory yield 0 rather than failing.
    uint8_t Get(uint32_t address) const { return address < memory_.size() ? memory_[address] : 0; }
    // Writes outside memory, and writes that leave a byte unchanged, are dropped and leave no log
    // entry.
    void Put(uint32_t address, uint8_t value)
    {
        if (address >= memory_.size() || memory_[address] == value) {
            return;
        }
        changes_.push_back({address, memory_[address], value});
        memory_[address] = value;
    }
    void PutBit(uint32_t address, int bit, bool on)
    {
        // Masking with 7 keeps the shift within one byte; for example, bit 2 gives mask 0x04.
        const auto mask = static_cast<uint8_t>(1u << (bit & 7));
        Put(address, static_cast<uint8_t>(on ? Get(address) | mask : Get(address) & ~mask));
    }
    void Copy(uint32_t from, uint32_t to, uint32_t length)
    {
        // The source is read in full before any write, so an overlapping destination still
        // receives the bytes as they were before the copy.
        const std::vector<uint8_t> bytes = Read(from, length);
        for (uint32_t i = 0; i < length; ++i) {
            Put(to + i, bytes[i]);
        }
    }
    std::vector<uint8_t> Read(uint32_t from, uint32_t length) const
    {
        std::vector<uint8_t> bytes(length);
        for (uint32_t i = 0; i < length; ++i) {
            bytes[i] = Get(from + i);
        }
        return bytes;
    }

    // One entry per byte: what it held before the command and holds now.
    std::vector<MemoryChange> Changes()
    {
        // A stable sort keeps each address's writes in the order they happened, so the merge below
        // takes its before value from the first write and its after value from the last.
        std::stable_sort(changes_.begin(), changes_.end(),
                         [](const MemoryChange& a, const MemoryChange& b) { return a.address < b.address; });
        std::vector<MemoryChange> merged;
        for (const MemoryChange& c : changes_) {
            if (!merged.empty() && merged.back().address == c.address) {
                merged.back().after = c.after;
            } else {
                merged.push_back(c);
            }
        }
        // A byte written away and then back, for example 5 -> 7 -> 5, merges to 5 -> 5 and is
        // dropped.
        std::erase_if(merged, [](const MemoryChange& c) { return c.before == c.after; });
        return merged;
    }

private:
    std::vector<uint8_t>& memory_;
    std::vector<MemoryChange> changes_;
};

// Device address of element (row, col) of a field of the current program.
uint32_t At(const ParamField& field, int row, int col)
{
    // Every field resolves inside the current program area, never inside a stored slot.
    return kProgramAddress + static_cast<uint32_t>(field.ImageIndex(row, col));
}
uint32_t At(const ParamField& field, int k) { return At(field, 0, k); }

bool ValidIndex(const ParamField& field, int row, int col)
{
    return row >= 0 && row < field.rows && col >= 0 && col < field.cols;
}

// Out-of-range rows or columns are skipped silently, so a bad channel or band index in a frame
// changes nothing.
void PutField(Writer& w, const ParamField& field, int row, int col, uint8_t value)
{
    if (ValidIndex(field, row, col)) {
        w.Put(At(field, row, col), value);
    }
}
void PutField(Writer& w, const ParamField& field, int k, uint8_t value) { PutField(w, field, 0, k, value); }

const ParamField& BySide(int side, const ParamField& input, const ParamField& output)
{
    return side == 0 ? input : output;
}

// Sides other than 0 and 1, and bits outside 0..7, are ignored; any nonzero value sets the bit.
void PutMaskBit(Writer& w, int side, const ParamField& input, const ParamField& output, int bit, uint8_t value)
{
    if ((side == 0 || side == 1) && bit >= 0 && bit < 8) {
        w.PutBit(At(BySide(side, input, output), 0), bit, value != 0);
    }
}

// A program image and the FIRs of its twelve channels, from one area to another.
void CopyProgram(Writer& w, uint32_t fromProgram, uint32_t toProgram)
{
    w.Copy(fromProgram, toProgram, kParameterImageSize);
    // FIR blocks sit at the same offset from the image start in every program area, so the offset
    // from the current program carries over to the slots.
    const uint32_t firOffset = kFirAddress - kProgramAddress;
    w.Copy(fromProgram + firOffset, toProgram + firOffset, kFirBytes * kFirChannels);
}

// A single unit tap stored as three big-endian bytes, with every later tap zero.
std::vector<uint8_t> FlatFir()
{
    std::vector<uint8_t> fir(kFirBytes, 0);
    fir[0] = static_cast<uint8_t>(kUnitFirTap >> 16);
    fir[1] = static_cast<uint8_t>(kUnitFirTap >> 8);
    fir[2] = static_cast<uint8_t>(kUnitFirTap);
    return fir;
}

// The factory program and flat FIRs into the program area at `program`.
void PutFactoryProgram(Writer& w, uint32_t program, int modelCode)
{
    ParameterRecord record;
    BuildFactoryParameters(modelCode, record);
    ParameterImage image{};
    PackParameterImage(record, image.data());
    for (uint32_t i = 0; i < image.size(); ++i) {
        w.Put(program + i, image[i]);
    }
    const std::vector<uint8_t> fir = FlatFir();
    for (int c = 0; c < kFirChannels; ++c) {
        // Channel c's block begins kFirBytes * c past the FIR offset of this program area.
        const uint32_t base = program + (kFirAddress - kProgramAddress) + kFirBytes * static_cast<uint32_t>(c);
        for (uint32_t i = 0; i < kFirBytes; ++i) {
            w.Put(base + i, fir[i]);
        }
    }
}

// p points at the first parameter byte. Most commands carry the side in p[0] and the channel in
// p[1]. Limiter, gate, hard limiter and loudness instead carry the channel in p[0] and have no
// side byte.
void ApplyChannelCommand(Writer& w, uint8_t command, const uint8_t* p)
{
    using namespace param;
    const int side = p[0];
    const int k = p[1];
    switch (command) {
    case 3:
        PutMaskBit(w, side, InputMuteMask, OutputMuteMask, k, p[2]);
        break;
    case 4:
        if (side == 2) {
            if (k >= 0 && k < 4) {
                // Side 2 addresses settings rather than the program: for k = 1 the high byte goes
                // to 68 and the low byte to 72.
                w.Put(kSettingsGroupGainHigh + static_cast<uint32_t>(k), p[2]);
                w.Put(kSettingsGroupGainLow + static_cast<uint32_t>(k), p[3]);
            }
        } else if (side == 0 || side == 1) {
            PutField(w, BySide(side, InputGainHigh, OutputGainHigh), k, p[2]);
            PutField(w, BySide(side, InputGainLow, OutputGainLow), k, p[3]);
        }
        break;
    case 5:
        PutMaskBit(w, side, InputPolarityMask, OutputPolarityMask, k, p[2]);
        break;
    case 6:
        if (side == 0 || side == 1) {
            PutField(w, BySide(side, InputDelayHigh, OutputDelayHigh), k, p[2]);
            PutField(w, BySide(side, InputDelayLow, OutputDelayLow), k, p[3]);
            PutField(w, BySide(side, InputDelayFine, OutputDelayFine), k, p[4]);
        } else if (side == 3 || side == 4) {
            // Side 3 writes the A/B latency fields, side 4 the C/D ones.
            PutField(w, side == 3 ? LatencyBytesA : LatencyBytesC, k, p[2]);
            PutField(w, side == 3 ? LatencyBytesB : LatencyBytesD, k, p[3]);
        }
        break;
    case 7:
        if (side == 0) {
            // Input routing is indexed (row p[2], column p[1]), swapped relative to the output sum
            // matrix below.
            PutField(w, RoutingMatrix, p[2], p[1], p[3]);
        } else if (side == 1) {
            PutField(w, OutputSumMatrix, p[1], p[2], p[3]);
        }
        break;
    case 8:
        PutMaskBit(w, side, InputEqOnMask, OutputEqOnMask, k, p[2]);
        break;
    case 9:
        if (side == 0 || side == 1) {
            const int band = p[2];
            const ParamField* fields[] = {&BySide(side, InputPeqType, OutputPeqType),
                                          &BySide(side, InputPeqFreqHigh, OutputPeqFreqHigh),
                                          &BySide(side, InputPeqFreqLow, OutputPeqFreqLow),
                                          &BySide(side, InputPeqQ, OutputPeqQ),
                                          &BySide(side, InputPeqGain, OutputPeqGain)};
            for (size_t f = 0; f < 5; ++f) {
                // These fields are two-dimensional: the row is the channel k and the column is the
                // band.
                PutField(w, *fields[f], k, band, p[3 + f]);
            }
        }
        break;
    case 10:
        if (side == 0 || side == 1) {
            // The order the compressor's bytes travel in.
            const ParamField* fields[] = {&BySide(side, InputCompRatio, OutputCompRatio),
                                          &BySide(side, InputCompAttack, OutputCompAttack),
                                          &BySide(side, InputCompThreshold, OutputCompThreshold),
                                          &BySide(side, InputCompRelease, OutputCompRelease),
                                          &BySide(side, InputCompByte5, OutputCompByte5),
                                          &BySide(side, InputCompMakeup, OutputCompMakeup)};
            for (size_t f = 0; f < 6; ++f) {
                PutField(w, *fields[f], k, p[2 + f]);
            }
        }
        break;
    case 11:
        PutField(w, OutputLimAttack, p[0], p[1]);
        PutField(w, OutputLimRelease, p[0], p[2]);
        PutField(w, OutputLimThreshold, p[0], p[3]);
        break;
    case 12: {
        const int o = p[0];
        const int section = p[1];
        // Only outputs 0..7 and sections 0 (the Hp fields) and 1 (the Lp fields) are accepted;
        // anything else changes nothing.
        if (o < 0 || o >= 8 || (section != 0 && section != 1)) {
            break;
        }
        PutField(w, section == 0 ? OutputHpFreqHigh : OutputLpFreqHigh, o, p[2]);
        PutField(w, section == 0 ? OutputHpFreqLow : OutputLpFreqLow, o, p[3]);
        // Mode 0 keeps the slope, mode 3 the shape of its IIR sections.
        const uint8_t mode = w.Get(At(OutputXoverMode, o));
        if (mode == 0) {
            PutField(w, section == 0 ? OutputHpSlope : OutputLpSlope, o, p[4]);
        } else if (mode == 3) {
            PutField(w, section == 0 ? OutputHpShape : OutputLpShape, o, p[4]);
        }
        break;
    }
    case 13:
        PutField(w, InputGateTimeA, p[0], p[1]);
        PutField(w, InputGateTimeB, p[0], p[2]);
        PutField(w, InputGateThreshold, p[0], p[3]);
        break;
    case 17:
        if (side == 0 || side == 1) {
            // The same command sets an input's EQ mode on side 0 but an output's crossover mode on
            // side 1.
            PutField(w, BySide(side, InputEqMode, OutputXoverMode), k, p[2]);
        }
        break;
    case 18:
        PutField(w, OutputHardLimit, p[0], p[1]);
        PutField(w, OutputHardLimitText, p[0], p[2]);
        break;
    case 33:
        PutMaskBit(w, side, InputFirOnMask, OutputFirOnMask, k, p[2]);
        break;
    case 34:
        PutField(w, InputLoudness1, p[0], p[1]);
        PutField(w, InputLoudness2, p[0], p[2]);
        PutField(w, InputLoudness3, p[0], p[3]);
        PutField(w, InputLoudness4, p[0], p[4]);
        break;
    default:
        break;
    }
}

} // namespace

// The settings commands: the device stores what they carry where the
// settings image keeps it.
void ApplySettingsCommand(Writer& w, uint8_t command, const uint8_t* p)
{
    constexpr uint32_t kPreventClip = 92;
    constexpr uint32_t kLanMode = 25;
    constexpr uint32_t kIpAddress = 26;
    constexpr uint32_t kSubnetMask = 30;
    constexpr uint32_t kGateway = 34;
    constexpr uint32_t kGenerator[] = {64, 65, 66, 93, 94};  // enable, type, level, inputs, injection
    // Copies the four bytes p[0..3] to four consecutive addresses starting at `at`.
    const auto put4 = [&](uint32_t at) {
        for (uint32_t i = 0; i < 4; ++i) {
            w.Put(at + i, p[i]);
        }
    };
    switch (command) {
    case 19: w.Put(kPreventClip, p[0]); break;
    case 23:
        put4(kIpAddress);
        w.Put(kLanMode, p[4]);
        break;
    case 24: put4(kSubnetMask); break;
    case 25: put4(kGateway); break;
    case 36:
        for (uint32_t i = 0; i < 5; ++i) {
            // The five generator bytes go to scattered addresses: the first three to 64..66, the
            // last two to 93 and 94.
            w.Put(kGenerator[i], p[i]);
        }
        break;
    default: break;
    }
}

std::vector<MemoryChange> ApplyDeviceCommand(std::vector<uint8_t>& memory, int modelCode,
                                             const std::vector<uint8_t>& frame)
{
    Writer w(memory);
    // A frame must hold at least the four leading bytes, the command, and one trailing byte.
    if (frame.size() < 5) {
        return {};
    }
    const uint8_t command = frame[3];
    const uint8_t* p = frame.data() + 4;
    // Parameter count excludes the four leading bytes and the trailing byte; a 13-byte frame has
    // 8.
    const size_t params = frame.size() - 5;
    switch (command) {
    case 21: {
        if (params < 5) {
            break;
        }
        // A 24-bit big-endian address. For example, with p = 00 01 00 00 03 followed by three data
        // bytes, addresses 256..258 are written.
        const uint32_t address = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        // The declared length is clipped to the data actually present, so a declared 10 with 3
        // data bytes writes 3.
        const size_t length = std::min<size_t>(static_cast<size_t>(p[3]) * 256 + p[4], params - 5);
        for (size_t i = 0; i < length; ++i) {
            w.Put(address + static_cast<uint32_t>(i), p[5 + i]);
        }
        break;
    }
    case 29:
    case 31: {
        const int s = p[0];
        if (s >= kStoredPrograms) {
            break;
        }
        // Recall copies the slot into the current program; store copies the other way. Either one
        // records the slot number.
        if (command == 29) {
            CopyProgram(w, ProgramSlotAddress(s), kProgramAddress);
        } else {
            CopyProgram(w, kProgramAddress, ProgramSlotAddress(s));
        }
        w.Put(kSettingsCurrentProgram, static_cast<uint8_t>(s));
        break;
    }
    case 32:
        PutFactoryProgram(w, kProgramAddress, modelCode);
        break;
    default:
        // Channel and settings commands use disjoint command numbers, so each frame reaches at
        // most one handler. Frames with fewer than 8 parameter bytes change nothing.
        if (params >= 8 || (command == 10 && params >= 9)) {
            ApplyChannelCommand(w, command, p);
        }
        if (params >= 8) {
            ApplySettingsCommand(w, command, p);
        }
        break;
    }
    return w.Changes();
}

std::array<uint8_t, 11> UsageLockRecord(const EmulatedUsageLock& lock)
{
    const auto high = [](uint16_t v) { return static_cast<uint8_t>(v >> 8); };
    const auto low = [](uint16_t v) { return static_cast<uint8_t>(v & 0xFF); };
    // Eleven bytes in this order: status, flags, then each 16-bit count high byte first, and
    // minutes last.
    return {lock.status,           lock.lockFlags,           high(lock.cycleLimit),   low(lock.cycleLimit),
            high(lock.hourLimit),  low(lock.hourLimit),      high(lock.availableCycles), low(lock.availableCycles),
            high(lock.timeOnHours), low(lock.timeOnHours),   lock.timeOnMinutes};
}

uint8_t ApplyUsageLockCommand(EmulatedUsageLock& lock, const std::vector<uint8_t>& frame)
{
    constexpr size_t kSettingsFrame = 26;
    constexpr size_t kUnlockFrame = 21;
    // A device without a lock leaves it untouched and answers 0 for every command.
    if (!lock.present || frame.size() < 5) {
        return 0;
    }
    const uint8_t* p = frame.data() + 4;
    // 26 bytes = 4 leading bytes + flags + two 2-byte limits + 16 password bytes + trailing byte.
    if (frame[3] == 65 && frame.size() == kSettingsFrame) {
        // Only the two kind bits are kept.
        lock.lockFlags = p[0] & 3;
        lock.cycleLimit = static_cast<uint16_t>(p[1] * 256 + p[2]);
        lock.hourLimit = static_cast<uint16_t>(p[3] * 256 + p[4]);
        std::copy(p + 5, p + 21, lock.password.begin());
        // A new lock starts counting from now.
        lock.availableCycles = lock.cycleLimit;
        lock.timeOnHours = 0;
        lock.timeOnMinutes = 0;
        // Any enabled kind makes the lock active; flags 0 clears the status.
        lock.status = lock.lockFlags != 0 ? kUsageLockActive : 0;
        return 0;
    }
    // 21 bytes = 4 leading bytes + 16 password bytes + trailing byte.
    if (frame[3] == 67 && frame.size() == kUnlockFrame) {
        // A wrong password answers 0 and leaves the lock as it was.
        if (!std::equal(lock.password.begin(), lock.password.end(), p)) {
            return 0;
        }
        lock.status = 0;
        lock.lockFlags = 0;
        return 1;
    }
    return 0;
}

EmulatedUsageLock ActiveUsageLock(std::string_view password, bool usedUp)
{
    EmulatedUsageLock lock;
    lock.present = true;
    // The used-up lock has 0 of 10 cycles left and 48 of 48 hours used. The other has 7 cycles
    // left and 25 h 05 min on.
    lock.status = usedUp ? kUsageLockActive | kUsageLockLocked : kUsageLockActive;
    lock.lockFlags = 3;
    lock.cycleLimit = 10;
    lock.hourLimit = 48;
    lock.availableCycles = usedUp ? 0 : 7;
    lock.timeOnHours = usedUp ? 48 : 25;
    lock.timeOnMinutes = usedUp ? 0 : 5;
    lock.password.fill(' ');
    // Passwords longer than 16 bytes are truncated; shorter ones keep the blank padding.
    std::copy_n(password.begin(), std::min<size_t>(password.size(), lock.password.size()), lock.password.begin());
    return lock;
}

void FillFactoryMemory(std::vector<uint8_t>& memory, int modelCode, const std::string& name)
{
    // Zeroing first means the settings area stays zero when the model has no factory settings.
    std::fill(memory.begin(), memory.end(), uint8_t{0});
    Writer w(memory);
    if (const std::optional<DeviceSettings> settings = FactorySettings(modelCode, ProgramSettings{})) {
        for (int i = 0; i < kSettingsSize; ++i) {
            w.Put(static_cast<uint32_t>(i), (*settings)[i]);
        }
    }
    std::string padded = name;
    // resize pads with blanks or truncates, so the name always fills settings bytes 3..18 exactly.
    padded.resize(16, ' ');
    for (uint32_t i = 0; i < 16; ++i) {
        w.Put(3 + i, static_cast<uint8_t>(padded[i]));
    }
    // The Writer's change log is discarded; only the memory contents matter here.
    PutFactoryProgram(w, kProgramAddress, modelCode);
    for (int s = 0; s < kStoredPrograms; ++s) {
        PutFactoryProgram(w, ProgramSlotAddress(s), modelCode);
    }
}

std::string CommandName(uint8_t command)
{
    switch (command) {
    case 0: return "identify";
    case 3: return "mute";
    case 4: return "gain";
    case 5: return "polarity";
    case 6: return "delay";
    case 7: return "routing";
    case 8: return "EQ bypass";
    case 9: return "PEQ band";
    case 10: return "compressor";
    case 11: return "limiter";
    case 12: return "crossover";
    case 13: return "noise gate";
    case 15: return "handshake";
    case 16: return "filter data";
    case 17: return "mode";
    case 18: return "hard limiter";
    case 19: return "prevent clip";
    case 20: return "memory read";
    case 21: return "memory write";
    case 22: return "LAN address in use";
    case 23: return "IP address and mode";
    case 24: return "subnet mask";
    case 25: return "gateway";
    case 27: return "status";
    case 29: return "recall program";
    case 30: return "program written";
    case 31: return "store program";
    case 32: return "factory program";
    case 33: return "FIR bypass";
    case 34: return "loudness";
    case 35: return "identify blink";
    case 36: return "signal generator";
    case 65: return "usage lock settings";
    case 66: return "usage lock record";
    case 67: return "unlock";
    // Unlisted commands are named by their number, for example "command 14".
    default: return "command " + std::to_string(command);
    }
}

std::string DescribeChanges(const std::vector<MemoryChange>& changes)
{
    constexpr size_t kShownBytes = 8;
    std::string out;
    char buf[16];
    // Changes are expected in address order, as Writer::Changes returns them; each consecutive
    // address run becomes one entry. For example, 10 00->01 and 11 FF->FE give "10..11 00 FF -> 01
    // FE".
    for (size_t i = 0; i < changes.size();) {
        size_t end = i + 1;
        while (end < changes.size() && changes[end].address == changes[end - 1].address + 1) {
            ++end;
        }
        if (!out.empty()) {
            out += ", ";
        }
        out += std::to_string(changes[i].address);
        if (end - i > 1) {
            out += ".." + std::to_string(changes[end - 1].address);
        }
        // A run longer than 8 bytes shows only its extent, for example "256..555 (300 bytes)".
        if (end - i > kShownBytes) {
            out += " (" + std::to_string(end - i) + " bytes)";
        } else {
            std::string before, after;
            for (size_t k = i; k < end; ++k) {
                std::snprintf(buf, sizeof buf, " %02X", changes[k].before);
                before += buf;
                std::snprintf(buf, sizeof buf, " %02X", changes[k].after);
                after += buf;
            }
            out += before + " ->" + after;
        }
        i = end;
    }
    return out.empty() ? "nothing changed" : out;
}

} // namespace olvo::test
