/*
 * Builds and starts the auto-EQ wizard. WireWizard checks the start words and the base folder,
 * reads the hand-off file into a new WizardContext, then builds the engine, plots, window, AEQ
 * page, listen page and measure page so that each one follows what it takes, and returns nullptr
 * at the first failed step. RunTiralo takes the start token before the application exists, wires
 * the wizard, shows it, connects to the main program's server, and calls the user's started hook
 * once the event loop runs. ServedDevice supplies the loopback sound cards with the session's
 * current device chain, and WiredWizard's methods forward to the measure and listen pages.
 */
#include "app/WizardWiring.h"

#include "controls/ApplicationSkin.h"
#include "platform/WizardClient.h"

#include "device/ProgramSettings.h"
#include "language/QtMessageSink.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/state/AeqWizardEngine.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/frame/UploadConfirm.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/measure/LoopbackDeviceChain.h"
#include "wizard/measure/MeasurePage.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/state/WizardContext.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

namespace olvo::wizard {

// Reads the settings under base on each call to choose the loopback device the backends use.
std::vector<std::unique_ptr<AudioBackend>> MachineSoundCards(const QString& base, LoopbackProcessing& processing)
{
    return MakeAudioBackends(LoadProgramSettings(base).audioLoopbackDevice, processing);
}

// The loopback card's processor: the served device as the wizard's session
// holds it, with what the measurement in progress switched in it.
class WiredWizard::ServedDevice final : public LoopbackProcessing {
public:
    explicit ServedDevice(WiredWizard& wizard) : w_(wizard) {}
    // Rebuilt on each call from the session as it is now and from what the measurement has
    // switched, so later edits are followed. An unknown model gives an output count of 0.
    LoopbackChain Chain(int output) override
    {
        const WizardContext& c = *w_.context_;
        const int slot = c.link.device;
        return DeviceLoopbackChain(c.session.Parameters(slot), c.session.Work(slot),
                                   GetDeviceOutputCount(c.ModelCode()).value_or(0), output,
                                   w_.measure_->SwitchedProcesses());
    }

private:
    WiredWizard& w_;
};

WiredWizard::~WiredWizard() = default;

// Returns false when the server cannot be reached, before anything is restored.
bool WiredWizard::Connect()
{
    if (!context_->linkClient.ConnectToServer(context_->link.serverPort)) {
        return false;
    }
    // Before anything else: what a measurement that died left switched off.
    measure_->RestoreAfterCrash();
    return true;
}

bool WiredWizard::LoadAsioChoice() { return measure_->LoadAsioChoice(); }
void WiredWizard::InitAsioLists() { measure_->InitAsioLists(); }
bool WiredWizard::VerifyMeasured() { return measure_->VerifyDone(); }
bool WiredWizard::SaveAeqToSession(const QString& pathWithoutExtension)
{
    return listenPage_->SaveAeqItem(pathWithoutExtension);
}
void WiredWizard::RefreshListenPage() { listenPage_->RefreshListenSession(); }
void WiredWizard::RefreshAeqInfoPanel() { listenPage_->RefreshAeqInfoPanel(); }
void WiredWizard::ShowSaveDialog(int mode) { listenPage_->showNameDialog(mode); }
bool WiredWizard::LoadProject(const QString& aeqFile) { return listenPage_->LoadProject(aeqFile); }

std::unique_ptr<WiredWizard> WireWizard(const QStringList& words, const QString& programFolder,
                                        const QByteArray& token, WizardEdge edge)
{
    // The checks run in this order, and setCurrent changes the whole process's working directory.
    const std::optional<QString> base = BaseFolderOf(programFolder);
    if (!ParseStartWords(words) || !base || !QDir::setCurrent(*base)) {
        return nullptr;
    }
    std::unique_ptr<WiredWizard> w(new WiredWizard);
    w->context_ = std::make_unique<WizardContext>(PathsFor(*base), LoadWizardSettings(*base), edge.transport);
    WizardContext& context = *w->context_;
    // On a failed read the partly built wizard is destroyed on return.
    if (!context.ReadHandOff()) {
        return nullptr;
    }
    // With no sink given, the wizard owns a Qt message sink that lives as long as it does.
    if (edge.messages == nullptr) {
        w->ownMessages_ = std::make_unique<QtMessageSink>();
        edge.messages = w->ownMessages_.get();
    }
    w->services_ = std::make_unique<ScopedServices>(&context.language, edge.messages);
    context.client.SetToken(token);

    w->engine_ = std::make_unique<AeqWizardEngine>(context);
    // The listen page's plots outlive the window that shows them.
    w->listenPlots_ = std::make_unique<ListenPlots>(context.paths.aeq, *w->engine_);
    // The calculation part of every plot hook first, then the listen page's.
    InstallCalcPlots(context);
    InstallListenPlots(context, *w->listenPlots_);
    w->window_ = std::make_unique<FrmWizQuelta>(
        context, *w, *w->engine_, w->listenPlots_->Factory(MeasurePlotFactory(MakeWizardPlot)), MakeWizardTable);
    FrmWizQuelta& window = *w->window_;
    // The AEQ page first: it takes its plots' events and shows the rows.
    w->aeqPage_ = std::make_unique<AeqPage>(window, context);
    ConnectListenPlots(window, *w->listenPlots_);
    // The wizard's files, sessions and the listen page's panel.
    w->listenPage_ = std::make_unique<ListenPage>(context, window, *w->listenPlots_, *w->aeqPage_);
    // Chain dereferences measure_, which is assigned on the next statement, so the loopback chain
    // can be asked for only once MeasurePage exists.
    w->servedDevice_ = std::make_unique<WiredWizard::ServedDevice>(*w);
    w->measure_ = std::make_unique<MeasurePage>(context, window, *w->engine_,
                                                edge.soundCards(*base, *w->servedDevice_), *w->listenPlots_);
    // The modal windows as a user meets them.
    ListenPage& listen = *w->listenPage_;
    listen.showNameDialog = [&context, &listen, &window, presets = w->aeqPage_.get()](int mode) {
        ShowNameDialog(context, mode, listen.DialogPage(), *presets, &window);
    };
    listen.confirmFirReplace = [&context, &window] { return ConfirmFirReplace(context.upload.dontAskAgain, &window); };
    w->measure_->execDialog = [](QDialog& dialog) { return dialog.exec(); };
    // A window that fails its load refuses the start like any earlier check.
    if (!window.FormLoad()) {
        return nullptr;
    }
    return w;
}

int RunTiralo(int argc, char* argv[], const TiraloUser& user)
{
    // Returned for every refused start, whether wiring or connecting failed.
    constexpr int kRefusedStart = 1;
    // Before anything else: no later program of ours inherits the token.
    const QByteArray token = WizardClient::TakeTokenFromEnvironment();
    QApplication app(argc, argv);
    ApplyApplicationSkin(app);
    QStringList words = QCoreApplication::arguments();
    // Drops the program's own name, leaving only the start words.
    words.removeFirst();
    WizardEdge edge;
    edge.messages = user.messages;
    const std::unique_ptr<WiredWizard> wizard =
        WireWizard(words, QCoreApplication::applicationDirPath(), token, std::move(edge));
    if (!wizard) {
        return kRefusedStart;
    }
    // The wizard ending its window ends the event loop with 0.
    QObject::connect(&wizard->Window(), &FrmWizQuelta::Ended, &app, [] { QCoreApplication::exit(0); });
    wizard->Window().showMaximized();
    // The window is already shown; a failed connection still returns 1 and destroys the wizard.
    if (!wizard->Connect()) {
        return kRefusedStart;
    }
    // A zero delay runs the hook on the first pass of the event loop, after Connect. The wizard it
    // captures by reference lives in this frame until app.exec returns.
    QTimer::singleShot(0, &wizard->Window(), [&user, &wizard] { user.started(*wizard); });
    return app.exec();
}

} // namespace olvo::wizard
