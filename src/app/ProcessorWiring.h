#pragma once
// The main program's object graph, built in one place: what the shell and the
// editor reach around them, the main window and its plots, the editor, the
// device list, the program, maintenance, group, generator, overview, settings
// and access windows, the usage lock, the level meters, the window lock and
// the start-up's actions.
// main() and the end-to-end tests both build the program through
// WireProcessor; what stays outside is the process's own (the application
// object, the program folder, the single-instance lock, the message sink).

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace olvo {

class DeviceList;
class DeviceUsageLock;
class EditorHost;
class FrmSplash;
class GeneratorWindow;
class GroupWindows;
class MaintenanceWindows;
class MDIFrmMain;
class PlatformStartupObjects;
class PlotWindowHost;
class ProcessorContext;
class ProgramDialogs;

struct ProcessorRun {
    QApplication* app = nullptr;  // required: owns the start-up's platform objects
    // An unattended run (--quit-after MS): MS milliseconds after the start-up
    // the main window goes through its exit sequence, answered yes. -1: none.
    int quitAfter = -1;
};

class ProcessorProgram {
public:
    ProcessorProgram(ProcessorContext& context, const ProcessorRun& run);
    ~ProcessorProgram();
    ProcessorProgram(const ProcessorProgram&) = delete;
    ProcessorProgram& operator=(const ProcessorProgram&) = delete;

    // The splash and the start-up, as the program starts; the event loop is
    // the caller's.
    void Start();
    // 1 when the start-up ended the program; 0 otherwise.
    int ExitCode() const;

    MDIFrmMain& MainWindow();
    EditorHost& Editors();
    DeviceList& Devices();
    PlotWindowHost& Plots();
    ProgramDialogs& Programs();
    MaintenanceWindows& Maintenance();
    GroupWindows& Groups();
    GeneratorWindow& Generator();
    DeviceUsageLock& UsageLock();
    PlatformStartupObjects& Objects();
    FrmSplash& Splash();

    // Every hook of the program that nothing wired, by name, whatever part
    // holds it (the context's registry: see common/Hook.h).
    std::vector<std::string> UnwiredHooks() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

std::unique_ptr<ProcessorProgram> WireProcessor(ProcessorContext& context, const ProcessorRun& run);

} // namespace olvo
