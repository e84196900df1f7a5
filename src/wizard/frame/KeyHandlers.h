#pragma once
// The wizard's own key handling of the library's four text-entry controls
// (UCShapeTextCtrl, UCShapeText, UCUpDownTextCtrl, UCRout): wherever the
// wizard uses one, these rules stand in front of the control's own ones.
// The rules are plain functions; InstallWizardKeys puts them in front of a
// control's inner box.
//
// Text boxes: digits, Backspace, "-", "+" and the clipboard keys go in
// unchecked; "." and "," become the user's separator when the control takes
// decimals; Enter reports the trimmed text; any other key is reported as it
// is and the box shows its stored text again. UCRout: "." and "," become the
// separator; Enter clamps the typed level to -30..0 dB, takes the nearest
// step and reports it; any other key, or a text that is no number on Enter,
// gives a warning and inserts "?".

#include <QString>

#include <optional>

class QLineEdit;

namespace olvo {
class TextBoxBase;
class UCRout;
class UCUpDownTextCtrl;
}

namespace olvo::wizard {

// What a key does to a box: the key code the box then takes (0: none), the
// text the box gets before it (nothing: unchanged), the text the control
// reports (its event 1), and for UCRout the new gain step and whether the
// warning box shows.
struct KeyOutcome {
    int key = 0;
    std::optional<QString> boxText;
    std::optional<QString> report;
    std::optional<short> gainStep;
    bool warning = false;
};

// UCShapeTextCtrl, UCShapeText and UCUpDownTextCtrl. `storedText`: the
// control's stored text (for the up/down box its value as text); `locked`:
// an up/down box that is disabled (keys go through untouched). Refused keys
// of a control without stored text are dropped.
KeyOutcome TextBoxKey(int key, const QString& boxText, const QString& storedText, bool decimalOption,
                      bool locked = false);
KeyOutcome RoutKey(int key, const QString& boxText);

// The wizard window's own numeric boxes: every key passes FilterNumericKeyEx
// with the box's switches; on Enter the reduced text stands in the box and
// the box reports Enter (returnPressed) to the panel that owns it.
void InstallNumericKeyEx(QLineEdit* box, bool decimalAllowed, bool numbersOnly, bool minusAllowed);

// `decimalOption`: as the control was set up with.
void InstallWizardKeys(TextBoxBase* box, bool decimalOption);
void InstallWizardKeys(UCUpDownTextCtrl* box, bool decimalOption);
void InstallWizardKeys(UCRout* rout);

} // namespace olvo::wizard
