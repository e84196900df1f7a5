#include "app/ProcessorWiring.h"

#include "app/ProcessorPresets.h"
#include "app/ProcessorWindows.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceList.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "editor/EditorHost.h"
#include "fir/FormExternalFIRPhase.h"
#include "fir/FormExternalFIRPhaseOut.h"
#include "groups/GeneratorWindow.h"
#include "groups/GroupOperations.h"
#include "groups/GroupWindows.h"
#include "groups/OverviewOpener.h"
#include "language/FrmWarning.h"
#include "maintenance/AccessWindows.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/PasswordThrottle.h"
#include "platform/DiscoveryObject.h"
#include "platform/FileDialogs.h"
#include "platform/FirmwareLoader.h"
#include "plot/PlotWindowHost.h"
#include "programs/FrmCopyCh.h"
#include "programs/ProgramDialogs.h"
#include "shell/DeviceAnnounce.h"
#include "shell/FrmSplash.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "shell/StartupObjects.h"

#include <QApplication>
#include <QTimer>

namespace olvo {

// Declared in the order they are built: they go in the reverse order.
struct ProcessorProgram::Parts {
    ShellHooks hooks;
    std::unique_ptr<PollMeters> meters;
    std::unique_ptr<PlatformStartupObjects> objects;
    std::unique_ptr<MDIFrmMain> window;
    std::unique_ptr<PlotWindowHost> plots;
    std::unique_ptr<EditorHost> editors;
    CopyDialogMemory copyDialogMemory;
    std::unique_ptr<ProcessorPresets> presets;
    std::unique_ptr<DeviceList> deviceList;
    std::unique_ptr<ProgramDialogs> programDialogs;
    std::unique_ptr<MaintenanceWindows> maintenance;
    std::unique_ptr<AnnounceHandler> announcements;
    std::unique_ptr<GroupOperations> groupOps;
    std::unique_ptr<GroupWindows> groupWindows;
    std::unique_ptr<GeneratorWindow> generator;
    std::unique_ptr<OverviewOpener> overview;
    PasswordThrottle passwordThrottle;
    std::unique_ptr<DeviceUsageLock> usageLock;
    std::unique_ptr<AccessWindows> accessWindows;
    std::unique_ptr<ProcessorMeterSurface> meterSurface;
    std::unique_ptr<ProcessorWindows> programWindows;
    std::unique_ptr<FrmSplash> splash;
    int exitCode = 0;
};

ProcessorProgram::ProcessorProgram(ProcessorContext& context, const ProcessorRun& run) : parts_(std::make_unique<Parts>())
{
    Parts& p = *parts_;
    ShellHooks& hooks = p.hooks;
    PollMeters& meters = *(p.meters = std::make_unique<PollMeters>(context.session));
    PlatformStartupObjects& objects = *(p.objects = std::make_unique<PlatformStartupObjects>(run.app, context.session));
    objects.SetDiscoveryTarget(context.settings.discoveryBroadcastAddress, context.settings.discoveryDevicePort,
                               context.settings.discoveryListenPort);
    MDIFrmMain& window = *(p.window = std::make_unique<MDIFrmMain>(context, hooks, objects));
    // Before the editor: it unloads the plot docked in it when it goes.
    PlotWindowHost& plots = *(p.plots = std::make_unique<PlotWindowHost>(context, objects.FftAnalyzer(), &window));
    InstallPlotHooks(hooks, plots);
    EditorHost& editors = *(p.editors = std::make_unique<EditorHost>(context));
    // The analysis objects exist from the main window's load on.
    editors.SetFirTools([&objects] {
        return EqFirTools{objects.FftAnalyzer(), objects.ChannelFirDesigner(), objects.XoverFirDesigner()};
    });
    editors.UseMenus(EditorMenus{[&window] { return window.GenericMenu(); }, [&window] { return window.PeqMenu(); }},
                     window.menuTargets);
    InstallEditorPlotHooks(editors.Hooks(), plots);
    InstallPlotPanelHooks(plots, editors);
    meters.editorPage = [&context](int slot) { return context.view.EditorPage(slot); };
    editors.Hooks().startWizard = [&window](int slot) { return window.Wizard().StartWizard(slot); };
    window.WizardView().wizardButtonLinked = [&editors](int slot) {
        if (FrmEditDevice* editor = editors.EditorFor(slot)) {
            editor->WizardConnected();
        }
    };
    window.WizardView().wizardButtonReleased = [&editors](int slot) {
        if (FrmEditDevice* editor = editors.EditorFor(slot)) {
            editor->WizardGone();
        }
    };
    // The wizard's results changed a channel's FIR or delay: the latency link follows.
    window.WizardView().checkLatencyLink = [&editors](int slot) { editors.Latency().CheckLatencyLink(slot); };
    editors.Hooks().showGuiUpdating = [&window](bool shown) { window.ShowGuiUpdating(shown); };
    editors.Hooks().notifyWizard = [&window](int slot, int channel, int value) {
        window.NotifyWizardOfDeviceChange(slot, channel, value);
    };
    editors.Hooks().showCopyDialog = [&context, &editors, &memory = p.copyDialogMemory](int slot) {
        FrmCopyCh dialog(FrmCopyChSetup{.session = &context.session,
                                        .passwords = &context.passwords,
                                        .names = &context.language.names,
                                        .memory = &memory,
                                        .copyChannel = editors.Hooks().copyChannel},
                         slot, editors.Window());
        dialog.exec();
    };
    // The A/B EQ memories and the channel preset window.
    ProcessorPresets& presets = *(p.presets = std::make_unique<ProcessorPresets>(context, editors, hooks, &window));
    // The FIR windows work with the main window's analysis objects, made at its load.
    const auto firSetup = [&context, &objects, &presets](int slot, int channel) {
        return FirWindowSetup{.session = &context.session,
                              .slot = slot,
                              .channel = channel,
                              .fft = objects.FftAnalyzer(),
                              .xoverDesigner = objects.XoverFirDesigner(),
                              .names = &context.language.names,
                              .programFolder = context.ProgramFolder(),
                              .chooseFile = {},
                              .confirmStoreInFirMode = [&context] { return AskExternalFirLoad(context.warnings); },
                              .eqChanged = [&presets](int s, int c) { presets.MarkEqChanged(s, c); }};
    };
    editors.Hooks().showInputFirWindow = [firSetup, &editors](int slot, int channel) {
        FormExternalFIRPhase firWindow(firSetup(slot, channel), editors.Window());
        firWindow.exec();
    };
    editors.Hooks().showOutputFirWindow = [firSetup, &editors](int slot, int channel) {
        FormExternalFIRPhaseOut firWindow(firSetup(slot, channel), editors.Window());
        firWindow.exec();
    };
    hooks.closeEditor = [&editors](int slot) { editors.HandOverClose(slot); };
    window.resize(1024, 700);
    // The device list: tiles in the main window, the add, search and connect
    // dialogs behind the tool buttons, LAN announcements.
    DeviceList& deviceList = *(p.deviceList = std::make_unique<DeviceList>(
                                   context, hooks, window.MdiArea(), [&window] { return window.GenericMenu(); },
                                   &window.menuTargets, &window));
    deviceList.Install();
    // The program windows of the editor's tool bar; the connect dialog offers the program password too.
    ProgramDialogs& programDialogs = *(p.programDialogs = std::make_unique<ProgramDialogs>(ProgramDialogsSetup{
                                           .context = &context,
                                           .editors = &editors,
                                           .presetMenu = [&window] { return window.PresetMenu(); },
                                           .presetItems = [&window](int submenu) { return window.PresetMenuItems(submenu); },
                                           .targets = &window.menuTargets,
                                           .runModal = {}}));
    programDialogs.Install();
    deviceList.showProgramPassword = [&programDialogs](int slot) { programDialogs.ShowProgramPassword(slot); };
    deviceList.Tiles().muteChannel = [&editors](int slot, int channel) { editors.Handlers().BlockMuteClick(slot, channel); };
    // The editor's backup, restore, about and firmware windows, and the
    // loader window of a device announced in loader mode.
    MaintenanceWindows& maintenance = *(p.maintenance = std::make_unique<MaintenanceWindows>(MaintenanceWindowsSetup{
        .context = &context,
        .parent = [&editors, &window]() -> QWidget* {
            return editors.Window() != nullptr ? static_cast<QWidget*>(editors.Window()) : &window;
        },
        .designers = [&objects] {
            return FirDesigners{objects.FftAnalyzer(), objects.ChannelFirDesigner(), objects.XoverFirDesigner()};
        },
        .chooseBackupFile = [&window](int slot) { return window.Sessions().ChooseBackupFile(slot); },
        .backupPath = [&window] { return window.Sessions().BackupPath(); },
        .openBackupFile = [&window](int slot) -> std::optional<BackupChoice> {
            const QString name = window.Sessions().OpenBackupFile(slot);
            if (name.isEmpty()) {
                return std::nullopt;
            }
            return BackupChoice{name, window.Sessions().BackupPath()};
        },
        .chooseFirmwareFile = [&window, &context] {
            return ChooseFileName(&window, false, context.ProgramFolder(),
                                  GetLanguageText(QStringLiteral("StrFirmwareUpdate")) + QStringLiteral("(*.Sfu)|*.sfu"));
        },
        .makeLoader = [&context]() -> std::unique_ptr<FirmwareLoader> {
            return std::make_unique<LanFirmwareLoader>(LinkSettingsFrom(context.settings).deviceTcpPort);
        }}));
    editors.Hooks().showAbout = [&maintenance](int slot) { maintenance.ShowAbout(slot); };
    editors.Hooks().showBackup = [&maintenance](int slot) { maintenance.ShowBackup(slot); };
    editors.Hooks().showRestore = [&maintenance](int slot) { maintenance.ShowRestore(slot); };
    editors.Hooks().showFirmwareUpdate = [&maintenance](int slot) { maintenance.ShowFirmwareUpdate(slot); };
    AnnounceActions announceActions = deviceList.Actions();
    announceActions.showFirmwareLoader = [&maintenance](const QString& address, const QString& uniqueId) {
        return maintenance.ShowFirmwareLoader(address, uniqueId);
    };
    AnnounceHandler& announcements = *(p.announcements = std::make_unique<AnnounceHandler>(context, announceActions));

    // The identify mark on a device's tile while a group strip's or the editor's button is held.
    const auto highlightTile = [&deviceList, &context](int slot, bool held) {
        context.shell.identifyHeld = held;
        if (FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
            tile->SetPresenceShape(held);
        }
    };
    editors.Hooks().highlightTile = highlightTile;

    // Groups, the signal generator and the overview.
    GroupOperations& groupOps = *(p.groupOps = std::make_unique<GroupOperations>(context.session, context.store));
    GroupWindows& groupWindows = *(p.groupWindows = std::make_unique<GroupWindows>(GroupWindowsSetup{
        .context = &context,
        .ops = &groupOps,
        .area = window.MdiArea(),
        .dialogParent = &window,
        .linkText = [&deviceList, &context](int slot) {
            FrmDevice* tile = deviceList.Tiles().Tile(slot);
            return tile ? tile->LabelIP()->Caption() : QString::fromStdString(context.session.Device(slot).IpAddress);
        },
        .highlightTile = highlightTile,
        .openEditor = [&hooks](int slot) { hooks.openEditor(slot); }}));
    groupWindows.Install(hooks);
    GeneratorWindow& generator = *(p.generator = std::make_unique<GeneratorWindow>(
                                       GeneratorOpenerSetup{.context = &context,
                                                            .parent = &window,
                                                            .genericMenu = [&window] { return window.GenericMenu(); },
                                                            .targets = &window.menuTargets}));
    hooks.exitStarts = [&generator] { generator.StopStarted(); };
    OverviewOpener& overview = *(p.overview = std::make_unique<OverviewOpener>(
                                     OverviewOpenerSetup{.context = &context,
                                                         .plotMenu = [&window] { return window.PlotMenu(); },
                                                         .targets = &window.menuTargets,
                                                         .icon = window.windowIcon()}));
    editors.Hooks().showOverview = [&overview, &editors](int slot) { overview.Show(slot, editors.Window()); };
    // The editor lets a device go: the generator window serving it closes.
    editors.Hooks().tileEditorClosed = [&generator](int slot) { generator.EditorLeft(slot); };
    editors.Hooks().showGenerator = [&generator](int slot) { generator.Open(slot); };
    hooks.openEditor = [&editors](int slot) { editors.Open(slot); };

    // The settings window, the access prompts and the usage lock.
    DeviceUsageLock& usageLock = *(p.usageLock = std::make_unique<DeviceUsageLock>(context));
    usageLock.showLines = [&deviceList](int slot, const LockLines& lines) {
        if (FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
            // Written only when they differ: the tile must not flicker.
            if (tile->Label1(0)->Caption() != lines.cycles || tile->Label1(1)->Caption() != lines.time) {
                tile->SetLockLines(lines.cycles, lines.time);
            }
        }
    };
    usageLock.refreshTile = [&deviceList](int slot) {
        if (FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
            tile->RefreshDevLockWin(slot);
        }
    };
    deviceList.Tiles().lockRecord = [&usageLock](int slot) { return usageLock.TileBytes(slot); };
    AccessWindows& accessWindows = *(p.accessWindows = std::make_unique<AccessWindows>(AccessWindowsSetup{
        .context = &context,
        .usageLock = &usageLock,
        .groups = &groupOps,
        .throttle = &p.passwordThrottle,
        .parent = [&editors]() -> QWidget* { return editors.Window(); },
        .promptAnchor = [&editors](int mode) -> QWidget* {
            FrmEditDevice* editor = editors.Window();
            if (!editor) {
                return nullptr;
            }
            return editor->ImageBtn[mode == 0 ? 4 : mode == 1 ? 5 : 15];
        }}));
    accessWindows.Install(editors.Hooks());

    // One meter surface for the editor, the group strips and the generator.
    ProcessorMeterSurface& meterSurface = *(p.meterSurface = std::make_unique<ProcessorMeterSurface>(groupWindows, generator));
    meters.SetMeterSurface(&meterSurface);
    meters.generatorDevice = [&generator] { return generator.Device(); };
    editors.Hooks().setMeterSurface = [&meterSurface, &meters](MeterSurface* surface) {
        meterSurface.SetEditor(surface);
        meters.Invalidate();
    };
    groupWindows.metersInvalidated = [&meters] { meters.Invalidate(); };

    // The window lock while a wizard is linked.
    ProcessorWindows& programWindows = *(p.programWindows = std::make_unique<ProcessorWindows>(ProcessorWindowsSetup{
        .tile = [&deviceList](int slot) -> QWidget* { return deviceList.Tiles().Tile(slot); },
        .editor = [&editors]() -> QWidget* { return editors.Window(); },
        .ops = &groupOps,
        .groups = &groupWindows,
        .generator = &generator,
        .mainWindow = &window}));
    QObject::connect(&window.Poll(), &MeterPollTimer::WindowsLockChanged, &window, [&context, &programWindows](bool locked) {
        LockAllWindows(context.session.Devices(), programWindows, locked);
    });
    hooks.chooseFile = [&window](FileDialogKind kind, const QString& folder, const QString& filter) {
        const bool save = kind == FileDialogKind::SaveProject || kind == FileDialogKind::SaveBackup;
        return ChooseFileName(&window, save, folder, filter);
    };
    hooks.setBusyPointer = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };

    FrmSplash& splash = *(p.splash = std::make_unique<FrmSplash>(context, hooks));
    splash.showMainWindow = [&window, &objects, &announcements, &context, quitAfter = run.quitAfter] {
        const LoadResult result = window.Load();
        if (result == LoadResult::EndProgram) {
            return false;
        }
        // The channels' FIR responses (a FIR stored, a device read) are
        // computed with the analysis object the load made.
        context.session.SetFftObject(objects.FftAnalyzer());
        if (DiscoveryObject* discovery = objects.Discovery()) {
            QObject::connect(discovery, &DiscoveryObject::DeviceAnnounce, &window,
                             [&announcements](const QString& address, const QByteArray& data, int reachable) {
                                 announcements.DeviceAnnounce(address, data, reachable);
                             });
        }
        window.show();
        // Counted from the end of the start-up, so the exit saves a loaded session.
        if (result == LoadResult::Loaded && quitAfter >= 0) {
            window.SetQuietExit(true);
            QTimer::singleShot(quitAfter, &window, [&window] {
                if (!window.QueryUnload()) {
                    QCoreApplication::exit(2);
                }
            });
        }
        return result == LoadResult::Loaded;
    };
    splash.endProgram = [&exitCode = p.exitCode] {
        exitCode = 1;
        QCoreApplication::exit(1);
    };
    QObject::connect(&window, &MDIFrmMain::ExitRequested, run.app, [] { QCoreApplication::exit(0); });
}

ProcessorProgram::~ProcessorProgram()
{
    // The editor outlives the meter surface and the generator: it must not reach them as it goes.
    EditorHooks& hooks = parts_->editors->Hooks();
    hooks.setMeterSurface = [](MeterSurface*) {};
    hooks.tileEditorClosed = [](int) {};
}

void ProcessorProgram::Start()
{
    parts_->splash->show();
    parts_->splash->FormLoad();
}

int ProcessorProgram::ExitCode() const { return parts_->exitCode; }
MDIFrmMain& ProcessorProgram::MainWindow() { return *parts_->window; }
EditorHost& ProcessorProgram::Editors() { return *parts_->editors; }
DeviceList& ProcessorProgram::Devices() { return *parts_->deviceList; }
PlotWindowHost& ProcessorProgram::Plots() { return *parts_->plots; }
ProgramDialogs& ProcessorProgram::Programs() { return *parts_->programDialogs; }
MaintenanceWindows& ProcessorProgram::Maintenance() { return *parts_->maintenance; }
GroupWindows& ProcessorProgram::Groups() { return *parts_->groupWindows; }
GeneratorWindow& ProcessorProgram::Generator() { return *parts_->generator; }
DeviceUsageLock& ProcessorProgram::UsageLock() { return *parts_->usageLock; }
PlatformStartupObjects& ProcessorProgram::Objects() { return *parts_->objects; }
ShellHooks& ProcessorProgram::Hooks() { return parts_->hooks; }
FrmSplash& ProcessorProgram::Splash() { return *parts_->splash; }

std::vector<std::string> ProcessorProgram::UnwiredHooks() const
{
    const Parts& p = *parts_;
    HookAudit audit;
    AuditHooks(audit, p.hooks);
    p.meters->AuditHooks(audit);
    AuditHooks(audit, p.window->WizardView());
    p.editors->AuditHooks(audit);
    p.deviceList->AuditHooks(audit);
    p.maintenance->AuditHooks(audit);
    p.groupWindows->AuditHooks(audit);
    p.usageLock->AuditHooks(audit);
    p.splash->AuditHooks(audit);
    return audit.unwired;
}

std::unique_ptr<ProcessorProgram> WireProcessor(ProcessorContext& context, const ProcessorRun& run)
{
    return std::make_unique<ProcessorProgram>(context, run);
}

} // namespace olvo
