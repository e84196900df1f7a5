/*
 * Tests FrmWarning, shown before an output mode change, and FrmWarningExt, shown before an
 * external FIR load. It also tests AskOutputModeChange and AskExternalFirLoad, which show these
 * boxes modally and report whether to go on. The fixture fills each text the boxes read as "<key>
 * text". Answers land in the shared WarningState: result holds the yes or no code, and
 * dontAskAgain follows the check box and its caption line. Modal boxes are answered from a
 * zero-delay timer queued before the blocking call.
 */
#include "language/FrmWarning.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace olvo {
namespace {

// Caption colour while the check box is unticked.
const QColor kSilver(192, 192, 192);
// Caption colour while the check box is ticked.
const QColor kOrange(250, 160, 28);

class WarningBoxes : public ::testing::Test {
protected:
    WarningBoxes()
    {
        // These are the keys the two boxes read. Each value repeats its key, so every label shows
        // which key it came from.
        const char* keys[] = {"StrYES", "StrNO", "StrOUTMODE", "StrSTORE", "StrMsgWarning_0",
                              "StrMsgWarning_1", "StrMsgWarning_2", "StrMsgWarning_3", "StrMsgWarning_4"};
        for (const char* key : keys) {
            services.lookup.texts.insert(QLatin1String(key), QLatin1String(key) + QStringLiteral(" text"));
        }
    }

    static void ClickButton(WarningButton* button)
    {
        // Aims at the centre of the button's ShapeRect, not at the centre of the widget's
        // rectangle.
        QTest::mouseClick(button, Qt::LeftButton, {}, button->ShapeRect().center());
    }

    // Runs `act` on the modal box once it shows; the box must close after it.
    static void WhenShown(std::function<void(QWidget*)> act)
    {
        // Must be queued before the blocking call, because it only fires from inside the box's
        // modal loop.
        QTimer::singleShot(0, [act] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            act(box);
        });
    }

    static QColor CaptionColour(const FrmWarning& box)
    {
        return box.Line(2)->palette().color(QPalette::WindowText);
    }

    test::FakeServices services;
    WarningState state;
};

TEST_F(WarningBoxes, OutputModeBoxShowsItsTextsInTheCurrentLanguage)
{
    FrmWarning box(state);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("StrOUTMODE text"));
    EXPECT_EQ(box.Line(0)->text(), QStringLiteral("StrMsgWarning_0 text"));
    EXPECT_EQ(box.Line(1)->text(), QStringLiteral("StrMsgWarning_1 text"));
    EXPECT_EQ(box.Line(2)->text(), QStringLiteral("StrMsgWarning_2 text"));
    EXPECT_EQ(box.Button(0)->Caption(), QStringLiteral("StrYES text"));
    EXPECT_EQ(box.Button(1)->Caption(), QStringLiteral("StrNO text"));
    // At 15 twips per pixel, 6375 / 15 = 425 and 2265 / 15 = 151.
    EXPECT_EQ(box.size(), QSize(425, 151));  // 6375 x 2265 twips
    EXPECT_FALSE(box.CheckBox()->isChecked());
    EXPECT_EQ(CaptionColour(box), kSilver);

    // The next showing takes a changed language.
    services.lookup.texts.insert(QStringLiteral("StrOUTMODE"), QStringLiteral("MODO DE SALIDA"));
    // A box reads its texts when it is built, so a new box shows the changed entry.
    EXPECT_EQ(FrmWarning(state).windowTitle(), QStringLiteral("MODO DE SALIDA"));
}

TEST_F(WarningBoxes, ExternalFirBoxReadsTopToBottomThreeFourOne)
{
    // The lines read messages 3, 4 and 1 from top to bottom. Message 3 is in Line(0), message 4 in
    // Line(3) and message 1 in Line(1), and the y checks pin that order.
    FrmWarningExt box(state);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("StrSTORE text"));
    EXPECT_EQ(box.Line(0)->text(), QStringLiteral("StrMsgWarning_3 text"));
    EXPECT_EQ(box.Line(3)->text(), QStringLiteral("StrMsgWarning_4 text"));
    EXPECT_EQ(box.Line(1)->text(), QStringLiteral("StrMsgWarning_1 text"));
    EXPECT_LT(box.Line(0)->y(), box.Line(3)->y());
    EXPECT_LT(box.Line(3)->y(), box.Line(1)->y());
    EXPECT_EQ(box.Button(0)->Caption(), QStringLiteral("StrYES text"));
}

TEST_F(WarningBoxes, CheckBoxCaptionTogglesDontAskAgain)
{
    FrmWarning box(state);
    box.show();
    // Clicking the caption label toggles the state just as the check box does, and it also ticks
    // the check box and recolours the caption.
    QTest::mouseClick(box.Line(2), Qt::LeftButton);
    EXPECT_EQ(state.dontAskAgain, 1);
    EXPECT_TRUE(box.CheckBox()->isChecked());
    EXPECT_EQ(CaptionColour(box), kOrange);
    QTest::mouseClick(box.Line(2), Qt::LeftButton);
    EXPECT_EQ(state.dontAskAgain, 0);
    EXPECT_FALSE(box.CheckBox()->isChecked());
    EXPECT_EQ(CaptionColour(box), kSilver);
    // The other lines do not react.
    QTest::mouseClick(box.Line(0), Qt::LeftButton);
    EXPECT_EQ(state.dontAskAgain, 0);
}

TEST_F(WarningBoxes, CheckBoxSetsDontAskAgain)
{
    FrmWarning box(state);
    box.show();
    box.CheckBox()->click();
    EXPECT_EQ(state.dontAskAgain, 1);
    EXPECT_EQ(CaptionColour(box), kOrange);
    box.CheckBox()->click();
    EXPECT_EQ(state.dontAskAgain, 0);
}

struct AnswerCase {
    const char* name;
    // Any negative value means close the box instead of clicking a button.
    int button;  // -1: closed with the title bar's button
    bool goesOn;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class WarningAnswers : public WarningBoxes, public ::testing::WithParamInterface<AnswerCase> {
protected:
    // Works for either box type. A missing button fails the test before any click.
    void Answer(QWidget* box)
    {
        if (GetParam().button < 0) {
            box->close();
            return;
        }
        WarningButton* button = nullptr;
        if (auto* w = qobject_cast<FrmWarning*>(box)) {
            button = w->Button(GetParam().button);
        } else if (auto* e = qobject_cast<FrmWarningExt*>(box)) {
            button = e->Button(GetParam().button);
        }
        ASSERT_NE(button, nullptr);
        ClickButton(button);
    }
};

TEST_P(WarningAnswers, OutputModeBox)
{
    // Starting at yes shows that a "no" or close answer writes kMessageNo, not that the old value
    // was left in place.
    state.result = kMessageYes;  // the caller's protocol sets no before showing
    WhenShown([this](QWidget* box) { Answer(box); });
    EXPECT_EQ(AskOutputModeChange(state), GetParam().goesOn);
    EXPECT_EQ(state.result, GetParam().goesOn ? kMessageYes : kMessageNo);
    // The box has gone by the time the call returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_P(WarningAnswers, ExternalFirBox)
{
    state.result = kMessageYes;
    WhenShown([this](QWidget* box) { Answer(box); });
    EXPECT_EQ(AskExternalFirLoad(state), GetParam().goesOn);
    EXPECT_EQ(state.result, GetParam().goesOn ? kMessageYes : kMessageNo);
}

// Closing the box counts as "no".
INSTANTIATE_TEST_SUITE_P(Boxes, WarningAnswers,
                         ::testing::Values(AnswerCase{"Yes", 0, true}, AnswerCase{"No", 1, false},
                                           AnswerCase{"Closed", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ticking "do not ask again" and answering no cancels this change; later
// changes go on without a box. The external FIR box always asks.
TEST_F(WarningBoxes, DontAskAgainSkipsOnlyTheOutputModeBox)
{
    WhenShown([](QWidget* box) {
        auto* w = qobject_cast<FrmWarning*>(box);
        ASSERT_NE(w, nullptr);
        w->CheckBox()->click();
        ClickButton(w->Button(1));
    });
    // Ticking the box does not turn the "no" answer into going on.
    EXPECT_FALSE(AskOutputModeChange(state));
    EXPECT_EQ(state.dontAskAgain, 1);

    bool shown = false;
    // No box is expected here, so WhenShown's assertion is not used. The timer only closes a box
    // if one does appear, so the call cannot hang.
    QTimer::singleShot(0, [&shown] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            shown = true;
            box->close();
        }
    });
    EXPECT_TRUE(AskOutputModeChange(state));
    // Runs the queued timer. No box is open by then, so shown stays false.
    QApplication::processEvents();
    EXPECT_FALSE(shown);

    WhenShown([](QWidget* box) {
        auto* e = qobject_cast<FrmWarningExt*>(box);
        ASSERT_NE(e, nullptr);
        ClickButton(e->Button(0));
    });
    // The external FIR box asks even with dontAskAgain set, and answering it leaves that flag
    // unchanged.
    EXPECT_TRUE(AskExternalFirLoad(state));
    EXPECT_EQ(state.dontAskAgain, 1);
}

} // namespace
} // namespace olvo
