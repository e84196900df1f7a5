/*
 * Runs the main MDI window. It builds the tool bar, the language box and menu, and the pop-up
 * menus. Load brings the program up in a fixed order: it recovers an interrupted session save,
 * then starts the wizard server, links, system data, groups, session and the three polling timers.
 * Tool clicks hold DeviceSession busy flags through BusyGuard while a dialog or device change
 * runs. QueryUnload takes the program down in the reverse order and saves the session last;
 * closeEvent asks it before the window may close.
 */
#include "shell/MDIFrmMain.h"

#include "controls/SkinCommon.h"
#include "device/FieldLayout.h"
#include "device/StartupTables.h"
#include "dsp/FilterSection.h"
#include "common/Services.h"
#include "shell/ToolIcons.h"
#include "link/WizardLinkFrames.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace olvo {

namespace {

constexpr int kLanguageFrameMinWidthTwips = 9500;
constexpr int kToolFrameHeightTwips = 615;


} // namespace

MDIFrmMain::MDIFrmMain(ProcessorContext& context, const ShellParts& parts, StartupObjects& objects, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      parts_(parts),
      objects_(objects),
      sessions_(context, parts_),
      poll_(context),
      wizard_(context, wizardView_)
{
    setWindowTitle(QStringLiteral("OlvoProcessor"));
    // A function rather than a value, so winId() is read only when the wizard side asks for the
    // handle.
    wizardView_.mainWindowHandle = [this] { return static_cast<int32_t>(winId()); };
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setBackground(skin::kBackground);
    setCentralWidget(mdiArea_);
    BuildToolBar();

    timerDiscovery_ = new QTimer(this);
    timerVuMeter_ = new QTimer(this);
    timerDevLock_ = new QTimer(this);
    for (QTimer* t : {timerDiscovery_, timerVuMeter_, timerDevLock_}) {
        t->setSingleShot(true);
    }
    // Nothing here restarts the discovery timer, so it fires once per start.
    connect(timerDiscovery_, &QTimer::timeout, this, [this] { objects_.SendDiscoveryBroadcast(); });
    // Each tick arms its timer again when done, so a slow tick is never stacked.
    connect(timerVuMeter_, &QTimer::timeout, this, [this] {
        poll_.MeterPollTick();
        timerVuMeter_->start(kMeterPollInterval);
    });
    connect(timerDevLock_, &QTimer::timeout, this, [this] {
        poll_.DevLockTick();
        timerDevLock_->start(kDevLockInterval);
    });
}

MDIFrmMain::~MDIFrmMain() = default;

void MDIFrmMain::BuildToolBar()
{
    auto* bar = addToolBar(QStringLiteral("Toolbar1"));
    bar->setObjectName(QStringLiteral("Toolbar1"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->toggleViewAction()->setVisible(false);
    bar->setFixedHeight(TwipsToPixels(kToolFrameHeightTwips));
    bar->setIconSize(QSize(kToolIconPixels, kToolIconPixels));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The controls' look: dark, a blue-grey edge, orange while pressed.
    bar->setStyleSheet(QStringLiteral(
        "QToolBar { background: rgb(28,28,28); border: none; border-bottom: 1px solid rgb(82,99,131);"
        " spacing: 3px; padding: 0px 4px; }"
        "QToolBar::separator { background: rgb(82,99,131); width: 1px; margin: 7px 6px; }"
        "QToolButton { background: rgb(44,44,44); border: 1px solid rgb(82,99,131); border-radius: 3px;"
        " padding: 2px; }"
        "QToolButton:hover { border-color: rgb(250,160,28); }"
        "QToolButton:pressed { background: rgb(250,160,28); border-color: rgb(250,160,28); }"
        "QToolButton:disabled { background: rgb(32,32,32); border-color: rgb(50,50,50); }"
        "QLabel { color: rgb(192,192,192); }"));
    struct Tool {
        int image;  // ImageButton index, or -1 for the named images
        const char* caption;
        ToolGlyph glyph;
        std::function<void()> action;
    };
    // Image numbers of 0 and up are the ImageButton indexes that ImageButtonClick switches on and
    // ToolAction looks up; the -1 tools are found later by object name.
    const Tool tools[] = {
        {7, "New", ToolGlyph::NewProject, [this] { ImageButtonClick(7); }},
        {2, "Save", ToolGlyph::SaveProject, [this] { ImageButtonClick(2); }},
        {1, "Open", ToolGlyph::OpenProject, [this] { ImageButtonClick(1); }},
        {-1, "Add", ToolGlyph::AddDevice, [this] { ImageAddClick(); }},
        {-1, "Search", ToolGlyph::Search, [this] { ImgSearchDevClick(); }},
        {-1, "Connect", ToolGlyph::Connect, [this] { ImageConnectClick(); }},
        {-1, "Disconnect", ToolGlyph::Disconnect, [this] { ImageDisconnectClick(); }},
        {8, "Presets", ToolGlyph::Presets, [this] { ImageButtonClick(8); }},
        {0, "Group", ToolGlyph::Group, [this] { ImageButtonClick(0); }},
        {6, "Mute", ToolGlyph::Mute, [this] { ImageButtonClick(6); }},
    };
    // Nine slots for image indexes 0 to 8; the table fills 0, 1, 2, 6, 7 and 8, and the rest stay
    // null.
    toolActions_.fill(nullptr, 9);
    for (const Tool& tool : tools) {
        // Frame1 | Frame2 | Frame3.
        if (tool.glyph == ToolGlyph::AddDevice || tool.glyph == ToolGlyph::Presets) {
            bar->addSeparator();
        }
        QAction* action = bar->addAction(ToolIcon(tool.glyph), QString::fromLatin1(tool.caption));
        connect(action, &QAction::triggered, this, tool.action);
        if (tool.image >= 0) {
            toolActions_[tool.image] = action;
        }
        // The object name is the caption, which ApplyMainWindowTexts uses to find the actions that
        // have no image index.
        action->setObjectName(QString::fromLatin1(tool.caption));
    }
    bar->addSeparator();
    // A tool bar keeps its own widgets visible whatever they are told; the
    // frame lets the label itself be shown and hidden.
    auto* guiUpdatingFrame = new QWidget(bar);
    guiUpdatingFrame->setObjectName(QStringLiteral("Frame4"));
    auto* guiUpdatingLayout = new QHBoxLayout(guiUpdatingFrame);
    guiUpdatingLayout->setContentsMargins(0, 0, 0, 0);
    guiUpdatingLabel_ = new QLabel(guiUpdatingFrame);
    guiUpdatingLabel_->setObjectName(QStringLiteral("LabelGuiUpdating"));
    guiUpdatingLayout->addWidget(guiUpdatingLabel_);
    bar->addWidget(guiUpdatingFrame);

    autoEqFrame_ = new QFrame(this);
    autoEqFrame_->setObjectName(QStringLiteral("FrameCARVEKAEQ"));
    autoEqFrame_->hide();

    // The language box sits in the bar at its right end, placed by the
    // resize rule rather than the bar's layout.
    languageFrame_ = new QFrame(bar);
    languageFrame_->setObjectName(QStringLiteral("FrameButtonLanguage"));
    languageFrame_->setStyleSheet(QStringLiteral(
        "QFrame#FrameButtonLanguage { background: rgb(44,44,44); border: 1px solid rgb(82,99,131);"
        " border-radius: 3px; }"
        "QToolButton { color: rgb(192,192,192); background: transparent; border: none; font-weight: bold; }"
        "QToolButton:pressed { color: rgb(250,160,28); }"));
    auto* layout = new QHBoxLayout(languageFrame_);
    layout->setContentsMargins(2, 2, 2, 2);
    languageLabel_ = new QToolButton(languageFrame_);
    languageLabel_->setObjectName(QStringLiteral("LabelButtonLanguage"));
    languageLabel_->setText(QStringLiteral("English"));
    languageLabel_->setAutoRaise(true);
    layout->addWidget(languageLabel_);
    // Sized and placed in twips converted to pixels; resizeEvent later slides the frame to the
    // right edge and keeps this y.
    languageFrame_->resize(TwipsToPixels(1275), TwipsToPixels(435));
    languageFrame_->move(TwipsToPixels(14700), TwipsToPixels(90));
    languageFrame_->hide();
    connect(languageLabel_, &QToolButton::clicked, this, &MDIFrmMain::LabelButtonLanguageClick);

    languageMenu_ = new QMenu(this);
    // Item 0 is English and item 1 the other language; LanguageItemClick receives the index of the
    // item chosen.
    for (int i = 0; i < 2; ++i) {
        languageItems_[i] = languageMenu_->addAction(i == 0 ? QStringLiteral("English") : QStringLiteral("ESP"));
        languageItems_[i]->setCheckable(true);
        connect(languageItems_[i], &QAction::triggered, this, [this, i] { LanguageItemClick(i); });
    }
}

QAction* MDIFrmMain::ToolAction(ToolImage image) const
{
    // value() returns null both for an index outside the nine slots and for a slot no tool filled.
    return toolActions_.value(static_cast<int>(image), nullptr);
}

void MDIFrmMain::BuildPopupMenus()
{
    // Menus live only as pop-ups; the opening window captions and shows items.
    peqMenu_ = new QMenu(this);
    // Items start without text; ApplyMainWindowTexts and the window that opens a menu give them
    // their captions.
    for (int i = 0; i < kPeqTypeNameCount; ++i) {
        QAction* item = peqMenu_->addAction(QString());
        connect(item, &QAction::triggered, this,
                [this, i] { RoutePopupChoice(PopupMenu::Peq, context_.shell.menuOwner, i, menuTargets); });
        peqItems_.push_back(item);
    }
    plotMenu_ = new QMenu(this);
    const char* plotItems[] = {"MAGNITUDE", "PHASE"};
    for (int i = 0; i < 2; ++i) {
        connect(plotMenu_->addAction(QString::fromLatin1(plotItems[i])), &QAction::triggered, this,
                [this, i] { RoutePopupChoice(PopupMenu::Plot, context_.shell.menuOwner, i, menuTargets); });
    }
    presetMenu_ = new QMenu(this);
    const char* presetTitles[] = {"Program 1 - 10", "Program 11 - 20", "Program 21 - 32"};
    const PopupMenu presetKinds[] = {PopupMenu::Preset1, PopupMenu::Preset2, PopupMenu::Preset3};
    for (int m = 0; m < 3; ++m) {
        QMenu* sub = presetMenu_->addMenu(QString::fromLatin1(presetTitles[m]));
        // Three submenus of 10, 10 and 12 items cover programs 1 to 32; each item passes its index
        // within its submenu, and the kind tells the submenus apart.
        const int count = m == 2 ? 12 : 10;
        for (int i = 0; i < count; ++i) {
            QAction* item = sub->addAction(QString());
            const PopupMenu kind = presetKinds[m];
            connect(item, &QAction::triggered, this,
                    [this, kind, i] { RoutePopupChoice(kind, context_.shell.menuOwner, i, menuTargets); });
            presetItems_[m].push_back(item);
        }
    }
    genericMenu_ = new QMenu(this);
    for (int i = 0; i < kModelCodeCount; ++i) {
        QAction* item = genericMenu_->addAction(QString());
        connect(item, &QAction::triggered, this,
                [this, i] { RoutePopupChoice(PopupMenu::Generic, context_.shell.menuOwner, i, menuTargets); });
        // Only the first 32 model entries are shown at first; the rest exist hidden.
        item->setVisible(i < 32);
        genericItems_.push_back(item);
    }
}

void MDIFrmMain::ApplyMainWindowTexts()
{
    const MainWindowTexts texts = context_.language.MainWindow();
    languageMenu_->setTitle(texts.languageMenu);
    for (int i = 0; i < 2; ++i) {
        languageItems_[i]->setText(texts.languageItems[i]);
        languageItems_[i]->setChecked(texts.languageItemChecked[i]);
    }
    languageLabel_->setText(texts.languageButton);
    guiUpdatingLabel_->setText(texts.guiUpdatingLabel);
    setWindowTitle(texts.title);
    // The first call in Load comes before BuildPopupMenus, while plotMenu_ is null and peqItems_
    // empty, so both loops allow for that.
    if (plotMenu_ != nullptr) {
        const QList<QAction*> items = plotMenu_->actions();
        // Only as many items are captioned as both the menu and the text list have.
        for (int i = 0; i < items.size() && i < texts.plotMenuItems.size(); ++i) {
            items[i]->setText(texts.plotMenuItems[i]);
        }
    }
    for (int i = 0; i < peqItems_.size() && i < texts.peqMenuItems.size(); ++i) {
        peqItems_[i]->setText(texts.peqMenuItems[i]);
    }
    // Maps a tooltip's control name and index to an action: ImageButton by image index, the four
    // named controls by the caption set as object name; any other name gives null and is skipped.
    const auto named = [this](const QString& control, int index) -> QAction* {
        if (control == QLatin1String("ImageButton")) {
            return toolActions_.value(index, nullptr);
        }
        const char* names[][2] = {{"ImgSearchDev", "Search"}, {"ImageAdd", "Add"}, {"ImageConnect", "Connect"},
                                  {"ImageDisconnect", "Disconnect"}};
        for (const auto& n : names) {
            if (control == QLatin1String(n[0])) {
                return findChild<QAction*>(QString::fromLatin1(n[1]));
            }
        }
        return nullptr;
    };
    for (const ControlText& tip : texts.toolTips) {
        QAction* action = named(tip.control, tip.index);
        if (action == nullptr) {
            continue;
        }
        // Giving a tool its tooltip also enables it.
        action->setEnabled(true);
        action->setToolTip(tip.text);
    }
}

LoadResult MDIFrmMain::Load()
{
    ShellState& s = context_.shell;
    autoEqFrame_->hide();
    context_.warnings.dontAskAgain = 0;
    s.editedTileColour = kEditorOpenColour;
    s.windowsLocked = false;

    // A session save that a crash interrupted is finished or dropped before
    // any of its files is read.
    sessions_.RecoverSessionSet();
    LoadLanguageChoice(context_);
    Language& language = context_.language;
    languageFrame_->show();
    ApplyMainWindowTexts();
    languageMenu_->menuAction()->setVisible(false);

    // The first four numbers are the start of the IP search range and the last four its end; ids
    // are searched from 1 to 10.
    s.searchIpRange = {192, 168, 0, 1, 192, 168, 0, 253};
    s.searchIdRange = {1, 10};
    if (QAction* mute = ToolAction(ToolImage::MeterMute)) {
        mute->setVisible(false);
    }
    guiUpdatingLabel_->hide();
    s.defaultAddLinkType = 2;
    // Slots 0 to kDeviceSlots - 1 are reset here, while the device loops of this file run from 1
    // to kMaxDevices.
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        s.deviceUsageLocked[static_cast<size_t>(slot)] = false;
        context_.view.SetEditorChannel(slot, kNoEditorChannel);
    }
    s.wizardClientLinked.fill(0);
    s.wizardClientLastCommand.fill(0.0);

    const int port = objects_.StartWizardServer(kWizardClients);
    // A port of 0 means the wizard server did not start; the program ends before any link is made.
    if (port == 0) {
        return LoadResult::EndProgram;
    }
    s.wizardServerPort = port;
    wizard_.Attach(objects_.StartedWizardServer());
    objects_.CreateAnalysisObjects();
    objects_.CreateSerialLinks();
    if (objects_.InitLanLink(kWizardClients) != 0) {
        ShowMessage(QStringLiteral("Wrong TCP initialization!"), QStringLiteral("LanLink"), MessageIcon::Critical);
        return LoadResult::EndProgram;
    }
    if (objects_.LoadSystemData(context_.PathInProgram(QStringLiteral("/data/sysdata.bin"))) != 0) {
        ShowMessage(QStringLiteral("File not found. Please reinstall the sw"), QStringLiteral("Drq"),
                    MessageIcon::Critical);
        // Besides the distinct result, fatalStart is set in the shared ShellState that Timer1Tick
        // reads.
        s.fatalStart = true;
        return LoadResult::SystemDataMissing;
    }
    objects_.InitMaths();
    BuildPopupMenus();
    language.RefreshLanguage();
    // Applied again now that the pop-up menus exist and the language is refreshed, so their items
    // get captions too.
    ApplyMainWindowTexts();
    // Registered under kRelabelMainWindowRank, so later language changes relabel this window in
    // the same pass as the others.
    relabel_ = language.windows.Register(kRelabelMainWindowRank, [this] { ApplyMainWindowTexts(); });
    // The frequency axes come with the response store; the filter tables are
    // built here so that the first edit does not pay for them. The record
    // layouts are constant tables.
    InitFilterTables();
    s.latencyViewSide.fill(1);
    parts_.groups.InitGroups();
    sessions_.LoadSession();
    objects_.CreateDiscovery();
    // One empty list per slot; ImageDisconnectClick adds to disconnectedLanIds for LAN devices.
    s.disconnectedLanIds.assign(kDeviceSlots, {});
    s.removedLanIds.assign(kDeviceSlots, {});
    // The timers start last, once everything Load builds is in place.
    timerDiscovery_->start(1000);
    parts_.program.InitCompareEqTable();
    timerVuMeter_->start(kMeterPollInterval);
    timerDevLock_->start(kDevLockInterval);
    return LoadResult::Loaded;
}

void MDIFrmMain::LabelButtonLanguageClick()
{
    // The check marks follow the current choice on every click, and the menu opens just below the
    // button.
    const int index = context_.language.table.LanguageIndex();
    languageItems_[0]->setChecked(index == 0);
    languageItems_[1]->setChecked(index == 1);
    languageMenu_->popup(languageLabel_->mapToGlobal(QPoint(0, languageLabel_->height())));
}

void MDIFrmMain::LanguageItemClick(int index)
{
    // Tiles, the editor and the group windows relabel themselves through the
    // language's relabel pass; the choice is saved with the session at exit.
    if (!context_.language.Choose(index)) {
        ApplyMainWindowTexts();
    }
}

void MDIFrmMain::ImageButtonClick(int index)
{
    DeviceSession& session = context_.session;
    ProjectStore& store = context_.store;
    switch (static_cast<ToolImage>(index)) {
    case ToolImage::AddGroup: {
        // Adding a group needs at least one store group with used == 0.
        bool freeGroup = false;
        for (const GroupRecordData& g : store.groups) {
            freeGroup = freeGroup || g.used == 0;
        }
        if (!freeGroup) {
            ShowMessage(Text("StrCantaddnewGroupmaxGroupnumberreached"), Text("StrAddGroup"), MessageIcon::Exclamation);
            return;
        }
        const BusyGuard busy = session.Busy(BusyFlag::DialogBusy);
        parts_.groups.ShowAddGroupDialog();
        return;
    }
    case ToolImage::OpenProject: {
        if (!sessions_.OpenProject()) {
            return;
        }
        // The restored windows open offline here, unlike at start-up, where they open as loaded.
        OpenRestoredWindows(context_, parts_, RestoredDevices::Offline);
        return;
    }
    case ToolImage::SaveProject: {
        const BusyGuard busy = session.Busy(BusyFlag::DialogBusy | BusyFlag::PollHold);
        sessions_.SaveProject();
        return;
    }
    case ToolImage::NewProject: {
        bool anyPresent = false;
        // Slots 1 to kMaxDevices are checked; with no device present, the project is closed
        // without asking.
        for (int slot = 1; slot <= kMaxDevices; ++slot) {
            anyPresent = anyPresent || context_.session.Device(slot).Present;
        }
        if (anyPresent) {
            BusyGuard busy = session.Busy(BusyFlag::DialogBusy);
            const int answer = ShowMessage(Text("StrAllsettingsnotsavedwillbelost") + QStringLiteral(", ") +
                                               Text("Strdoyouwanttocontinue"),
                                           Text("StrNewProjectlc"), MessageIcon::None, MessageButtons::YesNo);
            // The guard is released before the answer is tested, so a No leaves no busy flag, and
            // a Yes takes a new guard that adds PollHold for the close.
            busy.Release();
            if (answer != kMessageYes) {
                return;
            }
        }
        const BusyGuard busy = session.Busy(BusyFlag::DialogBusy | BusyFlag::PollHold);
        sessions_.CloseProject();
        return;
    }
    case ToolImage::ChannelPresets: {
        const BusyGuard busy = session.Busy(BusyFlag::DialogBusy);
        parts_.program.ShowChannelPresets();
        return;
    }
    case ToolImage::MeterMute:
    default:
        return;
    }
}

void MDIFrmMain::ImgSearchDevClick()
{
    // PollHold lasts the whole function, through the adding of tiles; DialogBusy lasts only while
    // the search dialog is open.
    const BusyGuard hold = context_.session.Busy(BusyFlag::PollHold);
    BusyGuard dialog = context_.session.Busy(BusyFlag::DialogBusy);
    const auto found = parts_.devices.RunSearchDialog();
    dialog.Release();
    if (!found) {
        return;
    }
    bool nothingAdded = true;
    for (const DeviceRecord& entry : *found) {
        if (!entry.Present) {
            continue;
        }
        bool listed = false;
        // A found entry is already listed when a present known device on the same link matches:
        // USB by model and unique id, with an empty known id matching any id; LAN by IP address;
        // RS485 never.
        for (int d = 1; d <= kMaxDevices && !listed; ++d) {
            const DeviceRecord& known = context_.session.Device(d);
            if (!known.Present || known.Link != entry.Link) {
                continue;
            }
            switch (entry.Link) {
            case LinkType::Usb:
                listed = known.ModelCode == entry.ModelCode &&
                         (known.UniqueId.empty() || known.UniqueId == entry.UniqueId);
                break;
            case LinkType::Lan: listed = known.IpAddress == entry.IpAddress; break;
            case LinkType::Rs485: break;  // the search skips ids already in use
            }
        }
        if (listed) {
            continue;
        }
        const int slot = context_.session.Devices().FirstFreeDeviceSlot();
        // When the slots run out, the remaining entries are skipped; if none was added, the
        // message below reports no new devices.
        if (slot == kNoSlot) {
            continue;
        }
        // The free slot's record takes the found identity and is marked present but not connected,
        // with no tile cell, window or editor; the factory reset and the tile follow.
        DeviceRecord d = context_.session.Device(slot);
        d.IpAddress = entry.IpAddress;
        d.Link = entry.Link;
        d.ModelCode = entry.ModelCode;
        d.Name = entry.Name;
        d.UniqueId = entry.UniqueId;
        d.Rs485Id = entry.Rs485Id;
        d.ComPort = entry.ComPort;
        d.Present = true;
        d.Active = false;
        d.EditorOpen = false;
        d.TileCell = d.TileCell2 = kNoSlot;
        d.TileWindow = d.EditorWindow = kNoHandle;
        context_.session.SetDeviceRecord(slot, d);
        context_.session.ResetDeviceToFactory(slot);
        parts_.devices.AssignTileCell(slot);
        parts_.devices.OpenDeviceTile(slot);
        nothingAdded = false;
    }
    if (nothingAdded) {
        ShowMessage(Text("StrNonewDevicesfound"), Text("StrSearchdeviceslc"), MessageIcon::Exclamation);
    }
}

void MDIFrmMain::ImageConnectClick()
{
    bool anyPresent = false;
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        anyPresent = anyPresent || context_.session.Device(slot).Present;
    }
    if (!anyPresent) {
        return;
    }
    // All three flags are held for as long as the connect dialog runs.
    const BusyGuard busy = context_.session.Busy(BusyFlag::ConnectBusy | BusyFlag::PollHold | BusyFlag::DialogBusy);
    parts_.devices.ShowConnectDialog();
}

void MDIFrmMain::ImageAddClick()
{
    const int slot = context_.session.Devices().FirstFreeDeviceSlot();
    if (slot == kNoSlot) {
        ShowMessage(Text("StrCantaddnewDevicemaxdevicenumberreached"), Text("StrAddevice"), MessageIcon::Information);
        return;
    }
    const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy | BusyFlag::PollHold);
    if (parts_.devices.ShowAddDeviceDialog(slot)) {
        parts_.devices.AssignTileCell(slot);
        parts_.devices.OpenDeviceTile(slot);
    }
}

void MDIFrmMain::ImageDisconnectClick()
{
    // Connected means present and active; only those devices are disconnected, and nothing happens
    // when there are none.
    const auto connected = [this](int slot) { return context_.session.Device(slot).Present && context_.session.Device(slot).Active; };
    bool any = false;
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        any = any || connected(slot);
    }
    if (!any) {
        return;
    }
    DeviceSession& session = context_.session;
    BusyGuard dialog = session.Busy(BusyFlag::DialogBusy);
    const int answer = ShowMessage(Text("StrDisconnectAll") + QStringLiteral(", \r\n") + Text("StrAreyuoSure"),
                                   Text("StrDisconnectlc"), MessageIcon::None, MessageButtons::YesNo);
    dialog.Release();
    if (answer != kMessageYes) {
        return;
    }
    const BusyGuard busy = session.Busy(BusyFlag::PollHold | BusyFlag::DialogBusy);
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (!connected(slot)) {
            continue;
        }
        // The group bits as the group rules say, the handshake, the link
        // released; the tiles and group windows hear it from the session.
        session.Disconnect(slot);
        const DeviceRecord& device = session.Device(slot);
        if (device.Link == LinkType::Lan) {
            // Each disconnected LAN device's unique id goes into the shared list with the "LAN"
            // tag.
            AddStringPair(context_.shell.disconnectedLanIds, device.UniqueId, "LAN");
        }
    }
}

bool MDIFrmMain::QueryUnload()
{
    DeviceSession& session = context_.session;
    BusyGuard busy = session.Busy(BusyFlag::DialogBusy);
    // quietExit_ skips the question and counts as Yes.
    const int answer = quietExit_ ? kMessageYes
                                  : ShowMessage(Text("StrAreyuoSure"), Text("StrEXIT"), MessageIcon::None,
                                                MessageButtons::YesNo);
    if (answer != kMessageYes) {
        return false;
    }
    busy.Keep(BusyFlag::DialogBusy);  // the program ends busy
    // The timers and discovery stop before the handshakes and the closing of links, so no tick
    // runs against links being closed; the session is saved only after the links are closed.
    timerVuMeter_->stop();
    timerDevLock_->stop();
    timerDiscovery_->stop();
    objects_.StopDiscovery();
    parts_.program.ExitStarts();
    session.LeaveAllGroups();
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (session.Device(slot).Active) {
            // Each active device is sent the handshake command before CloseLinks.
            session.SendCommand(slot, kCmdLinkHandshake, DeviceParams{});
        }
    }
    session.CloseLinks();
    // A failed save is reported but does not stop the exit.
    if (!sessions_.SaveSession()) {
        ShowMessage(Text("StrCantSaveSession") + QStringLiteral(" ") + context_.ProgramFolder(),
                    Text("StrERROR"), MessageIcon::Exclamation);
    }
    // Set before ExitRequested, so a close that follows is accepted without asking again.
    exiting_ = true;
    emit ExitRequested();
    return true;
}

void MDIFrmMain::closeEvent(QCloseEvent* event)
{
    // exiting_ short-circuits, so QueryUnload runs once per exit.
    if (exiting_ || QueryUnload()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MDIFrmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // A minimized window, or one no wider than the threshold converted from twips to pixels, keeps
    // the frame where it is.
    if (!isMinimized() && width() > kLanguageFrameMinWidthTwips / kTwipsPerPixel) {
        languageFrame_->move(width() - languageFrame_->width(), languageFrame_->y());
    }
}

void MDIFrmMain::ShowGuiUpdating(bool shown)
{
    guiUpdatingLabel_->setVisible(shown);
    if (shown) {
        // repaint() paints at once rather than on the next pass of the event loop, so the label
        // shows before the work that follows.
        guiUpdatingLabel_->repaint();
    }
}

void MDIFrmMain::NotifyWizardOfDeviceChange(int slot, int channel, int value)
{
    constexpr int kTookHandOffByte = 5;
    wizard_.WriteWizardHandoff(slot, channel);
    wizard_.NotifyWizardClient(slot, kLinkMark, kLinkNotify, static_cast<uint8_t>(value));
    const QByteArray& reply = wizard_.LinkReplyBuffer();
    // Byte 5 of the reply set to 1 marks the hand-off as taken, and the file is then deleted. The
    // size test keeps at() inside the reply. The hand-off is written before the notice, so the
    // file exists when the wizard is told.
    if (reply.size() > kTookHandOffByte && reply.at(kTookHandOffByte) == 1 && QFile::exists(context_.shell.handOffPath)) {
        QFile::remove(context_.shell.handOffPath);
    }
}

} // namespace olvo
