// The AEQ page's options: the correction type, its switches and FIR
// boxes, Max Boost and the IIR count.
#include "wizard/correction/AeqPage.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/AtomicFile.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "wizard/correction/AeqPageShared.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridRowOps.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/correction/IrWindowPanel.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/plots/TraceCatalog.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

using namespace aeqpage;

// Shows the working FIR's taps and latency, then refreshes the type panel; TapsEntered and
// LatencyEntered both end here after changing the FIR.
void AeqPage::ShowFirBoxes()
{
    WizardForm& f = window_.Form();
    const aeq::AeqFir& fir = Owner().Working().fir;
    PutText(f.TextTaps, QString::number(fir.Taps));
    // The engine's latency while it chooses it, the user's otherwise.
    PutText(f.TextLatency, FormatNumber(fir.AutoLatency ? Owner().LatencyText() : aeq::RoundDecimals(fir.Latency, 2)));
    ShowTypeState();
}

void AeqPage::ShowIirState()
{
    WizardForm& f = window_.Form();
    // IirStepped returns at once while nrIirGuard is set, so writing the spinner here is not taken
    // as a user step that would write the count back.
    nrIirGuard = true;
    const int count = Owner().Working().iir.IirCount;
    PutText(f.TextnFilterIIR, QString::number(count));
    f.UCUpDownnFilterIIR->SetValues(static_cast<short>(count));
    nrIirGuard = false;
    ShowResetUnusedOption();
}

void AeqPage::ShowResetUnusedOption()
{
    WizardForm& f = window_.Form();
    // Only the value 1 counts as on; the picture is at least kCheckPixels wide.
    const bool on = Owner().ResetUnusedFilters() == 1;
    f.ImgOptionIIR->SetPicture(CheckImage(on, std::max(f.ImgOptionIIR->width(), kCheckPixels)));
    f.LabelOptionIIR->SetTextColour(on ? kOrange : kLightGrey);
}

CorrectionTypeRules AeqPage::Rules() const
{
    // Every handler builds fresh rules from the working state and runs one rule on them. ApplyStep
    // then writes back only what the step marks as changed.
    const aeq::Param& w = context_.aeqState.Working();
    return CorrectionTypeRules({w.CorrectionType, w.magnCorr.On, w.phaseCorr.On, w.fir});
}

void AeqPage::ShowTypeState()
{
    WizardForm& f = window_.Form();
    const CorrectionTypeView v = Rules().View();
    // The label whose index equals chosenType is orange; the other type labels are dark.
    for (int k = 0; k < 3; ++k) {
        f.LabelSelCorr[static_cast<size_t>(k)]->SetBackColour(k == v.chosenType ? kOrange : kDarkFill);
    }
    Check(f.ImgOptionCorr[0], f.LabelOptionCorr[0], v.magnChecked, true, kOrange, kLightGrey);
    Check(f.ImgOptionCorr[1], f.LabelOptionCorr[1], v.phaseChecked, v.phaseEnabled, kOrange, kLightGrey);
    // The check picture of these captions is found through their olvoCheckPicture property, not
    // through a form field.
    const auto picture = [](SkinLabel* caption) { return caption->property("olvoCheckPicture").value<SkinLabel*>(); };
    Check(picture(f.LabelCheckMinPhase), f.LabelCheckMinPhase, v.minPhaseChecked, v.minPhaseEnabled, kOrange, kLightGrey);
    Check(picture(f.LabelCheckLinearPhase), f.LabelCheckLinearPhase, v.linearPhaseChecked, v.linearPhaseEnabled, kOrange,
          kLightGrey);
    f.LabelAutoLatency->SetBackColour(v.autoLatencyOn ? kOrange : kDarkFill);
    Check(picture(f.LabelCheckMinLatency), f.LabelCheckMinLatency, v.minLatencyChecked, v.goalsEnabled, kOrange,
          kLightGrey);
    Check(picture(f.LabelCheckMinError), f.LabelCheckMinError, v.minErrorChecked, v.goalsEnabled, kOrange, kLightGrey);
    const aeq::DeviceViewRecord& view = Owner().DeviceView();
    const bool shown[2] = {view.showMagnBands, view.showPhaseBands};
    for (int k = 0; k < 2; ++k) {
        f.UCLabelShow[static_cast<size_t>(k)]->eStatus(shown[k] ? 1 : 0, context_.texts.show);
    }
}

// ---- type, switches and FIR ----

void AeqPage::ApplyStep(const RuleStep& step, const CorrectionTypeRules& rules)
{
    // A refused step only shows its message: no working value changes and the panel is not
    // redrawn.
    if (step.refused) {
        ShowMessage(context_.language.Text(QString::fromStdString(step.refused->promptKey)),
                    QString::fromStdString(step.refused->title), MessageIcon::Exclamation);
        return;
    }
    // rules is taken by reference, so Current is the state after the rule ran, not the one Rules()
    // built.
    const CorrectionTypeRules::State& s = rules.Current();
    AeqWorkStateOwner& o = Owner();
    if (step.magnChanged) {
        aeq::Correction c = o.Working().magnCorr;
        c.On = s.magnOn;
        o.SetMagnCorr(c);
    }
    if (step.phaseChanged) {
        aeq::Correction c = o.Working().phaseCorr;
        c.On = s.phaseOn;
        o.SetPhaseCorr(c);
    }
    // The engine holds what the panel shows: a FIR option the step changed
    // goes with it.
    if (step.firChanged) {
        o.SetFir(s.fir);
    }
    if (step.typeChanged) {
        o.SelectCorrectionType(s.type);
    }
    // Band cursors are hidden only when the step asks for it and they are currently shown. The
    // plots are then enabled whether or not a cursor actually changed.
    if (step.hideMagnCursors && o.DeviceView().showMagnBands) {
        o.SetShowCorrCursors(0, false);
    }
    if (step.hidePhaseCursors && o.DeviceView().showPhaseBands) {
        o.SetShowCorrCursors(1, false);
    }
    if (step.hideMagnCursors || step.hidePhaseCursors) {
        ForPlots([](int, AeqPlot& p) { p.SetUcPlotEnabled(true); });
    }
    ShowTypeState();
    LayoutAeqPanel();
}

void AeqPage::ChooseType(int index)
{
    CorrectionTypeRules rules = Rules();
    const auto capability = static_cast<ChannelCapability>(
        GetChannelAeqCapability(context_.ModelCode(), context_.link.channel, context_.Parameters()));
    const RuleStep step = rules.ChooseType(index, capability);
    ApplyStep(step, rules);
}

void AeqPage::ToggleCorrectionOption(int index)
{
    CorrectionTypeRules rules = Rules();
    const aeq::DeviceViewRecord& view = Owner().DeviceView();
    // Index 0 is the magnitude switch and any other index the phase switch; the rule is told
    // whether that switch's bands are shown.
    const RuleStep step = rules.ToggleCorrection(index, index == 0 ? view.showMagnBands : view.showPhaseBands);
    ApplyStep(step, rules);
}

void AeqPage::RunRule(RuleStep (CorrectionTypeRules::*rule)())
{
    CorrectionTypeRules rules = Rules();
    // Serves the rules that take no argument, called through a member pointer on a fresh rules
    // object.
    ApplyStep((rules.*rule)(), rules);
}

void AeqPage::TapsEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextTaps->text());
    // Unreadable text gives a warning, puts the working tap count back into the box and changes
    // nothing.
    if (!v) {
        WrongValue("StrTapslc", MessageIcon::None);
        PutText(f.TextTaps, QString::number(Owner().Working().fir.Taps));
        return;
    }
    const int maxTaps = GetChannelMaxFirTaps(context_.ModelCode(), context_.link.channel, context_.Parameters());
    CorrectionTypeRules rules = Rules();
    // LimitTaps also takes the latency box, falling back to the working latency when that text is
    // unreadable. Its result is stored directly, without ApplyStep, so no refusal message can
    // appear.
    const double latencyBox = ReadNumber(f.TextLatency->text()).value_or(Owner().Working().fir.Latency);
    rules.LimitTaps(*v, maxTaps, latencyBox);
    Owner().SetFir(rules.Current().fir);
    ShowFirBoxes();
}

void AeqPage::LatencyEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextLatency->text());
    if (!v) {
        WrongValue("StrLatencylc", MessageIcon::None);
        PutText(f.TextLatency, FormatNumber(aeq::RoundDecimals(Owner().Working().fir.Latency, 2)));
        return;
    }
    CorrectionTypeRules rules = Rules();
    ApplyStep(rules.EnterLatency(*v), rules);
    // The boxes are rewritten even after a refused step, so a rejected latency is replaced by the
    // working value.
    ShowFirBoxes();
}

// ---- Max Boost ----

void AeqPage::BoostStepped(int value)
{
    // updateGuard is set while BoostEntered moves the spinner, so that move does not set the boost
    // a second time.
    if (!updateGuard) {
        SetMaxBoost(value);
    }
}

void AeqPage::BoostEntered()
{
    WizardForm& f = window_.Form();
    const std::optional<double> v = ReadNumber(f.TextBoost->text());
    if (!v) {
        WrongValue("StrMaxBoostlc", MessageIcon::Exclamation);
        PutText(f.TextBoost, QString::number(f.UCUpDownBoost->UpDownVal()));
        return;
    }
    // Out-of-range input is clamped before rounding: 40 becomes 30 and -3 becomes 0.
    const int value = static_cast<int>(RoundHalfEven(std::clamp(*v, 0.0, 30.0)));
    updateGuard = true;
    f.UCUpDownBoost->SetValues(static_cast<short>(value));
    updateGuard = false;
    SetMaxBoost(value);
}

void AeqPage::SetMaxBoost(int value)
{
    PutText(window_.Form().TextBoost, QString::number(value));
    Owner().SetMaxBoost(value);
}

// ---- IIR ----

void AeqPage::ToggleResetUnused()
{
    // 1 minus the value flips 0 and 1.
    Owner().SetResetUnusedFilters(static_cast<int16_t>(1 - Owner().ResetUnusedFilters()));
    ShowResetUnusedOption();
}

void AeqPage::IirStepped(int value)
{
    if (nrIirGuard) {
        return;
    }
    WizardForm& f = window_.Form();
    const int m = GetChannelMaxIir(context_.ModelCode(), context_.link.channel, context_.Parameters());
    // A step above the channel's maximum m moves the spinner back to m under the guard. The count
    // is then read from the spinner, so with m at 10 a step to 12 stores 10.
    if (m < value) {
        nrIirGuard = true;
        f.UCUpDownnFilterIIR->SetValues(static_cast<short>(m));
        nrIirGuard = false;
    }
    aeq::AeqIir iir = Owner().Working().iir;
    iir.IirCount = f.UCUpDownnFilterIIR->UpDownVal();
    Owner().SetChannelMaxIir(m);
    Owner().SetIir(iir);
}

void AeqPage::IirEntered()
{
    WizardForm& f = window_.Form();
    // Only readability is checked here; SetLimitNrIIR reads the text again and does the limiting.
    if (!ReadNumber(f.TextnFilterIIR->text())) {
        WrongValue("StrNumberFilters", MessageIcon::Exclamation);
        PutText(f.TextnFilterIIR, QString::number(Owner().Working().iir.IirCount));
        return;
    }
    SetLimitNrIIR();
}

void AeqPage::SetLimitNrIIR()
{
    WizardForm& f = window_.Form();
    const int m = GetChannelMaxIir(context_.ModelCode(), context_.link.channel, context_.Parameters());
    double n = ReadNumber(f.TextnFilterIIR->text()).value_or(Owner().Working().iir.IirCount);
    // The count is kept within 1..m, with 1 winning: m at 8 turns 20 into 8 and 0 into 1, and a
    // maximum below 1 still gives 1.
    n = std::max(std::min(n, static_cast<double>(m)), 1.0);
    aeq::AeqIir iir = Owner().Working().iir;
    iir.IirCount = static_cast<int32_t>(RoundHalfEven(n));
    Owner().SetChannelMaxIir(m);
    Owner().SetIir(iir);
}

} // namespace olvo::wizard
