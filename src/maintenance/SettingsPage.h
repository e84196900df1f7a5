#pragma once
// One page of the settings window. A page shows the device's settings from
// the session, keeps the user's edits in working copies of its own until
// Apply writes them through the session (each write's result checked) or
// Cancel drops them, and tells the window whether it has something to apply.
// Pages never keep device state beyond those edits: Load takes everything
// from the session again.

#include "common/Hook.h"
#include "device/DeviceRequester.h"
#include "device/DeviceSettings.h"

#include <QObject>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace olvo {

class DeviceSession;
class DeviceUsageLock;
class GroupOperations;
class LitLabel;
class PasswordThrottle;
class ProcessorContext;

// The selector, frame and Apply/Cancel pair indices of the pages.
enum SettingsPageIndex : int {
    kLanPage = 0,
    kLabelsPage = 1,
    kRecallPage = 2,
    kUserPage = 3,
    kAdminPage = 4,
    kRs485Page = 5,
    kOutputPage = 6,
    kGroupResetPage = 7,
    kDeviceLockPage = 8,
    kSettingsPageCount = 9,
    kUserLocksPair = 20,  // the USER page's locked functions
    kExitSelector = 22,
};

// What every page works with: the device, the services, and the window's
// own parts a page places (its Apply/Cancel pairs) or asks (the admin).
struct SettingsPageContext {
    ProcessorContext* context = nullptr;
    DeviceSession* session = nullptr;
    DeviceUsageLock* usageLock = nullptr;
    GroupOperations* groups = nullptr;
    PasswordThrottle* throttle = nullptr;
    int slot = 0;
    int inputCount = 0;
    int outputCount = 0;
    // Places the Apply and Cancel buttons of a pair on a page (twips), and
    // finds a pair's Apply button.
    std::function<void(int pair, QWidget* parent, int left, int top)> placePair =
        Unwired{"SettingsPageContext::placePair"};
    std::function<LitLabel*(int pair)> applyButton = Unwired{"SettingsPageContext::applyButton"};

    bool AdminLoggedIn() const;
    bool Online() const;
};

// The message boxes of the pages: a text, the exclamation icon (or the
// information icon) and the text of the title's key.
void SettingsMessage(const QString& text, const char* titleKey, bool information = false);

class SettingsPage : public QObject {
    Q_OBJECT
public:
    SettingsPage(const SettingsPageContext& context, QWidget* frame);

    QWidget* Frame() const { return frame_; }
    // The Apply/Cancel pairs of the page (none: the page acts at once).
    virtual std::vector<int> Pairs() const = 0;
    // Everything from the session: the page's loaders. Unapplied edits go.
    virtual void Load() = 0;
    // The change watcher's test of a pair: the page holds edits that differ
    // from the session.
    virtual bool Changed(int pair) = 0;
    // The user changed something since the page was loaded (a change made
    // elsewhere in the meantime does not count).
    virtual bool HasEdits() const = 0;
    virtual void Apply(int pair) = 0;
    // Drops the pair's edits; true when the window is to clear its flag.
    virtual bool Cancel(int pair) = 0;
    // A settings field the page shows changed elsewhere (a poll, the
    // device's front panel): the page follows it unless it holds edits.
    virtual bool ShowsSettingsField(SettingsFieldId field) const = 0;
    // A field of the program record the page shows (names).
    virtual bool ShowsParameterField(int /*field*/) const { return false; }
    // The watcher's tick while the page is in front, after its test.
    virtual void Tick() {}

protected:
    const SettingsPageContext& Context() const { return context_; }
    DeviceSession& Session() const;
    int Slot() const { return context_.slot; }
    // A write's result: a failed one has been reported by the request
    // routine, which took the device off line; the rest of the apply stops.
    static bool Sent(RequestResult result) { return result == RequestResult::Ok; }

private:
    SettingsPageContext context_;
    QWidget* frame_;
};

// Keeps the widgets disabled while the password throttle makes the device's
// next try wait, and enables them when the wait is over.
void HoldWhileThrottled(PasswordThrottle& throttle, int slot, std::vector<QWidget*> widgets, QObject* owner);

// A text from Latin-1 bytes with the blanks at both ends removed (names as
// the device stores them).
QString TrimmedText(const uint8_t* bytes, int length);

} // namespace olvo
