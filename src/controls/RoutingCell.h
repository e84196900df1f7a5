#pragma once
// One cell of a routing or mixing matrix: an on/off switch picture and a
// mix gain of -30..0 dB in whole decibels, typed or dragged.

#include "controls/SkinCommon.h"

namespace olvo {

// The gain step (0..30, step - 30 dB) nearest to v dB; a tie takes the lower
// step. v is expected within -30..0.
short NearestGainStep(double v);

class UCRout : public QWidget {
    Q_OBJECT
public:
    explicit UCRout(QWidget* parent = nullptr);
    void Inizialize(short tucValue, short tucStatus);
    void SetValues(short tucValue, short tucStatus);

    short GainStep() const { return step_; }
    short State() const { return state_; }
    NumericLineEdit* Text1() const { return text1_; }
    SkinLabel* Image1() const { return image1_; }

signals:
    void StateChanged(short state);
    void GainChanged(short step);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ShowStep();
    void OnEnter();

    NumericLineEdit* text1_;
    SkinLabel* image1_;
    short step_ = 0;
    short state_ = 0;
    bool drag_ = false;
    double lastY_ = 0;
};

} // namespace olvo
