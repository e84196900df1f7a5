#pragma once
// The editor's EQ controls as the EQ, crossover and FIR commands draw them
// from the image (EqCommands::Show): the editor implements EqView over its
// band columns, EQ and FIR buttons and the crossover block and calls Show
// when the session says a channel's EQ changed. Items are numbered as the
// editor numbers its control arrays.

#include <QString>

#include <cstdint>

namespace olvo {

// Colours of the band indicators (red in the low byte).
constexpr uint32_t kActiveOrange = 1876218;
constexpr uint32_t kIdleBorder = 8610642;
constexpr uint32_t kIdleFill = 6579300;
// Knob Top in twips at gain code 0 and at the slider's top code.
constexpr double kKnobTopAtMinGain = 1475;
constexpr double kKnobTopAtMaxGain = 630;
constexpr int kPeqSliderMax = 61;

enum class KnobPicture { Normal = 0, Focused = 4, Greyed = 5 };

// Everything one band column shows (Slider2 / SliderOut2 and the boxes,
// labels and shapes of the band). hasQ / hasGain are empty for a type code
// outside the known ones: the view then leaves those controls as they are.
struct PeqBandLook {
    int sliderValue = 0;
    QString gainText;
    double knobTop = 0;
    int knobPicture = -1;  // KnobPicture, -1 unchanged
    QString freqText;
    bool bypassed = false;
    QString bypassCaption;
    uint32_t bypassBorder = 0;
    uint32_t bypassFill = 0;
    QString qText;
    QString bwText;
    bool selected = false;
    uint32_t typeBorder = 0;
    uint32_t typeFill = 0;
    QString typeCaption;
    int hasQ = -1;     // 1 Q boxes and arrows shown, 0 placeholders shown, -1 unchanged
    int hasGain = -1;  // 1 gain box, slider and knob enabled, 0 placeholder, -1 unchanged
};

enum class EqButton {
    InputEqBypass,   // UCBtnInpEqByp 0..3
    OutputEqBypass,  // UCBtnOutEqByp
    FirBypass,       // UCBtnFirByp 0, 2 input, 1 output
    LowLatency,      // UCBtnLatency
};

enum class EqLabel {
    InputFirInfo,   // LabelinpFIrInfoIn 0..5
    OutputFirInfo,  // LabelInfoFir 0..7
    FirLatency,     // LabelLatencyFir 1
    XoverLatency,   // LabelLatency
};

// Frames of the parameter panel the crossover block places (FramePar items).
enum class XoverFrame { HighPass = 6, LowPass = 9, Fir = 19, Xover = 20, FirInfo = 26 };

class EqView {
public:
    virtual ~EqView() = default;

    // The whole band column; output = the output page's column.
    virtual void ShowPeqBand(bool output, int band, const PeqBandLook& look) = 0;
    virtual void SetEqButton(EqButton button, int item, int state, const QString& caption) = 0;
    virtual void SetEqLabel(EqLabel label, int item, const QString& caption) = 0;
    // UCTextHpLpF(section).Text and UCComboHpLpS(section).cCaption.
    virtual void SetXoverFrequency(int section, const QString& text) = 0;
    virtual void SetXoverSlope(int section, const QString& caption) = 0;
    // UCComboXoverMode.cCaption.
    virtual void SetXoverModeCaption(const QString& caption) = 0;
    virtual void PlaceXoverFrame(XoverFrame frame, bool visible, int height, int top) = 0;
    // UCBtnLatency and LabelLatency; the label centred on the button.
    virtual void SetLowLatencyVisible(bool visible, int frameHeight) = 0;
    virtual void SetFirLatencyVisible(bool visible) = 0;
    // FramePEQOut 4..7.
    virtual void SetUpperOutputBandsVisible(bool visible) = 0;
};

} // namespace olvo
