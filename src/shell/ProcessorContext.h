#pragma once
// Owns the main program's tables for the life of the program. main() makes one;
// a test makes a fresh one in a line. Windows and routines get it by reference.

#include "device/CommonHelpers.h"
#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/DeviceTransaction.h"
#include "device/LinkHub.h"
#include "device/ProgramSettings.h"
#include "dsp/ResponseCurves.h"
#include "language/Language.h"
#include "shell/ProjectStore.h"
#include "shell/ShellState.h"

#include <QString>

namespace olvo {

class ProcessorContext {
public:
    explicit ProcessorContext(QString programFolder = QString());

    const QString& ProgramFolder() const { return programFolder_; }
    // A path below the program folder; `relative` starts with "/".
    QString PathInProgram(const QString& relative) const { return programFolder_ + relative; }

    DeviceTable devices;
    DeviceImages images;
    ProgramSettings settings; // from Settings.ini in the program folder
    // The link objects, buffers and flags of the device link, and the request
    // routine over them.
    LinkHub links{LinkSettingsFrom(settings)};
    DeviceLink link{devices, links};
    // Program passwords typed in this run, per device.
    EnteredPasswords passwords;
    Language language;        // table, name tables, relabel pass
    WarningState warnings;    // answers of the own yes/no boxes
    ShellState shell;
    ProjectStore store;
    ResponseCurves responses; // every device's block, channel and section curves

private:
    QString programFolder_;
};

} // namespace olvo
