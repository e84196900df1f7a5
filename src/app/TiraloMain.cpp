#include "controls/ApplicationSkin.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    olvo::ApplyApplicationSkin(app);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tiralo"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
