/*
 * Builds the main program's parts in one constructor and keeps them in a single Parts struct that
 * ProcessorProgram owns. Two adapters, EditorAround and ShellAround, are made before most parts.
 * They pass the editor's and the shell's requests on to whichever part handles them, looking that
 * part up through Parts at call time, so they can be handed to the main window and the editor
 * before those parts exist. The constructor links the parts with lambdas that capture references
 * to parts already built. Parts destroys its members in reverse order of declaration, and the
 * running flag, cleared first by the destructor, keeps the editor's calls during teardown away
 * from parts already gone. Start shows the splash and runs its load; the accessors only
 * dereference the built parts.
 */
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
#include "platform/LanLink.h"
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
    class EditorAround;
    class ShellAround;

    // Stores only the context and the delay; every unique_ptr starts empty and is filled in by
    // ProcessorProgram's constructor, in the order of the declarations below.
    Parts(ProcessorContext& context, int quitAfter);
    // The identify mark on a device's tile while a group strip's or the editor's button is held.
    void HighlightTile(int slot, bool held);
    // Builds the setup that both the input and the output FIR windows of EditorAround share.
    FirWindowSetup FirSetup(int slot, int channel);

    ProcessorContext& context;
    // Milliseconds from the end of the start-up to the unattended exit; ShowMainWindow arms the
    // timer only when this is 0 or more, so -1 means none.
    const int quitAfter;
    // False while the program goes down: the editor, going last, reaches none of the parts around it.
    bool running = true;
    // Declared first, so destroyed last: the main window and the splash, both destroyed before it,
    // are handed its interfaces through ForShell.
    std::unique_ptr<ShellAround> shellAround;
    // Declared before plots and editors, which are both given it, so it outlives them.
    std::unique_ptr<EditorAround> editorAround;
    // Built before the main window and given the shell adapter; its meter surface is set only at
    // the end of the constructor.
    std::unique_ptr<PollMeters> meters;
    std::unique_ptr<PlatformStartupObjects> objects;
    std::unique_ptr<MDIFrmMain> window;
    std::unique_ptr<PlotWindowHost> plots;
    std::unique_ptr<EditorHost> editors;
    // Lives in Parts rather than in a dialog, so what each FrmCopyCh records through its memory
    // pointer lasts after that dialog closes.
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
    // Held by value; AccessWindows gets its address, and it is declared before accessWindows so it
    // outlives it.
    PasswordThrottle passwordThrottle;
    std::unique_ptr<DeviceUsageLock> usageLock;
    std::unique_ptr<AccessWindows> accessWindows;
    std::unique_ptr<ProcessorMeterSurface> meterSurface;
    std::unique_ptr<ProcessorWindows> programWindows;
    std::unique_ptr<FrmSplash> splash;
    // Set to 1 only by ShellAround::EndProgram; it stays 0 on every other path.
    int exitCode = 0;
};

// What the editor reaches around it. Most of these parts are built after the
// editor, for they use it: each call finds its part when it is made.
class ProcessorProgram::Parts::EditorAround final : public EditorSurroundings,
                                                    public EditorAccess,
                                                    public EditorProgramWindows,
                                                    public EditorMaintenanceWindows,
                                                    public EditorEqMemories,
                                                    public PlotEditorLink {
public:
    // Stores only the Parts reference; no part is read until a call arrives.
    explicit EditorAround(Parts& parts) : p_(parts) {}

    // Dereferences plots, so it may be called only after the plot host is built; the constructor
    // builds plots right before EditorHost for this reason. The other five fields are this object
    // seen through each of its interfaces.
    EditorParts ForEditor() { return EditorParts{*p_.plots, *this, *this, *this, *this, *this}; }

    // The generator is declared after the editor host and so is destroyed before it; without the
    // running check, an editor closing during teardown would reach a deleted generator.
    void TileEditorClosed(int slot) override
    {
        if (p_.running) {
            p_.generator->EditorLeft(slot);
        }
    }
    void HighlightTile(int slot, bool held) override { p_.HighlightTile(slot, held); }
    // Guarded because the meter surface is destroyed before the editor. Every change of the
    // editor's surface also invalidates the poll meters.
    void SetMeterSurface(MeterSurface* surface) override
    {
        if (p_.running) {
            p_.meterSurface->SetEditor(surface);
            p_.meters->Invalidate();
        }
    }
    void ShowGuiUpdating(bool shown) override { p_.window->ShowGuiUpdating(shown); }
    // Returns the wizard's answer unchanged.
    bool StartWizard(int slot) override { return p_.window->Wizard().StartWizard(slot); }
    void NotifyWizard(int slot, int channel, int value) override
    {
        p_.window->NotifyWizardOfDeviceChange(slot, channel, value);
    }
    // The overview is given the editor's window as its parent.
    void ShowOverview(int slot) override { p_.overview->Show(slot, p_.editors->Window()); }
    void ShowGenerator(int slot) override { p_.generator->Open(slot); }
    // Runs modally on the stack, so every pointer in the setup (context fields, the copy memory,
    // the editor's Copy object) only has to stay valid until exec returns.
    void ShowCopyDialog(int slot) override
    {
        FrmCopyCh dialog(FrmCopyChSetup{.session = &p_.context.session,
                                        .passwords = &p_.context.passwords,
                                        .names = &p_.context.language.names,
                                        .memory = &p_.copyDialogMemory,
                                        .copy = &p_.editors->Copy()},
                         slot, p_.editors->Window());
        dialog.exec();
    }
    // A new modal window on each call, built from the setup FirSetup assembles for this slot and
    // channel.
    void ShowInputFirWindow(int slot, int channel) override
    {
        FormExternalFIRPhase firWindow(p_.FirSetup(slot, channel), *p_.presets, p_.editors->Window());
        firWindow.exec();
    }
    void ShowOutputFirWindow(int slot, int channel) override
    {
        FormExternalFIRPhaseOut firWindow(p_.FirSetup(slot, channel), *p_.presets, p_.editors->Window());
        firWindow.exec();
    }

    void ShowSettings(int slot, int page) override { p_.accessWindows->ShowSettings(slot, page); }
    void ShowPasswordPrompt(int slot, int mode) override { p_.accessWindows->ShowPasswordPrompt(slot, mode); }
    bool DeviceReportsLocked(int slot) override { return p_.accessWindows->DeviceReportsLocked(slot); }
    void ShowUnlockDialog(int slot) override { p_.accessWindows->ShowUnlockDialog(slot); }

    void ShowStore(int slot, int mode) override { p_.programDialogs->ShowStore(slot, mode); }
    std::optional<ProgramExport> ShowExport(int slot) override { return p_.programDialogs->ShowExport(slot); }
    void ShowProgramPassword(int slot) override { p_.programDialogs->ShowProgramPassword(slot); }

    // The plot is built before the editor it hands its drags and clicks to.
    void ReceivePeqFromPlot(int slot, int index, int frequency, int gainCode) override
    {
        p_.editors->ReceivePeqFromPlot(slot, index, frequency, gainCode);
    }
    void ReceivePeqFromPlotQ(int slot, int index, int qCode) override
    {
        p_.editors->ReceivePeqFromPlotQ(slot, index, qCode);
    }
    // Name kept as the interface declares it.
    void PlotClickTrakes(int slot, int trace) override { p_.editors->PlotClickTrakes(slot, trace); }
    void PlotClickView(int slot) override { p_.editors->PlotClickView(slot); }

    void ShowAbout(int slot) override { p_.maintenance->ShowAbout(slot); }
    void ShowBackup(int slot) override { p_.maintenance->ShowBackup(slot); }
    void ShowRestore(int slot) override { p_.maintenance->ShowRestore(slot); }
    void ShowFirmwareUpdate(int slot) override { p_.maintenance->ShowFirmwareUpdate(slot); }

    // Guarded because presets, which hold the memories, are declared after the editor host and
    // destroyed before it.
    void MemoryClick(int slot, int index, bool save) override
    {
        if (p_.running) {
            p_.presets->Memories().MemoryClick(slot, index, save);
        }
    }
    void ClearEqCompare(int slot, int channel) override { p_.presets->Memories().ClearEqCompare(slot, channel); }
    // Guarded for the same reason as MemoryClick.
    void ShowLooks(int slot, int channel) override
    {
        if (p_.running) {
            p_.presets->Memories().ShowLooks(slot, channel);
        }
    }

private:
    // A reference to the Parts that holds this adapter as a member, so Parts always outlives it.
    ProcessorProgram::Parts& p_;
};

// What the shell reaches around it. These parts are built after the main
// window, for they use it: each call finds its part when it is made.
class ProcessorProgram::Parts::ShellAround final : public ShellDeviceList,
                                                  public ShellGroups,
                                                  public ShellEditor,
                                                  public ShellProgram,
                                                  public MeteredGenerator {
public:
    // Stores only the Parts reference, as EditorAround does.
    explicit ShellAround(Parts& parts) : p_(parts) {}

    // ShellParts takes this object as four of its interfaces; PollMeters is handed the whole
    // object instead.
    ShellParts ForShell() { return ShellParts{*this, *this, *this, *this}; }

    void OpenDeviceTile(int slot) override { p_.deviceList->OpenDeviceTile(slot); }
    void CloseDeviceTile(int slot) override { p_.deviceList->CloseDeviceTile(slot); }
    void AssignTileCell(int slot) override { p_.deviceList->AssignTileCell(slot); }
    bool ShowAddDeviceDialog(int slot) override { return p_.deviceList->ShowAddDeviceDialog(slot); }
    void ShowConnectDialog() override { p_.deviceList->ShowConnectDialog(false, 0); }
    std::optional<std::array<DeviceRecord, kDeviceSlots>> RunSearchDialog() override
    {
        return p_.deviceList->RunSearchDialog();
    }

    void InitGroups() override { p_.groupWindows->InitGroups(); }
    void ShowGroupWindow(int group, int32_t top, int32_t left) override
    {
        p_.groupWindows->ShowGroupWindow(group, top, left);
    }
    void CloseGroupWindow(int group) override { p_.groupWindows->CloseGroupWindow(group); }
    void DeleteGroup(int group) override { p_.groupWindows->DeleteGroup(group); }
    void ShowAddGroupDialog() override { p_.groupWindows->ShowAddGroupDialog(); }

    void OpenEditor(int slot) override { p_.editors->Open(slot); }
    // Closing from the shell goes through the editor host's hand-over path, not a direct close.
    void CloseEditor(int slot) override { p_.editors->HandOverClose(slot); }

    // Defined out of line below, since it needs several parts and a timer.
    bool ShowMainWindow() override;
    // Sets the exit code that ProcessorProgram::ExitCode reports and ends the event loop with the
    // same value.
    void EndProgram() override
    {
        p_.exitCode = 1;
        QCoreApplication::exit(1);
    }
    void InitCompareEqTable() override { p_.presets->InitCompareEqTable(); }
    void ShowChannelPresets() override { p_.presets->ShowChannelPresets(); }
    void ExitStarts() override { p_.generator->StopStarted(); }
    int GeneratorDevice() const override { return p_.generator->Device(); }
    // Only SaveProject and SaveBackup give a save dialog; every other kind gives an open dialog,
    // so a new save kind has to be added to this test.
    QString ChooseFile(FileDialogKind kind, const QString& folder, const QString& filter) override
    {
        const bool save = kind == FileDialogKind::SaveProject || kind == FileDialogKind::SaveBackup;
        return ChooseFileName(p_.window.get(), save, folder, filter);
    }
    // Qt stacks override cursors, so each call with true must be matched by one with false, or the
    // wait cursor stays.
    void SetBusyPointer(bool busy) override
    {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    }

private:
    ProcessorProgram::Parts& p_;
};

// Loads the main window, attaches the load's objects to the session and to announcements, shows
// the window, and arms the unattended exit when one was asked for.
bool ProcessorProgram::Parts::ShellAround::ShowMainWindow()
{
    MDIFrmMain& window = *p_.window;
    const LoadResult result = window.Load();
    // On EndProgram the window is not shown and nothing is connected.
    if (result == LoadResult::EndProgram) {
        return false;
    }
    // The channels' FIR responses (a FIR stored, a device read) are
    // computed with the analysis object the load made.
    p_.context.session.SetFftObject(p_.objects->FftAnalyzer());
    // Discovery may be absent; LAN announcements are then never forwarded. With the main window as
    // the connection's context, the link lasts as long as that window.
    if (DiscoveryObject* discovery = p_.objects->Discovery()) {
        QObject::connect(discovery, &DiscoveryObject::DeviceAnnounce, &window,
                         [&announcements = *p_.announcements](const QString& address, const QByteArray& data,
                                                              int reachable) {
                             announcements.DeviceAnnounce(address, data, reachable);
                         });
    }
    // Shown for every result except EndProgram, including a load that is not Loaded.
    window.show();
    // Counted from the end of the start-up, so the exit saves a loaded session.
    if (result == LoadResult::Loaded && p_.quitAfter >= 0) {
        // Quiet exit is set only for the unattended run.
        window.SetQuietExit(true);
        // With quitAfter 0, this fires on the first pass of the event loop after the start-up. If
        // QueryUnload refuses, the loop ends with code 2, not through the window's own exit.
        QTimer::singleShot(p_.quitAfter, &window, [&window] {
            if (!window.QueryUnload()) {
                QCoreApplication::exit(2);
            }
        });
    }
    // True only for Loaded; a window shown after any other result still returns false.
    return result == LoadResult::Loaded;
}

ProcessorProgram::Parts::Parts(ProcessorContext& programContext, int quitAfterMs)
    : context(programContext), quitAfter(quitAfterMs)
{
}

// Needs the device list to be built; EditorAround forwards to it without a running check.
void ProcessorProgram::Parts::HighlightTile(int slot, bool held)
{
    deviceList->Tiles().HighlightTile(slot, held);
}

// The FIR windows work with the main window's analysis objects, made at its load.
FirWindowSetup ProcessorProgram::Parts::FirSetup(int slot, int channel)
{
    // The analysis objects are read when the window opens, so they must exist by then, which holds
    // only after the main window's load. The confirmation lambda captures this and asks the
    // warnings again on every call.
    return FirWindowSetup{.session = &context.session,
                          .slot = slot,
                          .channel = channel,
                          .fft = objects->FftAnalyzer(),
                          .xoverDesigner = objects->XoverFirDesigner(),
                          .names = &context.language.names,
                          .programFolder = context.ProgramFolder(),
                          .confirmStoreInFirMode = [this] { return AskExternalFirLoad(context.warnings); }};
}

ProcessorProgram::ProcessorProgram(ProcessorContext& context, const ProcessorRun& run)
    : parts_(std::make_unique<Parts>(context, run.quitAfter))
{
    // Each part is built before the first part that takes it by reference; moving a line above a
    // part it uses would dereference an empty pointer.
    Parts& p = *parts_;
    // First, because the meters, the main window and the splash take it. It reaches the window
    // only when called, so it may come before the window.
    Parts::ShellAround& shell = *(p.shellAround = std::make_unique<Parts::ShellAround>(p));
    PollMeters& meters = *(p.meters = std::make_unique<PollMeters>(context.session, context.view, shell));
    // Built with the application object, and given the discovery target before the main window
    // that uses it is built.
    PlatformStartupObjects& objects = *(p.objects = std::make_unique<PlatformStartupObjects>(run.app, context.session));
    objects.SetDiscoveryTarget(context.settings.discoveryBroadcastAddress, context.settings.discoveryDevicePort,
                               context.settings.discoveryListenPort);
    // Takes the shell's interfaces and the start-up objects; its Load, run later from
    // ShowMainWindow, is what makes the analysis objects.
    MDIFrmMain& window = *(p.window = std::make_unique<MDIFrmMain>(context, shell.ForShell(), objects));
    // Made before plots, which take it as their editor link.
    Parts::EditorAround& around = *(p.editorAround = std::make_unique<Parts::EditorAround>(p));
    // Before the editor: it unloads the plot docked in it when it goes.
    p.plots = std::make_unique<PlotWindowHost>(context, objects.FftAnalyzer(), &window, around);
    // Needs plots already built, since ForEditor dereferences them.
    EditorHost& editors = *(p.editors = std::make_unique<EditorHost>(context, around.ForEditor()));
    // The analysis objects exist from the main window's load on.
    editors.SetFirTools([&objects] {
        // A function rather than values, so the objects are looked up when the editor asks, after
        // the load, not now.
        return EqFirTools{objects.FftAnalyzer(), objects.ChannelFirDesigner(), objects.XoverFirDesigner()};
    });
    // The menus are fetched through the window on each use, not captured once.
    editors.UseMenus(EditorMenus{[&window] { return window.GenericMenu(); }, [&window] { return window.PeqMenu(); }},
                     window.menuTargets);
    // EditorFor gives nothing when the slot has no editor open; the wizard's link change is then
    // ignored.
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
    // The A/B EQ memories and the channel preset window.
    p.presets = std::make_unique<ProcessorPresets>(context, editors, &window);
    window.resize(1024, 700);
    // The device list: tiles in the main window, the add, search and connect
    // dialogs behind the tool buttons, LAN announcements.
    DeviceList& deviceList = *(p.deviceList = std::make_unique<DeviceList>(
                                   context, editors, editors.Handlers(), window.MdiArea(),
                                   [&window] { return window.GenericMenu(); }, &window.menuTargets, &window));
    // The program windows of the editor's tool bar; the connect dialog offers the program password too.
    ProgramDialogs& programDialogs = *(p.programDialogs = std::make_unique<ProgramDialogs>(ProgramDialogsSetup{
                                           .context = &context,
                                           .editors = &editors,
                                           .presetMenu = [&window] { return window.PresetMenu(); },
                                           .presetItems = [&window](int submenu) { return window.PresetMenuItems(submenu); },
                                           .targets = &window.menuTargets,
                                           .runModal = [](QDialog& dialog) { return dialog.exec(); }}));
    // The device list's hooks are set after it is built; they must be in place before any dialog
    // or announcement uses them.
    deviceList.runModal = [](QDialog& dialog) { return dialog.exec(); };
    deviceList.localAddresses = [] { return LanLink::LocalAddresses(); };
    // Relies on the program dialogs built on the statement above.
    deviceList.showProgramPassword = [&programDialogs](int slot) { programDialogs.ShowProgramPassword(slot); };
    // The editor's backup, restore, about and firmware windows, and the
    // loader window of a device announced in loader mode.
    MaintenanceWindows& maintenance = *(p.maintenance = std::make_unique<MaintenanceWindows>(MaintenanceWindowsSetup{
        .context = &context,
        .parent = [&editors, &window]() -> QWidget* {
            // The editor's window when one is open, otherwise the main window.
            return editors.Window() != nullptr ? static_cast<QWidget*>(editors.Window()) : &window;
        },
        .designers = [&objects] {
            return FirDesigners{objects.FftAnalyzer(), objects.ChannelFirDesigner(), objects.XoverFirDesigner()};
        },
        .chooseBackupFile = [&window](int slot) { return window.Sessions().ChooseBackupFile(slot); },
        .backupPath = [&window] { return window.Sessions().BackupPath(); },
        .openBackupFile = [&window](int slot) -> std::optional<BackupChoice> {
            // An empty name means no file was chosen, and no backup choice is returned.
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
            // A new loader on each call, using the device TCP port read from the settings at that
            // moment.
            return std::make_unique<LanFirmwareLoader>(LinkSettingsFrom(context.settings).deviceTcpPort);
        }}));
    // A copy of the device list's actions with the firmware loader added; the handler keeps these
    // actions, not the device list's own.
    AnnounceActions announceActions = deviceList.Actions();
    announceActions.showFirmwareLoader = [&maintenance](const QString& address, const QString& uniqueId) {
        return maintenance.ShowFirmwareLoader(address, uniqueId);
    };
    // Built after the maintenance windows it reaches through these actions; ShowMainWindow
    // connects discovery to it later.
    p.announcements = std::make_unique<AnnounceHandler>(context, announceActions);


    // Groups, the signal generator and the overview.
    GroupOperations& groupOps = *(p.groupOps = std::make_unique<GroupOperations>(context.session, context.store));
    // The group windows also take the tiles and the meters, which are both built by now.
    GroupWindows& groupWindows = *(p.groupWindows = std::make_unique<GroupWindows>(GroupWindowsSetup{
        .context = &context,
        .ops = &groupOps,
        .area = window.MdiArea(),
        .dialogParent = &window},
        deviceList.Tiles(), meters));
    GeneratorWindow& generator = *(p.generator = std::make_unique<GeneratorWindow>(
                                       GeneratorOpenerSetup{.context = &context,
                                                            .parent = &window,
                                                            .genericMenu = [&window] { return window.GenericMenu(); },
                                                            .targets = &window.menuTargets}));
    p.overview = std::make_unique<OverviewOpener>(
                                     OverviewOpenerSetup{.context = &context,
                                                         .plotMenu = [&window] { return window.PlotMenu(); },
                                                         .targets = &window.menuTargets,
                                                         .icon = window.windowIcon()});

    // The settings window, the access prompts and the usage lock.
    DeviceUsageLock& usageLock = *(p.usageLock = std::make_unique<DeviceUsageLock>(context, deviceList.Tiles()));
    // The tiles get their lock record from the usage lock on each call.
    deviceList.Tiles().lockRecord = [&usageLock](int slot) { return usageLock.TileBytes(slot); };
    p.accessWindows = std::make_unique<AccessWindows>(AccessWindowsSetup{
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
            // Nothing to anchor to when no editor is open. Mode 0 picks button 4, mode 1 button 5,
            // and any other mode button 15.
            return editor->ImageBtn[mode == 0 ? 4 : mode == 1 ? 5 : 15];
        }});

    // One meter surface for the editor, the group strips and the generator.
    ProcessorMeterSurface& meterSurface = *(p.meterSurface = std::make_unique<ProcessorMeterSurface>(groupWindows, generator));
    // The meters have polled without a surface since they were built; from here on they use this
    // one.
    meters.SetMeterSurface(&meterSurface);

    // The window lock while a wizard is linked.
    ProcessorWindows& programWindows = *(p.programWindows = std::make_unique<ProcessorWindows>(ProcessorWindowsSetup{
        .tile = [&deviceList](int slot) -> QWidget* { return deviceList.Tiles().Tile(slot); },
        .editor = [&editors]() -> QWidget* { return editors.Window(); },
        .ops = &groupOps,
        .groups = &groupWindows,
        .generator = &generator,
        .mainWindow = &window}));
    // Each lock change goes to every device's windows through ProcessorWindows.
    QObject::connect(&window.Poll(), &MeterPollTimer::WindowsLockChanged, &window, [&context, &programWindows](bool locked) {
        LockAllWindows(context.session.Devices(), programWindows, locked);
    });
    // Last, so everything its start-up reaches through the shell already exists.
    p.splash = std::make_unique<FrmSplash>(context, shell.ForShell());
    // A user's exit ends the loop with 0, leaving exitCode at 0.
    QObject::connect(&window, &MDIFrmMain::ExitRequested, run.app, [] { QCoreApplication::exit(0); });
}

// The body runs before parts_ is destroyed, so running is already false when any part goes.
ProcessorProgram::~ProcessorProgram()
{
    // The editor outlives the meter surface, the generator and the memories: it must not reach them as it goes.
    parts_->running = false;
}

// Only shows the splash and runs its load; the caller runs the event loop afterwards.
void ProcessorProgram::Start()
{
    parts_->splash->show();
    parts_->splash->FormLoad();
}

// Holds its final value only after the event loop has ended.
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
FrmSplash& ProcessorProgram::Splash() { return *parts_->splash; }

// Asks the context's hook registry, so every part built above is counted.
std::vector<std::string> ProcessorProgram::UnwiredHooks() const
{
    return parts_->context.hooks.Unwired();
}

// The one way main and the tests build the program.
std::unique_ptr<ProcessorProgram> WireProcessor(ProcessorContext& context, const ProcessorRun& run)
{
    return std::make_unique<ProcessorProgram>(context, run);
}

} // namespace olvo
