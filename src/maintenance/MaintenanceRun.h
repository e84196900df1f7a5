#pragma once
// What the backup and the restore operations share: the hooks through which
// their window shows progress and lets its events run, the protected
// programs of a device or a file and their list text, and the names of the
// steps a failure message gives.

#include "common/Hook.h"
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace olvo {

class DeviceSession;

constexpr int kMaintenancePrograms = 32;

struct RunHooks {
    std::function<void(int value, int maximum)> progress = Unwired{"RunHooks::progress"};
    std::function<void()> progressDone = Unwired{"RunHooks::progressDone"};
    // Pending window events run here; false when the user has confirmed an
    // abort (the run stops at once, what was written stays written).
    std::function<bool()> keepGoing = Unwired{"RunHooks::keepGoing"};
};

// The channels whose FIRs a program of the device carries: its inputs, then
// its outputs (4..).
std::vector<int> FirChannels(const DeviceSession& session, int slot);

// Programs numbered as the user sees them: "Current Program", "Program 5".
QString CurrentProgramLabel();
QString StoredProgramLabel(int slot);

struct ProtectedPrograms {
    bool current = false;
    std::array<bool, kMaintenancePrograms> stored{};

    bool Any() const;
    // The current program first, then the stored ones in slot order, each
    // line ended by CR LF.
    QString ListText() const;
};

// The question before a backup or a restore with protected programs:
// `cantKey` says what cannot be done with them. True when the user goes on.
bool AskAboutProtectedPrograms(const ProtectedPrograms& programs, const char* cantKey, const char* titleKey);

// The steps of a run, for the message that names where it stopped.
QString SettingsStep();
QString CurrentProgramStep();
QString ChannelFirStep(int channel);
QString StoredProgramStep(int slot);
QString NetworkStep();
// A critical box: `whatKey` (the failure) and the step on the next line.
void ShowStepFailure(const char* whatKey, const QString& step, const char* titleKey);

} // namespace olvo
