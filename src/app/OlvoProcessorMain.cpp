#include "app/ProcessorWiring.h"
#include "common/Services.h"
#include "controls/ApplicationSkin.h"
#include "language/QtMessageSink.h"
#include "shell/ProcessorContext.h"
#include "shell/SessionService.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>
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

    int code = 0;
    {
        const std::unique_ptr<olvo::ProcessorProgram> program =
            olvo::WireProcessor(context, olvo::ProcessorRun{.app = &app, .quitAfter = quitAfter});
        program->Start();
        code = app.exec();
        if (program->ExitCode() != 0) {
            code = program->ExitCode();
        }
    }
    olvo::InstallMessageSink(nullptr);
    olvo::InstallTextLookup(nullptr);
    return code;
}
