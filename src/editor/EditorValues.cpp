/*
 * Turns a device's parameter record into what the editor's level, routing and channel controls
 * show. ShowDeviceValues fills the twelve gain faders, the mutes, the block mute marks and both
 * routing grids. ShowChannelValues fills the shared channel strip for one channel, reading input
 * fields for channels 0 to 3 and output fields at index ch − 4 for channels 4 to 11. Routing lines
 * live in a RoutingLines filter attached to the picture and are drawn on its paint events. Numbers
 * pass through Number, which trims trailing zeros and follows the decimal comma setting.
 */
#include "editor/EditorValues.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"
#include "device/ParameterRecord.h"
#include "device/StartupTables.h"
#include "editor/EditorLayout.h"
#include "editor/EditorTexts.h"
#include "language/NameTables.h"
#include "common/Services.h"

#include <QEvent>
#include <QPainter>

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// Fixed decimals first, then trailing zeros and a bare point go: 2.50 with 2 decimals gives "2.5"
// and 3.00 gives "3". Only texts holding a point are trimmed, so "100" keeps its zeros. "-0"
// becomes "0", and with the decimal comma flag set "2.5" shows as "2,5".
QString Number(double value, int decimals)
{
    QString text = QString::number(value, 'f', decimals);
    if (text.contains('.')) {
        while (text.endsWith('0')) {
            text.chop(1);
        }
        if (text.endsWith('.')) {
            text.chop(1);
        }
    }
    if (text == QStringLiteral("-0")) {
        text = QStringLiteral("0");
    }
    if (DecimalCommaFlag()) {
        text.replace('.', ',');
    }
    return text;
}

bool Bit(int value, int n) { return ((value >> n) & 1) != 0; }

// Channels 0 to 3 are inputs, and 4 to 11 are outputs renumbered from 0; each gain is one word
// joined from its high and low bytes.
int GainCode(const ParameterRecord& p, int ch)
{
    return ch < 4 ? p.Word(param::InputGainHigh, param::InputGainLow, 0, ch)
                  : p.Word(param::OutputGainHigh, param::OutputGainLow, 0, ch - 4);
}

// One mask byte for each side: bit ch for inputs, bit ch − 4 for outputs.
bool Muted(const ParameterRecord& p, int ch)
{
    return ch < 4 ? Bit(p[param::InputMuteMask.record], ch) : Bit(p[param::OutputMuteMask.record], ch - 4);
}

void ShowGain(UCSliderGain* fader, int code)
{
    // The fader's position is capped at 300 but its text is not: code 800 gives step 380, fader
    // position 300 and the text "20".
    const int step = GainStep(code);
    fader->Value(static_cast<short>(std::min(step, 300)), GainText(step));
}

void ShowMute(UCButton* button, bool muted, const QString& caption)
{
    button->eStatus(static_cast<short>(muted ? 1 : 0), caption);
}

QString DelayText(int ms, int fine, int unit)
{
    // Worked: ms 10 and fine 48 give 10.99999936, shown as "11"; in unit 1 that value is
    // multiplied by 0.34 and shown as "3.74".
    const double value = ms + fine * 0.02083332;
    if (unit == 1) {
        return Number(value * 0.34, 2);
    }
    return Number(value, 2);
}

// A routing picture's lines, kept with the picture and painted from there.
class RoutingLines : public QObject {
public:
    // Parented to the picture, so it is deleted with it; the filter is installed on that same
    // widget.
    RoutingLines(QWidget* picture) : QObject(picture), picture_(picture) { picture->installEventFilter(this); }
    std::vector<PictureLine> lines;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Paint events are consumed by returning true, so the picture's own painting does not run;
        // every other event passes on. Each line starts at x 0, and twips are divided by
        // kTwipsPerPixel.
        if (event->type() == QEvent::Paint) {
            QPainter p(picture_);
            p.setRenderHint(QPainter::Antialiasing);
            const double w = picture_->width();
            for (const PictureLine& line : lines) {
                p.setPen(QPen(line.colour, 1.2));
                p.drawLine(QPointF(0, line.y0 / kTwipsPerPixel),
                           QPointF(line.x1 < 0 ? w : line.x1 / kTwipsPerPixel, line.y1 / kTwipsPerPixel));
            }
            return true;
        }
        return false;
    }

private:
    QWidget* picture_;
};

void ShowRouting(EditorForm& f, const ValueSources& s)
{
    std::vector<PictureLine> lines;
    // .at checks the slot against the anchor tables and throws when it is out of range.
    const auto& inY = s.anchors.RoutInY.at(At(s.slot));
    const auto& outY = s.anchors.RoutOutY.at(At(s.slot));
    for (int o = 0; o < 8; ++o) {
        for (int i = 0; i < 4; ++i) {
            // The low 7 bits and bit 7 of each cell go to its control; cell (o, i) is control 4·o
            // + i, so output 2 with input 1 is control 9.
            const int byte = s.params.Cell(param::RoutingMatrix, o, i);
            f.UCRoutOut[At(4 * o + i)]->SetValues(static_cast<short>(byte & 127), static_cast<short>(byte >> 7));
            // Lines are drawn only for cells with bit 7 set inside the device's reported inputs
            // and outputs; the other cells still set their controls.
            if (o < s.outputs && i < s.inputs && Bit(byte, 7)) {
                lines.push_back({inY[At(i)], -1, outY[At(o)], ChannelColour(i)});
            }
        }
    }
    SetPictureLines(f.PicRoutInOut[1], std::move(lines));
    for (int c = 0; c < 8; ++c) {
        for (int r = 0; r < 8; ++r) {
            // Byte 8·r + c of the output-sum matrix goes to control 8·c + r, a transpose: r 1 and
            // c 2 read byte 10 and set control 17.
            const int byte = s.params[param::OutputSumMatrix.record + 8 * r + c];
            f.UCRoutOutOut[At(8 * c + r)]->SetValues(static_cast<short>(byte & 127), static_cast<short>(byte >> 7));
        }
    }
}

// A slope code outside the table shows as an empty caption.
QString SlopeName(const LanguageNameTables& names, int code) { return TableEntry(names.xoverSlopeNames, code); }

} // namespace

void SetPictureLines(QWidget* picture, std::vector<PictureLine> lines)
{
    // Not findChild: without its own meta-object it would take any child
    // (the picture's labels) for the painter.
    RoutingLines* painter = nullptr;
    // Takes the first RoutingLines child, so repeated calls reuse one painter instead of stacking
    // filters.
    for (QObject* child : picture->children()) {
        painter = painter ? painter : dynamic_cast<RoutingLines*>(child);
    }
    if (!painter) {
        painter = new RoutingLines(picture);
    }
    painter->lines = std::move(lines);
    picture->update();
}

// Code 420 is step 0, and every code below it clamps to 0.
int GainStep(int code) { return std::max(0, code - 420); }

// Step 0 gives "-18", step 180 gives "0" and step 185 gives "0.5".
QString GainText(int step) { return Number(step / 10.0 - 18, 1); }

void ShowDeviceValues(EditorForm& f, const ValueSources& s)
{
    const QString mute = s.names.muteText;
    // Channels 0 to 11 go to faders and mutes 0 to 11; index 12 belongs to the channel page's
    // strip.
    for (int ch = 0; ch < 12; ++ch) {
        ShowGain(f.UCSliderGain[At(ch)], GainCode(s.params, ch));
        ShowMute(f.UCBtnMute[At(ch)], Muted(s.params, ch), mute);
    }
    for (int i = 0; i < 4; ++i) {
        // Each block shows state 1 while its channel is muted, always with the caption "M".
        f.UCBlockInp[At(i)]->cCaption(static_cast<short>(Muted(s.params, i) ? 1 : 0), QStringLiteral("M"));
    }
    for (int o = 0; o < 8; ++o) {
        f.UCBlockOut[At(o)]->cCaption(static_cast<short>(Muted(s.params, 4 + o) ? 1 : 0), QStringLiteral("M"));
    }
    ShowRouting(f, s);
}

void ShowChannelValues(EditorForm& f, const ValueSources& s, int ch)
{
    if (ch < 0 || ch > 11) {
        return;
    }
    const ParameterRecord& p = s.params;
    const QStringList& offOn = s.names.offOnNames;
    // The channel page uses fader and mute 12 whichever channel is shown, so ShowDeviceValues
    // never overwrites it.
    ShowGain(f.UCSliderGain[12], GainCode(p, ch));
    ShowMute(f.UCBtnMute[12], Muted(p, ch), s.names.muteText);
    const bool inverted = ch < 4 ? Bit(p[param::InputPolarityMask.record], ch)
                                 : Bit(p[param::OutputPolarityMask.record], ch - 4);
    f.UCBtnPolarity->eStatus(static_cast<short>(inverted ? 1 : 0), GetLanguageText(QStringLiteral("StrINV")));
    const int ms = ch < 4 ? p.Word(param::InputDelayHigh, param::InputDelayLow, 0, ch)
                          : p.Word(param::OutputDelayHigh, param::OutputDelayLow, 0, ch - 4);
    const int fine = ch < 4 ? p.Elem(param::InputDelayFine, ch) : p.Elem(param::OutputDelayFine, ch - 4);
    f.TextDly->setText(DelayText(ms, fine, s.delayUnit));
    // The coarse delay's upper limit is 600 for inputs and 200 for outputs, with the current ms as
    // its value.
    f.UCUpDownDlyA->SetRange(0, static_cast<short>(ch < 4 ? 600 : 200), static_cast<short>(ms));
    f.UCUpDownDlyF->SetValues(static_cast<short>(fine));

    if (ch < 4) {
        const int mode = p.Elem(param::InputEqMode, ch);
        for (auto* combo : f.UCComboEqMode) {
            combo->cCaption(TableEntry(s.names.eqInputModeNames, mode));
        }
        const int eqOn = p[param::InputEqOnMask.record];
        // Status and off/on text index are both 0 when the EQ-on bit is set and 1 when it is
        // clear.
        f.UCBtnInpEqByp[0]->eStatus(static_cast<short>(Bit(eqOn, ch) ? 0 : 1), TableEntry(offOn, Bit(eqOn, ch) ? 0 : 1));
        const int gateRelease = p.Elem(param::InputGateTimeA, ch);
        // The gate button follows bit 7 of the gate time byte directly: status and text index are
        // 1 when that bit is set.
        f.UCBtnNGByp->eStatus(static_cast<short>(Bit(gateRelease, 7) ? 1 : 0), TableEntry(offOn, Bit(gateRelease, 7) ? 1 : 0));
        // Input pages stop here; crossover, FIR and output EQ fields exist only for outputs.
        return;
    }
    const int o = ch - 4;
    const int mode = p.Elem(param::OutputXoverMode, o);
    f.UCComboXoverMode->cCaption(TableEntry(s.names.outputXoverModeNames, mode));
    f.UCComboHpLpS[0]->cCaption(SlopeName(s.names, p.Elem(param::OutputHpSlope, o)));
    f.UCComboHpLpS[1]->cCaption(SlopeName(s.names, p.Elem(param::OutputLpSlope, o)));
    // HP and LP frequencies are shown as plain integers, without Number's formatting.
    f.UCTextHpLpF[0]->Text(QString::number(p.Word(param::OutputHpFreqHigh, param::OutputHpFreqLow, 0, o)));
    f.UCTextHpLpF[1]->Text(QString::number(p.Word(param::OutputLpFreqHigh, param::OutputLpFreqLow, 0, o)));
    const int eqOn = p[param::OutputEqOnMask.record];
    f.UCBtnOutEqByp->eStatus(static_cast<short>(Bit(eqOn, o) ? 0 : 1), TableEntry(offOn, Bit(eqOn, o) ? 0 : 1));
    const int firOn = p[param::OutputFirOnMask.record];
    f.UCBtnFirByp[1]->eStatus(static_cast<short>(Bit(firOn, o) ? 0 : 1), TableEntry(offOn, Bit(firOn, o) ? 0 : 1));
}

} // namespace olvo
