/*
 * Connects the editor form's channel controls to the channel handlers, and gives those handlers
 * EditorChannelView to write values back. The view maps abstract buttons, faders, blocks, routing
 * cells and labels onto the form's members, and each of its Set methods leaves a null control
 * alone. It draws routing lines from the per-slot anchor heights in the editor state.
 * ConnectChannelControls wires each control signal to a handler call and reads the slot through
 * the given function at each event, so one set of connections serves whichever slot is current.
 */
#include "editor/EditorChannelSeam.h"

#include "channel/ChannelHandlers.h"
#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorHost.h"
#include "editor/EditorValues.h"
#include "editor/StripBlocks.h"
#include "shell/ProcessorContext.h"

#include <QCursor>

namespace olvo {

namespace {

// Casts an int index to the size_t that the form's arrays and the anchor tables take.
size_t At(int i) { return static_cast<size_t>(i); }


// Arrayed buttons use item through ItemOf, while single buttons ignore it. An unlisted value gives
// nullptr, which both callers treat as no control.
UCButton* ButtonOf(EditorForm& f, ChannelButton button, int item)
{
    switch (button) {
    case ChannelButton::Mute: return ItemOf(f.UCBtnMute, item);
    case ChannelButton::Polarity: return f.UCBtnPolarity;
    case ChannelButton::GateBypass: return f.UCBtnNGByp;
    case ChannelButton::LoudnessBypass: return f.UCBtnLFByp;
    case ChannelButton::LoudnessSpeed: return ItemOf(f.UCBtnAtkRel, item);
    case ChannelButton::CompBypass: return ItemOf(f.UCBtnCmpByp, item);
    case ChannelButton::LimiterBypass: return f.UCBtnLimByp;
    case ChannelButton::HardLimitAttack: return f.UCBtnHLim;
    case ChannelButton::DelayUnit: return ItemOf(f.UCBtnDelayUnit, item);
    case ChannelButton::Link: return ItemOf(f.UCBtnLink, item);
    case ChannelButton::GainLink: return ItemOf(f.UCBtnLinkGain, item);
    }
    return nullptr;
}

// Same scheme as ButtonOf: only the hard-limit fader is single and ignores item.
ValueBoxFader* FaderOf(EditorForm& f, ChannelFader fader, int item)
{
    switch (fader) {
    case ChannelFader::Gain: return ItemOf(f.UCSliderGain, item);
    case ChannelFader::Gate: return ItemOf(f.UCSliderNG, item);
    case ChannelFader::Loudness: return ItemOf(f.UCSliderLF, item);
    case ChannelFader::Compressor: return ItemOf(f.UCSliderCMP, item);
    case ChannelFader::Limiter: return ItemOf(f.UCSliderLim, item);
    case ChannelFader::HardLimit: return f.UCSliderHLim;
    }
    return nullptr;
}

// A channel colour value (red in the low byte).
QColor ColourOf(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

} // namespace

// The view keeps references only, so the form, context and state must outlive it; slot_ fixes
// which slot's anchors and parameters it reads.
EditorChannelView::EditorChannelView(EditorForm& form, ProcessorContext& context, const EditorState& state, int slot)
    : f_(form), context_(context), state_(state), slot_(slot)
{
}

void EditorChannelView::SetButton(ChannelButton button, int item, int state, const QString& caption)
{
    if (UCButton* b = ButtonOf(f_, button, item)) {
        // The state becomes the button's status as a short, shown with the caption.
        b->eStatus(static_cast<short>(state), caption);
    }
}

void EditorChannelView::SetButtonEnabled(ChannelButton button, int item, bool enabled)
{
    if (UCButton* b = ButtonOf(f_, button, item)) {
        b->eEnabled(enabled);
    }
}

void EditorChannelView::SetFader(ChannelFader fader, int item, int position, const QString& text)
{
    if (ValueBoxFader* v = FaderOf(f_, fader, item)) {
        v->Value(static_cast<short>(position), text);
    }
}

void EditorChannelView::SetBlockMute(int channel, int muted)
{
    // Channels 0..3 are input blocks and 4 and above are output blocks, so channel 6 selects
    // output block 2. The mute status and an "M" caption go to the block.
    ChannelBlockBase* block = channel < 4 ? static_cast<ChannelBlockBase*>(ItemOf(f_.UCBlockInp, channel))
                                          : ItemOf(f_.UCBlockOut, channel - 4);
    if (block) {
        block->cCaption(static_cast<short>(muted), QStringLiteral("M"));
    }
}

// The editor has no group gain labels yet.
void EditorChannelView::SetGroupGainLabel(int, const QString&) {}
void EditorChannelView::SetGroupGainLabelVisible(bool) {}

void EditorChannelView::SetLimiterVolts(const QString& caption)
{
    if (f_.LabelThrLimVolt) {
        f_.LabelThrLimVolt->SetCaption(caption);
    }
}

void EditorChannelView::SetDelayCoarse(int ms)
{
    if (f_.UCUpDownDlyA) {
        // The coarse and fine values are narrowed to short for the up-down controls.
        f_.UCUpDownDlyA->SetValues(static_cast<short>(ms));
    }
}

void EditorChannelView::SetDelayFine(int samples)
{
    if (f_.UCUpDownDlyF) {
        f_.UCUpDownDlyF->SetValues(static_cast<short>(samples));
    }
}

void EditorChannelView::SetDelayText(const QString& text)
{
    if (f_.TextDly) {
        f_.TextDly->setText(text);
    }
}

void EditorChannelView::SetEqModeCaption(int item, const QString& caption)
{
    if (UCCombo* combo = ItemOf(f_.UCComboEqMode, item)) {
        combo->cCaption(caption);
    }
}

// These are the input-to-output routing cells; SetOutputSumCell below writes the output-to-output
// grid.
void EditorChannelView::SetRoutingCell(int cell, int value, int on)
{
    if (UCRout* r = ItemOf(f_.UCRoutOut, cell)) {
        r->SetValues(static_cast<short>(value), static_cast<short>(on));
    }
}

void EditorChannelView::SetOutputSumCell(int cell, int value, int on)
{
    if (UCRout* r = ItemOf(f_.UCRoutOutOut, cell)) {
        r->SetValues(static_cast<short>(value), static_cast<short>(on));
    }
}

void EditorChannelView::DrawRoutingLines(std::span<const MatrixLine> lines)
{
    // Both ends come from this slot's anchor heights. Each line runs from the input row of l.from
    // to the output row of l.to, with -1 as its second field.
    const auto& inY = state_.anchors.RoutInY.at(At(slot_));
    const auto& outY = state_.anchors.RoutOutY.at(At(slot_));
    std::vector<PictureLine> drawn;
    for (const MatrixLine& l : lines) {
        drawn.push_back({inY.at(At(l.from)), -1, outY.at(At(l.to)), ColourOf(l.colour)});
    }
    // Picture 1 takes the input-to-output lines and picture 2 the output sums; the vector is moved
    // in.
    SetPictureLines(f_.PicRoutInOut[1], std::move(drawn));
}

void EditorChannelView::DrawOutputSumLines(std::span<const MatrixLine> lines)
{
    const auto& outY = state_.anchors.RoutOutY.at(At(slot_));
    // Output-sum lines join two output rows and carry the left edge of the first output label, or
    // -1 when that label is missing.
    const double labelsLeft = f_.Label200[4] ? Left(f_.Label200[4]) : -1;
    std::vector<PictureLine> drawn;
    for (const MatrixLine& l : lines) {
        drawn.push_back({outY.at(At(l.from)), labelsLeft, outY.at(At(l.to)), ColourOf(l.colour)});
    }
    SetPictureLines(f_.PicRoutInOut[2], std::move(drawn));
}

void EditorChannelView::SetOutputLabel(int output, const OutputLabelLook& look)
{
    // Output labels start at index 4 of Label200, so output 0 is label 4.
    SkinLabel* label = ItemOf(f_.Label200, 4 + output);
    if (!label) {
        return;
    }
    label->SetCaption(look.caption);
    label->SetTextColour(ColourOf(look.colour));
    label->setToolTip(look.toolTip);
    // Pointer code 14 gives the what's-this cursor; any other value gives the arrow.
    label->setCursor(look.mousePointer == 14 ? Qt::WhatsThisCursor : Qt::ArrowCursor);
}

void EditorChannelView::RefreshInputEq(int input)
{
    // Strip blocks are refreshed first from the slot's parameters. The value sources then gather
    // this slot's names, anchors, input and output counts and delay unit word for
    // ShowChannelValues.
    const ParameterRecord& params = context_.session.Parameters(slot_);
    RefreshStripBlocks(f_, params, input, context_.language.names.offOnNames);
    const ValueSources sources{params,
                               context_.language.names,
                               state_.anchors,
                               slot_,
                               context_.session.Devices().GetInputCount(slot_),
                               context_.session.Devices().GetOutputCount(slot_),
                               context_.session.Work(slot_).DelayUnitWord};
    ShowChannelValues(f_, sources, input);
}

void ConnectChannelControls(EditorForm& f, QObject* owner, ChannelHandlers& h, const std::function<int()>& slot,
                            const std::function<void(int slot, ChannelShow what)>& redraw)
{
    // Thirteen mute buttons and gain faders share index k, and each one is connected only where
    // present.
    for (int k = 0; k < 13; ++k) {
        if (f.UCBtnMute[At(k)]) {
            // Every lambda captures h by reference and a copy of slot, so the handlers must
            // outlive owner's connections, and the slot is looked up at click time.
            QObject::connect(f.UCBtnMute[At(k)], &ButtonBase::Click, owner, [&h, slot, k] { h.MuteButtonClick(slot(), k); });
        }
        if (f.UCSliderGain[At(k)]) {
            QObject::connect(f.UCSliderGain[At(k)], &ValueBoxFader::SliderValueChanged, owner,
                             [&h, slot, k](short v) { h.GainFaderMoved(slot(), k, v); });
            QObject::connect(f.UCSliderGain[At(k)], &ValueBoxFader::TextKeyPress, owner,
                             [&h, slot, k](const QString& text) { h.GainTyped(slot(), k, text); });
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Input block i reports channel i and output block k reports channel 4 + k, the same
        // numbering SetBlockMute uses.
        QObject::connect(f.UCBlockInp[At(i)], &ChannelBlockBase::MuteClick, owner, [&h, slot, i] { h.BlockMuteClick(slot(), i); });
    }
    for (int k = 0; k < 8; ++k) {
        QObject::connect(f.UCBlockOut[At(k)], &ChannelBlockBase::MuteClick, owner,
                         [&h, slot, k] { h.BlockMuteClick(slot(), 4 + k); });
    }
    QObject::connect(f.UCBtnPolarity, &ButtonBase::Click, owner, [&h, slot] { h.PolarityClick(slot()); });
    for (int c = 0; c < 12; ++c) {
        if (f.UCBtnLink[At(c)]) {
            QObject::connect(f.UCBtnLink[At(c)], &ButtonBase::Click, owner, [&h, slot, c] { h.LinkClick(slot(), c); });
        }
    }
    for (int s = 0; s < 2; ++s) {
        if (f.UCBtnLinkGain[At(s)]) {
            QObject::connect(f.UCBtnLinkGain[At(s)], &ButtonBase::Click, owner,
                             [&h, slot, s] { h.GainLinkClick(slot(), s); });
        }
    }

    // Runs over each dynamics fader array to its own size, skipping null items, and tags every
    // event with the control kind and index.
    auto faders = [&](auto& items, DynamicsControl control) {
        for (int k = 0; k < static_cast<int>(items.size()); ++k) {
            if (!items[At(k)]) {
                continue;
            }
            QObject::connect(items[At(k)], &ValueBoxFader::SliderValueChanged, owner,
                             [&h, slot, control, k](short v) { h.DynamicsFaderMoved(slot(), control, k, v); });
            QObject::connect(items[At(k)], &ValueBoxFader::TextKeyPress, owner,
                             [&h, slot, control, k](const QString& text) { h.DynamicsTyped(slot(), control, k, text); });
        }
    };
    faders(f.UCSliderNG, DynamicsControl::Gate);
    faders(f.UCSliderLF, DynamicsControl::Loudness);
    faders(f.UCSliderCMP, DynamicsControl::Compressor);
    faders(f.UCSliderLim, DynamicsControl::Limiter);
    auto bypass = [&](UCButton* button, DynamicsControl control, int item) {
        if (button) {
            QObject::connect(button, &ButtonBase::Click, owner,
                             [&h, slot, control, item] { h.DynamicsBypassClick(slot(), control, item); });
        }
    };
    bypass(f.UCBtnNGByp, DynamicsControl::Gate, 0);
    bypass(f.UCBtnLFByp, DynamicsControl::Loudness, 0);
    // The compressor has two bypass buttons, items 0 and 1; every other dynamics bypass is item 0.
    bypass(f.UCBtnCmpByp[0], DynamicsControl::Compressor, 0);
    bypass(f.UCBtnCmpByp[1], DynamicsControl::Compressor, 1);
    bypass(f.UCBtnLimByp, DynamicsControl::Limiter, 0);
    for (int j = 0; j < 3; ++j) {
        UCButton* speed = f.UCBtnAtkRel[At(j)];
        QObject::connect(speed, &ButtonBase::Click, owner,
                         [&h, slot, j, speed] { h.LoudnessSpeedClick(slot(), j, speed->myStatus() != 0); });
    }

    for (int u = 0; u < 2; ++u) {
        QObject::connect(f.UCBtnDelayUnit[At(u)], &ButtonBase::Click, owner, [&h, slot, u] { h.DelayUnitClick(slot(), u); });
    }
    QObject::connect(f.UCUpDownDlyF, &UpDownBase::UpDownClick, owner,
                     [&h, slot](short, short value) { h.DelayFineChanged(slot(), value); });
    QObject::connect(f.UCUpDownDlyA, &UpDownBase::UpDownClick, owner,
                     [&h, slot](short, short value) { h.DelayCoarseChanged(slot(), value); });
    NumericLineEdit* delayBox = f.TextDly;
    // The slot is read once so the handler and any redraw use the same one; when DelayTyped
    // returns false, the delay text of that slot is redrawn.
    QObject::connect(delayBox, &NumericLineEdit::EnterPressed, owner, [&h, slot, delayBox, redraw] {
        const int s = slot();
        if (!h.DelayTyped(s, delayBox->text())) {
            redraw(s, ChannelShow::DelayText);
        }
    });

    // There are 32 routing cells and 64 output-sum cells, each sending both its on state and its
    // gain.
    for (int n = 0; n < 32; ++n) {
        QObject::connect(f.UCRoutOut[At(n)], &UCRout::StateChanged, owner,
                         [&h, slot, n](short on) { h.RoutingCellSwitched(slot(), n, on); });
        QObject::connect(f.UCRoutOut[At(n)], &UCRout::GainChanged, owner,
                         [&h, slot, n](short gain) { h.RoutingCellGain(slot(), n, gain); });
    }
    for (int n = 0; n < 64; ++n) {
        QObject::connect(f.UCRoutOutOut[At(n)], &UCRout::StateChanged, owner,
                         [&h, slot, n](short on) { h.OutputSumCellSwitched(slot(), n, on); });
        QObject::connect(f.UCRoutOutOut[At(n)], &UCRout::GainChanged, owner,
                         [&h, slot, n](short gain) { h.OutputSumCellGain(slot(), n, gain); });
    }
}

} // namespace olvo
