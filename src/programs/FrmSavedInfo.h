#pragma once
// The timed notice: a small frameless window with a one-line text that
// confirms an action and closes itself after a second, so that the user
// needs no click. Shown modally, its opener goes on once it has closed.

#include <QDialog>
#include <QPoint>

class QTimer;

namespace olvo {

class SkinLabel;

constexpr int kNoticeMilliseconds = 1000;

class FrmSavedInfo : public QDialog {
    Q_OBJECT
public:
    // `topLeft` in screen pixels; `intervalMs` how long it stays.
    FrmSavedInfo(const QString& text, QPoint topLeft, QWidget* parent = nullptr,
                 int intervalMs = kNoticeMilliseconds);

    SkinLabel* Label1() const { return label1_; }
    QTimer* Timer1() const { return timer1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    SkinLabel* label1_;
    QTimer* timer1_;
};

// Shows the notice modally and returns when it has closed itself.
void ShowTimedNotice(const QString& text, QPoint topLeft, QWidget* parent, int intervalMs = kNoticeMilliseconds);

} // namespace olvo
