/*
 * Keeps the IR window boxes, the length label, the taper box with its spinner and the Auto Win
 * button in step with the working window object and the engine's automatic result. The constructor
 * wires the button, Enter in each box, the spinner and two owner signals: a reset refreshes the
 * button, and a result asking for it redraws the automatic window. Typed cuts and dragged markers
 * go through SetIrWindow, and typed or spun tapers through SetIrWindowTaper; both store the AEQ
 * mode's pair with the owner and redraw. Times are stored in seconds and shown in milliseconds.
 * page_.updateGuard is raised while the spinner is moved by code, so TaperStepped ignores that
 * echo.
 */
#include "wizard/correction/IrWindowPanel.h"

#include "aeq/ImpulseAnalysis.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/state/WizardContext.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

constexpr double kSampleTime = 0.0000208333333333333;

// A number as the panel shows a single: seven significant digits at most,
// no trailing zeros, the user's decimal separator.
QString SingleText(double value)
{
    // The round trip through float keeps single precision. For example, 12.5 gives "12.5", or
    // "12,5" with a decimal comma.
    QString s = QString::number(static_cast<double>(static_cast<float>(value)), 'g', 7);
    if (DecimalCommaFlag()) {
        s.replace(QLatin1Char('.'), QLatin1Char(','));
    }
    return s;
}

// Seconds to milliseconds at three decimals: 0.0123456 s is shown as 12.346.
QString Ms(double seconds) { return FormatNumber(aeq::RoundDecimals(seconds * 1000, 3)); }

void Put(QLineEdit* box, const QString& text)
{
    // Writing only on change keeps equal texts from resetting the box's edit state.
    if (box != nullptr && box->text() != text) {
        box->setText(text);
    }
}

void Refuse(const std::string& messageKey, const std::string& titleKey)
{
    ShowMessage(GetLanguageText(QString::fromStdString(messageKey)), GetLanguageText(QString::fromStdString(titleKey)),
                MessageIcon::Exclamation);
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

} // namespace

// The page is the Qt parent, so the panel is deleted with the page. Each cut box's lambda captures
// its own index k.
IrWindowPanel::IrWindowPanel(AeqPage& page) : QObject(&page), page_(page)
{
    WizardForm& f = page_.Window().Form();
    connect(f.UCLabelAutotIrCutWin, &ButtonBase::Click, this, &IrWindowPanel::ToggleAutoIrWindow);
    for (int k = 0; k < 2; ++k) {
        connect(Box(k), &QLineEdit::returnPressed, this, [this, k] { CutEntered(k); });
    }
    connect(f.TextTaper, &QLineEdit::returnPressed, this, &IrWindowPanel::TaperEntered);
    connect(f.UCUpDownTaper, &UpDownBase::UpDownClick, this, [this](short, short value) { TaperStepped(value); });
    AeqWorkStateOwner& o = page_.Owner();
    connect(&o, &AeqWorkStateOwner::WorkStateReset, this, &IrWindowPanel::ShowButton);
    connect(&o, &AeqWorkStateOwner::ResultsTaken, this, [this](const aeq::HandlerActions& act) {
        if (act.showAutoIrWindow) {
            ShowAutoIrWindow();
            ShowButton();
        }
    });
}

QLineEdit* IrWindowPanel::Box(int index) const { return page_.Window().Form().TextIrCutWin[static_cast<size_t>(index)]; }

std::pair<double, double> IrWindowPanel::ManualPair() const
{
    const aeq::Param& w = page_.Owner().Working();
    const aeq::IrWindow& ir = w.irWindow;
    // AEQ mode 0 uses the A pair; every other mode uses the B pair.
    return w.AeqMode == 0 ? std::make_pair(ir.CutStartA, ir.CutStopA) : std::make_pair(ir.CutStartB, ir.CutStopB);
}

std::pair<double, double> IrWindowPanel::AutoPair() const
{
    const std::array<double, 4>& a = page_.Owner().Store().AutoIrCut;
    // The automatic cuts are stored as four values: A's start and stop first, then B's.
    return page_.Owner().Working().AeqMode == 0 ? std::make_pair(a[0], a[1]) : std::make_pair(a[2], a[3]);
}

void IrWindowPanel::ShowButton()
{
    page_.Window().Form().UCLabelAutotIrCutWin->eStatus(page_.Owner().Working().irWindow.AutoWin ? 1 : 0,
                                                         page_.Lang("StrENABLE"));
}

// ---- showing ----

void IrWindowPanel::ApplyAutoIrWindow()
{
    // The cut markers are placed before the window is drawn, using the pair that applies to the
    // current Auto Win state.
    ShowButton();
    const bool automatic = page_.Owner().Working().irWindow.AutoWin;
    const auto [start, stop] = automatic ? AutoPair() : ManualPair();
    page_.Owner().SetCutMarkers(start, stop);
    if (automatic) {
        ShowAutoIrWindow();
    } else {
        ShowManualIrWindow();
    }
}

void IrWindowPanel::ShowTaperText(const QString& text)
{
    WizardForm& f = page_.Window().Form();
    Put(f.TextTaper, text);
    // The spinner stands on the multiple of 5 at or below the text's whole number.
    const int t = static_cast<int>(RoundHalfEven(ReadNumber(text).value_or(0.0)));
    page_.updateGuard = true;
    f.UCUpDownTaper->SetValues(static_cast<short>(std::clamp(t, 0, 100) / 5));
    page_.updateGuard = false;
}

void IrWindowPanel::ShowAutoIrWindow()
{
    ShowTaperText(FormatNumber(page_.Owner().Store().AutoIrTaper));
    // Modes above 1 show only the taper; no window is drawn and the boxes are left as they are.
    if (page_.Owner().Working().AeqMode > 1) {
        return;
    }
    const auto [start, stop] = AutoPair();
    if (start < stop) {
        DrawIrWindow(start, stop);
        return;
    }
    // No IR has given an automatic window yet: no made-up window of zero length.
    page_.Owner().DrawCutWindow(start, stop);
    Put(Box(0), QString());
    Put(Box(1), QString());
    page_.Window().Form().LabelIrCutWin->SetCaption(QString());
}

void IrWindowPanel::ShowManualIrWindow()
{
    ShowTaperText(QString::number(page_.Owner().Working().irWindow.Taper));
    if (page_.Owner().Working().AeqMode <= 1) {
        const auto [start, stop] = ManualPair();
        DrawIrWindow(start, stop);
    }
}

void IrWindowPanel::DrawIrWindow(double start, double stop)
{
    page_.Owner().DrawCutWindow(start, stop);
    // Curve 2 of the time kind is redrawn on every plot. For example, -0.002 s to 0.01 s shows
    // "-2" and "10" with a length of "12".
    const uint32_t colour =
        page_.Context().plotShared.colourTables.Colour(olvo::PlotFamily::Calculation, plot::kKindTime, 2);
    page_.ForPlots([colour](int, AeqPlot& p) { p.AddCurve(2, plot::kKindTime, colour); });
    WizardForm& f = page_.Window().Form();
    Put(Box(0), SingleText(start * 1000));
    Put(Box(1), SingleText(stop * 1000));
    f.LabelIrCutWin->SetCaption(SingleText((stop - start) * 1000));
}

// ---- the user's changes ----

void IrWindowPanel::ToggleAutoIrWindow()
{
    aeq::IrWindow w = page_.Owner().Working().irWindow;
    w.AutoWin = !w.AutoWin;
    page_.Owner().SetIrWindow(w);
    ApplyAutoIrWindow();
}

// The test is written as !(start < stop), so a NaN end is refused as well as an empty or reversed
// window.
void IrWindowPanel::SetIrWindow(double start, double stop)
{
    // A window with no side before or after the reference point is no window.
    if (!(start < stop)) {
        return;
    }
    aeq::IrWindow w = page_.Owner().Working().irWindow;
    w.AutoWin = false;
    // The taper shown (the automatic one while Auto Win was on) becomes the user's.
    if (const std::optional<double> t = ReadNumber(page_.Window().Form().TextTaper->text())) {
        w.Taper = std::clamp(static_cast<int32_t>(RoundHalfEven(*t)), 0, 100);
    }
    (page_.Owner().Working().AeqMode == 0 ? w.CutStartA : w.CutStartB) = start;
    (page_.Owner().Working().AeqMode == 0 ? w.CutStopA : w.CutStopB) = stop;
    page_.Owner().SetIrWindow(w);
    // Drawn with the taper the engine now works with.
    DrawIrWindow(start, stop);
    ShowButton();
}

void IrWindowPanel::SetIrWindowTaper(int taper)
{
    WizardForm& f = page_.Window().Form();
    aeq::IrWindow w = page_.Owner().Working().irWindow;
    if (w.AutoWin) {
        // The automatic window on the screen becomes the manual one; boxes
        // that hold no window refuse the taper and Auto Win stays on.
        const aeq::ManualPair p = aeq::PairFromBoxes(Text(Box(0)), Text(Box(1)));
        // PairFromBoxes supplies the message and title keys when the boxes hold no usable window.
        if (!p.pair) {
            Refuse(p.messageKey, p.titleKey);
            ShowAutoIrWindow();
            return;
        }
        (page_.Owner().Working().AeqMode == 0 ? w.CutStartA : w.CutStartB) = p.pair->first;
        (page_.Owner().Working().AeqMode == 0 ? w.CutStopA : w.CutStopB) = p.pair->second;
        f.LabelIrCutWin->SetCaption(SingleText((p.pair->second - p.pair->first) * 1000));
        w.AutoWin = false;
    }
    // The taper is kept between 0 and 100 percent, whatever the spinner or the typed text gave.
    w.Taper = std::clamp(taper, 0, 100);
    page_.Owner().SetIrWindow(w);
    ShowButton();
    ShowTaperText(QString::number(w.Taper));
}

void IrWindowPanel::TaperStepped(int value)
{
    if (!page_.updateGuard) {
        // Each spinner step is 5 percent: a value of 7 sets 35.
        SetIrWindowTaper(value * 5);
    }
}

void IrWindowPanel::TaperEntered()
{
    WizardForm& f = page_.Window().Form();
    const aeq::PanelValue v = aeq::TypedTaper(Text(f.TextTaper));
    if (!v.value) {
        Refuse(v.messageKey, v.titleKey);
        ShowTaperText(QString::number(page_.Owner().Working().irWindow.Taper));
        return;
    }
    SetIrWindowTaper(static_cast<int>(*v.value));
}

void IrWindowPanel::CutEntered(int index)
{
    const aeq::AeqResultStore& s = page_.Owner().Store();
    // Before the first IR there is no time axis to hold the window to.
    const bool axis = s.curves.IrTimeAxis.size() > 1;
    const double first = axis ? s.IrTimeFirst : -1.0;
    const double last = axis ? s.IrTimeLast : 1.0;
    const auto typed = [&](int k) {
        return k == 0 ? aeq::TypedCutStart(Text(Box(0)), first) : aeq::TypedCutStop(Text(Box(1)), last);
    };
    const auto stored = ManualPair();
    const aeq::PanelValue v = typed(index);
    if (!v.value) {
        Refuse(v.messageKey, v.titleKey);
        Put(Box(index), Ms(index == 0 ? stored.first : stored.second));
        return;
    }
    Put(Box(index), FormatNumber(*v.value));
    // The other box is held to its own limits too; a box that holds no
    // number takes the stored value back.
    const int other = 1 - index;
    const aeq::PanelValue o = typed(other);
    Put(Box(other), o.value ? FormatNumber(*o.value) : Ms(other == 0 ? stored.first : stored.second));
    // Both ends are in milliseconds. The edited box gives its checked value; the other is read
    // back from its box after the Put above, falling back to the stored end.
    const double ms[2] = {index == 0 ? *v.value : ReadNumber(Box(0)->text()).value_or(stored.first * 1000),
                          index == 1 ? *v.value : ReadNumber(Box(1)->text()).value_or(stored.second * 1000)};
    // The length is shown first. The pair then goes to SetIrWindow in seconds: 2 and 12 ms become
    // 0.002 and 0.012.
    page_.Window().Form().LabelIrCutWin->SetCaption(SingleText(ms[1] - ms[0]));
    SetIrWindow(ms[0] * 0.001, ms[1] * 0.001);
}

// The moved flag is always set. The window is stored only when the clamped ends differ from the
// boxes at single precision, so moves too small to show store nothing.
void IrWindowPanel::MarkersDragged(double start, double stop)
{
    const auto [a, b] = aeq::ClampDraggedWindow(start, stop);
    page_.Owner().SetCutWindowMoved();
    if (SingleText(a * 1000) != Box(0)->text() || SingleText(b * 1000) != Box(1)->text()) {
        SetIrWindow(a, b);
    }
}


} // namespace olvo::wizard
