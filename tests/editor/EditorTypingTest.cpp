// Typing into the editor's number boxes as people type: a value outside its
// range takes the end of the range, and the box shows that value as soon as
// Enter is pressed, whether or not the value changed on the device.

#include "EditorEmulatorFixture.h"

#include "controls/Buttons.h"
#include "controls/Faders.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"

#include <functional>

namespace olvo::test {
namespace {

using EditorTyping = EditorEmulatorFixture;

// Each case types a value past the end of its range into one control and reads the control right
// after Enter. For example, 45000 typed into input band 4's frequency must read 20000. All cases
// run in turn on one open editor.
TEST_F(EditorTyping, ATypedValueBeyondItsRangeShowsTheEndOfTheRangeAtOnce)
{
    FrmEditDevice& e = Open(kSlot, 4);
    struct Case {
        const char* what;
        int page;
        QString typed;
        QString shown;
        std::function<QString(FrmEditDevice&, const QString&)> type;  // types, returns the box's text
    };
    // Builds a typing function for the NumericLineEdit that pick chooses. It sets the text, emits
    // EnterPressed as the Enter key would, and returns the box's text after that, so the check
    // sees the value the editor wrote back, not the raw typed string.
    const auto box = [](NumericLineEdit* (*pick)(FrmEditDevice&)) {
        return [pick](FrmEditDevice& f, const QString& text) {
            NumericLineEdit* edit = pick(f);
            edit->setText(text);
            emit edit->EnterPressed();
            return edit->text();
        };
    };
    // Faders take typed text through their TextKeyPress signal rather than a line edit. The result
    // is the fader's valueText, read after the signal has been handled.
    const auto fader = [](ValueBoxFader* (*pick)(FrmEditDevice&)) {
        return [pick](FrmEditDevice& f, const QString& text) {
            emit pick(f)->TextKeyPress(text);
            return pick(f)->valueText();
        };
    };
    // The crossover frequency sits in the first text box of UCTextHpLpF[1], which the last case
    // names the low pass. It is reached directly, so no pick function is needed.
    const auto xover = [](FrmEditDevice& f, const QString& text) {
        UCShapeTextCtrl* edit = f.UCTextHpLpF[1];
        edit->Text1()->setText(text);
        emit edit->Text1()->EnterPressed();
        return edit->Text1()->text();
    };
    // The fourth case types 99999 into the box already clamped to 20000, so the device value stays
    // the same and the box must still redraw. In the delay cases, .979 is the 47 extra samples
    // shown in milliseconds.
    const std::vector<Case> cases = {
        {"band gain above +15 dB", 1, QStringLiteral("40"), QStringLiteral("15"),
         box([](FrmEditDevice& f) { return f.Inp.TextPeqGain[4]; })},
        {"band gain below -15 dB", 1, QStringLiteral("-99"), QStringLiteral("-15"),
         box([](FrmEditDevice& f) { return f.Inp.TextPeqGain[4]; })},
        {"band frequency above 20 kHz", 1, QStringLiteral("45000"), QStringLiteral("20000"),
         box([](FrmEditDevice& f) { return f.Inp.TextPeqFreq[4]; })},
        {"the same again: nothing changes on the device", 1, QStringLiteral("99999"), QStringLiteral("20000"),
         box([](FrmEditDevice& f) { return f.Inp.TextPeqFreq[4]; })},
        {"band frequency below 20 Hz", 5, QStringLiteral("3"), QStringLiteral("20"),
         box([](FrmEditDevice& f) { return f.Out.TextPeqFreq[2]; })},
        {"input delay beyond its longest (600 ms and 47 samples)", 1, QStringLiteral("5000"),
         QStringLiteral("600.979"), box([](FrmEditDevice& f) { return f.TextDly; })},
        {"output delay beyond its longest (200 ms and 47 samples)", 6, QStringLiteral("5000"), QStringLiteral("200.979"),
         box([](FrmEditDevice& f) { return f.TextDly; })},
        {"bell Q above the table", 1, QStringLiteral("1000"), QStringLiteral("128"),
         box([](FrmEditDevice& f) { return f.Inp.TextPeqQ[4]; })},
        {"compressor threshold above the top", 1, QStringLiteral("99"), QStringLiteral("20"),
         fader([](FrmEditDevice& f) -> ValueBoxFader* { return f.UCSliderCMP[0]; })},
        {"limiter release beyond the table", 6, QStringLiteral("99999"), QStringLiteral("1000"),
         fader([](FrmEditDevice& f) -> ValueBoxFader* { return f.UCSliderLim[2]; })},
        {"gain above the fader's top", 1, QStringLiteral("40"), QStringLiteral("12"),
         fader([](FrmEditDevice& f) -> ValueBoxFader* { return f.UCSliderGain[12]; })},
        {"gain below the fader's bottom", 6, QStringLiteral("-200"), QStringLiteral("-18"),
         fader([](FrmEditDevice& f) -> ValueBoxFader* { return f.UCSliderGain[12]; })},
        {"crossover low pass above 20 kHz", 5, QStringLiteral("30000"), QStringLiteral("20000"), xover},
    };
    // Pages below 4 get the first open-input-EQ button clicked after the tab switch, which brings
    // up the input band boxes that the band cases type into.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        e.SetPageTab(kSlot, c.page);
        if (c.page < 4) {
            emit e.UCBtnOpenInpEQ[0]->Click();
        }
        EXPECT_EQ(c.type(e, c.typed), c.shown);
    }
    // No case may raise a message: the clamping is silent.
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace olvo::test
