// An open window takes the new language's texts when the language changes,
// without being reopened.
#include "language/Language.h"
#include "support/FakeServices.h"

#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace olvo {
namespace {

// A window as every window of the programs is built: texts set from the
// language table when it opens and again on every relabel pass.
class LabelledWindow : public QWidget {
public:
    LabelledWindow(Language& language, int slot) : label_(new QLabel(this))
    {
        RelabelTexts();
        relabel_ = language.windows.Register(RelabelRankForSlot(slot), [this] { RelabelTexts(); });
    }
    QString Text() const { return label_->text(); }

private:
    void RelabelTexts()
    {
        setWindowTitle(GetLanguageText(QStringLiteral("StrEditDevice")));
        label_->setText(GetLanguageText(QStringLiteral("StrMUTE")));
    }

    QLabel* label_;
    RelabelRegistry::Handle relabel_;
};

class RelabelWindows : public ::testing::Test {
protected:
    RelabelWindows()
    {
        EXPECT_TRUE(language.table.LoadFromBytes(
            "[StringEN]\r\nStrMUTE = MUTE\r\nStrEditDevice = Edit device\r\n"
            "[StringESP]\r\nStrMUTE = SILENCIO\r\nStrEditDevice = Editar equipo\r\n"));
        language.RefreshLanguage();
    }
    Language language;
    test::FakeMessageSink messages;
    ScopedServices services{&language.table, &messages};
};

TEST_F(RelabelWindows, OpenWindowsFollowTheLanguageChoice)
{
    LabelledWindow window(language, 1);
    window.show();
    EXPECT_EQ(window.Text(), QStringLiteral("MUTE"));
    EXPECT_EQ(GetLanguageIndex(), 0);

    ASSERT_TRUE(language.Choose(1));
    EXPECT_EQ(GetLanguageIndex(), 1);
    EXPECT_EQ(window.Text(), QStringLiteral("SILENCIO"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Editar equipo"));
    EXPECT_TRUE(window.isVisible());

    ASSERT_TRUE(language.Choose(0));
    EXPECT_EQ(window.Text(), QStringLiteral("MUTE"));
}

TEST_F(RelabelWindows, ClosedWindowLeavesThePass)
{
    auto window = std::make_unique<LabelledWindow>(language, 2);
    EXPECT_EQ(language.windows.Count(), 1);
    window.reset();
    EXPECT_EQ(language.windows.Count(), 0);
    EXPECT_TRUE(language.Choose(1));
}

} // namespace
} // namespace olvo
