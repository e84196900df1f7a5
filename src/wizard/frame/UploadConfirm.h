#pragma once
// The wizard's confirmation box before an upload replaces the FIR of an
// output in the FIR crossover mode: two lines, the question, Yes and No,
// and "Don't ask me again", which spares the question for the rest of the
// run. Closed any other way than by Yes, it answers no.

#include <QDialog>

class QCheckBox;

namespace olvo {
class SkinLabel;
class WarningButton;
} // namespace olvo

namespace olvo::wizard {

class FrmWarning : public QDialog {
    Q_OBJECT
public:
    // `dontAskAgain`: the run's word, 1 = do not ask; the box changes it.
    FrmWarning(int16_t& dontAskAgain, QWidget* parent = nullptr);

    bool Answer() const { return yes_; }
    SkinLabel* Line(int index) const { return lines_[index]; }  // Label1(0..3)
    QCheckBox* CheckBox() const { return check_; }
    WarningButton* Button(int index) const { return buttons_[index]; }  // 0 yes, 1 no

private:
    void ShowDontAsk();

    int16_t& dontAskAgain_;
    bool yes_ = false;
    SkinLabel* lines_[4] = {};
    QCheckBox* check_ = nullptr;
    WarningButton* buttons_[2] = {};
};

// Shows the box modally; true after Yes.
bool ConfirmFirReplace(int16_t& dontAskAgain, QWidget* parent);

} // namespace olvo::wizard
