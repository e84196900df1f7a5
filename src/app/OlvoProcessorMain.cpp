#include "app/ProcessorPresets.h"
#include "app/ProcessorWindows.h"
#include "controls/ApplicationSkin.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceList.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "editor/EditorHost.h"
#include "fir/FormExternalFIRPhase.h"
#include "fir/FormExternalFIRPhaseOut.h"
#include "language/FrmWarning.h"
#include "groups/GeneratorWindow.h"
#include "groups/GroupOperations.h"
#include "groups/GroupWindows.h"
#include "groups/OverviewOpener.h"
#include "language/QtMessageSink.h"
#include "maintenance/AccessWindows.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/PasswordThrottle.h"
#include "common/Services.h"
#include "platform/DiscoveryObject.h"
#include "platform/FileDialogs.h"
#include "plot/PlotWindowHost.h"
#include "programs/FrmCopyCh.h"
#include "shell/FrmSplash.h"
#include "shell/MDIFrmMain.h"
#include "shell/ProcessorContext.h"
#include "shell/StartupObjects.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace {

// The program folder: --home DIR, else OLVO_HOME, else the program's own folder.
QString ProgramFolder(const QStringList& args)
{
    const int i = args.indexOf(QStringLiteral("--home"));
    if (i >= 0 && i + 1 < args.size()) {
        return QDir(args.at(i + 1)).absolutePath();
    }
    const QString env = qEnvironmentVariable("OLVO_HOME");
    if (!env.isEmpty()) {
        return QDir(env).absolutePath();
    }
    return QCoreApplication::applicationDirPath();
}

// --quit-after MS: an unattended run. After MS milliseconds from the end of the
// start-up the main window is closed through its exit sequence with the exit
// question taken as answered Yes; messages go to stderr instead of boxes, so
// nothing waits for a click (scripted runs and the program's own
// start-and-exit test). -1 when absent.
int QuitAfter(const QStringList& args)
{
    const int i = args.indexOf(QStringLiteral("--quit-after"));
    bool ok = false;
    const int ms = i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt(&ok) : -1;
    return ok && ms >= 0 ? ms : -1;
}

constexpr int kAlreadyRunningExit = 3;

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    olvo::ApplyApplicationSkin(app);
    const QStringList args = QCoreApplication::arguments();
    olvo::ProcessorContext context(ProgramFolder(args));
    QDir::setCurrent(context.ProgramFolder());

    const int quitAfter = QuitAfter(args);
    olvo::QtMessageSink messages;
    if (quitAfter < 0) {
        olvo::InstallMessageSink(&messages);
    }
    olvo::InstallTextLookup(&context.language.table);

    // One program per program folder: two exits would overwrite each other's session.
    QLockFile instance(context.PathInProgram("/OlvoProcessor.lock"));
    if (!instance.tryLock(0)) {
        olvo::LoadLanguageChoice(context);
        QString text = olvo::GetLanguageText(QStringLiteral("StrAlreadyRunning"));
        if (text.isEmpty()) {  // no language file: still say why nothing opens
            text = QStringLiteral("The program is already running");
        }
        olvo::ShowMessage(text, QStringLiteral("OlvoProcessor"), olvo::MessageIcon::Exclamation);
        olvo::InstallMessageSink(nullptr);
        olvo::InstallTextLookup(nullptr);
        return kAlreadyRunningExit;
    }

    olvo::ShellHooks hooks;
    olvo::PollMeters meters(context.session);
    olvo::PlatformStartupObjects objects(&app, context.session);
    objects.SetDiscoveryTarget(context.settings.discoveryBroadcastAddress, context.settings.discoveryDevicePort,
                               context.settings.discoveryListenPort);
    olvo::MDIFrmMain window(context, hooks, objects);
    // Before the editor: it unloads the plot docked in it when it goes.
    olvo::PlotWindowHost plots(context, objects.FftAnalyzer(), &window);
    olvo::InstallPlotHooks(hooks, plots);
    olvo::EditorHost editors(context);
    // The analysis objects exist from the main window's load on.
    editors.SetFirTools([&objects] {
        return olvo::EqFirTools{objects.FftAnalyzer(), objects.ChannelFirDesigner(), objects.XoverFirDesigner()};
    });
    editors.UseMenus(olvo::EditorMenus{[&window] { return window.GenericMenu(); }, [&window] { return window.PeqMenu(); }},
                     window.menuTargets);
    olvo::InstallEditorPlotHooks(editors.Hooks(), plots);
    olvo::InstallPlotPanelHooks(plots, editors);
    meters.editorPage = [&context](int slot) { return context.view.EditorPage(slot); };
    editors.Hooks().startWizard = [&window](int slot) { return window.Wizard().StartWizard(slot); };
    window.WizardView().wizardButtonLinked = [&editors](int slot) {
        if (olvo::FrmEditDevice* editor = editors.EditorFor(slot)) {
            editor->WizardConnected();
        }
    };
    window.WizardView().wizardButtonReleased = [&editors](int slot) {
        if (olvo::FrmEditDevice* editor = editors.EditorFor(slot)) {
            editor->WizardGone();
        }
    };
    editors.Hooks().showGuiUpdating = [&window](bool shown) { window.ShowGuiUpdating(shown); };
    editors.Hooks().notifyWizard = [&window](int slot, int channel, int value) {
        window.NotifyWizardOfDeviceChange(slot, channel, value);
    };
    olvo::CopyDialogMemory copyDialogMemory;
    editors.Hooks().showCopyDialog = [&](int slot) {
        olvo::FrmCopyCh dialog(olvo::FrmCopyChSetup{.session = &context.session,
                                                    .passwords = &context.passwords,
                                                    .names = &context.language.names,
                                                    .memory = &copyDialogMemory,
                                                    .copyChannel = editors.Hooks().copyChannel},
                               slot, editors.Window());
        dialog.exec();
    };
    // The A/B EQ memories and the channel preset window.
    olvo::ProcessorPresets presets(context, editors, hooks, &window);
    // The FIR windows work with the main window's analysis objects, made at its load.
    const auto firSetup = [&](int slot, int channel) {
        return olvo::FirWindowSetup{.session = &context.session,
                                    .slot = slot,
                                    .channel = channel,
                                    .fft = objects.FftAnalyzer(),
                                    .xoverDesigner = objects.XoverFirDesigner(),
                                    .names = &context.language.names,
                                    .programFolder = context.ProgramFolder(),
                                    .chooseFile = {},
                                    .confirmStoreInFirMode = [&context] { return olvo::AskExternalFirLoad(context.warnings); },
                                    .eqChanged = [&presets](int s, int c) { presets.MarkEqChanged(s, c); }};
    };
    editors.Hooks().showInputFirWindow = [&](int slot, int channel) {
        olvo::FormExternalFIRPhase window(firSetup(slot, channel), editors.Window());
        window.exec();
    };
    editors.Hooks().showOutputFirWindow = [&](int slot, int channel) {
        olvo::FormExternalFIRPhaseOut window(firSetup(slot, channel), editors.Window());
        window.exec();
    };
    hooks.closeEditor = [&editors](int slot) { editors.HandOverClose(slot); };
    window.resize(1024, 700);
    // The device list: tiles in the main window, the add, search and connect
    // dialogs behind the tool buttons, LAN announcements.
    olvo::DeviceList deviceList(context, hooks, window.MdiArea(), [&window] { return window.GenericMenu(); },
                                &window.menuTargets, &window);
    deviceList.Install();
    deviceList.Tiles().muteChannel = [&editors](int slot, int channel) {
        editors.Handlers().BlockMuteClick(slot, channel);
    };
    olvo::AnnounceHandler announcements(context, deviceList.Actions());

    // Groups, the signal generator and the overview.
    olvo::GroupOperations groupOps(context.session, context.store);
    olvo::GroupWindows groupWindows(olvo::GroupWindowsSetup{
        .context = &context,
        .ops = &groupOps,
        .area = window.MdiArea(),
        .dialogParent = &window,
        .linkText = [&deviceList, &context](int slot) {
            olvo::FrmDevice* tile = deviceList.Tiles().Tile(slot);
            return tile ? tile->LabelIP()->Caption() : QString::fromStdString(context.session.Device(slot).IpAddress);
        },
        .highlightTile = [&deviceList, &context](int slot, bool held) {
            context.shell.identifyHeld = held;
            if (olvo::FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
                tile->SetPresenceShape(held);
            }
        },
        .openEditor = [&hooks](int slot) { hooks.openEditor(slot); }});
    groupWindows.Install(hooks);
    olvo::GeneratorWindow generator(olvo::GeneratorOpenerSetup{.context = &context,
                                                               .parent = &window,
                                                               .genericMenu = [&window] { return window.GenericMenu(); },
                                                               .targets = &window.menuTargets});
    hooks.exitStarts = [&generator] { generator.StopStarted(); };
    olvo::OverviewOpener overview(olvo::OverviewOpenerSetup{.context = &context,
                                                            .plotMenu = [&window] { return window.PlotMenu(); },
                                                            .targets = &window.menuTargets,
                                                            .icon = window.windowIcon()});
    editors.Hooks().showOverview = [&overview, &editors](int slot) { overview.Show(slot, editors.Window()); };
    // The editor lets a device go: the generator window serving it closes.
    editors.Hooks().tileEditorClosed = [closed = editors.Hooks().tileEditorClosed, &generator](int slot) {
        closed(slot);
        generator.EditorLeft(slot);
    };
    // The editor's generator button (until the tool bar's entry joins it).
    QPointer<olvo::FrmEditDevice> wiredEditor;
    hooks.openEditor = [&editors, &generator, &wiredEditor](int slot) {
        editors.Open(slot);
        olvo::FrmEditDevice* editor = editors.Window();
        if (editor != nullptr && editor != wiredEditor) {
            wiredEditor = editor;
            QObject::connect(editor->ImageBtn[7], &olvo::SkinLabel::Clicked, editor,
                             [&generator, editor] { generator.Open(editor->EditorDevice()); });
        }
    };

    // The settings window, the access prompts and the usage lock.
    olvo::PasswordThrottle passwordThrottle;
    olvo::DeviceUsageLock usageLock(context);
    usageLock.showLines = [&deviceList](int slot, const olvo::LockLines& lines) {
        if (olvo::FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
            // Written only when they differ: the tile must not flicker.
            if (tile->Label1(0)->Caption() != lines.cycles || tile->Label1(1)->Caption() != lines.time) {
                tile->SetLockLines(lines.cycles, lines.time);
            }
        }
    };
    usageLock.refreshTile = [&deviceList](int slot) {
        if (olvo::FrmDevice* tile = deviceList.Tiles().Tile(slot)) {
            tile->RefreshDevLockWin(slot);
        }
    };
    deviceList.Tiles().lockRecord = [&usageLock](int slot) { return usageLock.TileBytes(slot); };
    olvo::AccessWindows accessWindows(olvo::AccessWindowsSetup{
        .context = &context,
        .usageLock = &usageLock,
        .groups = &groupOps,
        .throttle = &passwordThrottle,
        .parent = [&editors]() -> QWidget* { return editors.Window(); },
        .promptAnchor = [&editors](int mode) -> QWidget* {
            olvo::FrmEditDevice* editor = editors.Window();
            if (!editor) {
                return nullptr;
            }
            return editor->ImageBtn[mode == 0 ? 4 : mode == 1 ? 5 : 15];
        }});
    accessWindows.Install(editors.Hooks());

    // One meter surface for the editor, the group strips and the generator.
    olvo::ProcessorMeterSurface meterSurface(groupWindows, generator);
    meters.SetMeterSurface(&meterSurface);
    meters.generatorDevice = [&generator] { return generator.Device(); };
    editors.Hooks().setMeterSurface = [&meterSurface, &meters](olvo::MeterSurface* surface) {
        meterSurface.SetEditor(surface);
        meters.Invalidate();
    };
    groupWindows.metersInvalidated = [&meters] { meters.Invalidate(); };

    // The window lock while a wizard is linked.
    olvo::ProcessorWindows programWindows(olvo::ProcessorWindowsSetup{
        .tile = [&deviceList](int slot) -> QWidget* { return deviceList.Tiles().Tile(slot); },
        .editor = [&editors]() -> QWidget* { return editors.Window(); },
        .ops = &groupOps,
        .groups = &groupWindows,
        .generator = &generator,
        .mainWindow = &window});
    QObject::connect(&window.Poll(), &olvo::MeterPollTimer::WindowsLockChanged, &window, [&context, &programWindows](bool locked) {
        olvo::LockAllWindows(context.session.Devices(), programWindows, locked);
    });
    hooks.chooseFile = [&window](olvo::FileDialogKind kind, const QString& folder, const QString& filter) {
        const bool save = kind == olvo::FileDialogKind::SaveProject || kind == olvo::FileDialogKind::SaveBackup;
        return olvo::ChooseFileName(&window, save, folder, filter);
    };
    hooks.setBusyPointer = [](bool busy) {
        if (busy) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        } else {
            QApplication::restoreOverrideCursor();
        }
    };

    int exitCode = 0;
    olvo::FrmSplash splash(context, hooks);
    splash.showMainWindow = [&window, &objects, &announcements, &context, quitAfter] {
        const olvo::LoadResult result = window.Load();
        if (result == olvo::LoadResult::EndProgram) {
            return false;
        }
        // The channels' FIR responses (a FIR stored, a device read) are
        // computed with the analysis object the load made.
        context.session.SetFftObject(objects.FftAnalyzer());
        if (olvo::DiscoveryObject* discovery = objects.Discovery()) {
            QObject::connect(discovery, &olvo::DiscoveryObject::DeviceAnnounce, &window,
                             [&announcements](const QString& address, const QByteArray& data, int reachable) {
                                 announcements.DeviceAnnounce(address, data, reachable);
                             });
        }
        window.show();
        // Counted from the end of the start-up, so the exit saves a loaded session.
        if (result == olvo::LoadResult::Loaded && quitAfter >= 0) {
            window.SetQuietExit(true);
            QTimer::singleShot(quitAfter, &window, [&window] {
                if (!window.QueryUnload()) {
                    QCoreApplication::exit(2);
                }
            });
        }
        return result == olvo::LoadResult::Loaded;
    };
    splash.endProgram = [&exitCode] {
        exitCode = 1;
        QCoreApplication::exit(1);
    };
    QObject::connect(&window, &olvo::MDIFrmMain::ExitRequested, &app, [] { QCoreApplication::exit(0); });

    splash.show();
    splash.FormLoad();
    const int code = app.exec();
    // The editor outlives the meter surface and the generator: it must not reach them as it goes.
    editors.Hooks().setMeterSurface = [](olvo::MeterSurface*) {};
    editors.Hooks().tileEditorClosed = [](int) {};
    olvo::InstallMessageSink(nullptr);
    olvo::InstallTextLookup(nullptr);
    return exitCode != 0 ? exitCode : code;
}
