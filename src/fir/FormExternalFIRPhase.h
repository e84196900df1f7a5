#pragma once
// The FIR window of an input channel (0..3): shows the FIR the channel holds,
// loads another from a coefficient file, shows its magnitude, phase and group
// delay, and stores it into the channel and the inputs linked to it.

#include "fir/FirWindow.h"

namespace olvo {

class SkinLabel;

class FormExternalFIRPhase : public FirWindow {
    Q_OBJECT
public:
    FormExternalFIRPhase(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent = nullptr);

    // ImageBtn(0): a coefficient file becomes the window's FIR.
    void LoadClick();

protected:
    void LoadChannelFir() override;
    ChannelFir FirToStore() const override;

private:
    SkinLabel* imageBtn0_ = nullptr;
};

} // namespace olvo
