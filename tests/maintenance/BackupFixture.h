#pragma once

// Two emulated 4-in/8-out devices on loopback, each in a slot of its own and
// read whole into the session: the source of a backup and the target of a
// restore. Their memories are filled with distinct patterns, so that every
// byte a restore moves can be told from what the target held.

#include "editor/EditorFixture.h"

#include "device/MemoryMap.h"
#include "maintenance/BackupOperations.h"
#include "maintenance/RestoreOperations.h"
#include "support/DeviceEmulator.h"
#include "support/SessionTestAccess.h"
#include "support/UnattendedRun.h"

#include <QDir>

#include <algorithm>

#include <vector>

namespace olvo::test {

constexpr int kSourceSlot = 1;
constexpr int kTargetSlot = 2;
constexpr int kModel = 4;  // 4 inputs, 8 outputs: channels 0..11
constexpr int kChannels = 12;
constexpr size_t kCompared = 32768u * 34u;  // settings, current program, FIRs and stored programs 0..32

// A memory of the model with `seed` in every byte a backup carries; no
// program has a password, the network is a sound static one.
inline void FillPattern(DeviceEmulator& emu, uint8_t seed)
{
    std::vector<uint8_t> memory(kCompared);
    uint32_t x = 0x9E3779B9u ^ seed;
    for (uint8_t& b : memory) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    const uint8_t network[] = {0, 10, seed, 0, 20, 255, 255, 0, 0, 10, seed, 0, 1};
    std::copy(std::begin(network), std::end(network), memory.begin() + 25);
    memory[91] = 0;  // no group bits: the connect leaves the device alone
    const uint8_t passwords[] = {'A', 'D', 'M', 'I', 'N', static_cast<uint8_t>('0' + seed)};
    std::copy(std::begin(passwords), std::end(passwords), memory.begin() + 40);
    std::copy(std::begin(passwords), std::end(passwords), memory.begin() + 49);
    memory[49] = 'U';
    // No program has a password, and no stored program is locked.
    memory[kProgramAddress + 1737] = 0;
    for (int s = 0; s < 51 && ProgramSlotAddress(s) + 1920 <= kCompared; ++s) {
        memory[ProgramSlotAddress(s) + 1737] = 0;
        memory[ProgramSlotAddress(s) + 16] = 0;
    }
    emu.SetMemory(0, 0, memory);
}

inline std::vector<uint8_t> Snapshot(const DeviceEmulator& emu) { return emu.Memory(0, 0, kCompared); }

// The first address where two memories differ, or -1.
inline long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : static_cast<long>(m.first - a.begin());
}

inline void Copy(std::vector<uint8_t>& to, const std::vector<uint8_t>& from, uint32_t address, uint32_t length)
{
    std::copy_n(from.begin() + address, length, to.begin() + address);
}

class BackupFixture : public EditorFixture {
public:
    BackupFixture()
    {
        test::Access(context.session).Links().Lan().Initialize(kDeviceSlots);
        FillPattern(source, 1);
        FillPattern(target, 2);
        Link(source, kSourceSlot, 5);
        Link(target, kTargetSlot, 6);
        EXPECT_TRUE(context.session.ReadDeviceImages(kSourceSlot));
        EXPECT_TRUE(context.session.ReadDeviceImages(kTargetSlot));
        source.ClearFrames();
        target.ClearFrames();
    }

    void Link(DeviceEmulator& emu, int slot, uint8_t address)
    {
        const uint16_t port = emu.StartTcp();
        AddDevice(slot, kModel);
        LinkHub& links = test::Access(context.session).Links();
        EXPECT_EQ(links.Lan().Connect(slot, QStringLiteral("127.0.0.1"), port, 1000), 0);
        links.DeviceAddress[static_cast<size_t>(slot)] = address;
    }

    void SetAdmin(int slot, bool admin) { test::Access(context.session).Images().Work(slot).AdminFlag = admin ? 1 : 0; }

    QString BackupPath() const { return dir.filePath(QStringLiteral("stage.bck")); }

    BackupOutcome Backup(int slot = kSourceSlot)
    {
        return RunBackup(BackupSetup{.session = &context.session, .passwords = &context.passwords, .slot = slot,
                                     .path = BackupPath(), .hooks = Unattended()});
    }

    RestoreRun Run(int slot = kTargetSlot)
    {
        return RestoreRun{.session = &context.session, .passwords = &context.passwords, .slot = slot, .path = BackupPath(),
                          .hooks = Unattended()};
    }

    // The files the test folder holds, besides the session's own.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files); }

    DeviceEmulator source{EmulatedIdentity{.address = 5, .modelCode = kModel, .name = "SOURCE"}};
    DeviceEmulator target{EmulatedIdentity{.address = 6, .modelCode = kModel, .name = "TARGET"}};
};

} // namespace olvo::test
