// The editor in Spanish, whose captions run longer than the English ones:
// every caption fits its control (the control shrinks its type within
// limits), none is cut by the control or by the frame around it.

#include "support/SessionTestAccess.h"
#include "EditorFixture.h"

#include "controls/SkinCommon.h"
#include "device/FactoryRecords.h"

#include <QDir>
#include <QFontMetrics>
#include <QImage>

#include <string>

namespace olvo {
namespace {

using EditorCaptions = test::EditorFixture;

// The captions of the window that are cut: text wider than its label, or
// drawn where the frame holding the label cuts it off.
std::string CutCaptions(QWidget& window)
{
    std::string out;
    for (SkinLabel* label : window.findChildren<SkinLabel*>()) {
        if (label->Caption().isEmpty() || !label->isVisibleTo(&window) || label->width() <= 0) {
            continue;
        }
        const QFontMetrics metrics(label->font());
        // Where the label draws its text, in its own and in its frame's coordinates.
        const QRect text = metrics.boundingRect(label->rect(), static_cast<int>(label->Alignment()), label->Caption());
        const QRect inFrame = text.translated(label->pos());
        const QWidget* frame = label->parentWidget();
        const bool wider = text.left() < 0 || text.right() >= label->width();
        const bool outside = inFrame.left() < 0 || inFrame.right() >= frame->width();
        if (wider || outside) {
            out += label->Caption().toStdString() + " (" + std::to_string(text.width()) + " px at " +
                   std::to_string(inFrame.left()) + " in a label of " + std::to_string(label->width()) +
                   " in a frame of " + std::to_string(frame->width()) + ", " +
                   std::to_string(label->font().pointSizeF()) + " pt)\n";
        }
    }
    return out;
}

TEST_F(EditorCaptions, NoCaptionOfTheSpanishOutputPageIsCut)
{
    AddDevice(1, 4);
    BuildFactoryParameters(4, test::Access(context.session).Images().Parameters(1));
    host.Open(1);
    FrmEditDevice& e = *host.Window();
    ASSERT_TRUE(context.language.Choose(1));
    for (int page : {4, 13, 12, 0}) {
        SCOPED_TRACE(page);
        e.SetPageTab(1, page);
        EXPECT_EQ(CutCaptions(e), "");
    }
    e.SetPageTab(1, 4);
    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(e.grab().save(folder + QStringLiteral("/editor_spanish_output.png")));
}

} // namespace
} // namespace olvo
