#pragma once
// The programs' own yes/no boxes, drawn in the dark style with texts from the
// language table. Each showing builds the box anew, so it is always in the
// current language.
//
// A caller goes through AskOutputModeChange / AskExternalFirLoad, which keep
// the protocol: the result is set to no (7) before the box shows, a yes
// click leaves 6, and no, the close button or Escape leave 7.

#include "language/Language.h"

#include <QDialog>

class QCheckBox;
class QLabel;

namespace olvo {

class WarningButton;

// Asked before an output's crossover mode changes (the change loses the
// crossover settings). Its check box stops the question for the rest of the
// run.
class FrmWarning : public QDialog {
    Q_OBJECT
public:
    explicit FrmWarning(WarningState& state, QWidget* parent = nullptr);

    QLabel* Line(int index) const { return lines_[index]; }  // Label1 items 0..2
    QCheckBox* CheckBox() const { return check_; }
    WarningButton* Button(int index) const { return buttons_[index]; }  // 0 yes, 1 no

private:
    void ToggleDontAsk();
    void SetDontAsk(bool checked);

    WarningState& state_;
    QLabel* lines_[3] = {};
    QCheckBox* check_ = nullptr;
    WarningButton* buttons_[2] = {};
};

// Asked before an external FIR is loaded into an output in the FIR
// crossover mode. Always asks.
class FrmWarningExt : public QDialog {
    Q_OBJECT
public:
    explicit FrmWarningExt(WarningState& state, QWidget* parent = nullptr);

    QLabel* Line(int index) const { return lines_[index]; }  // Label1 items 0..3
    WarningButton* Button(int index) const { return buttons_[index]; }

private:
    QLabel* lines_[4] = {};
    WarningButton* buttons_[2] = {};
};

// The caller's side. True when the operation goes on: after a yes, or at
// once when the user ticked "do not ask again" earlier in the run.
bool AskOutputModeChange(WarningState& state);
bool AskExternalFirLoad(WarningState& state);

// A box button: a rounded shape with its caption; a click on the shape
// answers the box.
class WarningButton : public QWidget {
    Q_OBJECT
public:
    WarningButton(const QString& caption, QWidget* parent);
    QString Caption() const { return caption_; }
    QRect ShapeRect() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    bool pressed_ = false;
};

} // namespace olvo
