// olvo_gallery [--save FILE.png]: shows every skinned control, or saves the
// gallery as a picture and ends.
#include "Gallery.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::unique_ptr<QWidget> gallery = olvo::BuildGallery();
    const QStringList args = QApplication::arguments();
    const int save = static_cast<int>(args.indexOf(QStringLiteral("--save")));
    if (save >= 0) {
        if (save + 1 >= args.size()) {
            std::fprintf(stderr, "--save needs a file name\n");
            return 2;
        }
        gallery->show();
        if (!olvo::RenderGallery(*gallery).save(args.at(save + 1))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args.at(save + 1)));
            return 1;
        }
        return 0;
    }
    gallery->show();
    return QApplication::exec();
}
