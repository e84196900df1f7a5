// Typing a number into every kind of numeric box of both programs: what the
// box holds after the keys, with and without a selection that the typing
// replaces. A selected "-6" overtyped with "-12" must give -12, never 12.

#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"
#include "support/FakeServices.h"
#include "wizard/frame/KeyHandlers.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace olvo::wizard {
namespace {

// What a kind of box lets in besides digits.
enum Rules { kMinusDecimal, kMinusPlain, kDecimal, kPlain, kRuleCount };

struct BoxKind {
    const char* name;
    Rules rules;
    // Makes the box; returns the line edit the user types into.
    std::function<QLineEdit*(std::unique_ptr<QWidget>&)> make;
};

template <typename Control>
QLineEdit* Keep(std::unique_ptr<QWidget>& owner, Control* control)
{
    owner.reset(control);
    return control->Text1();
}

// The editor's bare box, with or without decimals.
QLineEdit* EditorBox(std::unique_ptr<QWidget>& owner, bool decimal)
{
    auto* box = new NumericLineEdit(nullptr);
    box->SetDecimal(decimal);
    owner.reset(box);
    return box;
}

// A plain box of the wizard window with its panel's switches (numbers only).
QLineEdit* WizardBox(std::unique_ptr<QWidget>& owner, bool decimal, bool minus)
{
    auto* box = new QLineEdit;
    InstallNumericKeyEx(box, decimal, true, minus);
    owner.reset(box);
    return box;
}

const BoxKind kKinds[] = {
    // The main program: the editor's PEQ gain and frequency boxes, a fader's
    // value box (output gain), a spinner's box, a routing cell's gain box.
    {"PEQ gain box", kMinusDecimal, [](std::unique_ptr<QWidget>& owner) { return EditorBox(owner, true); }},
    {"PEQ frequency box", kMinusPlain, [](std::unique_ptr<QWidget>& owner) { return EditorBox(owner, false); }},
    {"fader value box", kMinusDecimal,
     [](std::unique_ptr<QWidget>& owner) {
         auto* box = new UCShapeText;
         box->Inizialize(8, QStringLiteral("0"), true, 285, 1095);
         return Keep(owner, box);
     }},
    {"framed box without decimals", kMinusPlain,
     [](std::unique_ptr<QWidget>& owner) {
         auto* box = new UCShapeTextCtrl;
         box->Inizialize(8, QStringLiteral("0"), false, 285, 1050);
         return Keep(owner, box);
     }},
    {"spinner box", kMinusDecimal,
     [](std::unique_ptr<QWidget>& owner) {
         auto* box = new UCUpDownTextCtrl;
         box->Inizialize(8, 0.0, true, 285, 1050, 0, 100, 50, true);
         return Keep(owner, box);
     }},
    {"routing cell gain", kMinusPlain,
     [](std::unique_ptr<QWidget>& owner) {
         auto* box = new UCRout;
         box->Inizialize(10, 1);
         return Keep(owner, box);
     }},
    // The wizard window's plain boxes with the switches of their panels:
    // target level and IR cut (decimal, minus), latency (decimal), taps.
    {"wizard target level", kMinusDecimal,
     [](std::unique_ptr<QWidget>& owner) { return WizardBox(owner, true, true); }},
    {"wizard latency", kDecimal, [](std::unique_ptr<QWidget>& owner) { return WizardBox(owner, true, false); }},
    {"wizard taps", kPlain, [](std::unique_ptr<QWidget>& owner) { return WizardBox(owner, false, false); }},
};

constexpr int kSelectAll = -1;  // Ctrl+A, as the user selects

struct TypeCase {
    const char* name;
    const char* text;
    int start;    // selection start, or the caret without a selection
    int length;   // 0: no selection; kSelectAll: Ctrl+A
    const char* typed;
    // The box's text afterwards, by the kind's rules.
    const char* expected[kRuleCount];
};

const TypeCase kCases[] = {
    // Selections that the typing replaces.
    {"-12 over a selected -6", "-6", 0, 2, "-12", {"-12", "-12", "12", "12"}},
    {"-3 over -6 selected with Ctrl+A", "-6", 0, kSelectAll, "-3", {"-3", "-3", "3", "3"}},
    {"-12 over a selected 6", "6", 0, 1, "-12", {"-12", "-12", "12", "12"}},
    {"-2.5 over a selected -1.5", "-1.5", 0, kSelectAll, "-2.5", {"-2.5", "-25", "2.5", "25"}},
    {".5 over a selected 1.5", "1.5", 0, kSelectAll, ".5", {".5", "5", ".5", "5"}},
    {"minus over a selected digit after a minus", "-16", 1, 1, "-", {"-16", "-16", "-16", "-16"}},
    {"minus over a selection that does not start the text", "16", 1, 1, "-", {"16", "16", "16", "16"}},
    {"second separator over a selected digit", "1.5", 2, 1, ".", {"1.5", "1.5", "1.5", "1.5"}},
    {".2 over the selected separator", "1.5", 1, 1, ".2", {"1.25", "125", "1.25", "125"}},
    // No selection: the caret alone decides.
    {"minus at the start", "6", 0, 0, "-", {"-6", "-6", "6", "6"}},
    {"minus after the digits", "6", 1, 0, "-", {"6", "6", "6", "6"}},
    {"second minus at the start", "-6", 0, 0, "-", {"-6", "-6", "-6", "-6"}},
    {"digits after a minus", "-", 1, 0, "12", {"-12", "-12", "-12", "-12"}},
    {"second separator", "1.5", 3, 0, ".2", {"1.52", "1.52", "1.52", "1.52"}},
};

TEST(TypedNumber, EveryNumericBoxOfBothProgramsKeepsATypedSign)
{
    test::FakeServices services;
    test::DecimalCommaScope point(false);
    for (const BoxKind& kind : kKinds) {
        for (const TypeCase& c : kCases) {
            SCOPED_TRACE(testing::Message() << kind.name << ": " << c.name);
            std::unique_ptr<QWidget> owner;
            QLineEdit* box = kind.make(owner);
            box->setText(QString::fromLatin1(c.text));
            if (c.length == kSelectAll) {
                QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            } else if (c.length > 0) {
                box->setSelection(c.start, c.length);
            } else {
                box->setCursorPosition(c.start);
            }
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text().toStdString(), c.expected[kind.rules]);
        }
    }
}

} // namespace
} // namespace olvo::wizard
