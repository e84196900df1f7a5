/*
 * Shows one device slot's overview dialog and keeps it in step with a per-device selection (which
 * channel traces are shown, and what each output row adds). The constructor copies the selection
 * from the view record, builds the plot and the button grid, and ties every button to a click
 * handler. Each handler changes `selection_`, repaints the affected buttons and calls
 * RedrawOverview. RedrawOverview recomputes the traces, writes the selection back to the view
 * record and repaints the plot. LayOut is the only place that fits the plot and the button frame
 * to the dialog's size. A curve change from the session leads to one deferred redraw.
 */
#include "groups/FrmViewAll.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "dsp/ResponseCurves.h"
#include "groups/GroupWidgets.h"
#include "session/DeviceSession.h"

#include <QTimer>

namespace olvo {

namespace {

const QColor kWindowBack(24, 24, 24);
const QColor kButtonBack(20, 20, 20);
const QColor kGreyText(128, 128, 128);
constexpr int kButtonWidth = 735;
constexpr int kButtonHeight = 285;
constexpr int kResetWidth = 1455;
constexpr int kButtonPitch = 780;
constexpr int kRowPitch = 390;
constexpr int kFirstRowTop = 990;
constexpr int kMinWidth = 9285;
constexpr int kMinHeight = 6615;
constexpr int kDesignWidth = 17475;
constexpr int kDesignHeight = 9390;
const QString kResetCaption = QStringLiteral("RESET ALL");

QString Caption(int channel)
{
    // Uses only the first character of the channel's label, so channel 0 shows as "CH-" followed
    // by that one character.
    return QStringLiteral("CH-") + QString::fromLatin1(kChannelLabels.at(static_cast<size_t>(channel)).data(), 1);
}
QString AddCaption(int channel) { return QStringLiteral("+ ") + Caption(channel); }

UCButton* MakeButton(QWidget* parent, const QString& caption, int left, int top, int width = kButtonWidth)
{
    auto* b = new UCButton(parent);
    // Gives every button in the dialog the same look and height; only the caption, position and
    // width differ.
    b->Initialize(caption, 8, QString(), 0, kButtonBack, Qt::black, true, kButtonHeight, width);
    PlaceTwips(b, left, top, width, kButtonHeight);
    return b;
}

} // namespace

// `session_` is declared before `curves_`, so it is already bound when HoldDeviceCurves is called.
// The hold lasts exactly as long as the dialog does.
FrmViewAll::FrmViewAll(const OverviewSetup& setup, int slot, int editorChannel, QWidget* parent)
    : QDialog(parent), setup_(setup), session_(*setup.session), slot_(slot), curves_(session_.HoldDeviceCurves(slot))
{
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);
    if (!setup_.icon.isNull()) {
        setWindowIcon(setup_.icon);
    }
    // Counts are capped at the number of button slots the dialog has, so every index used below
    // stays inside its arrays.
    inputs_ = std::min(session_.Devices().GetInputCount(slot), kOverviewInputs);
    outputs_ = std::min(session_.Devices().GetOutputCount(slot), kOverviewRows);
    setWindowTitle(KeyText("StrViewAlllc"));
    // One trace buffer point per response-curve point, filled later by ComputeOverviewCurves.
    traces_.Reset(static_cast<size_t>(ResponseCurves::PointCount()));

    selection_ = SelectionFromView(*setup_.view, editorChannel);
    plot_ = new UCPlotViewAll(PlotViewSetup{.traces = &traces_,
                                            .shown = &selection_.shown,
                                            .logAxis = &session_.Curves().LogFreqAxis(),
                                            .names = setup_.names,
                                            .plotMenu = setup_.plotMenu,
                                            .menuOwner = setup_.menuOwner},
                              this);
    // Only a starting position; LayOut replaces it once the button frame exists.
    PlaceTwips(plot_, 120, 120, kDesignWidth - 300, 4365);

    frame1_ = new QWidget(this);
    for (int k = 0; k < 2; ++k) {
        auto* label = new SkinLabel(frame1_);
        label->SetFontPointSize(8);
        label->SetTextColour(kGreyText);
        label->SetCaption(KeyText(k == 0 ? "StrINPUT" : "StrOUTPUT"));
        PlaceTwips(label, k == 0 ? 60 : 90, k == 0 ? 150 : 660, 900, 240);
        label1_[static_cast<size_t>(k)] = label;
    }
    label2_ = new SkinLabel(this);
    label2_->SetTextColour(Qt::red);
    label2_->SetCaption(QString());
    // The sum notice has a fixed size and starts hidden; RedrawOverview shows it and LayOut pins
    // it under the plot's right edge.
    label2_->resize(TwipsToPixels(1500), TwipsToPixels(240));
    label2_->hide();

    for (int c = 0; c < kOverviewChannels; ++c) {
        const bool input = c < 4;
        // Inputs 0..3 run along the top row and outputs run down the left column. For example, c =
        // 2 is placed at left 990 + 2·780 = 2550, top 90, and c = 5 at left 90, top 990 + 390 =
        // 1380.
        UCButton* b = MakeButton(frame1_, Caption(c), input ? 990 + kButtonPitch * c : 90,
                                 input ? 90 : kFirstRowTop + kRowPitch * (c - 4));
        // Only a stored 1 lights the button; any other stored value shows as off.
        b->eStatus(selection_.shown[static_cast<size_t>(c)] == 1 ? 1 : 0, Caption(c));
        // Buttons for channels the device lacks stay hidden, but they still exist so every index
        // stays valid.
        b->setVisible(input ? c < inputs_ : c - 4 < outputs_);
        connect(b, &ButtonBase::Click, this, [this, c] { ChannelClick(c); });
        channelButtons_[static_cast<size_t>(c)] = b;
    }
    plot_->Inizialize(slot);
    // Each output row j gets two frames: frame2 holds the "add input" buttons and frame3 holds the
    // "add another output" buttons.
    for (int j = 0; j < kOverviewRows; ++j) {
        auto* f2 = new QWidget(frame1_);
        PlaceTwips(f2, 990, kFirstRowTop + kRowPitch * j, 3255, kButtonHeight);
        auto* f3 = new QWidget(frame1_);
        PlaceTwips(f3, 4230, kFirstRowTop + kRowPitch * j, 7035, kButtonHeight);
        frame2_[static_cast<size_t>(j)] = f2;
        frame3_[static_cast<size_t>(j)] = f3;
        for (int k = 0; k < kOverviewInputs; ++k) {
            UCButton* b = MakeButton(f2, AddCaption(k), kButtonPitch * k, 0);
            b->setVisible(k < inputs_);
            connect(b, &ButtonBase::Click, this, [this, k, j] { InputAddClick(k, j); });
            inputAdd_[static_cast<size_t>(j)][static_cast<size_t>(k)] = b;
        }
        int place = 0;
        for (int k = 0; k < kOverviewRows; ++k) {
            // The row's own output sits beyond the other seven and stays hidden.
            const int left = k == j ? kButtonPitch * 7 : kButtonPitch * place++;
            // For row j = 2 the left positions are: k = 0 at 0, k = 1 at 780, k = 3 at 1560, and k
            // = 2 at 7·780 = 5460.
            UCButton* b = MakeButton(f3, AddCaption(4 + k), left, 0);
            b->setVisible(k < outputs_ && k != j);
            connect(b, &ButtonBase::Click, this, [this, k, j] { OutputAddClick(k, j); });
            outputAdd_[static_cast<size_t>(j)][static_cast<size_t>(k)] = b;
        }
        // Rows for outputs the device lacks are hidden along with their buttons.
        f2->setVisible(j < outputs_);
        f3->setVisible(j < outputs_);
    }
    // The input-add rows as wide as the inputs there are, the output rows beside them.
    if (inputs_ == 2 || inputs_ == 4) {
        // Four inputs give 780·3 + 735 + 240 = 3315 twips and two give 1755. Any other count keeps
        // the 3255 set above.
        const int width = kButtonPitch * (inputs_ - 1) + kButtonWidth + 240;
        for (int j = 0; j < outputs_; ++j) {
            PlaceTwips(frame2_[static_cast<size_t>(j)], 990, kFirstRowTop + kRowPitch * j, width, kButtonHeight);
        }
    }
    for (int j = 0; j < outputs_; ++j) {
        const QRect r = frame2_[static_cast<size_t>(j)]->geometry();
        // Each output-add frame starts where its input-add frame ends, so it follows whatever
        // width that frame was just given.
        frame3_[static_cast<size_t>(j)]->move(r.x() + r.width(), r.y());
    }
    // Placed at left 0 for now; LayOut moves it to the frame's right end.
    reset_ = MakeButton(frame1_, kResetCaption, 0, 90, kResetWidth);
    connect(reset_, &ButtonBase::Click, this, &FrmViewAll::ResetClick);

    // Only existing channels are refreshed; for output rows this also sets the add buttons from
    // the restored selection.
    for (int c = 0; c < inputs_; ++c) {
        RefreshChannelButton(c);
    }
    for (int j = 0; j < outputs_; ++j) {
        RefreshChannelButton(4 + j);
    }
    resize(TwipsToPixels(kDesignWidth), TwipsToPixels(kDesignHeight));
    // Called directly rather than left to a resize event, so the first paint already has the final
    // layout.
    LayOut();
    RedrawOverview();

    // A poll may bring new curves while the window is open: draw them once.
    connect(&session_, &DeviceSession::ChannelCurvesChanged, this, [this](int s, int) {
        // Many curve changes in one event-loop pass schedule a single redraw, and other slots are
        // ignored. Because the timer's context is this dialog, the redraw does not run once the
        // dialog is gone.
        if (s == slot_ && !redrawDue_) {
            redrawDue_ = true;
            QTimer::singleShot(0, this, [this] {
                redrawDue_ = false;
                RedrawOverview();
            });
        }
    });
}

FrmViewAll::~FrmViewAll() = default;

UCButton* FrmViewAll::InputAddButton(int input, int row) const
{
    // Uses `at`, so a bad row or input throws std::out_of_range instead of reading outside the
    // array.
    return inputAdd_.at(static_cast<size_t>(row)).at(static_cast<size_t>(input));
}

UCButton* FrmViewAll::OutputAddButton(int output, int row) const
{
    return outputAdd_.at(static_cast<size_t>(row)).at(static_cast<size_t>(output));
}

// Uses isHidden rather than isVisible, so this reports the notice's own state even while the
// dialog itself is not on screen.
bool FrmViewAll::SumNoticeShown() const { return !label2_->isHidden(); }

void FrmViewAll::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A minimized dialog has no usable size to lay out against.
    if (!isMinimized()) {
        LayOut();
    }
}

void FrmViewAll::LayOut()
{
    // Resize events can arrive before the frame and reset button are built; laying out then would
    // dereference null pointers.
    if (frame1_ == nullptr || reset_ == nullptr) {
        return;
    }
    // Picks the last existing channel button: the last output (index 4 + outputs_ − 1), or the
    // last input when there are no outputs. The frame reaches that button's bottom plus 240 twips.
    // With two outputs this is index 5, whose bottom is about 1380 + 285 = 1665, giving a frame
    // height of about 1905.
    const int last = outputs_ > 0 ? outputs_ + 3 : std::max(inputs_ - 1, 0);
    const QRect lastButton = channelButtons_[static_cast<size_t>(last)]->geometry();
    const int frameHeight = static_cast<int>(PixelsToTwips(lastButton.y() + lastButton.height())) + 240;
    // Sizes below the minimum are treated as the minimum, so the controls keep their room and may
    // extend past a smaller dialog.
    const int w = std::max(static_cast<int>(PixelsToTwips(width())), kMinWidth);
    const int h = std::max(static_cast<int>(PixelsToTwips(height())), kMinHeight);
    const int plotWidth = w - 120 - 180;
    // The frame is anchored 480 twips above the bottom and the plot takes the rest. At the design
    // height of 9390 with a 1905 frame: frameTop = 7005 and plot height = 7005 − 300 = 6705.
    const int frameTop = h - frameHeight - 480;
    PlaceTwips(plot_, 120, 120, plotWidth, frameTop - 120 - 180);
    PlaceTwips(frame1_, 120, frameTop, plotWidth, frameHeight);
    // Right-aligns the reset button inside the frame, 120 twips from its edge.
    PlaceTwips(reset_, plotWidth - kResetWidth - 120, 90, kResetWidth, kButtonHeight);
    label2_->move(plot_->x() + plot_->width() - label2_->width(), plot_->y() + plot_->height() + 2);
}

void FrmViewAll::RedrawOverview()
{
    // The traces are computed first, then the selection is copied to the view record so a later
    // opening restores it, then the plot is repainted.
    ComputeOverviewCurves(session_.Curves().Device(slot_), inputs_, outputs_, selection_, traces_);
    StoreSelection(selection_, *setup_.view);
    plot_->RefreshPlot(slot_);
    bool summed = false;
    for (int j = 0; j < kOverviewRows; ++j) {
        // Only outputs whose trace is shown count: an add flag left on a hidden output does not
        // raise the sum notice.
        if (selection_.shown[static_cast<size_t>(4 + j)] == 1) {
            for (int16_t flag : selection_.outputAdd[static_cast<size_t>(j)]) {
                summed = summed || flag == 1;
            }
        }
    }
    label2_->setVisible(summed);
}

void FrmViewAll::ShowAddButtons(int row, bool on)
{
    const auto j = static_cast<size_t>(row);
    for (int k = 0; k < kOverviewInputs; ++k) {
        // When the row's output is hidden, every add button shows off, but `selection_` keeps its
        // flags, so showing the output again brings them back.
        const int state = on ? selection_.inputAdd[j][static_cast<size_t>(k)] : 0;
        inputAdd_[j][static_cast<size_t>(k)]->eStatus(static_cast<short>(state == 1 ? 1 : 0), AddCaption(k));
    }
    for (int k = 0; k < kOverviewRows; ++k) {
        const int state = on ? selection_.outputAdd[j][static_cast<size_t>(k)] : 0;
        outputAdd_[j][static_cast<size_t>(k)]->eStatus(static_cast<short>(state == 1 ? 1 : 0), AddCaption(4 + k));
    }
}

void FrmViewAll::RefreshChannelButton(int channel)
{
    const int shown = selection_.shown[static_cast<size_t>(channel)];
    channelButtons_[static_cast<size_t>(channel)]->eStatus(static_cast<short>(shown == 1 ? 1 : 0), Caption(channel));
    if (channel >= 4) {
        // Output channels carry their row's add buttons, so those follow the channel's shown
        // state.
        ShowAddButtons(channel - 4, shown == 1);
    }
}

void FrmViewAll::ChannelClick(int channel)
{
    int16_t& shown = selection_.shown[static_cast<size_t>(channel)];
    shown = static_cast<int16_t>(1 - shown);
    RefreshChannelButton(channel);
    RedrawOverview();
}

void FrmViewAll::InputAddClick(int input, int row)
{
    // Add clicks do nothing while the row's output trace is hidden; the buttons are shown off then
    // anyway.
    if (selection_.shown[static_cast<size_t>(4 + row)] == 0) {
        return;
    }
    auto& flags = selection_.inputAdd[static_cast<size_t>(row)];
    // Clicking the lit input clears it. Clicking another input lights that one and unlights the
    // previous one, so each row holds at most one cascaded input.
    if (flags[static_cast<size_t>(input)] != 0) {
        flags[static_cast<size_t>(input)] = 0;
    } else {
        flags.fill(0);  // one input per output at a time
        flags[static_cast<size_t>(input)] = 1;
    }
    ShowAddButtons(row, true);
    RedrawOverview();
}

void FrmViewAll::OutputAddClick(int output, int row)
{
    if (selection_.shown[static_cast<size_t>(4 + row)] == 0) {
        return;
    }
    int16_t& flag = selection_.outputAdd[static_cast<size_t>(row)][static_cast<size_t>(output)];
    flag = static_cast<int16_t>(1 - flag);
    // Only this button is repainted, since output flags in a row are independent of each other.
    outputAdd_[static_cast<size_t>(row)][static_cast<size_t>(output)]->eStatus(static_cast<short>(flag), AddCaption(4 + output));
    RedrawOverview();
}

void FrmViewAll::ResetClick()
{
    // Anything but Yes, including closing the message box, leaves everything unchanged.
    if (ShowMessage(KeyText("StrAreyuoSure"), kResetCaption, MessageIcon::None, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    // Both the stored record and the live selection go back to defaults, so a later opening does
    // not restore the old choice.
    setup_.view->fill(0);
    selection_ = OverviewSelection{};
    for (int c = 0; c < inputs_; ++c) {
        RefreshChannelButton(c);
    }
    for (int j = 0; j < outputs_; ++j) {
        RefreshChannelButton(4 + j);
    }
    RedrawOverview();
}

} // namespace olvo
