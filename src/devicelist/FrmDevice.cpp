/*
 * Builds and runs one device tile: a drawn front-panel picture, name and address lines, the
 * connect state, edit/info/remove icons, a row of per-channel mute buttons and a lock frame that
 * is sometimes shown. Load binds the tile to its slot by writing the slot into the device record's
 * TileWindow, and each action handler first checks through FindTileDevice that this binding still
 * holds. Layout is done in twips and converted to pixels, and the tile's height depends on whether
 * the lock frame shows. Most show methods compare before setting, so repeated refreshes from the
 * host DeviceTiles leave unchanged labels alone. Connecting, editing, removal and cell placement
 * are handed to the host.
 */
#include "devicelist/FrmDevice.h"

#include "channel/ChannelHandlers.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "device/BitPacking.h"
#include "device/DeviceNames.h"
#include "device/StartupTables.h"
#include "devicelist/DeviceTiles.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"
#include "shell/ShellParts.h"

#include <QAction>
#include <QApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QTimer>

namespace olvo {

namespace {

// Sizes the QString from the view itself, so table strings need no terminator.
QString Latin(std::string_view s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Colours as &HBBGGRR values become QColors.
QColor Bgr(uint32_t v) { return QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF); }

// Both colours are &HBBGGRR values and go through Bgr; 0x00FF00 is green in either byte order.
constexpr uint32_t kOnlineColour = 0x00FF00;
constexpr uint32_t kIdleTextColour = 0xE0E0E0;

// Design of the tile, twips.
constexpr int kPictureLeft = 30;
constexpr int kPictureTop = 30;
constexpr int kPictureWidth = 3930;
constexpr int kPictureHeight = 330;
constexpr int kMuteTop = 90;
constexpr int kMuteSize = 210;
constexpr int kMuteGap = 30;
// Extra space left of the output group before the input group of mute buttons starts.
constexpr int kMuteGroupGap = 360;
constexpr int kRowTop = 390;
constexpr int kIconTop = 375;
constexpr int kIconSize = 225;
constexpr int kLineHeight = 195;
constexpr int kIpTop = 600;
constexpr int kLockLineHeight = 195;
// Delay in milliseconds before a tile with an out-of-range slot closes itself.
constexpr int kSelfCloseMs = 50;


// The widget's bottom edge relative to its parent, converted from pixels to twips.
int BottomTwips(const QWidget* w) { return (w->y() + w->height()) * static_cast<int>(kTwipsPerPixel); }

// Draws a small line icon: 'e' is edit, 'i' is information and any other character is remove. Lit
// icons use the active colour.
QPixmap IconPicture(char kind, bool lit)
{
    const int px = TwipsToPixels(kIconSize);
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = lit ? skin::kActive : skin::kText;
    p.setPen(QPen(ink, 1.4));
    // The rectangle is inset by 1.5 pixels so the 1.4-wide pen stays inside the pixmap.
    const QRectF r(1.5, 1.5, px - 3, px - 3);
    switch (kind) {
    case 'e':  // edit: a pencil across a page
        p.drawRect(r.adjusted(1, 1, -3, -1));
        p.drawLine(QPointF(r.left() + 4, r.bottom() - 3), QPointF(r.right(), r.top() + 1));
        break;
    case 'i':  // information
        p.drawEllipse(r);
        p.drawLine(QPointF(px / 2.0, px * 0.45), QPointF(px / 2.0, px * 0.78));
        p.drawPoint(QPointF(px / 2.0, px * 0.28));
        break;
    default:  // remove
        p.drawRect(r);
        p.drawLine(r.topLeft() + QPointF(3, 3), r.bottomRight() - QPointF(3, 3));
        p.drawLine(r.topRight() + QPointF(-3, 3), r.bottomLeft() + QPointF(3, -3));
        break;
    }
    return pm;
}

// The mute button face is a rounded square with the channel label centred on it. Muted buttons are
// filled with the mute colour and labelled in white.
QPixmap MutePicture(const QString& label, bool muted)
{
    const int px = TwipsToPixels(kMuteSize);
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(muted ? skin::kMuted.darker(130) : skin::kIdleBorder);
    p.setBrush(muted ? skin::kMuted : skin::kIdleFace.darker(160));
    p.drawRoundedRect(QRectF(0.5, 0.5, px - 1, px - 1), 2, 2);
    QFont f = p.font();
    // The font height follows the button size, leaving about 5 pixels of margin.
    f.setPixelSize(px - 5);
    f.setBold(true);
    p.setFont(f);
    p.setPen(muted ? QColor(Qt::white) : skin::kText);
    p.drawText(QRect(0, 0, px, px), Qt::AlignCenter, label);
    return pm;
}

} // namespace

// Draws the panel at w by h pixels. Model codes of 32 and above share the layout of the code minus
// 32. For example, code 35 gives family 3 and a display 30 + 2*3 = 36 pixels long; families above
// 4 are drawn as 4.
QPixmap DevicePicture(int modelCode, int w, int h)
{
    const int family = modelCode >= 32 ? modelCode - 32 : modelCode;
    // At least 1 pixel each way, so a zero-sized label still yields a valid pixmap.
    QPixmap pm(std::max(w, 1), std::max(h, 1));
    pm.fill(skin::kBackground);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A one-unit front panel: brushed face, ears, a display window and the
    // model name; the families differ in the display's length.
    QLinearGradient face(0, 0, 0, h);
    face.setColorAt(0, QColor(78, 80, 86));
    face.setColorAt(0.5, QColor(46, 48, 52));
    face.setColorAt(1, QColor(30, 31, 34));
    p.setPen(QColor(110, 112, 118));
    p.setBrush(face);
    p.drawRoundedRect(QRectF(0.5, 0.5, w - 1, h - 1), 2, 2);
    p.setBrush(QColor(22, 22, 24));
    p.drawEllipse(QPointF(5, h / 2.0), 2, 2);
    p.drawEllipse(QPointF(w - 5, h / 2.0), 2, 2);
    // The display stays left of the mute buttons of the widest model.
    const int display = 30 + 2 * std::clamp(family, 0, 4);
    p.setPen(QColor(20, 70, 110));
    p.setBrush(QColor(8, 28, 48));
    p.drawRect(QRectF(10, 4, display, h - 8));
    QFont f = p.font();
    f.setPixelSize(std::max(h - 12, 6));
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(90, 180, 250));
    // A code outside the model table draws no name.
    const std::string_view name = modelCode >= 0 && modelCode < kModelCodeCount
                                      ? kModelTable[static_cast<size_t>(modelCode)]
                                      : std::string_view();
    p.drawText(QRect(10, 0, display, h), Qt::AlignCenter, Latin(name));
    return pm;
}

// Creates every child label and the timer, then Load places and fills them. The tile deletes
// itself when it is closed.
FrmDevice::FrmDevice(DeviceTiles& host, ProcessorContext& context, int slot, QWidget* parent)
    : QWidget(parent), host_(host), context_(context), slot_(slot)
{
    setObjectName(QStringLiteral("FrmDevice"));
    setAttribute(Qt::WA_DeleteOnClose);
    const auto label = [this](const char* name) {
        auto* l = new SkinLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->SetFontPointSize(7);
        return l;
    };
    imageDevice_ = label("ImageDevice");
    labelName_ = label("LabelName");
    labelName_->SetBold(true);
    labelIp_ = label("LabelIP");
    labelConnect_ = label("LabelConnect");
    labelConnect_->SetAlignment(Qt::AlignRight | Qt::AlignTop);
    labelConnect_->SetHandPointer(true);
    imageEditDev_ = label("ImageEditDev");
    imageAbout_ = label("ImageAbout");
    imgWinBtn_ = label("ImgWinBtn");
    for (auto* icon : {imageEditDev_, imageAbout_, imgWinBtn_}) {
        icon->SetHandPointer(true);
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        SkinLabel* m = label("ImgMute");
        // Clicks are routed by the captured c; the index property also records the channel number
        // on the label.
        m->setProperty("index", c);
        m->SetHandPointer(true);
        imgMute_[static_cast<size_t>(c)] = m;
        connect(m, &SkinLabel::Clicked, this, [this, c] { ImgMuteClick(c); });
    }
    frame1_ = new QWidget(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    for (int i = 0; i < 2; ++i) {
        auto* l = new SkinLabel(frame1_);
        l->setObjectName(QStringLiteral("Label1"));
        l->SetFontPointSize(7);
        l->SetTextColour(skin::kText);
        label1_[static_cast<size_t>(i)] = l;
    }
    shapeDevPresence_ = new QWidget(this);
    shapeDevPresence_->setObjectName(QStringLiteral("ShapeDevPresence"));
    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    // Closes the outer sub-window when the tile sits in one, otherwise the tile itself; Load
    // starts this timer for an out-of-range slot.
    connect(timer1_, &QTimer::timeout, this, [this] { (Placed() ? Placed() : this)->close(); });

    connect(imageAbout_, &SkinLabel::Clicked, this, &FrmDevice::ImageAboutClick);
    // A double click on the picture and a click on the edit icon both open the editor.
    connect(imageDevice_, &SkinLabel::DoubleClicked, this, &FrmDevice::OpenTileEditor);
    connect(imageEditDev_, &SkinLabel::Clicked, this, &FrmDevice::OpenTileEditor);
    connect(imgWinBtn_, &SkinLabel::Clicked, this, &FrmDevice::ImgWinBtnClick);
    connect(labelConnect_, &SkinLabel::Clicked, this, &FrmDevice::LabelConnectClick);
    // Mouse down, move and up on the name label drive dragging the tile to another cell.
    connect(labelName_, &SkinLabel::MouseDown, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) { LabelNameMouseDown(at); });
    connect(labelName_, &SkinLabel::MouseMove, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) { LabelNameMouseMove(at); });
    connect(labelName_, &SkinLabel::MouseUp, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { LabelNameMouseUp(); });
    Load();
}

// The window that actually moves and resizes: the MDI sub-window frame when the tile has one,
// otherwise the tile.
QWidget* FrmDevice::Placed() const
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    return frame ? static_cast<QWidget*>(frame) : const_cast<FrmDevice*>(this);
}

// Returns the slot only while it is in range, the device is present and its record still names
// this tile. 0 means the caller does nothing.
int FrmDevice::FindTileDevice() const
{
    // A tile whose device has gone (or was bound to another tile since)
    // acts on nothing rather than on some other device.
    if (slot_ < 1 || slot_ > kMaxDevices) {
        return 0;
    }
    const DeviceRecord& device = context_.session.Device(slot_);
    return device.Present && device.TileWindow == slot_ ? slot_ : 0;
}

int FrmDevice::HeightTwips() const { return heightTwips_; }

// The width is fixed at the picture width plus 60 twips. A sub-window frame is resized to the
// tile's new size.
void FrmDevice::SetHeightTwips(int twips)
{
    if (heightTwips_ == twips) {
        return;
    }
    heightTwips_ = twips;
    const int width = kPictureWidth + 60;
    setFixedSize(TwipsToPixels(width), TwipsToPixels(twips));
    if (QWidget* placed = Placed(); placed != this) {
        placed->resize(size());
    }
}

void FrmDevice::Load()
{
    // An out-of-range slot builds nothing and schedules the tile to close itself.
    if (slot_ <= 0 || slot_ > kMaxDevices) {
        timer1_->start(kSelfCloseMs);
        return;
    }
    const DeviceRecord& device = context_.session.Device(slot_);
    // A copy of the record is changed and written back through the session; FindTileDevice later
    // compares against this TileWindow value.
    DeviceRecord record = context_.session.Device(slot_);
    record.TileWindow = static_cast<int32_t>(slot_);  // the tile's handle: its slot
    context_.session.SetDeviceRecord(slot_, record);
    shapeDevPresence_->hide();
    PlaceTwips(imageDevice_, kPictureLeft, kPictureTop, kPictureWidth, kPictureHeight);
    imageDevice_->SetPicture(DevicePicture(device.ModelCode, imageDevice_->width(), imageDevice_->height()));
    // Lowered so that the labels and mute buttons over the picture stay on top.
    imageDevice_->lower();
    PlaceTwips(labelName_, 60, kRowTop, 2300, kLineHeight);
    PlaceTwips(shapeDevPresence_, 2430, kRowTop + 15, 165, 165);
    PlaceTwips(imageEditDev_, 2940, kIconTop, kIconSize, kIconSize);
    PlaceTwips(imageAbout_, 3255, kIconTop, kIconSize, kIconSize);
    PlaceTwips(imgWinBtn_, 3570, kIconTop, kIconSize, kIconSize);
    imageEditDev_->SetPicture(IconPicture('e', false));
    imageAbout_->SetPicture(IconPicture('i', false));
    imgWinBtn_->SetPicture(IconPicture('x', false));
    PlaceTwips(labelIp_, 60, kIpTop, 2200, kLineHeight);
    labelIp_->SetTextColour(skin::kText);
    labelIp_->setToolTip(QString());
    PlaceTwips(labelConnect_, 2300, kIpTop, 1630, kLineHeight);
    // The lock frame sits 30 twips below the address line and starts hidden; RefreshDevLockWin
    // shows and sizes it.
    PlaceTwips(frame1_, 60, BottomTwips(labelIp_) + 30, kPictureWidth - 60, 2 * kLockLineHeight + 90);
    frame1_->hide();
    for (int i = 0; i < 2; ++i) {
        PlaceTwips(label1_[static_cast<size_t>(i)], 60, 30, kPictureWidth - 180, kLockLineHeight);
        label1_[static_cast<size_t>(i)]->SetCaption(QString());
    }
    // Sets the collapsed height first; the RefreshDevLockWin call that follows may grow it.
    SetHeightTwips(BottomTwips(labelIp_) + 30);
    RefreshDevLockWin(slot_);
    for (int c = 0; c < kMaxChannels; ++c) {
        // Channels below kFirstOutputChannel are inputs and the rest are outputs. Each one is
        // visible only if its index within its group is below the device's count for that group.
        const bool visible = c < kFirstOutputChannel ? c < context_.session.Devices().GetInputCount(slot_)
                                                     : c - kFirstOutputChannel < context_.session.Devices().GetOutputCount(slot_);
        imgMute_[static_cast<size_t>(c)]->setVisible(visible);
    }
    host_.RefreshTileCaptions(slot_);
    // Visibility must be set before arranging, because placement skips hidden buttons.
    ArrangeMuteButtons();
    ShowMuteIcons();
    ShowEditorState();
    context_.session.MarkChannelsReloaded(slot_);
    RefreshLanguage(slot_);
}

// Lays out visible mute buttons from right to left, starting at the tile's right edge. Outputs go
// first, from the last channel down; then, after the group gap, come the inputs. Hidden buttons
// take no space.
void FrmDevice::ArrangeMuteButtons()
{
    int x = kPictureWidth + 60;
    const auto placeDown = [&](int from, int to) {
        for (int c = from; c >= to; --c) {
            SkinLabel* m = imgMute_[static_cast<size_t>(c)];
            if (!m->isVisibleTo(this)) {
                continue;
            }
            // Each button goes one size plus one gap left of the previous one. With the tile edge
            // at 3930 + 60 = 3990, the first left is 3990 - 210 - 30 = 3750, and each later one is
            // 240 twips further left.
            const int left = x - kMuteSize - kMuteGap;
            PlaceTwips(m, left, kMuteTop, kMuteSize, kMuteSize);
            x = left;
        }
    };
    placeDown(kMaxChannels - 1, kFirstOutputChannel);
    // The input group is measured from the first output button's left edge, converted back to
    // twips, minus kMuteGroupGap.
    x = imgMute_[kFirstOutputChannel]->x() * static_cast<int>(kTwipsPerPixel) - kMuteGroupGap;
    placeDown(kFirstOutputChannel - 1, 0);
}

// Reads one byte of input mute bits and one byte of output mute bits from the parameter record.
// Bit n of a group's byte marks channel n of that group as muted.
void FrmDevice::ShowMuteIcons()
{
    if (slot_ <= 0) {
        return;
    }
    const ParameterRecord& record = context_.session.Parameters(slot_);
    const uint8_t inputs = record[param::InputMuteMask.record];
    const uint8_t outputs = record[param::OutputMuteMask.record];
    for (int c = 0; c < kMaxChannels; ++c) {
        const bool muted = c < kFirstOutputChannel ? GetBit(c, inputs) == 1 : GetBit(c - kFirstOutputChannel, outputs) == 1;
        SkinLabel* m = imgMute_[static_cast<size_t>(c)];
        // A button is redrawn only when its stored muted property is missing or differs, so the
        // first call draws every button.
        if (m->property("muted").isValid() && m->property("muted").toBool() == muted) {
            continue;
        }
        m->setProperty("muted", muted);
        m->SetPicture(MutePicture(Latin(kChannelLabels[static_cast<size_t>(c)]), muted));
    }
}

// The lock frame shows only when the device is active, usage lock is set for the slot and bit 4 of
// the first lock byte is set. Bits 0 and 1 of the second byte choose which of the two lines
// appear. In every other case the tile collapses to its address line.
void FrmDevice::RefreshDevLockWin(int slot)
{
    const auto collapse = [this] {
        SetHeightTwips(BottomTwips(labelIp_) + 30);
        if (frame1_->isVisibleTo(this)) {
            frame1_->hide();
        }
    };
    const DeviceRecord& device = context_.session.Device(slot);
    if (!device.Active || !context_.shell.deviceUsageLocked[static_cast<size_t>(slot)]) {
        collapse();
        return;
    }
    const auto lock = host_.lockRecord(slot);
    if (GetBit(4, lock[0]) == 0) {
        collapse();
        return;
    }
    // Each shown line adds 195 + 45 = 240 twips to the starting 30, so the frame is 270 twips with
    // one line and 510 with both. The tile then reaches 60 twips further below the address line.
    int next = 30;
    for (int i = 0; i < 2; ++i) {
        SkinLabel* line = label1_[static_cast<size_t>(i)];
        const bool shown = GetBit(i, lock[1]) == 1;
        if (line->isVisibleTo(frame1_) != shown) {
            line->setVisible(shown);
        }
        if (shown) {
            if (line->y() != TwipsToPixels(next)) {
                line->move(line->x(), TwipsToPixels(next));
            }
            next += kLockLineHeight + 45;
        }
    }
    // With neither line selected, the tile collapses as if it were not locked.
    if (next == 30) {
        collapse();
        return;
    }
    frame1_->show();
    if (frame1_->height() != TwipsToPixels(next)) {
        frame1_->resize(frame1_->width(), TwipsToPixels(next));
    }
    SetHeightTwips(BottomTwips(labelIp_) + next + 60);
}

// Only sets the texts; whether each line shows is decided by RefreshDevLockWin.
void FrmDevice::SetLockLines(const QString& powerCycles, const QString& time)
{
    label1_[0]->SetCaption(powerCycles);
    label1_[1]->SetCaption(time);
}

// Tooltips come from the current language; each mute tooltip ends with its channel's label.
void FrmDevice::RefreshLanguage(int slot)
{
    if (slot <= 0) {
        return;
    }
    labelConnect_->setToolTip(Text("StrConnectToolTip"));
    for (int c = 0; c < kMaxChannels; ++c) {
        imgMute_[static_cast<size_t>(c)]->setToolTip(Text("StrMuteUnmutechannel") +
                                                     Latin(kChannelLabels[static_cast<size_t>(c)]));
    }
    imageAbout_->setToolTip(Text("StrInfoDevice"));
    imageEditDev_->setToolTip(Text("StrEditDevice"));
    imgWinBtn_->setToolTip(Text("StrRemoveDevice"));
}

void FrmDevice::ShowAddress(const QString& text)
{
    if (labelIp_->Caption() != text) {
        labelIp_->SetCaption(text);
    }
}

void FrmDevice::ShowName(const QString& text)
{
    if (labelName_->Caption() != text) {
        labelName_->SetCaption(text);
    }
}

void FrmDevice::ShowConnectState(bool active)
{
    // Index 1 of the state names is used for connected and index 0 otherwise; a missing entry
    // gives an empty caption.
    const QStringList& names = context_.language.names.onlineStateNames;
    const QString text = names.value(active ? 1 : 0);
    const QColor colour = Bgr(active ? kOnlineColour : kIdleTextColour);
    if (labelConnect_->Caption() != text) {
        labelConnect_->SetCaption(text);
    }
    if (labelConnect_->TextColour() != colour) {
        labelConnect_->SetTextColour(colour);
    }
}

void FrmDevice::SetNameColour(uint32_t bgr)
{
    if (labelName_->TextColour() != Bgr(bgr)) {
        labelName_->SetTextColour(Bgr(bgr));
    }
}

// While the editor is open, the name takes the shell's edited-tile colour. The edit icon is
// redrawn only on the first call or when the state changes.
void FrmDevice::ShowEditorState()
{
    if (slot_ <= 0) {
        return;
    }
    const bool editing = context_.session.Device(slot_).EditorOpen;
    SetNameColour(editing ? context_.shell.editedTileColour : kIdleTextColour);
    if (imageEditDev_->property("lit").toBool() != editing || !imageEditDev_->property("lit").isValid()) {
        imageEditDev_->setProperty("lit", editing);
        imageEditDev_->SetPicture(IconPicture('e', editing));
    }
}

void FrmDevice::SetPresenceShape(bool lit)
{
    if (shapeDevPresence_->isVisibleTo(this) != lit) {
        shapeDevPresence_->setVisible(lit);
    }
}

// Paints the background and border. The presence shape is drawn here as a hatched rectangle over
// its geometry; the child widget only marks where it goes and whether it shows.
void FrmDevice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), skin::kBackground);
    p.setPen(skin::kIdleBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (shapeDevPresence_->isVisible()) {
        p.setPen(skin::kActive);
        p.setBrush(QBrush(skin::kActive, Qt::BDiagPattern));
        p.drawRect(shapeDevPresence_->geometry().adjusted(0, 0, -1, -1));
    }
}

// Fills the host's shared pop-up menu, or a local six-item menu when there is none, with six info
// lines about the device. Any further items in the shared menu are hidden and unchecked.
void FrmDevice::ImageAboutClick()
{
    const int slot = FindTileDevice();
    if (slot == 0) {
        return;
    }
    const DeviceRecord& device = context_.session.Device(slot);
    QMenu* menu = host_.GenericMenu();
    QMenu own;
    if (menu == nullptr) {
        menu = &own;
        for (int i = 0; i < 6; ++i) {
            own.addAction(QString());
        }
    }
    const QList<QAction*> items = menu->actions();
    // A missing firmware text or unique id is shown as "?".
    const QString firmware = QString::fromStdString(context_.session.Links().FirmwareVersionText[static_cast<size_t>(slot)]);
    const QString captions[6] = {
        Text("StrDeviceModel") + QStringLiteral(": ") + Latin(kModelTable.at(static_cast<size_t>(device.ModelCode))),
        Text("StrDeviceNameLc") + QStringLiteral(":  ") + QString::fromStdString(GetDeviceName(context_.session.Images(), slot)),
        Text("StrFwVersion") + QStringLiteral(":   ") + (firmware.isEmpty() ? QStringLiteral("?") : firmware),
        Text("StrUniqueiDlc") + QStringLiteral(":    ") +
            (device.UniqueId.empty() ? QStringLiteral("?") : QString::fromStdString(device.UniqueId)),
        Text("StrConnection") + QStringLiteral(":   ") + QString::fromStdString(device.IpAddress),
        Text("StrStatus") + QStringLiteral(":       ") + context_.language.names.onlineStateNames.value(device.Active ? 1 : 0),
    };
    for (int i = 0; i < items.size(); ++i) {
        items[i]->setVisible(i < 6);
        items[i]->setCheckable(false);
        items[i]->setChecked(false);
        if (i < 6) {
            items[i]->setText(captions[i]);
        }
    }
    context_.shell.menuOwner = 2;
    const QPoint below = imageAbout_->mapToGlobal(QPoint(0, imageAbout_->height()));
    // The local menu runs modally with exec because it is destroyed when this method returns; the
    // shared menu is popped up and left open.
    if (menu == &own) {
        own.exec(below);
    } else {
        menu->popup(below);
    }
}

void FrmDevice::ImgMuteClick(int channel)
{
    const int slot = FindTileDevice();
    if (slot == 0 || channel < 0 || channel >= kMaxChannels) {
        return;
    }
    // Mute toggling goes through the host's channel handlers using the checked slot.
    host_.Channels().BlockMuteClick(slot, channel);
}

void FrmDevice::OpenTileEditor()
{
    const int slot = FindTileDevice();
    if (slot == 0) {
        return;
    }
    // Polling and dialog work stay held while the editor opens under a wait cursor; afterwards the
    // host refreshes editor states.
    BusyGuard busy = context_.session.Busy(BusyFlag::PollHold | BusyFlag::DialogBusy);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    host_.Editor().OpenEditor(slot);
    QApplication::restoreOverrideCursor();
    host_.RefreshEditorStates();
}

// Removal is refused while the editor is open or the slot belongs to any group, and otherwise
// needs a Yes.
void FrmDevice::ImgWinBtnClick()
{
    const int slot = FindTileDevice();
    if (slot == 0) {
        return;
    }
    BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    const DeviceRecord& device = context_.session.Device(slot);
    const QString title = Text("StrRemoveDevice");
    if (device.EditorOpen) {
        ShowMessage(Text("StrCantremovedevice") + QStringLiteral(", ") + Text("StrEditwindowisopen"), title,
                    MessageIcon::Exclamation);
        return;
    }
    if (!context_.session.Groups().GroupsOfSlot(slot).empty()) {
        ShowMessage(Text("StrCantremovedevice") + QStringLiteral(", ") + Text("StritispresentinaGroup"), title,
                    MessageIcon::Exclamation);
        return;
    }
    if (ShowMessage(Text("StrAreyuoSure"), title, MessageIcon::None, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    BusyGuard transfer = context_.session.Busy(BusyFlag::ConnectBusy);
    // The unique id and link type are copied before the device is disconnected and removed.
    const std::string uniqueId = device.UniqueId;
    const bool lan = device.Link == LinkType::Lan;
    // An active device is sent the handshake command, then its link is released and it is marked
    // disconnected; a LAN device's id is also recorded as disconnected.
    if (device.Active) {
        BusyGuard hold = context_.session.Busy(BusyFlag::PollHold);
        context_.session.SendCommand(slot, kCmdLinkHandshake, DeviceParams{});
        context_.session.ReleaseLink(slot);
        context_.session.SetConnected(slot, false);
        if (lan) {
            AddStringPair(context_.shell.disconnectedLanIds, uniqueId, "LAN");
        }
    }
    // Each removed LAN device's id is recorded, whether it was connected or not.
    if (lan) {
        AddStringPair(context_.shell.removedLanIds, uniqueId, "LAN");
    }
    host_.RemoveDevice(slot);
}

// An inactive device gets the host's connect dialog; an active one is disconnected after a Yes.
void FrmDevice::LabelConnectClick()
{
    const int slot = FindTileDevice();
    if (slot == 0) {
        return;
    }
    BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
    const DeviceRecord& device = context_.session.Device(slot);
    if (!device.Active) {
        BusyGuard hold = context_.session.Busy(BusyFlag::PollHold);
        // A LAN device is not offered the connect dialog when the host's first local address is
        // the loopback address.
        if (device.Link == LinkType::Lan && host_.localAddresses().value(0) == QStringLiteral("127.0.0.1")) {
            ShowMessage(Text("StrWLANorLANnotfound"), Text("StrConnect"), MessageIcon::Exclamation);
            return;
        }
        BusyGuard transfer = context_.session.Busy(BusyFlag::ConnectBusy);
        host_.showConnectDialog(slot);
        return;
    }
    const QString text = Text("StrDisconnectDevice") + QStringLiteral(": ") + QString::fromStdString(device.IpAddress) +
                         QStringLiteral(" - ") + Text("StrUniqueiDlc") + QStringLiteral("= ") +
                         QString::fromStdString(device.UniqueId) + QStringLiteral(",\r\n") + Text("StrAreyuoSure");
    if (ShowMessage(text, Text("StrDisconnectDevice"), MessageIcon::None, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    BusyGuard hold = context_.session.Busy(BusyFlag::PollHold);
    const std::string uniqueId = device.UniqueId;
    const bool lan = device.Link == LinkType::Lan;
    context_.session.Disconnect(slot);
    host_.RefreshTileConnectState(slot);
    if (lan) {
        AddStringPair(context_.shell.disconnectedLanIds, uniqueId, "LAN");
    }
}

// Dragging starts only on a bound tile. The grab point is kept in name-label coordinates, along
// with the tile's starting cell.
void FrmDevice::LabelNameMouseDown(QPointF position)
{
    if (FindTileDevice() == 0) {
        return;
    }
    dragging_ = true;
    dragStartCell_ = context_.session.Device(FindTileDevice()).TileCell;
    dragGrab_ = position;
}

void FrmDevice::LabelNameMouseMove(QPointF position)
{
    if (!dragging_) {
        return;
    }
    QWidget* placed = Placed();
    // The grab point stays under the pointer; nothing snaps while moving.
    placed->move(placed->x() + static_cast<int>(position.x() - dragGrab_.x()),
                 placed->y() + static_cast<int>(position.y() - dragGrab_.y()));
}

// On release, the placed window's top-left corner, in twips, picks the cell; FindTileCellAt takes
// y first. The drop is worked out on a copy of the device table, which the host takes for this
// slot and for any displaced slot before placing each tile.
void FrmDevice::LabelNameMouseUp()
{
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    const int slot = FindTileDevice();
    if (slot == 0) {
        return;
    }
    QWidget* placed = Placed();
    const int cell = FindTileCellAt(placed->y() * static_cast<int>(kTwipsPerPixel),
                                    placed->x() * static_cast<int>(kTwipsPerPixel));
    DeviceTable cells = context_.session.Devices();
    // A non-zero result is the slot whose tile held that cell and has been moved out.
    const int displaced = DropTileInCell(cells, slot, cell);
    host_.TakeTileCell(slot, cells);
    if (displaced != 0) {
        host_.TakeTileCell(displaced, cells);
        host_.PlaceDeviceTile(displaced);
    }
    host_.PlaceDeviceTile(slot);
}

} // namespace olvo
