#pragma once
// The FIR window of an output channel (4..11): shows the output's FIR, designs
// a crossover FIR (low, high or band pass with its tap count, window function
// and attenuation) or loads one from a coefficient file, and stores it into
// the output and the outputs linked to it in the same crossover mode. An
// output in crossover mode 3 (IIR + FIR) takes loaded FIRs only.

#include "fir/FirWindow.h"
#include "fir/FirXoverDesign.h"

#include <array>

class QComboBox;
class QLineEdit;

namespace olvo {

class NumericLineEdit;
class SkinLabel;

class FormExternalFIRPhaseOut : public FirWindow {
    Q_OBJECT
public:
    FormExternalFIRPhaseOut(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent = nullptr);

    // ImgFirType element 0, 1, 2 (design) or 4 (load a file).
    void TypeClick(int index);
    // ImageLoadExt: a coefficient file becomes the window's FIR.
    void ImportClick();
    // The design lists, by item index.
    void TapsClick(int index);
    void WindowClick(int index);
    void AttenuationClick(int index);
    // Enter in frequency box 0 (lower edge) or 1 (upper edge) with its text.
    void FrequencyEnter(int box, const QString& text);

    // What the designer shows and would store.
    const FirDesignFields& Fields() const { return fields_; }
    int ShownType() const { return shown_.type; }
    QString FrequencyText(int box) const;
    bool FrequencyShown(int box) const;
    bool ListsShown() const;
    bool AttenuationEnabled() const;
    int AttenuationSelection() const;
    bool TypeButtonsShown() const;
    bool LoadButtonShown() const;
    // The type button whose picture is lit, -1 none.
    int LitType() const { return litType_; }

protected:
    void LoadChannelFir() override;
    ChannelFir FirToStore() const override;
    bool ConfirmStore() override;

private:
    int Output() const { return channel_ - 4; }
    void InitFirParam();
    // Takes the boxes and lists, designs and shows the FIR; false (the
    // window's FIR and state unchanged) when the designer refuses.
    bool LoadFirParam();
    void TakeBox(int box, int& field);
    void BuildDesigner();

    FirDesignFields fields_;   // as the controls hold them
    FirDesignFields shown_;    // those of the FIR shown, the last good design or load
    int litType_ = -1;
    std::array<SkinLabel*, 5> imgFirType_{};
    SkinLabel* imageLoadExt_ = nullptr;
    std::array<QWidget*, 2> frequencyFrame_{};
    std::array<NumericLineEdit*, 2> textHpLpFir_{};
    std::array<QWidget*, 3> listFrame_{};
    QComboBox* comboNtaps_ = nullptr;
    QComboBox* comboWinType_ = nullptr;
    QComboBox* comboAtt_ = nullptr;
};

} // namespace olvo
