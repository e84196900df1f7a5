/*
 * Lets the user tick output channels of the present devices, give each tick the preset selected in
 * a list of preset files, and load all ticks at once. The list is read from a folder that Browse
 * can change. It decides which preset a new tick takes and how each tick is drawn: ticks of the
 * selected preset show as selected, while others are greyed and take no click. Device rows sit in
 * a tall inner frame that the scroll bar moves inside a fixed frame. Loading goes through
 * ApplyChannelPresets and ends with a failure list or a notice.
 */
#include "programs/FrmPresetChDevice.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "device/CommonHelpers.h"
#include "platform/FileDialogs.h"
#include "programs/FrmSavedInfo.h"
#include "session/DeviceSession.h"

#include <QDir>
#include <QFrame>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace olvo {

namespace {

const QColor kWindowBack(20, 20, 20);
const QColor kCaptionColour(192, 192, 192);
const QColor kTitleColour(250, 160, 28);
const QColor kRowBorder(70, 70, 76);
constexpr int kOutputs = 8;
// More present devices than this make the scroll bar appear.
constexpr int kRowsPerPage = 20;
// Serves as both the device row height and the tick column spacing, so the output numbers line up
// with the boxes below them.
constexpr double kRowPitch = 300;
constexpr double kListLeft = 120;
constexpr double kListTop = 540;
constexpr double kListWidth = 4200;
constexpr double kListHeight = 5550;
constexpr double kFixLeft = 4560;
constexpr double kFixHeight = 6030;
constexpr double kRowWidth = 6120;
constexpr double kTickLeft = 3720;
constexpr double kButtonWidth = 1125;
constexpr double kButtonHeight = 285;
constexpr double kScrollWidth = 255;
constexpr int kPresetLock = 13;   // function group of the channel presets

// Converts a signed index for std::array access.
size_t At(int i) { return static_cast<size_t>(i); }

void Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

SkinLabel* Label(QWidget* parent, const QString& caption, double left, double top, double width,
                 const QColor& colour = kCaptionColour)
{
    auto* label = new SkinLabel(parent);
    label->SetTextColour(colour);
    label->SetFontPointSize(8);
    Place(label, left, top, width, 225);
    label->SetCaption(caption);
    return label;
}

QFrame* Frame(QWidget* parent, const QColor& border)
{
    auto* frame = new QFrame(parent);
    frame->setStyleSheet(QStringLiteral("QFrame { background-color: %1; border: 1px solid %2; }")
                             .arg(kWindowBack.name(), border.name()));
    return frame;
}

// The three pictures of a tick box.
QPixmap TickPixmap(TickPicture picture)
{
    // Draws a square 240 on each side. Selected draws the check in the title colour, Other draws
    // it in grey, and Empty draws no check.
    const int side = TwipsToPixels(240);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kCaptionColour, 1));
    p.setBrush(QColor(36, 36, 40));
    p.drawRect(QRectF(1.5, 1.5, side - 3, side - 3));
    if (picture != TickPicture::Empty) {
        const QColor mark = picture == TickPicture::Selected ? kTitleColour : QColor(120, 120, 120);
        p.setPen(QPen(mark, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        const double s = side;
        p.drawPolyline(QPolygonF({QPointF(0.22 * s, 0.52 * s), QPointF(0.42 * s, 0.74 * s), QPointF(0.78 * s, 0.26 * s)}));
    }
    return pixmap;
}

// Output j uses the channel label after the first four, so output 0 takes label 4.
QString OutputLabel(int output)
{
    const std::string_view label = kChannelLabels.at(At(4 + output));
    return QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

} // namespace

FrmPresetChDevice::FrmPresetChDevice(const FrmPresetChDeviceSetup& setup, QWidget* parent)
    : QDialog(parent), setup_(setup), session_(*setup.session)
{
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kWindowBack);
    setPalette(pal);
    setAutoFillBackground(true);

    // The list must exist before RefreshPresetList fills it, and the device rows must exist before
    // their tick boxes are refreshed below.
    BuildList();
    // A folder that has gone since: the program's own preset folder.
    QString& folder = *setup_.lastPresetFolder;
    if (folder.isEmpty() || !QDir(folder).exists()) {
        // Writes the fallback back through the shared pointer, so the next dialog also starts in
        // it.
        folder = setup_.programFolder + QStringLiteral("/Preset/");
    }
    RefreshPresetList(folder);
    ShowPresetFolder(folder);
    BuildDeviceRows();
    BuildInfoPanel();

    const char* captions[] = {"StrLOAD", "StrCLOSE", "StrRESET", "StrBROWSE"};
    for (size_t k = 0; k < UCBtn.size(); ++k) {
        auto* button = new UCButton(this);
        button->Initialize(Text(captions[k]), 8, QString(), 0, kWindowBack, kCaptionColour, true, kButtonHeight,
                           kButtonWidth);
        UCBtn[k] = button;
    }
    connect(UCBtn[0], &ButtonBase::Click, this, &FrmPresetChDevice::LoadClick);
    connect(UCBtn[1], &ButtonBase::Click, this, &QDialog::reject);
    connect(UCBtn[2], &ButtonBase::Click, this, &FrmPresetChDevice::ResetClick);
    connect(UCBtn[3], &ButtonBase::Click, this, &FrmPresetChDevice::BrowseClick);

    // The present devices fill the rows from the top, in slot order.
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        const DeviceRecord& device = session_.Device(slot);
        QFrame* row = FrameDevice[At(slot)];
        if (!device.Present) {
            row->hide();
            continue;
        }
        // Rows are packed by the number already shown, so the third present device sits at 600
        // whatever its slot; slot 0 never gets a row.
        Place(row, 0, kRowPitch * static_cast<double>(rowSlots_.size()), kRowWidth, kRowPitch);
        row->show();
        rowSlots_.push_back(slot);
        LabelIP[At(slot)]->SetCaption(QString::fromStdString(device.IpAddress));
        LabelName[At(slot)]->SetCaption(QString::fromStdString(device.Name));
        const int outputs = session_.Devices().GetOutputCount(slot);
        for (int j = 0; j < kOutputs; ++j) {
            // The tick index is the slot times eight plus the output; for example, slot 2 output 3
            // is 19.
            const int k = slot * kOutputs + j;
            RefreshChannelCheck(k);
            // Boxes past the device's output count are hidden but keep their index.
            ImageCheckChn[At(k)]->setVisible(j < outputs);
        }
    }

    const int present = static_cast<int>(rowSlots_.size());
    // The scroll range is the overflow: 25 present devices give a range of 5, and scrolling to 5
    // lifts the rows by 1500.
    const bool scrolls = present > kRowsPerPage;
    // The button row reaches past the scroll bar only when the list scrolls, while the fixed
    // window width always leaves room for the bar.
    const double right = kFixLeft + kRowWidth + (scrolls ? kScrollWidth : 0);
    const double buttonsTop = kListTop + kFixHeight + 90;
    Place(UCBtn[2], kFixLeft, buttonsTop, kButtonWidth, kButtonHeight);
    Place(UCBtn[0], right - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
    Place(UCBtn[1], kListLeft, buttonsTop, kButtonWidth, kButtonHeight);
    Place(UCBtn[3], kListLeft + kListWidth - kButtonWidth, buttonsTop, kButtonWidth, kButtonHeight);
    if (scrolls) {
        UCvScroll1->InitUCvScroll(present - kRowsPerPage, 0, 0, true, 250);
        UCvScroll1->show();
    } else {
        UCvScroll1->InitUCvScroll(10, 0, 0, false, 250);
        UCvScroll1->hide();
    }
    ScrollTo(0);
    setFixedSize(TwipsToPixels(kFixLeft + kRowWidth + kScrollWidth + 225), TwipsToPixels(buttonsTop + kButtonHeight + 210));
    setWindowTitle(Text("StrMsgboxChn_5"));
}

void FrmPresetChDevice::BuildList()
{
    Label1[0] = Label(this, Text("StrCHANNELPRESETLIST"), kListLeft, 120, kListWidth, kTitleColour);
    List1 = new QListWidget(this);
    List1->setStyleSheet(QStringLiteral("QListWidget { background-color: #18181c; color: #c0c0c0; border: 1px solid #46464c; "
                                        "font-size: 8pt; } QListWidget::item:selected { background-color: %1; "
                                        "color: #141414; }")
                             .arg(kTitleColour.name()));
    Place(List1, kListLeft, kListTop, kListWidth, kListHeight);
    // Row changes made while suppressControlEvents_ is set, during refills and syncing, never
    // reach ListClick.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!suppressControlEvents_) {
            ListClick(row);
        }
    });
    Label1[1] = Label(this, QString(), kListLeft, kListTop + kListHeight + 75, kListWidth);
}

void FrmPresetChDevice::BuildDeviceRows()
{
    Label(this, Text("StrDEVICELIST"), kFixLeft, 120, 3000, kTitleColour);
    Label(this, Text("StrOUTPUTCHANNELS"), kFixLeft + kTickLeft - 60, 120, 2500, kTitleColour);
    FrameFix = new QFrame(this);
    Place(FrameFix, kFixLeft, kListTop, kRowWidth, kFixHeight);
    FrameMobile = new QFrame(FrameFix);
    // The inner frame is 32 rows tall and is moved inside FrameFix, which clips it to the visible
    // rows.
    Place(FrameMobile, 0, 0, kRowWidth, kRowPitch * 32);
    for (int j = 0; j < kOutputs; ++j) {
        auto* number = Label(this, OutputLabel(j), kFixLeft + kTickLeft + kRowPitch * j, kListTop - 240, 240);
        number->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    }
    const QPixmap empty = TickPixmap(TickPicture::Empty);
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        QFrame* row = Frame(FrameMobile, kRowBorder);
        FrameDevice[At(slot)] = row;
        LabelName[At(slot)] = Label(row, QString(), 60, 37, 1740);
        LabelIP[At(slot)] = Label(row, QString(), 1860, 37, 1500);
        SkinLabel* info = Label(row, QStringLiteral("i"), 3420, 37, 210, kTitleColour);
        info->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        info->SetHandPointer(true);
        LabelInfoDev[At(slot)] = info;
        // The info panel shows only while the mouse is held on the label; releasing the mouse
        // hides it.
        connect(info, &SkinLabel::MouseDown, this, [this, slot] { InfoPressed(slot); });
        connect(info, &SkinLabel::MouseUp, this, [this] { InfoReleased(); });
        for (int j = 0; j < kOutputs; ++j) {
            const int k = slot * kOutputs + j;
            auto* box = new SkinLabel(row);
            Place(box, kTickLeft + kRowPitch * j, 30, 240, 240);
            box->SetPicture(empty);
            box->SetHandPointer(true);
            ImageCheckChn[At(k)] = box;
            connect(box, &SkinLabel::Clicked, this, [this, k] { CheckClick(k); });
        }
    }
    UCvScroll1 = new UCvScroll(this);
    Place(UCvScroll1, kFixLeft + kRowWidth, kListTop, kScrollWidth, kFixHeight);
    connect(UCvScroll1, &UCvScroll::ValueChanged, this, [this](int value) { ScrollTo(value); });
    // Both direct value changes and scroll changes from the bar end in ScrollTo with the bar's
    // value.
    connect(UCvScroll1, &UCvScroll::ValueScrollChanged, this, [this] { ScrollTo(UCvScroll1->ucmValue()); });
}

void FrmPresetChDevice::BuildInfoPanel()
{
    FrameTabInfo = Frame(this, kTitleColour);
    const double width = 3600;
    Label(FrameTabInfo, Text("StrMsgboxChn_6"), 90, 60, width - 180, kTitleColour);
    for (size_t k = 0; k < LabelForDevice.size(); ++k) {
        LabelForDevice[k] = Label(FrameTabInfo, QString(), 90, 330 + 240 * static_cast<double>(k), width - 180);
    }
    for (size_t j = 0; j < LabelPresetName.size(); ++j) {
        LabelPresetName[j] = Label(FrameTabInfo, QString(), 90, 1110 + 240 * static_cast<double>(j), width - 180);
    }
    FrameTabInfo->hide();
}

// ---- The list ----

void FrmPresetChDevice::RefreshPresetList(const QString& folder)
{
    // Events are suppressed while the list is refilled, so clearing and adding rows does not reach
    // ListClick. The first entry becomes current, or none for an empty folder.
    entries_ = ReadPresetHeaders(folder, ListFilesChn(folder));
    suppressControlEvents_ = true;
    List1->clear();
    for (const PresetEntry& entry : entries_) {
        List1->addItem(PresetPrefix(entry.mode) + entry.name);
    }
    List1->setCurrentRow(entries_.empty() ? -1 : 0);
    suppressControlEvents_ = false;
}

void FrmPresetChDevice::ShowPresetFolder(const QString& folder)
{
    Label1[1]->setToolTip(folder);
    // The full path goes to the tooltip, and a shortened form fitted to the label's pixel width
    // goes to the caption.
    Label1[1]->SetCaption(FitPathToLabel(folder, QFontMetrics(Label1[1]->font()), Label1[1]->width()));
}

const PresetEntry* FrmPresetChDevice::Selected() const
{
    const int row = List1->currentRow();
    // Returns null when no row is current or the row lies past the read entries; every caller
    // checks for this.
    return row >= 0 && row < static_cast<int>(entries_.size()) ? &entries_[At(row)] : nullptr;
}

void FrmPresetChDevice::ListClick(int row)
{
    // Keeps the list in step when called with a row that is not yet current.
    if (row != List1->currentRow()) {
        suppressControlEvents_ = true;
        List1->setCurrentRow(row);
        suppressControlEvents_ = false;
    }
    // Redraws only ticked boxes, because an empty box looks the same whatever preset is selected.
    for (int k = 0; k < kPresetTicks; ++k) {
        if (!ticks_[At(k)].name.isEmpty()) {
            RefreshChannelCheck(k);
        }
    }
}

// ---- Ticks ----

void FrmPresetChDevice::SetPicture(int k, TickPicture picture)
{
    // pictures_ caches the drawn state, so the pixmap is rebuilt only when the picture or the
    // enabled state differs.
    if (pictures_[At(k)] != picture || ImageCheckChn[At(k)]->isEnabled() != (picture != TickPicture::Other)) {
        pictures_[At(k)] = picture;
        ImageCheckChn[At(k)]->SetPicture(TickPixmap(picture));
        // A box ticked with another preset takes no click until that preset is selected.
        ImageCheckChn[At(k)]->setEnabled(picture != TickPicture::Other);
    }
}

void FrmPresetChDevice::RefreshChannelCheck(int k)
{
    const PresetEntry* selected = Selected();
    // With no preset selected, the box keeps its last picture.
    if (!selected) {
        return;
    }
    const QString& name = ticks_[At(k)].name;
    if (name.isEmpty()) {
        SetPicture(k, TickPicture::Empty);
    } else if (name.compare(selected->name, Qt::CaseInsensitive) == 0) {
        SetPicture(k, TickPicture::Selected);
    } else {
        SetPicture(k, TickPicture::Other);
    }
}

void FrmPresetChDevice::CheckClick(int k)
{
    const PresetEntry* selected = Selected();
    if (!selected) {
        ShowMessage(Text("StrMsgboxChn_0"), Text("StrMsgboxChn_1"), MessageIcon::Exclamation);
        return;
    }
    // Splits k back into slot and output. Boxes showing another preset's tick are ignored.
    const int slot = k / kOutputs;
    const int j = k % kOutputs;
    if (slot < 1 || slot >= kDeviceSlots || pictures_[At(k)] == TickPicture::Other) {
        return;
    }
    // The channel preset function lock refuses the change unless admin access is granted for the
    // entered passwords.
    if (IsFunctionLocked(session_.Images(), slot, kPresetLock) == 1 &&
        HasAdminAccess(session_.Images(), *setup_.passwords, slot) != 1) {
        ShowMessage(Text("StrFunctionLoackedlc"), Text("StrMsgboxChn_1"), MessageIcon::Exclamation);
        return;
    }
    PresetTick& tick = ticks_[At(k)];
    // An empty box takes the selected preset and the current folder. A ticked box, which can only
    // hold the selected preset at this point, is cleared.
    tick = tick.name.isEmpty() ? PresetTick{selected->name, *setup_.lastPresetFolder} : PresetTick{};
    RefreshChannelCheck(k);
    // Linked outputs take the same tick.
    const auto& links = session_.Work(slot).ChannelLinkFlags;
    // The tick spreads only when the clicked output is itself linked; every other linked output of
    // the same device then receives the same tick, set or cleared.
    if (links.at(At(4 + j)) != 1) {
        return;
    }
    for (int m = 0; m < kOutputs; ++m) {
        if (m != j && links.at(At(4 + m)) == 1) {
            ticks_[At(slot * kOutputs + m)] = tick;
            RefreshChannelCheck(slot * kOutputs + m);
        }
    }
}

void FrmPresetChDevice::ResetClick()
{
    // The confirmation uses the RESET button's own caption as its title.
    const int answer = ShowMessage(Text("StrMsgboxChn_3") + QStringLiteral(". ") + Text("StrAreyuoSure"),
                                   UCBtn[2]->MyCaption(), MessageIcon::None, MessageButtons::YesNo);
    if (answer != kMessageYes) {
        return;
    }
    // Clears every tick, but only boxes that had one need redrawing.
    for (int k = 0; k < kPresetTicks; ++k) {
        if (!ticks_[At(k)].name.isEmpty()) {
            ticks_[At(k)] = PresetTick{};
            RefreshChannelCheck(k);
        }
    }
}

// ---- Folder ----

void FrmPresetChDevice::BrowseClick()
{
    UCBtn[3]->eStatus(1, UCBtn[3]->MyCaption());
    // An empty path leaves the folder and list unchanged. A chosen folder is stored with a
    // trailing slash, in the same form as the fallback folder.
    const QString path = setup_.browseFolder(this, *setup_.lastPresetFolder);
    if (!path.isEmpty()) {
        // The ticks stay, each with the folder it was made in.
        *setup_.lastPresetFolder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
        RefreshPresetList(*setup_.lastPresetFolder);
        ShowPresetFolder(*setup_.lastPresetFolder);
    }
    UCBtn[3]->eStatus(0, UCBtn[3]->MyCaption());
}

// ---- Load ----

void FrmPresetChDevice::LoadClick()
{
    // Loading needs at least one ticked output on any device.
    const bool anyTick =
        std::any_of(ticks_.begin(), ticks_.end(), [](const PresetTick& tick) { return !tick.name.isEmpty(); });
    if (!anyTick) {
        ShowMessage(Text("StrMsgboxChn_2"), Text("StrCantloadFile"), MessageIcon::Exclamation);
        return;
    }
    // The wait cursor and the pressed LOAD button last while ApplyChannelPresets applies every
    // tick with the setup's two callbacks and returns the outcomes that ReportLoad lists.
    setCursor(Qt::WaitCursor);
    UCBtn[0]->eStatus(1, UCBtn[0]->MyCaption());
    // The editor and the plots follow the session's signals: nothing more
    // is sent for them.
    const std::vector<PresetLoadItem> items =
        ApplyChannelPresets(PresetLoadSetup{&session_, setup_.computeAndSendFir, setup_.clearEqCompare}, ticks_);
    unsetCursor();
    UCBtn[0]->eStatus(0, UCBtn[0]->MyCaption());
    ReportLoad(items);
}

void FrmPresetChDevice::ReportLoad(const std::vector<PresetLoadItem>& items)
{
    QStringList failed;
    for (const PresetLoadItem& item : items) {
        if (item.outcome == PresetOutcome::Loaded) {
            continue;
        }
        const DeviceRecord& device = session_.Device(item.slot);
        // Each unloaded item names the device, its IP address, the output label, the preset and
        // the reason. Subtracting 4 from item.channel turns the device channel back into an output
        // index.
        const char* why = item.outcome == PresetOutcome::Unreadable      ? "StrPresetFileUnreadable"
                          : item.outcome == PresetOutcome::DeviceOffline ? "StrDevoffline"
                                                                         : "StrPresetNotTaken";
        failed.push_back(QString::fromStdString(device.Name).trimmed() + QStringLiteral(" (") +
                         QString::fromStdString(device.IpAddress) + QStringLiteral(") ") +
                         OutputLabel(item.channel - 4) + QStringLiteral(": ") + item.name + QStringLiteral(" - ") +
                         Text(why));
    }
    // Any failure shows only the failure list; the notice appears only when every item loaded.
    if (!failed.isEmpty()) {
        ShowMessage(Text("StrPresetsNotLoaded") + QStringLiteral("\n") + failed.join(QLatin1Char('\n')),
                    Text("StrMsgboxChn_1"), MessageIcon::Exclamation);
        return;
    }
    // Language index 1 selects the alternative text, and the notice is centred on the dialog.
    const QString text = GetLanguageIndex() == 1 ? QStringLiteral("  CARGADO   ") : QStringLiteral("   LOADED   ");
    setup_.showNotice(text, mapToGlobal(QPoint(width() / 2, height() / 2)), this);
}

// ---- Info panel and scrolling ----

void FrmPresetChDevice::InfoPressed(int slot)
{
    const DeviceRecord& device = session_.Device(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    // last starts at the third device label, so a device with no outputs still gets a panel that
    // ends below its device labels.
    SkinLabel* last = LabelForDevice[2];
    for (int j = 0; j < kOutputs; ++j) {
        SkinLabel* label = LabelPresetName[At(j)];
        label->setVisible(j < outputs);
        if (j < outputs) {
            label->SetCaption(OutputLabel(j) + QStringLiteral(": ") + ticks_[At(slot * kOutputs + j)].name);
            last = label;
        }
    }
    LabelForDevice[0]->SetCaption(QString::fromStdString(device.Name));
    LabelForDevice[1]->SetCaption(QString::fromStdString(device.IpAddress));
    LabelForDevice[2]->SetCaption(QString::fromStdString(device.UniqueId));
    // The panel ends 60 below the lowest visible label and is centred on the preset list.
    const int panelHeight = last->geometry().bottom() + TwipsToPixels(60);
    const int panelWidth = TwipsToPixels(3600);
    const QRect list = List1->geometry();
    FrameTabInfo->setGeometry(list.left() + list.width() / 2 - panelWidth / 2,
                              list.top() + list.height() / 2 - panelHeight / 2, panelWidth, panelHeight);
    FrameTabInfo->show();
    FrameTabInfo->raise();
}

void FrmPresetChDevice::InfoReleased() { FrameTabInfo->hide(); }

void FrmPresetChDevice::ScrollTo(int value)
{
    // Rows move up 300 for each step of value, so 3 lifts them 900; an unchanged position is not
    // moved again.
    const int top = -TwipsToPixels(kRowPitch * value);
    if (FrameMobile->y() != top) {
        FrameMobile->move(0, top);
    }
}

} // namespace olvo
