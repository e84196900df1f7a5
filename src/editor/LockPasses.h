#pragma once
// Bringing the editor's enabled and visible state into line with a device's
// locks: the GUI lock, administrator access, the function-group locks and the
// hide-all-outputs lock. The passes read a snapshot of the lock state and
// change controls only; they write no record and send nothing.

#include "device/DeviceSettings.h"
#include "editor/EditorForm.h"

#include <array>
#include <cstdint>

namespace olvo {

class DeviceImages;
struct EnteredPasswords;

// Function-group bits of the lock masks that the editor's pages follow.
namespace lockbit {
constexpr int kOutputPeakLimiter = 0;
constexpr int kOutputCompressor = 1;
constexpr int kOutputHardLimiter = 2;
constexpr int kOutputXoverPeqFir = 3;
constexpr int kOutputDelay = 4;
constexpr int kOutputGainPolarity = 5;
constexpr int kOutputRoutings = 6;
constexpr int kInputEqualizer = 7;
constexpr int kHideLocked = 11;
constexpr int kOutputChannelPreset = 13;
constexpr int kHideAllOutputs = 15;
} // namespace lockbit

// The editor's pages: 0..3 inputs, 4..11 outputs, 12 routing, 13 level.
constexpr int kRoutingPage = 12;
constexpr int kLevelPage = 13;

struct EditorLockState {
    uint32_t lockedMask = 0;       // bit n: group n locked by the user or the program mask
    bool admin = false;            // administrator access to the device and its program
    bool adminFlag = false;        // an administrator is logged in (the flag alone)
    bool guiLockFlag = false;      // the device's GUI lock flag
    bool presetHiddenByLock = false;
    std::array<int16_t, 4> inputPeqEditorOpen{};

    bool Locked(int n) const { return n >= 0 && n < 32 && ((lockedMask >> n) & 1u) != 0; }
    bool Blocked(int n) const { return Locked(n) && !admin; }
    bool Hide() const { return Locked(lockbit::kHideLocked); }
};

// The device's GUI lock flag (settings byte 55).
constexpr int kGuiLockSettingsByte = SettingsOffset(SettingsFieldId::GuiLock);

EditorLockState ReadLockState(const DeviceImages& images, const EnteredPasswords& entered, int slot);

// The output-channel-preset block is hidden: bits 11 and 13 of the user mask
// with no administrator logged in.
bool IsOutputPresetHiddenByLock(const DeviceImages& images, int slot);

// Page tabs, the output half of the level page and the output link buttons
// for outputs shown or hidden. `outputs` is the model's output count.
void ShowHideOutputs(EditorForm& f, int model, int outputs, bool outputsShown);

// The routing page and the level page.
void ApplyBlockLocks(EditorForm& f, int model, int inputs, int outputs, const EditorLockState& lock);
void HideLockedFrames(EditorForm& f, int model, int outputs, const EditorLockState& lock);

// The channel page of `channel` (0..11; others do nothing). Returns whether
// the channel's EQ group is blocked (the plot's EQ cursors then do nothing).
bool ApplyChannelPageLocks(EditorForm& f, int channel, const EditorLockState& lock);

// The channel-preset block of an output page.
void RefreshOutputPageExtras(EditorForm& f, int editorChannel, const EditorLockState& lock);

struct PageLayoutOutcome {
    bool guiLocked = false;
    bool eqEditLocked = false;
    int forcedPage = -1;   // the page the editor must move to, -1 none
};

// The whole-window pass for the device's current page. A move off a page
// that the hide-all-outputs lock makes unreachable is reported, not made: the
// window selects the page (which runs that page's own pass).
PageLayoutOutcome LayoutEditorPage(EditorForm& f, int model, int inputs, int outputs, int page,
                                   int editorChannel, const EditorLockState& lock);

} // namespace olvo
