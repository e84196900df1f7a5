// Tiralo, the auto-EQ wizard. The main program starts it for one channel of
// one device, with two words (device slot, server port), a hand-off file in
// its own Bin folder and a start token in its environment. Every check of
// the start that fails ends the program silently.
#include "app/WizardWiring.h"
#include "controls/ApplicationSkin.h"
#include "platform/WizardClient.h"
#include "wizard/frame/FrmWizQuelta.h"

#include <QApplication>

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
    const std::unique_ptr<WiredWizard> wizard = WireWizard(words, QCoreApplication::applicationDirPath(), token);
    if (!wizard) {
        return kRefusedStart;
    }
    QObject::connect(&wizard->Window(), &FrmWizQuelta::Ended, &app, [] { QCoreApplication::exit(0); });
    wizard->Window().showMaximized();
    if (!wizard->Connect()) {
        return kRefusedStart;
    }
    return app.exec();
}
