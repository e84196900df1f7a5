#pragma once
// Owns the main program's tables for the life of the program. main() makes one;
// a test makes a fresh one in a line. Windows and routines get it by reference.

#include "common/Hook.h"
#include "device/CommonHelpers.h"
#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"
#include "language/Language.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "shell/ProjectStore.h"
#include "shell/ShellState.h"

#include <QString>

namespace olvo {

class ProcessorContext {
public:
    // `requester`: the request routine of every device request (a test's
    // fake); none: the session's own routine over its links.
    explicit ProcessorContext(QString programFolder = QString(), DeviceRequester* requester = nullptr);

    const QString& ProgramFolder() const { return programFolder_; }
    // A path below the program folder; `relative` starts with "/".
    QString PathInProgram(const QString& relative) const { return programFolder_ + relative; }

    // Every hook of the program that nothing wired, whatever part holds it:
    // made first, so the hooks of everything made after it enlist.
    ProgramHooks hooks;

    ProgramSettings settings; // from Settings.ini in the program folder
    // Program passwords typed in this run, per device.
    EnteredPasswords passwords;
    ProjectStore store;
    // The device table, images, link and response curves, and the one path
    // by which they change (see session/DeviceSession.h): read through its
    // const accessors, write through its calls, listen to its signals.
    DeviceSession session;
    // What the windows show of each device (editor page and channel, the
    // plot's cursors and traces): read, set and heard of there.
    ViewState view{session};
    Language language;        // table, name tables, relabel pass
    WarningState warnings;    // answers of the own yes/no boxes
    ShellState shell;

private:
    QString programFolder_;
};

} // namespace olvo
