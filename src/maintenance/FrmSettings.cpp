/*
 * A settings window for one device slot that puts one page's frame in front and wires each page's
 * Apply and Cancel labels to that page. Pages get a shared context whose callbacks let them place
 * their button pairs into this window's pair map. The constructor maps every reported pair to its
 * page and loads each page, then starts the watcher. On each tick the watcher refreshes the front
 * page's changed flags. Session and usage-lock signals for this slot reload a page only when it
 * holds no edits and no Apply is under way.
 */
#include "maintenance/FrmSettings.h"

#include "common/Services.h"
#include "device/ParameterRecord.h"
#include "devicelist/DeviceListLook.h"
#include "maintenance/AccessPages.h"
#include "maintenance/DeviceLockPage.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/NamePages.h"
#include "maintenance/NetworkPages.h"
#include "session/DeviceSession.h"
#include "shell/ProcessorContext.h"

#include <QScopeGuard>
#include <QTimer>

namespace olvo {

using namespace settings_look;

namespace {

constexpr int kWindowWidth = 8175;
constexpr int kWindowHeight = 9555;
constexpr int kSelectorLeft = 120;
constexpr int kSelectorTop = 540;
constexpr int kSelectorWidth = 1950;
constexpr int kSelectorHeight = 390;
constexpr int kSelectorPitch = 480;
constexpr int kPageLeft = 2190;
constexpr int kPageTop = 540;

constexpr const char* kSelectorKeys[] = {"StrLAN",  "StrLABELS", "StrRECALLMODE", "StrUSER",      "StrADMIN",
                                         "StrRS485", "StrOUTPUT", "StrGROUPRESET", "StrDEVICELOCK"};

} // namespace

FrmSettings::FrmSettings(const SettingsWindowSetup& setup, int slot, QWidget* parent)
    : SkinnedDialog(parent, kWindowWidth, kWindowHeight), setup_(setup), slot_(slot)
{
    // The page counts and the pages' later reads and writes all go through this one session of the
    // shared context.
    DeviceSession& session = setup.context->session;
    SetTitle(Text("StrSETTINGS"));
    setWindowTitle(Text("StrSettingsLC"));

    pageContext_.context = setup.context;
    pageContext_.session = &session;
    pageContext_.usageLock = setup.usageLock;
    pageContext_.groups = setup.groups;
    pageContext_.throttle = setup.throttle;
    pageContext_.slot = slot;
    pageContext_.inputCount = session.Devices().GetInputCount(slot);
    pageContext_.outputCount = session.Devices().GetOutputCount(slot);
    // A page that calls placePair gets its Apply and Cancel labels created and stored under that
    // pair number in pairs_; applyButton hands them back, or null for a pair never placed.
    pageContext_.placePair = [this](int pair, QWidget* parent, int left, int top) { PlacePair(pair, parent, left, top); };
    pageContext_.applyButton = [this](int pair) { return ApplyButton(pair); };

    // One pass more than the page count builds EXIT. It sits half a pitch below the last page
    // selector: selector 2 has top 540 + 2 * 480 = 1500, and EXIT has 540 + 480 * count + 240.
    for (int i = 0; i <= kSettingsPageCount; ++i) {
        const bool exit = i == kSettingsPageCount;
        const int top = kSelectorTop + kSelectorPitch * i + (exit ? kSelectorPitch / 2 : 0);
        LitLabel* selector = MakeLitLabel(this, kSelectorLeft, top, kSelectorWidth, kSelectorHeight);
        selector->SetCaption(Text(exit ? "StrEXIT" : kSelectorKeys[i]));
        const int index = exit ? kExitSelector : i;
        connect(selector, &LitLabel::Clicked, this, [this, index] { LblSetupClick(index); });
        selectors_[static_cast<size_t>(i)] = selector;
    }
    for (int i = 0; i < kSettingsPageCount; ++i) {
        frames_[static_cast<size_t>(i)] = MakePanel(this, kPageLeft, kPageTop, kPageWidth, kPageHeight);
        frames_[static_cast<size_t>(i)]->hide();
    }
    lanPage_ = new LanPage(pageContext_, frames_[kLanPage]);
    labelsPage_ = new LabelsPage(pageContext_, frames_[kLabelsPage]);
    recallPage_ = new RecallPage(pageContext_, frames_[kRecallPage]);
    userPage_ = new UserPage(pageContext_, frames_[kUserPage]);
    adminPage_ = new AdminPage(pageContext_, frames_[kAdminPage]);
    rs485Page_ = new Rs485Page(pageContext_, frames_[kRs485Page]);
    outputPage_ = new OutputPage(pageContext_, frames_[kOutputPage]);
    groupResetPage_ = new GroupResetPage(pageContext_, frames_[kGroupResetPage]);
    // Without a usage lock lockPage_ stays null, so Page() returns null for that index and every
    // loop over pages skips it.
    if (setup.usageLock->Available(slot)) {
        lockPage_ = new DeviceLockPage(pageContext_, frames_[kDeviceLockPage]);
    } else {
        selectors_[kDeviceLockPage]->hide();
    }
    // pairs_[pair] creates the entry if the page never placed that pair, so each reported pair
    // ends up knowing its page. Load then fills each page once from the session.
    for (int i = 0; i < kSettingsPageCount; ++i) {
        if (SettingsPage* page = Page(i)) {
            for (int pair : page->Pairs()) {
                pairs_[pair].page = page;
            }
            page->Load();
        }
    }
    // Signals are connected before the first page comes to the front. currentPage_ starts at 255,
    // so this first LblSetupClick does not return early.
    FollowSession();
    LblSetupClick(kLabelsPage);

    // The watcher starts last, so its first tick sees fully built and loaded pages.
    timer1_ = new QTimer(this);
    timer1_->setInterval(kWatcherMs);
    connect(timer1_, &QTimer::timeout, this, &FrmSettings::WatcherTick);
    timer1_->start();
}

FrmSettings::~FrmSettings() = default;

SettingsPage* FrmSettings::Page(int index) const
{
    switch (index) {
    case kLanPage: return lanPage_;
    case kLabelsPage: return labelsPage_;
    case kRecallPage: return recallPage_;
    case kUserPage: return userPage_;
    case kAdminPage: return adminPage_;
    case kRs485Page: return rs485Page_;
    case kOutputPage: return outputPage_;
    case kGroupResetPage: return groupResetPage_;
    case kDeviceLockPage: return lockPage_;
    default: return nullptr;
    }
}

void FrmSettings::PlacePair(int pair, QWidget* parent, int left, int top)
{
    Pair& p = pairs_[pair];
    p.apply = MakeLitLabel(parent, left, top, kPairButtonWidth, kPairButtonHeight);
    p.cancel = MakeLitLabel(parent, left + kPairButtonWidth + kPairGap, top, kPairButtonWidth, kPairButtonHeight);
    p.apply->SetCaption(Text("StrAPPLY"));
    p.cancel->SetCaption(Text("StrCANCEL"));
    connect(p.apply, &LitLabel::Clicked, this, [this, pair] { LabelApplyClick(pair); });
    connect(p.cancel, &LitLabel::Clicked, this, [this, pair] { LabelCancelClick(pair); });
}

LitLabel* FrmSettings::Selector(int index) const
{
    // The EXIT index is mapped to the last array slot; any other index outside the array makes
    // at() throw.
    return selectors_.at(static_cast<size_t>(index == kExitSelector ? kSettingsPageCount : index));
}

LitLabel* FrmSettings::ApplyButton(int pair) const
{
    const auto it = pairs_.find(pair);
    return it != pairs_.end() ? it->second.apply : nullptr;
}

LitLabel* FrmSettings::CancelButton(int pair) const
{
    const auto it = pairs_.find(pair);
    return it != pairs_.end() ? it->second.cancel : nullptr;
}

bool FrmSettings::PageChanged(int pair) const
{
    const auto it = pairs_.find(pair);
    return it != pairs_.end() && it->second.changed;
}

void FrmSettings::LblSetupClick(int index)
{
    if (index == currentPage_) {
        return;
    }
    // Any index at or past the page count, EXIT included, closes the window as accepted.
    if (index >= kSettingsPageCount) {
        accept();
        return;
    }
    currentPage_ = index;
    // Only page selectors are lit and only one frame is shown; the EXIT selector is never lit.
    for (int i = 0; i < kSettingsPageCount; ++i) {
        selectors_[static_cast<size_t>(i)]->SetLit(i == index);
        frames_[static_cast<size_t>(i)]->setVisible(i == index);
    }
    frames_[static_cast<size_t>(index)]->raise();
}

void FrmSettings::WatcherTick()
{
    // Only the front page is watched. Pairs of other pages keep the changed flag of the last tick
    // they were in front.
    SettingsPage* page = currentPage_ < kSettingsPageCount ? Page(currentPage_) : nullptr;
    if (!page) {
        return;
    }
    // The phase flips between 0 and 1 each tick, so a changed Apply is lit on every other tick: at
    // 500 ms that is half a second on, half a second off.
    blinkPhase_ = 1 - blinkPhase_;
    for (int pair : page->Pairs()) {
        Pair& p = pairs_[pair];
        p.changed = page->Changed(pair);
        p.apply->SetLit(p.changed && blinkPhase_ == 1);
    }
    page->Tick();
}

void FrmSettings::LabelApplyClick(int pair)
{
    const auto it = pairs_.find(pair);
    // An unknown pair, or one whose page was never built, does nothing.
    if (it == pairs_.end() || !it->second.page) {
        return;
    }
    Pair& p = it->second;
    // The page's own signals are its own doing: it is not reloaded meanwhile.
    applying_ = true;
    // The guard clears applying_ on every return below, so later session signals reload pages
    // again.
    const auto done = qScopeGuard([this] { applying_ = false; });
    // These two pairs go straight to their page, with no changed check and no off-line check here.
    if (pair == kRs485Page || pair == kDeviceLockPage) {
        p.page->Apply(pair);
        return;
    }
    // An edit typed since the last tick is applied too, not ignored.
    p.changed = p.page->Changed(pair);
    if (!p.changed) {
        return;
    }
    // A device off line gets the message, and its page keeps its edits.
    if (!setup_.context->session.Device(slot_).Active) {
        SettingsMessage(Text("StrDevoffline"), "StrCantAPPLY");
        return;
    }
    p.page->Apply(pair);
}

void FrmSettings::LabelCancelClick(int pair)
{
    const auto it = pairs_.find(pair);
    if (it == pairs_.end() || !it->second.page) {
        return;
    }
    Pair& p = it->second;
    // With no edits, Cancel does nothing. When the page's Cancel reports success, the Apply label
    // goes dark at once instead of waiting for the next tick.
    if (!p.page->Changed(pair)) {
        return;
    }
    if (p.page->Cancel(pair)) {
        p.changed = false;
        p.apply->SetLit(false);
    }
}

void FrmSettings::Follow(SettingsPage* page)
{
    // A null page, such as a missing DEVICE LOCK page, is ignored. Edits the user has not applied
    // are never overwritten by a reload.
    if (page && !applying_ && !page->HasEdits()) {
        page->Load();
    }
}

void FrmSettings::RefreshFormSettings(int source)
{
    for (int i = 0; i < kSettingsPageCount; ++i) {
        // Follow also skips a null page; this check additionally depends on `source`'s lock, not
        // this window's slot.
        if (i != kDeviceLockPage || setup_.usageLock->Available(source)) {
            Follow(Page(i));
        }
    }
}

void FrmSettings::FollowSession()
{
    DeviceSession* session = &setup_.context->session;
    // Each handler drops signals for other slots. A settings field reloads only the pages that
    // show it.
    connect(session, &DeviceSession::SettingsFieldChanged, this, [this](int slot, int field, int, int) {
        if (slot != slot_) {
            return;
        }
        for (int i = 0; i < kSettingsPageCount; ++i) {
            SettingsPage* page = Page(i);
            if (page && page->ShowsSettingsField(static_cast<SettingsFieldId>(field))) {
                Follow(page);
            }
        }
    });
    connect(session, &DeviceSession::ParameterFieldChanged, this, [this](int slot, int field, int, int, int) {
        if (slot == slot_ && labelsPage_->ShowsParameterField(field)) {
            Follow(labelsPage_);
        }
    });
    // A replaced image can touch any page, so every page without edits reloads.
    connect(session, &DeviceSession::ImageReplaced, this, [this](int slot, int, int) {
        if (slot == slot_) {
            RefreshFormSettings(slot);
        }
    });
    // The slot here is the signal's second argument.
    connect(session, &DeviceSession::GroupMembersChanged, this, [this](int, int slot) {
        if (slot == slot_) {
            Follow(groupResetPage_);
        }
    });
    connect(setup_.usageLock, &DeviceUsageLock::RecordChanged, this, [this](int slot) {
        if (slot == slot_) {
            Follow(lockPage_);
        }
    });
}

} // namespace olvo
