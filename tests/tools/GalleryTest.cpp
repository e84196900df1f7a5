/*
 * Builds the control gallery, renders it, saves and reloads it as a PNG, and checks that the
 * reloaded picture matches the gallery's size, shows a spread of colours including three specific
 * ones, and that Qt raised no warning or error meanwhile.
 */
#include "Gallery.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Collects every warning Qt reports while the gallery is built and drawn.
class MessageCapture {
public:
    // Captured messages are not passed on to the previous handler, which is put back when the
    // capture is destroyed.
    MessageCapture() { previous_ = qInstallMessageHandler(&MessageCapture::Handle); }
    ~MessageCapture() { qInstallMessageHandler(previous_); }
    static QStringList& Messages()
    {
        // Static so the plain-function handler can reach it; the test clears it first because it
        // outlives each capture.
        static QStringList messages;
        return messages;
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg) {
            Messages().append(message);
        }
    }
    QtMessageHandler previous_;
};

TEST(GalleryTest, RendersEveryControlToAPicture)
{
    MessageCapture capture;
    MessageCapture::Messages().clear();
    std::unique_ptr<QWidget> gallery = BuildGallery();
    gallery->show();
    const QImage image = RenderGallery(*gallery);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("gallery.png"));
    ASSERT_TRUE(image.save(path));

    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), gallery->size());
    QSet<QRgb> colours;
    // Samples every second pixel in each direction, a quarter of the pixels, enough to gather the
    // colour set.
    for (int y = 0; y < saved.height(); y += 2) {
        for (int x = 0; x < saved.width(); x += 2) {
            colours.insert(saved.pixel(x, y));
        }
    }
    EXPECT_GT(colours.size(), 20); // more than a blank window
    EXPECT_TRUE(colours.contains(qRgb(250, 160, 28)));  // lit parts
    EXPECT_TRUE(colours.contains(qRgb(255, 0, 0)));     // mute, meter top
    EXPECT_TRUE(colours.contains(qRgb(0, 255, 0)));     // meter
    EXPECT_TRUE(MessageCapture::Messages().isEmpty())
        << MessageCapture::Messages().join('\n').toStdString();
}

} // namespace
} // namespace olvo
