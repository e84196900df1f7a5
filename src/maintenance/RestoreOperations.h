#pragma once
// Writing a backup file's parts into a device: the scan that lists the
// file's protected programs, the clone of a whole device, its system data,
// its current program, all its stored programs and its network data.
//
// Each operation reads and checks the whole file first (a file of another
// model, cut short or damaged is refused with its message and nothing is
// sent), then runs its steps in order and stops at the first step the device
// does not take, naming that step. Each record goes into the session's image
// once the device has taken it, so the image never holds what the device
// was not sent; a program the file marks protected is never written.

#include "maintenance/BackupFile.h"
#include "maintenance/MaintenanceRun.h"
#include "session/DeviceSession.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace olvo {

struct EnteredPasswords;

// Bytes 25..37 of the settings: the LAN mode, the IP address, the subnet mask
// and the gateway.
constexpr int kNetworkFirst = 25;
constexpr int kNetworkBytes = 13;
using NetworkSettings = std::array<uint8_t, kNetworkBytes>;
NetworkSettings NetworkOf(const DeviceSettings& settings);
// A static address must be one the settings page would take (first number
// 1..223, last 1..254, the gateway alike); the mode is 0 or 1.
bool NetworkSettingsValid(const NetworkSettings& network);

struct RestoreRun {
    DeviceSession* session = nullptr;
    const EnteredPasswords* passwords = nullptr;
    int slot = 0;
    QString path{};
    // The designers an output in crossover mode 1 gets its FIR from; without
    // them it gets the file's taps.
    FirDesigners designers{};
    RunHooks hooks{};

    // Filled by the operations: the file's protected programs, what a run
    // left out (a protected program, a slot locked on the device, a bus id
    // that another device uses), and after a clone the file's network
    // settings that the window sends last.
    ProtectedPrograms fileProtected{};
    QStringList skipped{};
    std::optional<NetworkSettings> clonedNetwork{};
};

enum class RestoreResult {
    Done,
    Refused,  // the file was refused, or its network settings: nothing sent
    Aborted,  // the user confirmed an abort: what was written stays written
    Failed,   // a step failed (the user told which); the device is off line
};

// True when the restore may go on: the file is readable and the user agrees
// to leave its protected programs out.
bool CheckBackupPrograms(RestoreRun& run);
RestoreResult CloneDevice(RestoreRun& run);
RestoreResult RestoreSystemData(RestoreRun& run);
RestoreResult RestoreActualProgram(RestoreRun& run);
RestoreResult RestoreAllPrograms(RestoreRun& run);
RestoreResult RestoreNetworkData(RestoreRun& run);

// Sends network settings to the device, each part into the image once the
// device took it: the subnet mask (24) and gateway (25), and with
// `withAddress` the address and mode (23). Failed names its step to the user.
RequestResult SendNetworkSettings(DeviceSession& session, int slot, const NetworkSettings& network, bool maskAndGateway,
                                  bool withAddress);

} // namespace olvo
