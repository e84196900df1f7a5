/*
 * Shows one group as a movable window: a gain fader and a mute button for the whole group, next to
 * a scrolling list of strips. Each strip stands for one member input and shows the device name,
 * its link text, the channel letter, a level bar and a clip LED. Strips are kept in strips_ by
 * member number; InitFrmGroup matches them to the group's membership and gives them rows in member
 * order, while RefreshListFrmGroup only rewrites one slot's strips. Signals from GroupOperations
 * and DeviceSession keep the window current, and moves, presses, double-clicks and settings clicks
 * go to the owning GroupWindows. Closing asks first and deletes the group, unless CloseQuietly
 * started the close.
 */
#include "groups/FrmGroupEdit.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/Faders.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupPictures.h"
#include "groups/GroupWindows.h"
#include "groups/GroupWidgets.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"

#include <QCloseEvent>
#include <QMdiSubWindow>

namespace olvo {

namespace {

const QColor kWindowBack(20, 20, 20);
const QColor kStripText(128, 128, 128);
const QColor kStripBorder(128, 128, 128);
const QColor kHeaderBack(40, 40, 44);

// Sizes are in twips. Strips sit kRowPitch apart and are exactly that tall, so they do not
// overlap.
constexpr int kTitleHeight = 435;
constexpr int kRowPitch = 285;
constexpr int kStripWidth = 4515;
constexpr int kGainFrameLeft = 120;
constexpr int kGainFrameWidth = 885;
constexpr int kViewportTop = 840;
// One row taller than the design's 4005: fifteen whole strips, so the last
// strip is in view when the list is scrolled to its end.
constexpr int kViewportHeight = 15 * kRowPitch;
constexpr int kScrollWidth = 300;
constexpr int kMargin = 120;
// The width of a full level bar; SetMeter clamps widths to the range 0 to 465.
constexpr int kFullBarTwips = 465;
constexpr int kScrollFromRow = 15;  // a scroll bar from the sixteenth strip on

SkinLabel* Picture(QWidget* parent, const QPixmap& picture, int left, int top, int width, int height)
{
    auto* label = new SkinLabel(parent);
    label->SetPicture(picture);
    PlaceTwips(label, left, top, width, height);
    return label;
}

QString Letter(int input) { return QString::fromLatin1(kChannelLabels.at(static_cast<size_t>(input)).data(), 1); }

} // namespace

// All widgets are children of frame; row is the strip's place in the list, -1 until InitFrmGroup
// places it.
struct FrmGroupEdit::Strip {
    QWidget* frame = nullptr;
    ShapeBox* shapeDev = nullptr;
    ShapeBox* shapeVuMeter = nullptr;
    SkinLabel* labelIp = nullptr;
    SkinLabel* labelName = nullptr;
    SkinLabel* labelCh = nullptr;
    SkinLabel* imageMeter = nullptr;
    SkinLabel* imageVuMeter = nullptr;
    SkinLabel* imageLed = nullptr;
    SkinLabel* labelDev = nullptr;
    int row = -1;
};

FrmGroupEdit::FrmGroupEdit(GroupWindows& owner, const GroupWindowSetup& setup, int group, QWidget* parent)
    : QWidget(parent), owner_(owner), setup_(setup), ops_(*setup.ops), session_(*setup.session), group_(group)
{
    // Strips for the current members are made first, so InitFrmGroup finds them already present
    // and only places and labels them.
    Build();
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        if (ops_.IsMember(group_, m)) {
            AddStrip(m);
        }
    }
    InitFrmGroup();

    // When the relabel registration fires, it reruns InitFrmGroup, which also calls Relabel.
    relabel_ = setup_.relabel->Register(RelabelRankForGroup(group_), [this] { InitFrmGroup(); });
    // A gain or mute change of this group redraws only the fader and the mute look, and only while
    // the group is in use.
    connect(&ops_, &GroupOperations::GroupChanged, this, [this](int g) {
        if (g == group_ && ops_.InUse(group_)) {
            ShowGainAndMute();
        }
    });
    const DeviceSession* session = &session_;
    connect(session, &DeviceSession::GroupMembersChanged, this, [this](int g, int slot) {
        if (g == group_) {
            RefreshListFrmGroup(slot);
        }
    });
    // A connection change on any slot refreshes that slot's strips; slots with no member strip end
    // up with only the title and the gain redrawn.
    connect(session, &DeviceSession::ConnectionChanged, this, [this](int slot, bool) { RefreshListFrmGroup(slot); });
    // Of all the settings fields, only the device name and the group bits change what a strip
    // shows.
    connect(session, &DeviceSession::SettingsFieldChanged, this, [this](int slot, int field, int, int) {
        if (field == static_cast<int>(SettingsFieldId::DeviceName) ||
            field == static_cast<int>(SettingsFieldId::GroupBits)) {
            RefreshListFrmGroup(slot);
        }
    });
}

FrmGroupEdit::~FrmGroupEdit()
{
    for (Strip* s : strips_) {
        delete s;  // its widgets go with the window
    }
}

// Moves, closes and resizes act on the enclosing MDI subwindow when there is one, and on this
// widget otherwise.
QWidget* FrmGroupEdit::Placed()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame ? static_cast<QWidget*>(frame) : this;
}

void FrmGroupEdit::Build()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);

    imageTitlebar_ = Picture(this, pictures::TitleBar(TwipsToPixels(6015), TwipsToPixels(kTitleHeight)), 0, 0, 6015,
                             kTitleHeight);
    labelMoveFrm_ = TextLabel(this, Qt::white, 0, 0, 6015, kTitleHeight);
    labelTitleBar_ = TextLabel(this, Qt::white, 90, 90, 3500, 240);
    labelTitleBar_->SetBold(true);
    labelTitleBar_->SetFontPointSize(8);
    // The title text lets the mouse pass through to labelMoveFrm_, so a press on it still starts a
    // drag.
    labelTitleBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgWinMute_ = Picture(this, pictures::GroupMute(0), 4170, 60, 315, 315);
    imageSettings_ = Picture(this, pictures::WindowButtonPicture(pictures::WindowButton::Settings), 4620, 60, 315, 315);
    // winBtn_[0] is close and winBtn_[1] is collapse; LayOut replaces these starting places.
    winBtn_[1] = Picture(this, pictures::WindowButtonPicture(pictures::WindowButton::Collapse), 5250, 60, 315, 315);
    winBtn_[0] = Picture(this, pictures::WindowButtonPicture(pictures::WindowButton::Close), 5610, 60, 315, 315);
    for (SkinLabel* b : {imgWinMute_, imageSettings_, winBtn_[0], winBtn_[1]}) {
        b->SetHandPointer(true);
    }

    frameParGain_ = new QWidget(this);
    PlaceTwips(frameParGain_, kGainFrameLeft, 540, kGainFrameWidth, 3735);
    labelGain_ = TextLabel(frameParGain_, QColor(250, 160, 28), 0, 60, kGainFrameWidth, 195, Qt::AlignHCenter);
    labelGain_->SetBold(true);
    sliderGain_ = new UCSliderGain(frameParGain_);
    sliderGain_->move(TwipsToPixels(150), TwipsToPixels(480));
    // Fader positions run from 0 to 300; it starts at 180, and a double-click returns it to 180.
    sliderGain_->Inizialize(FaderSetup{.max = 300,
                                       .value = 180,
                                       .enabled = true,
                                       .fontSize = 8,
                                       .text = QStringLiteral("0"),
                                       .decimal = true,
                                       .doubleClick = true,
                                       .doubleClickValue = 180});
    labelLevel_ = TextLabel(frameParGain_, kStripText, 0, 3090, kGainFrameWidth, 195, Qt::AlignHCenter);
    labelLevelUnit_ = TextLabel(frameParGain_, kStripText, 0, 3330, kGainFrameWidth, 195, Qt::AlignHCenter);
    labelLevelUnit_->SetCaption(QStringLiteral("[dB]"));

    frameParMute_ = new QWidget(this);
    PlaceTwips(frameParMute_, kGainFrameLeft, 4320, kGainFrameWidth, 525);
    shapeMute_ = new ShapeBox(frameParMute_);
    PlaceTwips(shapeMute_, 90, 120, 705, 285);
    labelMuteFix_ = TextLabel(frameParMute_, Qt::black, 90, 180, 705, 195, Qt::AlignHCenter);
    labelMuteFix_->SetBold(true);
    labelMuteFix_->setAttribute(Qt::WA_TransparentForMouseEvents);
    labelMute_ = TextLabel(frameParMute_, Qt::black, 90, 120, 705, 285);
    labelMute_->SetHandPointer(true);

    frameTitle_ = new QWidget(this);
    PlaceTwips(frameTitle_, 1080, 570, kStripWidth, 280);
    shapeTabDev_[0] = new ShapeBox(frameTitle_);
    PlaceTwips(shapeTabDev_[0], 0, 0, 3225, 285);
    shapeTabDev_[1] = new ShapeBox(frameTitle_);
    PlaceTwips(shapeTabDev_[1], 3210, 0, 1305, 285);
    for (ShapeBox* s : shapeTabDev_) {
        s->SetFill(kHeaderBack);
        s->SetBorder(kStripBorder);
    }
    label3_[2] = TextLabel(frameTitle_, skin::kText, 60, 15, 1800);
    label3_[1] = TextLabel(frameTitle_, skin::kText, 1950, 15, 1200);
    label3_[0] = TextLabel(frameTitle_, skin::kText, 3375, 15, 1100);

    // frameFix_ is the clipping viewport and frameMobile_ the list that slides inside it;
    // InitFrmGroup gives frameMobile_ its real height.
    frameFix_ = new QWidget(this);
    PlaceTwips(frameFix_, 1080, kViewportTop, kStripWidth, kViewportHeight);
    frameMobile_ = new QWidget(frameFix_);
    PlaceTwips(frameMobile_, 0, 0, kStripWidth, kRowPitch);
    scroll_ = new UCvScroll(this);
    PlaceTwips(scroll_, 1080 + kStripWidth, kViewportTop, kScrollWidth, kViewportHeight);
    scroll_->InitUCvScroll(10, 0, 0, true, 1);

    connect(labelMoveFrm_, &SkinLabel::MouseDown, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        dragging_ = true;
        dragOrigin_ = at;
    });
    connect(labelMoveFrm_, &SkinLabel::MouseMove, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        if (!dragging_) {
            return;
        }
        // Each move shifts the window by the pointer's offset from the press point, then reports
        // the new top and left to the owner in rounded twips.
        QWidget* placed = Placed();
        placed->move(placed->pos() + (at - dragOrigin_).toPoint());
        owner_.WindowMoved(group_, Nearest(PixelsToTwips(placed->y())), Nearest(PixelsToTwips(placed->x())));
    });
    connect(labelMoveFrm_, &SkinLabel::MouseUp, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) {
        dragging_ = false;
    });
    connect(winBtn_[0], &SkinLabel::Clicked, this, [this] { Placed()->close(); });
    connect(winBtn_[1], &SkinLabel::Clicked, this, &FrmGroupEdit::CollapseClick);
    connect(imageSettings_, &SkinLabel::Clicked, this, &FrmGroupEdit::SettingsClick);
    connect(labelMute_, &SkinLabel::Clicked, this, &FrmGroupEdit::MuteClick);
    connect(imgWinMute_, &SkinLabel::Clicked, this, &FrmGroupEdit::MuteClick);
    connect(sliderGain_, &ValueBoxFader::SliderValueChanged, this, [this](short p) { GainMoved(p); });
    connect(sliderGain_, &ValueBoxFader::TextKeyPress, this, &FrmGroupEdit::GainTyped);
    connect(scroll_, &UCvScroll::ValueChanged, this, &FrmGroupEdit::ScrollTo);
    // ValueScrollChanged carries no value, so the bar's current value is read back.
    connect(scroll_, &UCvScroll::ValueScrollChanged, this, [this] { ScrollTo(scroll_->ucmValue()); });
}

void FrmGroupEdit::Relabel()
{
    imageSettings_->setToolTip(KeyText("StrSettingsLC"));
    winBtn_[0]->setToolTip(KeyText("StrCLOSE"));
    labelGain_->SetCaption(KeyText("StrGAIN"));
    labelLevel_->SetCaption(KeyText("StrLevellc"));
    label3_[2]->SetCaption(KeyText("StrDEVICE"));
    label3_[1]->SetCaption(KeyText("StrMODE"));
    label3_[0]->SetCaption(KeyText("StrCHANNELS"));
    labelMuteFix_->SetCaption(setup_.names->muteText);
    const QString name = QString::fromStdString(ops_.Group(group_).name);
    labelTitleBar_->SetCaption(QStringLiteral("Group: ") + name);
    setWindowTitle(QStringLiteral("GROUP: ") + name);
}

void FrmGroupEdit::AddStrip(int member)
{
    auto* s = new Strip;
    s->frame = new QWidget(frameMobile_);
    PlaceTwips(s->frame, 0, 0, kStripWidth, kRowPitch);
    s->shapeDev = new ShapeBox(s->frame);
    PlaceTwips(s->shapeDev, 0, 0, 3225, kRowPitch);
    s->shapeVuMeter = new ShapeBox(s->frame);
    PlaceTwips(s->shapeVuMeter, 3210, 0, 1305, kRowPitch);
    for (ShapeBox* b : {s->shapeDev, s->shapeVuMeter}) {
        b->SetBorder(kStripBorder);
    }
    s->labelIp = TextLabel(s->frame, kStripText, 1920, 30, 1245);
    s->labelName = TextLabel(s->frame, kStripText, 60, 30, 1785);
    s->labelCh = TextLabel(s->frame, kStripText, 3300, 30, 375);
    s->imageMeter = Picture(s->frame, pictures::MeterFrame(TwipsToPixels(525), TwipsToPixels(165)), 3750, 60, 525, 165);
    // The level bar starts hidden and zero wide; SetMeter sizes it and shows it.
    s->imageVuMeter = Picture(s->frame, pictures::LevelBar(TwipsToPixels(kFullBarTwips), 3), 3780, 120, 0, 45);
    s->imageVuMeter->setToolTip(QStringLiteral("Meter After Compressor"));
    s->imageVuMeter->hide();
    s->imageLed = Picture(s->frame, frmImages::ImageClip(0), 4350, 105, 75, 75);
    // labelDev is made last and covers the whole strip above the other widgets, so it takes every
    // press. Pressing and releasing highlight and unhighlight the device's tile through the owner,
    // and a double-click opens the device's editor.
    s->labelDev = TextLabel(s->frame, kStripText, 0, 0, kStripWidth, kRowPitch);
    s->labelDev->SetHandPointer(true);
    connect(s->labelDev, &SkinLabel::MouseDown, this,
            [this, member](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { StripPressed(member, true); });
    connect(s->labelDev, &SkinLabel::MouseUp, this,
            [this, member](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { StripPressed(member, false); });
    connect(s->labelDev, &SkinLabel::DoubleClicked, this, [this, member] { StripDoubleClicked(member); });
    s->frame->show();
    strips_[static_cast<size_t>(member)] = s;
}

void FrmGroupEdit::RemoveStrip(int member)
{
    Strip*& s = strips_[static_cast<size_t>(member)];
    if (s != nullptr) {
        // Deleting the frame takes its child widgets with it. The slot is set to null so
        // InitFrmGroup, SetMeter and the accessors treat the strip as gone.
        delete s->frame;
        delete s;
        s = nullptr;
    }
}

void FrmGroupEdit::InitFrmGroup()
{
    // A group that is not in use leaves the window unchanged.
    if (!ops_.InUse(group_)) {
        return;
    }
    Relabel();
    // First pass: add strips for new members and remove the strips of former members.
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        const bool member = ops_.IsMember(group_, m);
        if (member && strips_[static_cast<size_t>(m)] == nullptr) {
            AddStrip(m);
        } else if (!member && strips_[static_cast<size_t>(m)] != nullptr) {
            RemoveStrip(m);
        }
    }
    // Second pass: rows follow member order. Members 5, 9 and 12 get rows 0, 1 and 2, and
    // frameMobile_ becomes 3 * 285 = 855 twips tall.
    int row = -1;
    for (int m = kFirstMember; m <= kLastMember; ++m) {
        Strip* s = strips_[static_cast<size_t>(m)];
        if (s == nullptr) {
            continue;
        }
        s->row = ++row;
        PlaceTwips(s->frame, 0, kRowPitch * row, kStripWidth, kRowPitch);
        s->frame->show();
        s->frame->raise();
        s->labelName->SetCaption(QString::fromStdString(session_.Device(MemberSlot(m)).Name));
        s->labelIp->SetCaption(owner_.LinkText(MemberSlot(m)));
        s->labelCh->SetCaption(QStringLiteral("CH-") + Letter(MemberInput(m)));
        s->imageVuMeter->hide();
        ShowStripLook(m);
    }
    PlaceTwips(frameMobile_, 0, 0, kStripWidth, kRowPitch * (row + 1));
    // row is the last row index, so the bar appears from 16 strips on. Its maximum of row - 14
    // lets the last strip scroll into the 15-row viewport; 16 strips give a maximum of 1.
    scroll_->setVisible(row >= kScrollFromRow);
    scroll_->SetUcmValue(0);
    if (row >= kScrollFromRow) {
        scroll_->SetUcmMax(row - (kScrollFromRow - 1));
    }
    // LayOut moves the list back to the top, matching the scroll reset above; Rebuilt then tells
    // listeners the strips have changed.
    LayOut();
    ShowGainAndMute();
    emit Rebuilt(group_);
}

void FrmGroupEdit::LayOut()
{
    // The list starts at 1125, 120 twips right of the gain frame. Without a scroll bar, width =
    // 1125 + 4515 + 120 = 5760, and the close, collapse, settings and mute buttons land at 5355,
    // 4980, 4545 and 4110.
    const int fixLeft = kGainFrameLeft + kGainFrameWidth + kMargin;
    PlaceTwips(frameFix_, fixLeft, kViewportTop, kStripWidth, kViewportHeight);
    PlaceTwips(frameTitle_, fixLeft, 570, kStripWidth, 280);
    const int width = fixLeft + kStripWidth + (scroll_->isHidden() ? 0 : kScrollWidth) + kMargin;
    // Collapsed, the window is just the 435-twip title bar; expanded, it is 840 + 4275 + 120 =
    // 5235 twips tall.
    const int height = collapsed_ ? kTitleHeight : kViewportTop + kViewportHeight + kMargin;
    imageTitlebar_->SetPicture(pictures::TitleBar(TwipsToPixels(width), TwipsToPixels(kTitleHeight)));
    PlaceTwips(imageTitlebar_, 0, 0, width, kTitleHeight);
    PlaceTwips(labelMoveFrm_, 0, 0, width, kTitleHeight);
    const int close = width - 315 - 90;
    const int collapse = close - 315 - 60;
    const int settings = collapse - 315 - 120;
    PlaceTwips(winBtn_[0], close, 60, 315, 315);
    PlaceTwips(winBtn_[1], collapse, 60, 315, 315);
    PlaceTwips(imageSettings_, settings, 60, 315, 315);
    PlaceTwips(imgWinMute_, settings - 315 - 120, 60, 315, 315);
    for (QWidget* w : std::initializer_list<QWidget*>{labelTitleBar_, imgWinMute_, imageSettings_, winBtn_[1], winBtn_[0]}) {
        w->raise();
    }
    // The title-bar mute picture shows only when collapsed, when the mute button below it is cut
    // off.
    imgWinMute_->setVisible(collapsed_);
    frameMobile_->move(0, 0);
    setFixedSize(TwipsToPixels(width), TwipsToPixels(height));
    // The enclosing subwindow is resized to match the widget's fixed size.
    if (QWidget* placed = Placed(); placed != this) {
        placed->resize(size());
    }
}

void FrmGroupEdit::ShowGainAndMute()
{
    const GroupGainShown gain = GroupGainDisplay(ops_.GainCode(group_));
    // The fader is rewritten only when its position or text differs from the stored gain.
    if (sliderGain_->SlVal() != gain.position || sliderGain_->valueText() != gain.text) {
        sliderGain_->Value(static_cast<short>(gain.position), gain.text);
    }
    const GroupMuteLook look = ops_.MuteLook(group_);
    shapeMute_->SetFill(look.fill);
    shapeMute_->SetBorder(look.border);
    imgWinMute_->SetPicture(pictures::GroupMute(static_cast<int>(look.picture)));
}

void FrmGroupEdit::ShowStripLook(int member)
{
    Strip* s = strips_[static_cast<size_t>(member)];
    if (s == nullptr) {
        return;
    }
    const int slot = MemberSlot(member);
    // A strip is hatched when its device is active and this group does not control that input; a
    // device that is not active is never hatched.
    const bool elsewhere = session_.Device(slot).Active && !ops_.IsGroupMemberControlled(group_, slot, MemberInput(member));
    s->shapeDev->SetHatch(elsewhere);
    s->shapeVuMeter->SetHatch(elsewhere);
}

void FrmGroupEdit::RefreshListFrmGroup(int slot)
{
    // The title is rewritten before the checks below, so it follows a rename even when the rest is
    // skipped.
    labelTitleBar_->SetCaption(QStringLiteral("Group: ") + QString::fromStdString(ops_.Group(group_).name));
    if (!ops_.InUse(group_) || slot < 1 || slot > kMaxDevices) {
        return;
    }
    // Only existing strips whose input is still a member are rewritten; adding or removing strips
    // is left to InitFrmGroup.
    for (int input = 0; input < kMaxInputs; ++input) {
        const int m = MemberIndex(slot, input);
        if (Strip* s = strips_[static_cast<size_t>(m)]; s != nullptr && ops_.IsMember(group_, m)) {
            s->labelName->SetCaption(QString::fromStdString(session_.Device(slot).Name));
            s->labelIp->SetCaption(owner_.LinkText(slot));
            ShowStripLook(m);
        }
    }
    ShowGainAndMute();
}

void FrmGroupEdit::SetMeter(int member, LedPicture led, std::optional<double> widthTwips)
{
    // Member indices outside 0 to kGroupMembers - 1, and members without a strip, are ignored.
    Strip* s = member >= 0 && member < kGroupMembers ? strips_[static_cast<size_t>(member)] : nullptr;
    if (s == nullptr) {
        return;
    }
    s->imageLed->SetPicture(frmImages::ImageClip(static_cast<int>(led)));
    // With no width, the bar is hidden; a width of 600 is drawn as 465, and -3 as 0.
    if (widthTwips) {
        PlaceTwips(s->imageVuMeter, 3780, 120, std::clamp(*widthTwips, 0.0, double(kFullBarTwips)), 45);
        s->imageVuMeter->show();
    } else {
        s->imageVuMeter->hide();
    }
}

void FrmGroupEdit::MuteClick() { ops_.GroupMuteClick(group_); }

void FrmGroupEdit::GainMoved(int position) { ops_.SetGroupGainStep(group_, position); }

void FrmGroupEdit::GainTyped(const QString& text)
{
    // If the group refuses the typed text, a message appears and the fader goes back to the stored
    // gain.
    if (!ops_.SetGroupGainText(group_, text)) {
        ShowMessage(KeyText("StrWrongValue"), KeyText("StrGAIN"), MessageIcon::Exclamation);
        ShowGainAndMute();
    }
}

void FrmGroupEdit::CollapseClick()
{
    collapsed_ = !collapsed_;
    winBtn_[1]->SetPicture(pictures::WindowButtonPicture(collapsed_ ? pictures::WindowButton::Expand
                                                                    : pictures::WindowButton::Collapse));
    // Collapsing only shrinks the window; expanding rebuilds through InitFrmGroup, which also
    // scrolls back to the top.
    if (collapsed_) {
        LayOut();
    } else {
        InitFrmGroup();
    }
}

void FrmGroupEdit::SettingsClick() { owner_.EditGroupDialog(group_); }

void FrmGroupEdit::ScrollTo(int value)
{
    if (scroll_->ucmValue() != value) {
        scroll_->SetUcmValue(value);
    }
    frameMobile_->move(0, -TwipsToPixels(kRowPitch * value));
}

void FrmGroupEdit::StripPressed(int member, bool held) { owner_.HighlightTile(MemberSlot(member), held); }

void FrmGroupEdit::StripDoubleClicked(int member)
{
    Strip* s = strips_[static_cast<size_t>(member)];
    if (s != nullptr) {
        // The wait cursor shows while the owner opens the editor. The strip may be removed in the
        // meantime, so the hand pointer comes back only if the same strip still sits in its slot.
        s->labelDev->setCursor(Qt::WaitCursor);
    }
    owner_.OpenEditor(MemberSlot(member));
    if (s != nullptr && strips_[static_cast<size_t>(member)] == s) {
        s->labelDev->SetHandPointer(true);
    }
}

void FrmGroupEdit::CloseQuietly()
{
    // quiet_ makes closeEvent skip both the question and the group deletion.
    quiet_ = true;
    Placed()->close();
}

void FrmGroupEdit::closeEvent(QCloseEvent* event)
{
    // Any answer other than Yes ignores the event and keeps the window open; Yes deletes the group
    // first. Closed is emitted on every accepted close.
    if (!quiet_) {
        const int answer =
            ShowMessage(KeyText("StrAreyuoSure"), KeyText("StrRemoveGrouplc"), MessageIcon::None, MessageButtons::YesNo);
        if (answer != kMessageYes) {
            event->ignore();
            return;
        }
        ops_.DeleteGroup(group_);
    }
    event->accept();
    emit Closed(group_);
}

const FrmGroupEdit::Strip* FrmGroupEdit::StripOf(int member) const
{
    // A bounds-checked lookup for the accessors below, which return empty text, false or -1 when
    // there is no strip.
    return member >= 0 && member < kGroupMembers ? strips_[static_cast<size_t>(member)] : nullptr;
}

QString FrmGroupEdit::StripName(int member) const { return StripOf(member) ? StripOf(member)->labelName->Caption() : QString(); }
QString FrmGroupEdit::StripLink(int member) const { return StripOf(member) ? StripOf(member)->labelIp->Caption() : QString(); }
QString FrmGroupEdit::StripChannel(int member) const { return StripOf(member) ? StripOf(member)->labelCh->Caption() : QString(); }
bool FrmGroupEdit::StripHatched(int member) const { return StripOf(member) && StripOf(member)->shapeDev->Hatched(); }
int FrmGroupEdit::StripRow(int member) const { return StripOf(member) ? StripOf(member)->row : -1; }
bool FrmGroupEdit::StripBarVisible(int member) const
{
    // isVisibleTo the strip frame tells whether SetMeter last showed the bar, whether or not the
    // window is on screen.
    return StripOf(member) && StripOf(member)->imageVuMeter->isVisibleTo(StripOf(member)->frame);
}

} // namespace olvo
