// Tiralo, the auto-EQ wizard. The main program starts it for one channel of
// one device, with two words (device slot, server port), a hand-off file in
// its own Bin folder and a start token in its environment. Every check of
// the start that fails ends the program silently.
#include "common/Services.h"
#include "controls/ApplicationSkin.h"
#include "device/ProgramSettings.h"
#include "language/QtMessageSink.h"
#include "platform/WizardClient.h"
#include "wizard/FrmAEQSettings.h"
#include "wizard/FrmWizQuelta.h"
#include "wizard/ListenPage.h"
#include "wizard/ListenPlots.h"
#include "wizard/MeasurePage.h"
#include "wizard/WizardContext.h"
#include "wizard/WizardParts.h"

#include <QApplication>
#include <QDir>

namespace {
constexpr int kRefusedStart = 1;
}

int main(int argc, char* argv[])
{
    using namespace olvo::wizard;
    // Before anything else: no later program of ours inherits the token.
    const QByteArray token = olvo::WizardClient::TakeTokenFromEnvironment();
    QApplication app(argc, argv);
    olvo::ApplyApplicationSkin(app);
    QStringList words = QCoreApplication::arguments();
    words.removeFirst();
    const std::optional<QString> base = BaseFolderOf(QCoreApplication::applicationDirPath());
    if (!ParseStartWords(words) || !base || !QDir::setCurrent(*base)) {
        return kRefusedStart;
    }
    WizardContext context(PathsFor(*base), LoadWizardSettings(*base));
    if (!context.ReadHandOff()) {
        return kRefusedStart;
    }
    olvo::QtMessageSink messages;
    const olvo::ScopedServices services(&context.language, &messages);
    context.client.SetToken(token);

    // The listen page's plots outlive the window that shows them.
    ListenPlots listenPlots(context.paths.aeq);
    InstallTraceColorHooks(context);
    // The calculation part of every plot hook first, then the listen page's.
    InstallCalcPlots(context);
    InstallListenPlots(context, listenPlots);
    FrmWizQuelta window(context, listenPlots.Factory(MeasurePlotFactory(MakeWizardPlot)));
    ConnectListenPlots(window, listenPlots);
    // The wizard's files, sessions and the listen page's panel.
    ListenPage listenPage(context, window, listenPlots);
    InstallSettingsWindow(context, [&window]() -> QWidget* { return &window; });
    MeasurePage measure(context, window, olvo::MakeAudioBackends(olvo::LoadProgramSettings(*base).audioLoopbackDevice));
    QObject::connect(&window, &FrmWizQuelta::Ended, &app, [] { QCoreApplication::exit(0); });
    if (!window.FormLoad()) {
        return kRefusedStart;
    }
    window.showMaximized();
    if (!context.linkClient.ConnectToServer(context.link.serverPort)) {
        return kRefusedStart;
    }
    // Before anything else: what a measurement that died left switched off.
    measure.RestoreAfterCrash();
    return app.exec();
}
