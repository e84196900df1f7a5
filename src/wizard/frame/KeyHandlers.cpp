#include "wizard/frame/KeyHandlers.h"

#include "common/NumericText.h"
#include "common/Services.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace olvo::wizard {

namespace {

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

} // namespace olvo::wizard
