#include "wizard/frame/KeyHandlers.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/RoutingCell.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <functional>

namespace olvo::wizard {

namespace {

bool IsFreeKey(int k)
{
    return (k >= '0' && k <= '9') || k == kKeyBackspace || k == '-' || k == '+' || k == 3 || k == 22 || k == 24 ||
           k == 26;
}

int Separator() { return DecimalCommaFlag() ? ',' : '.'; }

// The key code a key event stands for, as the rules count it; 0 for keys
// that type nothing (arrows, shifts), which the box keeps handling.
int KeyCode(const QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        return kKeyEnter;
    }
    if (e->key() == Qt::Key_Backspace) {
        return kKeyBackspace;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        switch (e->key()) {
        case Qt::Key_C: return 3;
        case Qt::Key_V: return 22;
        case Qt::Key_X: return 24;
        case Qt::Key_Z: return 26;
        default: return 0;
        }
    }
    const QString text = e->text();
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

// Runs a rule in front of a box: what the rule leaves unchanged the box
// handles itself; a replaced key is typed by the filter.
class KeyRuleFilter : public QObject {
public:
    KeyRuleFilter(QLineEdit* box, std::function<KeyOutcome(int, const QString&)> rule,
                  std::function<void(const KeyOutcome&)> after)
        : QObject(box), box_(box), rule_(std::move(rule)), after_(std::move(after))
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        const int code = KeyCode(static_cast<QKeyEvent*>(event));
        if (code == 0) {
            return false;
        }
        if (box_->isReadOnly()) {
            return false;  // a locked box: the key goes through untouched
        }
        const KeyOutcome o = rule_(code, box_->text());
        if (o.boxText) {
            box_->setText(*o.boxText);
            box_->setCursorPosition(0);
        }
        after_(o);
        if (code == kKeyEnter || o.key == 0) {
            return true;  // the box's own rules never see the key
        }
        if (o.key < ' ' && !o.boxText) {
            return false;  // Backspace and the clipboard keys: the box's own editing
        }
        box_->insert(QString(QChar(o.key)));
        return true;
    }

private:
    QLineEdit* box_;
    std::function<KeyOutcome(int, const QString&)> rule_;
    std::function<void(const KeyOutcome&)> after_;
};

// FilterNumericKeyEx in front of a plain box.
class NumericExFilter : public QObject {
public:
    NumericExFilter(QLineEdit* box, bool decimal, bool numbers, bool minus)
        : QObject(box), box_(box), decimal_(decimal), numbers_(numbers), minus_(minus)
    {
        box->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != box_ || event->type() != QEvent::KeyPress) {
            return false;
        }
        int key = KeyCode(static_cast<QKeyEvent*>(event));
        if (key == 0) {
            return false;
        }
        const int typed = key;
        QString text = box_->text();
        // A typed key replaces the selection: the filter judges what is left.
        const bool selected = box_->hasSelectedText();
        const int enter = FilterNumericKeyEx(text, selected ? box_->selectionStart() : box_->cursorPosition(), key,
                                             decimal_, numbers_, minus_, selected ? box_->selectionLength() : 0);
        if (enter == 1) {
            if (text != box_->text()) {
                box_->setText(text);
            }
            return false;  // the box reports Enter
        }
        if (key == 0) {
            return true;
        }
        if (key != typed) {
            box_->insert(QString(QChar(key)));
            return true;
        }
        return false;
    }

private:
    QLineEdit* box_;
    bool decimal_, numbers_, minus_;
};

} // namespace

void InstallNumericKeyEx(QLineEdit* box, bool decimalAllowed, bool numbersOnly, bool minusAllowed)
{
    new NumericExFilter(box, decimalAllowed, numbersOnly, minusAllowed);
}

KeyOutcome TextBoxKey(int key, const QString& boxText, const QString& storedText, bool decimalOption, bool locked)
{
    KeyOutcome o;
    o.key = key;
    if (locked || IsFreeKey(key)) {
        return o;
    }
    if ((key == ',' || key == '.') && decimalOption) {
        o.key = Separator();
        return o;
    }
    if (key == kKeyEnter) {
        o.report = boxText.trimmed();
        return o;
    }
    // Refused: reported as typed, and the box shows its stored text again.
    o.report = QString(QChar(key));
    if (storedText.isEmpty()) {
        o.key = 0;
        return o;
    }
    o.boxText = storedText.mid(1);
    o.key = storedText.at(0).unicode();
    return o;
}

KeyOutcome RoutKey(int key, const QString& boxText)
{
    KeyOutcome o;
    o.key = key;
    if (IsFreeKey(key)) {
        return o;
    }
    if (key == ',' || key == '.') {
        o.key = Separator();
        return o;
    }
    if (key == kKeyEnter) {
        if (const std::optional<double> typed = ReadNumber(boxText)) {
            const short step = NearestGainStep(std::clamp(*typed, -30.0, 0.0));
            o.boxText = QString::number(step - 30);
            o.gainStep = step;
            return o;
        }
    }
    o.warning = true;
    o.key = '?';
    return o;
}

void InstallWizardKeys(TextBoxBase* box, bool decimalOption)
{
    new KeyRuleFilter(
        box->Text1(),
        [box, decimalOption](int key, const QString& text) {
            return TextBoxKey(key, text, box->LastText(), decimalOption);
        },
        [box](const KeyOutcome& o) {
            if (o.report) {
                emit box->KeyPress(*o.report);
            }
        });
}

void InstallWizardKeys(UCUpDownTextCtrl* box, bool decimalOption)
{
    new KeyRuleFilter(
        box->Text1(),
        [box, decimalOption](int key, const QString& text) {
            return TextBoxKey(key, text, FormatNumber(box->valText()), decimalOption);
        },
        [box](const KeyOutcome& o) {
            if (o.report) {
                emit box->TextEntered(*o.report);
            }
        });
}

void InstallWizardKeys(UCRout* rout)
{
    new KeyRuleFilter(rout->Text1(), [](int key, const QString& text) { return RoutKey(key, text); },
                      [rout](const KeyOutcome& o) {
                          if (o.warning) {
                              ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")),
                                          GetLanguageText(QStringLiteral("StrGAIN")), MessageIcon::Exclamation);
                          }
                          if (o.gainStep) {
                              rout->SetValues(*o.gainStep, rout->State());
                              emit rout->GainChanged(*o.gainStep);
                          }
                      });
}

} // namespace olvo::wizard
