#pragma once
// The controls of the device editor, in the control arrays the editor's
// routines address them by (item numbers as designed; items that were never
// designed stay null). BuildEditorForm creates them at their design places in
// twips; the layout, lock and relabel passes then move, show and caption them.

#include "editor/EditorGeometry.h"

#include <QPixmap>
#include <QTimer>

#include <array>

namespace olvo {

class SkinLabel;
class NumericLineEdit;
class UCButton;
class UCButtonPage;
class UCCombo;
class UCSlderSimple;
class UCSliderGain;
class UCUpDown;
class UCRout;
class UCBlockInput;
class UCBlockOutput;
class UCLatencyLink;
class UCBarMeterHCtrl;
class UCShapeTextCtrl;

template <typename T, size_t N>
using Items = std::array<T*, N>;

// An item of a control array, or nullptr for an item outside it or never designed.
template <typename T, size_t N>
T* ItemOf(const Items<T, N>& items, int item)
{
    return item >= 0 && item < static_cast<int>(N) ? items[static_cast<size_t>(item)] : nullptr;
}

// The members of one PEQ band strip, one array per member.
template <size_t N>
struct PeqStrips {
    Items<EditorFrame, N> Frame{};        // FramePEQInp / FramePEQOut
    Items<EditorFrame, N> ShapePeqType{};
    Items<SkinLabel, N> LabelPeqTypeFix{};
    Items<SkinLabel, N> LabelPeqType{};
    Items<SkinLabel, N> LabelPeqGain{};
    Items<NumericLineEdit, N> TextPeqGain{};
    Items<NumericLineEdit, N> TextPeqFreq{};
    Items<SkinLabel, N> LabelPeqQ{};
    Items<NumericLineEdit, N> TextPeqQ{};
    Items<SkinLabel, N> LabelPeqBW{};
    Items<NumericLineEdit, N> TextPeqBw{};
    Items<SkinLabel, N> ImageUpdown{};
    Items<SkinLabel, N> LabelQDn{};
    Items<SkinLabel, N> LabelQUp{};
    Items<EditorFrame, N> ShapePeqsByp{};
    Items<SkinLabel, N> LabelPeqsBypFix{};
    Items<SkinLabel, N> LabelPeqsByp{};
    Items<EditorFrame, N> Slider2{};      // the gain knob's travel
    Items<SkinLabel, N> ImgEQGain{};      // the gain knob
};

constexpr int kInputBands = 31;
constexpr int kOutputBands = 8;

struct EditorForm {
    QWidget* window = nullptr;

    // Tool bar.
    EditorFrame* Shape3 = nullptr;
    EditorFrame* FrameBtnIcon = nullptr;
    EditorFrame* FrameBtnIcon1 = nullptr;
    Items<SkinLabel, 19> ImageBtn{};
    Items<SkinLabel, 19> LblBtn{};
    SkinLabel* ImageButtonIdentify = nullptr;
    SkinLabel* LblButtonIdentify = nullptr;
    SkinLabel* ImageDspApp = nullptr;
    SkinLabel* LabelDspApp = nullptr;

    // Page tabs.
    Items<UCButtonPage, 14> UCBtnPage{};
    Items<SkinLabel, 18> LblNameTab{};

    // Pages and their frames.
    Items<EditorFrame, 3> FramePage{};
    Items<EditorFrame, 3> FramePageInOut{};
    Items<EditorFrame, 38> FramePar{};
    EditorFrame* FrameParPlot = nullptr;
    EditorFrame* FramePlotCover = nullptr;  // the plot's cover while its EQ is hidden by a lock
    EditorFrame* FrameInpFIR = nullptr;

    // Level page.
    Items<EditorFrame, 13> FrameParGain{};
    Items<EditorFrame, 13> FrameParMute{};
    Items<EditorFrame, 13> FrameParPol{};
    Items<EditorFrame, 14> FrameParEmpty{};
    Items<EditorFrame, 12> FrameMeter{};
    Items<SkinLabel, 12> LabelMterTitle{};
    Items<EditorFrame, 4> Frame2{};
    Items<EditorLine, 63> Line3{};
    Items<UCButton, 2> UCBtnLinkGain{};
    Items<SkinLabel, 2> Label6{};
    Items<SkinLabel, 13> LabelGain{};
    Items<SkinLabel, 13> LabelLevel{};
    Items<::olvo::UCSliderGain, 13> UCSliderGain{};
    // The input's group gain under its fader: items 0..3, and 12 on the channel page.
    Items<SkinLabel, 13> LabelGainGroup{};
    Items<UCButton, 13> UCBtnMute{};
    Items<UCBarMeterHCtrl, 15> UCMeterLev{};
    Items<SkinLabel, 12> ImageLedClip{};
    Items<SkinLabel, 12> ImageLedLimCmp{};
    Items<SkinLabel, 4> ImageLedLim{};      // 0 input compressor, 1 output compressor, 2 peak limiter
    EditorFrame* ShapeLedClip = nullptr;   // the strip's clip and limit LEDs
    EditorFrame* ShapeLedLim = nullptr;
    Items<EditorFrame, 3> LabelCmpMeter{};  // gain-reduction bars, hanging from their top
    Items<SkinLabel, 3> LabelActivity{};    // the reduction in dB under each bar

    // Bottom bar.
    Items<EditorFrame, 29> FrameParam{};
    Items<UCButton, 12> UCBtnLink{};
    SkinLabel* LabelInLink = nullptr;
    SkinLabel* LabelOutLink = nullptr;
    SkinLabel* LabelStatusEdit = nullptr;
    SkinLabel* Label1Etichetta = nullptr;
    UCLatencyLink* UCLatencyShow = nullptr;
    Items<SkinLabel, 2> LabelOutLatency{};
    Items<SkinLabel, 2> LabelLatencySel{};
    Items<EditorFrame, 2> ShapeLatencySel{};

    // Routing page.
    EditorFrame* FrameParBlock = nullptr;
    Items<UCBlockInput, 4> UCBlockInp{};
    Items<UCBlockOutput, 8> UCBlockOut{};
    Items<EditorFrame, 3> PicRoutInOut{};
    Items<SkinLabel, 12> Label200{};
    Items<SkinLabel, 6> Label17{};
    Items<EditorLine, 6> Line17{};
    Items<EditorFrame, 2> FrameRout{};
    EditorFrame* FrameRoutCover = nullptr;
    Items<UCRout, 32> UCRoutOut{};
    Items<EditorLine, 12> LineInsOut{};
    Items<SkinLabel, 12> LabelRoutIn{};
    Items<UCRout, 64> UCRoutOutOut{};
    Items<SkinLabel, 16> LabelOutOut{};
    Items<EditorLine, 16> LineOutOut{};

    // Channel page: levels, dynamics and delay.
    UCButton* UCBtnPolarity = nullptr;
    UCButton* UCButtonAEQ = nullptr;
    UCButton* UCBtnNGByp = nullptr;
    Items<UCSlderSimple, 3> UCSliderNG{};
    UCButton* UCBtnLFByp = nullptr;
    Items<UCSlderSimple, 2> UCSliderLF{};
    Items<UCButton, 3> UCBtnAtkRel{};
    Items<UCButton, 2> UCBtnCmpByp{};
    Items<UCSlderSimple, 12> UCSliderCMP{};
    Items<UCButton, 3> UCBtnAutoCmp{};
    UCButton* UCBtnLimByp = nullptr;
    Items<UCSlderSimple, 3> UCSliderLim{};
    SkinLabel* LabelThrLimVolt = nullptr;
    UCButton* UCBtnHLim = nullptr;
    UCSlderSimple* UCSliderHLim = nullptr;
    NumericLineEdit* TextDly = nullptr;
    UCUpDown* UCUpDownDlyA = nullptr;
    UCUpDown* UCUpDownDlyF = nullptr;
    Items<UCButton, 2> UCBtnDelayUnit{};
    Items<SkinLabel, 2> ImageBtnPreset{};
    SkinLabel* LabelNameOutChn = nullptr;
    SkinLabel* Label9 = nullptr;

    // Channel page: EQ, crossover and FIR.
    Items<UCCombo, 2> UCComboEqMode{};
    Items<UCButton, 2> UCBtnOpenInpEQ{};
    Items<UCButton, 2> UCBtnInpEqFlat{};
    Items<UCButton, 4> UCBtnInpEqByp{};
    UCButton* UCBtnOutEqFlat = nullptr;
    UCButton* UCBtnOutEqByp = nullptr;
    Items<UCButton, 3> UCBtnFirByp{};
    UCButton* UCBtnFirEdit = nullptr;
    Items<SkinLabel, 4> ImageLoadEQ{};
    Items<SkinLabel, 2> ImageSaveEQ{};
    Items<SkinLabel, 2> ImageLoadInpFirext{};
    Items<SkinLabel, 2> ImageSaveFirFix{};
    SkinLabel* ImageLoadAppFir = nullptr;
    Items<UCButton, 4> UCBtnLoadEq{};
    Items<UCButton, 4> UCBtnSaveEq{};
    UCCombo* UCComboXoverMode = nullptr;
    Items<UCCombo, 2> UCComboHpLpS{};
    Items<UCShapeTextCtrl, 2> UCTextHpLpF{};
    UCButton* UCBtnLatency = nullptr;
    SkinLabel* LabelLatency = nullptr;
    Items<SkinLabel, 8> LabelInfoFir{};
    Items<SkinLabel, 6> LabelinpFIrInfoIn{};
    Items<SkinLabel, 6> LabelinpFIrInfoFix{};
    Items<EditorFrame, 2> ShapeParEq{};
    Items<SkinLabel, 10> LabelEqTitle{};
    Items<SkinLabel, 24> LabelPEQFix{};
    PeqStrips<kInputBands> Inp;
    PeqStrips<kOutputBands> Out;

    // Captions of the pages, as the relabelling addresses them.
    Items<SkinLabel, 48> Label10{};
    Items<SkinLabel, 45> LabelCmpPar{};
    Items<SkinLabel, 39> Label1{};
    Items<SkinLabel, 31> Label13{};
    Items<SkinLabel, 9> Label2{};
    Items<SkinLabel, 9> Label3{};
    Items<SkinLabel, 1> Label8{};
    Items<SkinLabel, 2> LabelAppsTitle{};

    // Focus sinks and timers.
    Items<NumericLineEdit, 16> TextFocus{};
    QTimer* TimerDevLockPwd = nullptr;
    QTimer* TimerUpDwon = nullptr;
};

// The band knob's pictures: 0 normal, 4 its slider has the focus, 5 the band
// type has no gain. The knob keeps the index it shows in this property.
QPixmap PeqKnobPicture(int index);
inline constexpr char kKnobPictureProperty[] = "knobPicture";

// Creates every control of the form as children of `window`, at the design
// places, and sizes the window (10620 twips high, as wide as Shape3).
void BuildEditorForm(EditorForm& form, QWidget* window);

} // namespace olvo
