/*
 * Implements the editor's EQ view, which writes band looks, button states, labels, crossover
 * captions and frame visibility onto the form, and connects the form's EQ controls to EqHandlers.
 * The view methods skip any widget the form lacks, and they change visibility, enabled state and
 * knob pictures only when the value differs. ConnectEqControls wires the typed boxes, the Q arrows
 * with one shared repeat timer, the bypass labels, the gain knobs with their mouse drag and
 * keyboard-driven slider, and the flat, bypass and latency buttons. Each connection calls slot()
 * at event time, so input always goes to the device the editor shows at that moment.
 */
#include "editor/EditorEqSeam.h"

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorHost.h"
#include "channel/EqHandlers.h"

#include <QKeyEvent>
#include <QTimer>

#include <memory>

namespace olvo {

namespace {

// A plain cast for indexing the form's arrays; it checks no range, so callers keep the index in
// bounds.
size_t At(int i) { return static_cast<size_t>(i); }


template <typename T>
void SetText(T* box, const QString& text)
{
    if (box) {
        box->setText(text);
    }
}

void SetCaption(SkinLabel* label, const QString& caption)
{
    if (label) {
        label->SetCaption(caption);
    }
}

// Unpacks a colour stored with red in the low byte, green in the next and blue in the third;
// 0x0000FF gives pure red (255, 0, 0).
QColor Colour(uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Visibility, enabled state and pictures are written only when they differ:
// a drag shows its band at every step.
void Show(QWidget* w, bool visible)
{
    // isHidden() equal to `visible` means the widget is in the opposite state; a shown widget is
    // raised above overlapping siblings such as the label it stands in for.
    if (w && w->isHidden() == visible) {
        w->setVisible(visible);
        if (visible) {
            w->raise();
        }
    }
}

void Enable(QWidget* w, bool enabled)
{
    if (w && w->isEnabled() != enabled) {
        w->setEnabled(enabled);
    }
}

void Paint(EditorFrame* shape, uint32_t border, uint32_t fill)
{
    if (shape) {
        shape->SetBorder(Colour(border));
        shape->SetFill(Colour(fill));
    }
}

template <size_t N>
void ShowBand(PeqStrips<N>& s, int band, const PeqBandLook& look)
{
    // A band outside the strip's N bands is ignored.
    if (band < 0 || band >= static_cast<int>(N)) {
        return;
    }
    const size_t b = At(band);
    SetText(s.TextPeqGain[b], look.gainText);
    SetText(s.TextPeqFreq[b], look.freqText);
    SetText(s.TextPeqQ[b], look.qText);
    SetText(s.TextPeqBw[b], look.bwText);
    SetCaption(s.LabelPeqsByp[b], look.bypassCaption);
    SetCaption(s.LabelPeqType[b], look.typeCaption);
    Paint(s.ShapePeqsByp[b], look.bypassBorder, look.bypassFill);
    Paint(s.ShapePeqType[b], look.typeBorder, look.typeFill);
    if (SkinLabel* knob = s.ImgEQGain[b]) {
        SetTop(knob, look.knobTop);
        // A negative picture leaves the knob alone; the last picture set is kept as a widget
        // property so that SetPicture runs only on a change.
        if (look.knobPicture >= 0 && knob->property(kKnobPictureProperty).toInt() != look.knobPicture) {
            knob->SetPicture(PeqKnobPicture(look.knobPicture));
            knob->setProperty(kKnobPictureProperty, look.knobPicture);
        }
    }
    // hasQ and hasGain have three states: negative leaves visibility as it is, 1 shows the edit
    // boxes (and the Q arrows), and 0 shows the placeholder labels in their place.
    if (look.hasQ >= 0) {
        const bool q = look.hasQ == 1;
        Show(s.TextPeqQ[b], q);
        Show(s.LabelPeqQ[b], !q);
        Show(s.TextPeqBw[b], q);
        Show(s.LabelPeqBW[b], !q);
        Show(s.ImageUpdown[b], q);
        Show(s.LabelQDn[b], q);
        Show(s.LabelQUp[b], q);
    }
    if (look.hasGain >= 0) {
        const bool gain = look.hasGain == 1;
        Show(s.TextPeqGain[b], gain);
        Show(s.LabelPeqGain[b], !gain);
        // Without gain, the slider and knob are disabled rather than hidden.
        Enable(s.Slider2[b], gain);
        Enable(s.ImgEQGain[b], gain);
    }
}

// The two single buttons ignore `item`; an enum value not listed yields null, and the caller then
// does nothing.
UCButton* ButtonOf(EditorForm& f, EqButton button, int item)
{
    switch (button) {
    case EqButton::InputEqBypass: return ItemOf(f.UCBtnInpEqByp, item);
    case EqButton::OutputEqBypass: return f.UCBtnOutEqByp;
    case EqButton::FirBypass: return ItemOf(f.UCBtnFirByp, item);
    case EqButton::LowLatency: return f.UCBtnLatency;
    }
    return nullptr;
}

} // namespace

void EditorEqView::ShowPeqBand(bool output, int band, const PeqBandLook& look)
{
    if (output) {
        ShowBand(f_.Out, band, look);
    } else {
        ShowBand(f_.Inp, band, look);
    }
}

void EditorEqView::SetEqButton(EqButton button, int item, int state, const QString& caption)
{
    if (UCButton* b = ButtonOf(f_, button, item)) {
        b->eStatus(static_cast<short>(state), caption);
    }
}

void EditorEqView::SetEqLabel(EqLabel label, int item, const QString& caption)
{
    switch (label) {
    case EqLabel::InputFirInfo: SetCaption(ItemOf(f_.LabelinpFIrInfoIn, item), caption); break;
    case EqLabel::OutputFirInfo: SetCaption(ItemOf(f_.LabelInfoFir, item), caption); break;
    case EqLabel::XoverLatency: SetCaption(f_.LabelLatency, caption); break;
    case EqLabel::FirLatency: break;  // the form has no FIR latency label yet
    }
}

void EditorEqView::SetXoverFrequency(int section, const QString& text)
{
    if (UCShapeTextCtrl* box = ItemOf(f_.UCTextHpLpF, section)) {
        box->Text(text);
    }
}

void EditorEqView::SetXoverSlope(int section, const QString& caption)
{
    if (UCCombo* combo = ItemOf(f_.UCComboHpLpS, section)) {
        combo->cCaption(caption);
    }
}

void EditorEqView::SetXoverModeCaption(const QString& caption)
{
    if (f_.UCComboXoverMode) {
        f_.UCComboXoverMode->cCaption(caption);
    }
}

// The position arguments are ignored; only the frame with the enum's index is shown or hidden.
void EditorEqView::PlaceXoverFrame(XoverFrame frame, bool visible, int, int)
{
    // The parameter panel lays its frames out itself; the commands decide only what shows.
    if (EditorFrame* f = ItemOf(f_.FramePar, static_cast<int>(frame))) {
        f->setVisible(visible);
    }
}

void EditorEqView::SetLowLatencyVisible(bool visible, int)
{
    if (f_.UCBtnLatency) {
        f_.UCBtnLatency->setVisible(visible);
    }
    if (f_.LabelLatency) {
        f_.LabelLatency->setVisible(visible);
    }
    // The first Label8 entry is shown and hidden together with the latency button and its label.
    if (SkinLabel* title = f_.Label8[0]) {
        title->setVisible(visible);
    }
}

void EditorEqView::SetFirLatencyVisible(bool) {}

void EditorEqView::SetUpperOutputBandsVisible(bool visible)
{
    // Only bands from 4 up to kOutputBands change; bands 0..3 stay as they are.
    for (int k = 4; k < kOutputBands; ++k) {
        if (EditorFrame* frame = f_.Out.Frame[At(k)]) {
            frame->setVisible(visible);
        }
    }
}

namespace {

// The band's slider: it takes the keyboard (arrow keys one position, page
// keys five) and its focus lights the knob.
class GainSliderKeys final : public QObject {
public:
    // Parented to the slider it filters, so the filter is deleted along with the slider.
    GainSliderKeys(QObject* parent, EqHandlers& h, std::function<int()> slot, int band)
        : QObject(parent), h_(h), slot_(std::move(slot)), band_(band)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn: h_.SliderFocus(slot_(), band_, true); break;
        case QEvent::FocusOut: h_.SliderFocus(slot_(), band_, false); break;
        case QEvent::KeyPress: {
            // A mapped key is consumed by returning true, so the slider does not also act on it;
            // unmapped keys and all other events pass on.
            const int steps = Steps(static_cast<QKeyEvent*>(event)->key());
            if (steps != 0) {
                h_.SliderStep(slot_(), band_, steps);
                return true;
            }
            break;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Maps a key to a signed step count; for example Page Down gives -5, and any unlisted key
    // gives 0, meaning not handled.
    static int Steps(int key)
    {
        switch (key) {
        case Qt::Key_Up: case Qt::Key_Right: return 1;
        case Qt::Key_Down: case Qt::Key_Left: return -1;
        case Qt::Key_PageUp: return 5;
        case Qt::Key_PageDown: return -5;
        default: return 0;
        }
    }

    EqHandlers& h_;
    std::function<int()> slot_;
    int band_;
};

// One instance is shared through a shared_ptr by every Q arrow on both strip sets and by the timer
// tick, so the last successful press decides the band and direction that repeat.
struct QRepeat {
    QTimer* timer = nullptr;
    int band = 0;
    bool up = false;
};

template <size_t N>
void ConnectBands(PeqStrips<N>& s, QObject* owner, EqHandlers& h, const std::function<int()>& slot,
                  const std::shared_ptr<QRepeat>& repeat)
{
    for (int k = 0; k < static_cast<int>(N); ++k) {
        const size_t b = At(k);
        if (NumericLineEdit* box = s.TextPeqGain[b]) {
            QObject::connect(box, &NumericLineEdit::EnterPressed, owner,
                             [&h, slot, k, box] { h.GainTyped(slot(), k, box->text()); });
        }
        if (NumericLineEdit* box = s.TextPeqFreq[b]) {
            QObject::connect(box, &NumericLineEdit::EnterPressed, owner,
                             [&h, slot, k, box] { h.FrequencyTyped(slot(), k, box->text()); });
        }
        if (NumericLineEdit* box = s.TextPeqQ[b]) {
            // The last argument tells QTyped which box the text came from: false for the Q box,
            // true for the bandwidth box.
            QObject::connect(box, &NumericLineEdit::EnterPressed, owner,
                             [&h, slot, k, box] { h.QTyped(slot(), k, box->text(), false); });
        }
        if (NumericLineEdit* box = s.TextPeqBw[b]) {
            QObject::connect(box, &NumericLineEdit::EnterPressed, owner,
                             [&h, slot, k, box] { h.QTyped(slot(), k, box->text(), true); });
        }
        // A press steps once; held, the shared timer steps again every
        // 150 ms until the release (idling at the limit). A press at the
        // limit starts nothing.
        for (const bool up : {true, false}) {
            SkinLabel* arrow = up ? s.LabelQUp[b] : s.LabelQDn[b];
            // Without the form's repeat timer, the arrows are left unconnected.
            if (!arrow || !repeat) {
                continue;
            }
            QObject::connect(arrow, &SkinLabel::MouseDown, owner,
                             [&h, slot, k, up, repeat](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) {
                                 // QStep reports whether a step was made; the band and direction
                                 // are recorded before the timer starts so the first tick repeats
                                 // this press.
                                 if (h.QStep(slot(), k, up)) {
                                     repeat->band = k;
                                     repeat->up = up;
                                     repeat->timer->start(150);
                                 }
                             });
            // Any release on either arrow stops the shared timer.
            QObject::connect(arrow, &SkinLabel::MouseUp, owner,
                             [repeat](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { repeat->timer->stop(); });
        }
        if (SkinLabel* bypass = s.LabelPeqsByp[b]) {
            QObject::connect(bypass, &SkinLabel::Clicked, owner, [&h, slot, k] { h.PeqBypassClick(slot(), k); });
        }
        EditorFrame* slider = s.Slider2[b];
        if (slider) {
            // StrongFocus lets the slider take focus from both clicks and Tab, so that the filter
            // receives its key presses.
            slider->setFocusPolicy(Qt::StrongFocus);
            slider->installEventFilter(new GainSliderKeys(slider, h, slot, k));
        }
        if (SkinLabel* knob = s.ImgEQGain[b]) {
            QObject::connect(knob, &SkinLabel::DoubleClicked, owner, [&h, slot, k] { h.KnobDoubleClick(slot(), k); });
            QObject::connect(knob, &SkinLabel::MouseDown, owner,
                             [&h, slot, k, slider](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
                                 // The press point is converted to twips for the handler, and
                                 // focus moves to the slider so the keys then step this band.
                                 h.KnobPressed(slot(), k, PixelsToTwips(at.y()));
                                 if (slider) {
                                     slider->setFocus(Qt::MouseFocusReason);
                                 }
                             });
            // The knob follows the hand at once; the band goes out as the
            // device keeps up.
            QObject::connect(knob, &SkinLabel::MouseMove, owner,
                             [&h, slot, k, knob](Qt::MouseButtons buttons, Qt::KeyboardModifiers, QPointF at) {
                                 // Moves with no button held are only hovering, not a drag.
                                 if (buttons == Qt::NoButton) {
                                     return;
                                 }
                                 // KnobMoved returns the knob's new top, computed from its current
                                 // top and the pointer position, and the knob is moved to it at
                                 // once.
                                 SetTop(knob, h.KnobMoved(slot(), k, Top(knob), PixelsToTwips(at.y())));
                             });
            QObject::connect(knob, &SkinLabel::MouseUp, owner,
                             [&h, slot](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { h.KnobReleased(slot()); });
        }
    }
}

} // namespace

void ConnectEqControls(EditorForm& f, QObject* owner, EqHandlers& h, const std::function<int()>& slot)
{
    // repeat stays null when the form has no timer, which leaves the Q arrows unconnected in
    // ConnectBands.
    std::shared_ptr<QRepeat> repeat;
    if (f.TimerUpDwon) {
        repeat = std::make_shared<QRepeat>();
        repeat->timer = f.TimerUpDwon;
        QObject::connect(f.TimerUpDwon, &QTimer::timeout, owner,
                         [&h, slot, repeat] { h.QStep(slot(), repeat->band, repeat->up); });
    }
    ConnectBands(f.Inp, owner, h, slot, repeat);
    ConnectBands(f.Out, owner, h, slot, repeat);
    // The helper captures by reference but runs only inside this function; the connection itself
    // copies slot and the action, and it passes the slot current at click time.
    auto click = [&](UCButton* button, std::function<void(int)> action) {
        if (button) {
            QObject::connect(button, &ButtonBase::Click, owner, [slot, action] { action(slot()); });
        }
    };
    // The counts below (two input flat buttons, four input bypass buttons, three FIR bypass
    // buttons) fix the indices passed to the handlers and must fit the form's arrays.
    for (int i = 0; i < 2; ++i) {
        click(f.UCBtnInpEqFlat[At(i)], [&h, i](int s) { h.InputEqFlatClick(s, i); });
    }
    for (int i = 0; i < 4; ++i) {
        click(f.UCBtnInpEqByp[At(i)], [&h, i](int s) { h.InputEqBypassClick(s, i); });
    }
    click(f.UCBtnOutEqFlat, [&h](int s) { h.OutputEqFlatClick(s); });
    click(f.UCBtnOutEqByp, [&h](int s) { h.OutputEqBypassClick(s); });
    for (int i = 0; i < 3; ++i) {
        click(f.UCBtnFirByp[At(i)], [&h, i](int s) { h.FirBypassClick(s, i); });
    }
    click(f.UCBtnLatency, [&h](int s) { h.LowLatencyClick(s); });
    for (int side = 0; side < 2; ++side) {
        if (UCShapeTextCtrl* box = f.UCTextHpLpF[At(side)]) {
            // A box that rejects its text reports a bare return and restores itself.
            QObject::connect(box, &TextBoxBase::KeyPress, owner, [&h, slot, side](const QString& text) {
                // Any other text reported by the box is passed to the handler for that crossover
                // side.
                if (text != QStringLiteral("\r")) {
                    h.XoverFrequencyTyped(slot(), side, text);
                }
            });
        }
    }
}

} // namespace olvo
