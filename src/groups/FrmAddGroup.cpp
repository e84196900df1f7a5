/*
 * Builds and runs a modal, frameless dialog that picks which device inputs make up a group, either
 * a new group or an existing one being edited. The constructor creates every widget once, with one
 * row per device slot. Load then shows the rows of present devices, works out each input's check
 * state from the device's group bits and the other groups' member tables, and sizes the dialog
 * around them. Clicks flip entries in states_, which OkClick passes to GroupOperations::AddGroup;
 * a refusal shows a message and keeps the dialog open. Rows scroll by sliding frameMobile_ inside
 * the clipping frameFix_.
 */
#include "groups/FrmAddGroup.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupPictures.h"
#include "groups/GroupWidgets.h"
#include "session/DeviceSession.h"

#include <QLineEdit>

namespace olvo {

namespace {

// Sizes are in twips and go through PlaceTwips. Rows sit kRowPitch apart but are kRowHeight tall,
// so neighbouring rows overlap by 15 twips and share a border line.
constexpr int kTitleHeight = 435;
constexpr int kRowPitch = 300;
constexpr int kRowHeight = 315;
// At most this many rows fit in the viewport; if more devices are present, the scroll bar turns
// on.
constexpr int kRowsInView = 15;
constexpr int kFixLeft = 120;
constexpr int kFixTop = 1440;
constexpr int kTabHeight = 450;
constexpr int kFixWidth = 5100;
constexpr int kScrollWidth = 300;
// Check column n starts at kCheckLeft + n * kCheckPitch, which gives 3450, 3840, 4230 and 4620;
// the header letters use the same sum plus 60.
constexpr int kCheckLeft = 3450;
constexpr int kCheckPitch = 390;
constexpr int kButtonWidth = 1125;
constexpr int kButtonHeight = 285;
const QColor kCaption(192, 192, 192);
const QColor kDialogBack(20, 20, 20);

// Height and colour default to a single grey line of text.
SkinLabel* MakeLabel(QWidget* parent, const QString& caption, int left, int top, int width, int height = 195,
                     const QColor& colour = kCaption)
{
    SkinLabel* label = TextLabel(parent, colour, left, top, width, height);
    label->SetCaption(caption);
    return label;
}

} // namespace

// The struct owns nothing; all of its widgets are children of frame.
struct FrmAddGroup::Row {
    QWidget* frame = nullptr;
    ShapeBox* border = nullptr;
    SkinLabel* name = nullptr;
    SkinLabel* ip = nullptr;
    std::array<SkinLabel*, 4> checks{};
};

FrmAddGroup::FrmAddGroup(GroupOperations& ops, const DeviceSession& session, GroupDialogMode mode, int group,
                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ops_(ops), session_(session), mode_(mode),
      edited_(group)
{
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogBack);
    pal.setColor(QPalette::Base, QColor(40, 40, 40));
    pal.setColor(QPalette::Text, kCaption);
    setPalette(pal);
    setAutoFillBackground(true);

    imageTitlebar_ = new SkinLabel(this);
    labelMoveFrm_ = MakeLabel(this, QString(), 0, 0, 100, kTitleHeight);
    labelTitleBar_ = MakeLabel(this, QString(), 120, 105, 4000, 240, Qt::white);
    labelTitleBar_->SetBold(true);
    labelTitleBar_->SetFontPointSize(8);
    // The title text lets mouse events pass through to labelMoveFrm_ underneath, so a press on the
    // text still starts a drag.
    labelTitleBar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgWinBtn_ = new SkinLabel(this);
    imgWinBtn_->SetPicture(pictures::WindowButtonPicture(pictures::WindowButton::Close));
    imgWinBtn_->SetHandPointer(true);

    label11_ = MakeLabel(this, QString(), 120, 600, 1800);
    textNameGroup_ = new QLineEdit(this);
    textNameGroup_->setFrame(false);
    PlaceTwips(textNameGroup_, 1950, 540, 3270, 315);

    frameTab_ = new QWidget(this);
    PlaceTwips(frameTab_, kFixLeft, 960, kFixWidth, kTabHeight);
    auto* tabBack = new ShapeBox(frameTab_);
    tabBack->SetFill(QColor(40, 40, 44));
    PlaceTwips(tabBack, 0, 0, kFixWidth, kTabHeight);
    // The channel title over the four check columns, their letters below it.
    MakeLabel(frameTab_, QString(), 60, 135, 1800)->setObjectName(QStringLiteral("Label3_4"));
    // Load finds this label and the one before it by object name to set their captions, so
    // renaming either here breaks that lookup.
    MakeLabel(frameTab_, QString(), kCheckLeft, 30, kFixWidth - kCheckLeft)->setObjectName(QStringLiteral("Label2_15"));
    for (int n = 0; n < 4; ++n) {
        // The letter for input n is the first character of kChannelLabels[n].
        MakeLabel(frameTab_, QString::fromLatin1(kChannelLabels[static_cast<size_t>(n)].data(), 1),
                  kCheckLeft + kCheckPitch * n + 60, 240, 200);
    }

    frameFix_ = new QWidget(this);
    frameMobile_ = new QWidget(frameFix_);
    // frameMobile_ has room for every device slot, shown or not; Load places the shown rows from
    // the top, and ScrollTo slides this widget inside frameFix_.
    PlaceTwips(frameMobile_, 0, 0, kFixWidth, kRowPitch * kMaxDevices);
    // Slots run from 1 to kMaxDevices, so rows_[0] stays null; the destructor deletes it
    // harmlessly.
    for (int d = 1; d <= kMaxDevices; ++d) {
        auto* row = new Row;
        row->frame = new QWidget(frameMobile_);
        PlaceTwips(row->frame, 0, 0, kFixWidth, kRowHeight);
        row->border = new ShapeBox(row->frame);
        row->border->SetBorder(QColor(70, 70, 74));
        PlaceTwips(row->border, 0, 0, kFixWidth, kRowHeight);
        row->name = MakeLabel(row->frame, QString(), 60, 60, 1900);
        row->ip = MakeLabel(row->frame, QString(), 2000, 60, 1400);
        for (int n = 0; n < 4; ++n) {
            auto* check = new SkinLabel(row->frame);
            PlaceTwips(check, kCheckLeft + kCheckPitch * n, 45, 225, 225);
            check->SetHandPointer(true);
            const int member = MemberIndex(d, n);
            // Each check captures its own member index, so a click flips states_ for that device
            // slot and input.
            connect(check, &SkinLabel::Clicked, this, [this, member] { CheckClick(member); });
            row->checks[static_cast<size_t>(n)] = check;
        }
        // Every row starts hidden; Load shows only the rows of present devices.
        row->frame->hide();
        rows_[static_cast<size_t>(d)] = row;
    }
    scroll_ = new UCvScroll(this);
    scroll_->InitUCvScroll(10, 0, 0, true, 1);
    for (int k = 0; k < 2; ++k) {
        auto* b = new UCButton(this);
        b->Initialize(QString(), 8, QString(), 0, kDialogBack, kCaption, true, kButtonHeight, kButtonWidth);
        buttons_[static_cast<size_t>(k)] = b;
    }
    outline_ = new ShapeBox(this);
    outline_->SetBorder(QColor(100, 100, 104));

    // The press point is kept, and each move shifts the dialog by the pointer's offset from it.
    // Because the label moves with the dialog, that offset is the motion since the previous step.
    connect(labelMoveFrm_, &SkinLabel::MouseDown, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        dragging_ = true;
        dragOrigin_ = at;
    });
    connect(labelMoveFrm_, &SkinLabel::MouseMove, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        if (dragging_) {
            move(pos() + (at - dragOrigin_).toPoint());
        }
    });
    connect(labelMoveFrm_, &SkinLabel::MouseUp, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { dragging_ = false; });
    // The close image and CANCEL both go through reject, so an edit asks before its changes are
    // lost.
    connect(imgWinBtn_, &SkinLabel::Clicked, this, &FrmAddGroup::reject);
    connect(buttons_[0], &ButtonBase::Click, this, &FrmAddGroup::OkClick);
    connect(buttons_[1], &ButtonBase::Click, this, &FrmAddGroup::reject);
    connect(scroll_, &UCvScroll::ValueChanged, this, &FrmAddGroup::ScrollTo);
    Load();
}

FrmAddGroup::~FrmAddGroup()
{
    for (Row* row : rows_) {
        delete row;
    }
}

// True only when editing and the edited group's member table holds -1 for this input's slot and
// input, the mark this code treats as membership.
bool FrmAddGroup::InEditedGroup(int member) const
{
    return mode_ == GroupDialogMode::EditGroup && ops_.InUse(edited_) &&
           ops_.Group(edited_).memberTable[static_cast<size_t>(MemberTableIndex(MemberSlot(member), MemberInput(member)))] == -1;
}

void FrmAddGroup::Load()
{
    buttons_[0]->cCaption(KeyText("StrADD"));
    buttons_[1]->cCaption(KeyText("StrCANCEL"));
    label11_->SetCaption(KeyText("StrGROUPNAME"));
    findChild<SkinLabel*>(QStringLiteral("Label3_4"))->SetCaption(KeyText("StrDEVICE"));
    findChild<SkinLabel*>(QStringLiteral("Label2_15"))->SetCaption(KeyText("StrCHANNELS"));

    // shown counts the rows placed so far and sets each row's place. viewBottom stops at the
    // bottom of the fifteenth row, so the viewport never grows past 15 rows.
    int shown = 0;
    int viewBottom = 0;
    for (int d = 1; d <= kMaxDevices; ++d) {
        Row* row = rows_[static_cast<size_t>(d)];
        const DeviceRecord& device = session_.Device(d);
        if (!device.Present) {
            row->frame->hide();
            continue;
        }
        PlaceTwips(row->frame, 0, shown * kRowPitch, kFixWidth, kRowHeight);
        row->frame->show();
        row->frame->raise();
        row->ip->SetCaption(QString::fromStdString(device.IpAddress));
        row->name->SetCaption(QString::fromStdString(device.Name));
        // With 3 present devices, viewBottom = 2 * 300 + 315 = 915; with 20 it stops at 14 * 300 +
        // 315 = 4515.
        if (shown < kRowsInView) {
            viewBottom = shown * kRowPitch + kRowHeight;
        }
        ++shown;
        const int inputs = session_.Devices().GetInputCount(d);
        const uint8_t bits = session_.Settings(d).At(SettingsFieldId::GroupBits);
        for (int n = 0; n < 4; ++n) {
            const int m = MemberIndex(d, n);
            // Editing starts with the edited group's own members chosen. A new group instead marks
            // an input unavailable when its bit is set in the device's GroupBits setting.
            if (mode_ == GroupDialogMode::EditGroup) {
                states_[static_cast<size_t>(m)] = InEditedGroup(m) ? ChannelCheck::Chosen : ChannelCheck::Free;
            } else {
                states_[static_cast<size_t>(m)] = GetBit(n, bits) == 1 ? ChannelCheck::Unavailable : ChannelCheck::Free;
            }
            // Checks past the device's input count are hidden, but their state is still worked
            // out.
            row->checks[static_cast<size_t>(n)]->setVisible(n < inputs);
            // Any other group in use that holds the input makes it unavailable, even over Chosen.
            // In edit mode the edited group is skipped, so its own members stay choosable.
            for (int g = 0; g < kGroupCount; ++g) {
                const bool other = mode_ == GroupDialogMode::NewGroup || g != edited_;
                if (other && ops_.InUse(g) &&
                    ops_.Group(g).memberTable[static_cast<size_t>(MemberTableIndex(d, n))] == -1) {
                    states_[static_cast<size_t>(m)] = ChannelCheck::Unavailable;
                }
            }
            DrawChannelCheck(m);
        }
    }

    // The bar's range covers the rows past the viewport, one step per row; for example, 20 shown
    // rows give a maximum of 5.
    const bool scrolls = shown > kRowsInView;
    PlaceTwips(frameFix_, kFixLeft, kFixTop, kFixWidth, viewBottom);
    PlaceTwips(scroll_, kFixLeft + kFixWidth, kFixTop, kScrollWidth, viewBottom);
    scroll_->setVisible(scrolls);
    scroll_->SetUcmEnabled(scrolls);
    if (scrolls) {
        scroll_->SetUcmMax(shown - kRowsInView);
    }
    scroll_->SetUcmValue(0);
    frameMobile_->move(0, 0);

    // The scroll bar adds to the width only when it shows. Without it, width is 5340, CANCEL
    // starts at 4095 and the first button at 2850, leaving 120 twips between them.
    const int width = kFixWidth + (scrolls ? kScrollWidth : 0) + 240;
    const int buttonTop = kFixTop + viewBottom + 240;
    PlaceTwips(buttons_[1], width - kButtonWidth - 120, buttonTop, kButtonWidth, kButtonHeight);
    PlaceTwips(buttons_[0], width - 2 * kButtonWidth - 240, buttonTop, kButtonWidth, kButtonHeight);
    // With 3 rows, buttonTop = 1440 + 915 + 240 = 2595 and height = 2595 + 285 + 240 = 3120.
    const int height = buttonTop + kButtonHeight + 240;
    imageTitlebar_->SetPicture(pictures::TitleBar(TwipsToPixels(width), TwipsToPixels(kTitleHeight)));
    PlaceTwips(imageTitlebar_, 0, 0, width, kTitleHeight);
    PlaceTwips(labelMoveFrm_, 0, 0, width, kTitleHeight);
    PlaceTwips(imgWinBtn_, width - 315 - 90, 60, 315, 315);
    // The title text and close image go above the title picture and the drag label; the outline
    // goes to the bottom so it frames the dialog without covering anything.
    labelTitleBar_->raise();
    imgWinBtn_->raise();
    PlaceTwips(outline_, 0, 0, width, height);
    outline_->lower();
    setFixedSize(TwipsToPixels(width), TwipsToPixels(height));

    // In edit mode the first button reads OK and the name box starts with the group's name; a new
    // group starts named Default and keeps the ADD caption.
    if (mode_ == GroupDialogMode::EditGroup) {
        const QString name = QString::fromStdString(ops_.Group(edited_).name);
        textNameGroup_->setText(name);
        labelTitleBar_->SetCaption(name.trimmed() + QStringLiteral(": ") + KeyText("StrSettingsLC"));
        buttons_[0]->cCaption(QStringLiteral("OK"));
    } else {
        labelTitleBar_->SetCaption(KeyText("StrAddGroup"));
        textNameGroup_->setText(QStringLiteral("Default"));
    }
    setWindowTitle(labelTitleBar_->Caption());
}

void FrmAddGroup::DrawChannelCheck(int member)
{
    // Unavailable checks are disabled so they take no click, and the picture follows the state.
    SkinLabel* check = rows_[static_cast<size_t>(MemberSlot(member))]->checks[static_cast<size_t>(MemberInput(member))];
    check->setEnabled(State(member) != ChannelCheck::Unavailable);
    check->SetPicture(pictures::ChannelCheck(CheckPicture(member)));
}

int FrmAddGroup::CheckPicture(int member) const
{
    // The index is the state's numeric value plus 3 for inputs already in the edited group, so
    // those draw from a second set of pictures.
    return static_cast<int>(State(member)) + (InEditedGroup(member) ? 3 : 0);
}

bool FrmAddGroup::CheckShown(int member) const
{
    const Row* row = rows_[static_cast<size_t>(MemberSlot(member))];
    // isVisibleTo the row frame tells whether Load shows this check, whether or not the dialog
    // itself is on screen.
    return row->checks[static_cast<size_t>(MemberInput(member))]->isVisibleTo(row->frame);
}

bool FrmAddGroup::CheckEnabled(int member) const
{
    return rows_[static_cast<size_t>(MemberSlot(member))]->checks[static_cast<size_t>(MemberInput(member))]->isEnabled();
}

bool FrmAddGroup::RowShown(int slot) const { return rows_[static_cast<size_t>(slot)]->frame->isVisibleTo(frameMobile_); }

void FrmAddGroup::CheckClick(int member)
{
    ChannelCheck& state = states_[static_cast<size_t>(member)];
    if (state == ChannelCheck::Unavailable) {
        return;  // a disabled check takes no click
    }
    // Chosen and Free flip into each other.
    state = state == ChannelCheck::Chosen ? ChannelCheck::Free : ChannelCheck::Chosen;
    DrawChannelCheck(member);
}

void FrmAddGroup::ScrollTo(int value)
{
    // The bar's value is set only when it differs, so a call raised by the bar itself leaves it
    // alone. The rows then rise one pitch per step; value 2 moves them 600 twips.
    if (scroll_->ucmValue() != value) {
        scroll_->SetUcmValue(value);
    }
    frameMobile_->move(0, -TwipsToPixels(kRowPitch * value));
}

void FrmAddGroup::Refuse(AddGroupRefusal refusal)
{
    const bool editing = mode_ == GroupDialogMode::EditGroup;
    const QString title = editing ? KeyText("StrGroupSettings") : KeyText("StrAddGroup");
    QString text;
    // None returns without a message; NoChannel has its own text for editing.
    switch (refusal) {
    case AddGroupRefusal::NoChannel:
        text = editing ? KeyText("StrCantclosesettingsGroupselectchannel") : KeyText("StrCantcreateanewGroupselectchannel");
        break;
    case AddGroupRefusal::EmptyName:
        text = KeyText("StrPleaseinputavalidname");
        break;
    case AddGroupRefusal::DuplicateName:
        text = KeyText("StrGroupnamealreadyused");
        break;
    case AddGroupRefusal::MemberOfOtherGroup:
        text = KeyText("StritispresentinaGroup");
        break;
    case AddGroupRefusal::None:
        return;
    }
    ShowMessage(text, title, MessageIcon::Exclamation);
}

void FrmAddGroup::OkClick()
{
    // A new group takes the first free slot; if there is none, the result is negative and the
    // click does nothing.
    const int group = mode_ == GroupDialogMode::NewGroup ? ops_.FirstFreeGroup() : edited_;
    if (group < 0) {
        return;
    }
    const AddGroupRefusal refusal = ops_.AddGroup(group, textNameGroup_->text(), states_);
    if (refusal != AddGroupRefusal::None) {
        Refuse(refusal);
        return;
    }
    filled_ = group;
    // quiet_ keeps reject from asking for confirmation once the group is stored.
    quiet_ = true;
    accept();
}

void FrmAddGroup::reject()
{
    // Only editing an existing group asks first; any answer other than Yes keeps the dialog open.
    if (!quiet_ && mode_ == GroupDialogMode::EditGroup) {
        const int answer = ShowMessage(KeyText("StrAllthechangeswillbelost") + QStringLiteral(", ") +
                                           KeyText("Strdoyouwanttocontinue"),
                                       KeyText("StrGroup"), MessageIcon::None, MessageButtons::YesNo);
        if (answer != kMessageYes) {
            return;
        }
    }
    QDialog::reject();
}

} // namespace olvo
