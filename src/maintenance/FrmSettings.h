#pragma once
// The settings window of one device: a selector per page (LAN, LABELS,
// RECALL MODE, USER, ADMIN, RS-485, OUTPUT, GROUP RESET and, for a device
// with a usage lock, DEVICE LOCK) and EXIT, the page in front, and each
// page's Apply and Cancel. Modal. A 500 ms watcher looks, through the
// session only, whether the page in front holds edits: its Apply blinks
// while it does. Apply writes through the session; a device off line gets
// a message and nothing is written. The window follows the session's
// signals for its device: a page shows what changed elsewhere unless it
// holds edits the user has not applied, which stay.

#include "maintenance/SettingsPage.h"

#include "maintenance/SettingsWidgets.h"

#include <array>
#include <map>
#include <memory>

class QTimer;

namespace olvo {

class AdminPage;
class DeviceLockPage;
class GroupResetPage;
class LabelsPage;
class LanPage;
class OutputPage;
class RecallPage;
class Rs485Page;
class UserPage;

struct SettingsWindowSetup {
    ProcessorContext* context = nullptr;   // required
    DeviceUsageLock* usageLock = nullptr;  // required
    GroupOperations* groups = nullptr;     // required
    PasswordThrottle* throttle = nullptr;  // required
};

class FrmSettings : public SkinnedDialog {
    Q_OBJECT
public:
    static constexpr int kWatcherMs = 500;

    // The window of the device in `slot`, with the LABELS page in front.
    FrmSettings(const SettingsWindowSetup& setup, int slot, QWidget* parent = nullptr);
    ~FrmSettings() override;

    int Device() const { return slot_; }
    int CurrentPage() const { return currentPage_; }

    // A selector: a page to the front, EXIT (22) closes the window.
    void LblSetupClick(int index);
    void LabelApplyClick(int pair);
    void LabelCancelClick(int pair);
    // One tick of the change watcher.
    void WatcherTick();
    // Every page without unapplied edits from the session again; the DEVICE
    // LOCK page only when `source`'s device has a usage lock.
    void RefreshFormSettings(int source);

    bool PageChanged(int pair) const;
    bool HasDeviceLockPage() const { return lockPage_ != nullptr; }
    LitLabel* Selector(int index) const;
    LitLabel* ApplyButton(int pair) const;
    LitLabel* CancelButton(int pair) const;
    QWidget* PageFrame(int page) const { return frames_.at(static_cast<size_t>(page)); }
    QTimer* Watcher() const { return timer1_; }

    LanPage& Lan() const { return *lanPage_; }
    LabelsPage& Labels() const { return *labelsPage_; }
    RecallPage& Recall() const { return *recallPage_; }
    UserPage& User() const { return *userPage_; }
    AdminPage& Admin() const { return *adminPage_; }
    Rs485Page& Rs485() const { return *rs485Page_; }
    OutputPage& Output() const { return *outputPage_; }
    GroupResetPage& GroupReset() const { return *groupResetPage_; }
    DeviceLockPage* DeviceLock() const { return lockPage_; }

private:
    struct Pair {
        LitLabel* apply = nullptr;
        LitLabel* cancel = nullptr;
        SettingsPage* page = nullptr;
        bool changed = false;
    };
    void PlacePair(int pair, QWidget* parent, int left, int top);
    void FollowSession();
    // The page follows a change made elsewhere, unless it holds edits.
    void Follow(SettingsPage* page);
    SettingsPage* Page(int index) const;

    SettingsWindowSetup setup_;
    int slot_;
    SettingsPageContext pageContext_;
    int currentPage_ = 255;
    int blinkPhase_ = 0;
    bool applying_ = false;
    std::array<LitLabel*, kSettingsPageCount + 1> selectors_{};  // the last one is EXIT
    std::array<QWidget*, kSettingsPageCount> frames_{};
    std::map<int, Pair> pairs_;
    LanPage* lanPage_ = nullptr;
    LabelsPage* labelsPage_ = nullptr;
    RecallPage* recallPage_ = nullptr;
    UserPage* userPage_ = nullptr;
    AdminPage* adminPage_ = nullptr;
    Rs485Page* rs485Page_ = nullptr;
    OutputPage* outputPage_ = nullptr;
    GroupResetPage* groupResetPage_ = nullptr;
    DeviceLockPage* lockPage_ = nullptr;
    QTimer* timer1_ = nullptr;
};

} // namespace olvo
