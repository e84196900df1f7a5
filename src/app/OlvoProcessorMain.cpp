#include "shell/ProcessorContext.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStringList>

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

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    olvo::ProcessorContext context(ProgramFolder(QCoreApplication::arguments()));
    QDir::setCurrent(context.ProgramFolder());

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("OlvoProcessor"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
