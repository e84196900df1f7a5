/*
 * Turns a device's lock state into widget state on the editor form. ReadLockState gathers the
 * sixteen function-lock bits, password-based admin access, the raw admin and GUI-lock flags, the
 * preset-hiding rule and the input EQ editor flags into one EditorLockState. LayoutEditorPage uses
 * it to enable the pages and tool-bar buttons and to show or hide the outputs. It then hands the
 * shown page to the channel, level or routing handler. Blocked groups are disabled, and cover
 * frames hide them when hiding is on.
 */
#include "editor/LockPasses.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/SkinCommon.h"
#include "device/CommonHelpers.h"
#include "device/DeviceImages.h"

namespace olvo {

namespace {

// Array subscripts take size_t; a negative int passed here would wrap to a huge index.
size_t At(int i) { return static_cast<size_t>(i); }

// Caption colours of LblBtn[4]: orange while the GUI lock holds, light grey otherwise.
const QColor kLockOrange{255, 128, 0};
const QColor kLightGrey{192, 192, 192};

// A blocked group: the cover shows when hiding is on and goes in front; the
// blocks are disabled.
void Blocked(QWidget* cover, std::initializer_list<QWidget*> blocks, bool hide)
{
    // The cover is raised whether shown or not, and the blocks are disabled in both cases, so a
    // blocked group cannot be edited even when its cover stays hidden.
    cover->setVisible(hide);
    cover->raise();
    for (QWidget* b : blocks) {
        b->setEnabled(false);
    }
}

// A free group: a shown cover goes away; a disabled block is enabled and
// brought to the front. Properties are written only when they differ.
void Free(QWidget* cover, std::initializer_list<QWidget*> blocks)
{
    if (!cover->isHidden()) {
        cover->hide();
    }
    for (QWidget* b : blocks) {
        if (!b->isEnabled()) {
            b->setEnabled(true);
            b->raise();
        }
    }
}

// The hide argument matters only when the group is blocked; a free group always loses its cover.
void Group(QWidget* cover, std::initializer_list<QWidget*> blocks, bool blocked, bool hide)
{
    if (blocked) {
        Blocked(cover, blocks, hide);
    } else {
        Free(cover, blocks);
    }
}

// isHidden() equal to the wanted visibility means the two differ: a hidden widget (true) asked to
// be visible (true) is written, a visible one is left alone.
void SetIfDiffers(QWidget* w, bool visible)
{
    if (w->isHidden() == visible) {
        w->setVisible(visible);
    }
}

void EnableIfDiffers(QWidget* w, bool enabled)
{
    if (w->isEnabled() != enabled) {
        w->setEnabled(enabled);
    }
}

// Tool-bar buttons that the GUI lock disables, in their order.
constexpr int kGuiLockedTools[12] = {0, 1, 2, 3, 7, 8, 12, 13, 14, 16, 17, 18};

// Per model group: the page tab whose right edge sets the tab bar width with outputs shown or
// hidden, the margin added when shown, and the gap kept to the left of ImageBtn[6].
struct TabRow {
    int lastShown;
    int lastHidden;
    double marginShown;
    double gap;
};

} // namespace

EditorLockState ReadLockState(const DeviceImages& images, const EnteredPasswords& entered, int slot)
{
    EditorLockState s;
    // Only a return value of exactly 1 sets bit n of lockedMask.
    for (int n = 0; n < 16; ++n) {
        if (IsFunctionLocked(images, slot, n) == 1) {
            s.lockedMask |= 1u << n;
        }
    }
    // admin comes from the check against the entered passwords, while adminFlag is the work
    // image's own flag; the GUI lock and the forced routing page go by the flag alone.
    s.admin = HasAdminAccess(images, entered, slot) == 1;
    s.adminFlag = images.Work(slot).AdminFlag == 1;
    s.guiLockFlag = images.Settings(slot)[kGuiLockSettingsByte] == 1;
    s.presetHiddenByLock = IsOutputPresetHiddenByLock(images, slot);
    // ApplyChannelPageLocks reads these words as 1 for the PEQ editor panel and 0 for the plain
    // panel.
    for (int i = 0; i < 4; ++i) {
        s.inputPeqEditorOpen[At(i)] = images.Work(slot).InputEqWords[At(i)];
    }
    return s;
}

bool IsOutputPresetHiddenByLock(const DeviceImages& images, int slot)
{
    const DeviceSettings& settings = images.Settings(slot);
    // The first byte is the high byte: bytes 0x01 and 0x80 give mask 0x0180.
    const uint32_t mask = (static_cast<uint32_t>(settings.At(SettingsFieldId::UserLockMask, 0)) << 8) |
                          settings.At(SettingsFieldId::UserLockMask, 1);
    const bool hideLocked = (mask >> lockbit::kHideLocked) & 1u;
    const bool presetLocked = (mask >> lockbit::kOutputChannelPreset) & 1u;
    // All three must hold: the hide-locked bit, the preset bit, and an admin flag of zero.
    return hideLocked && presetLocked && images.Work(slot).AdminFlag == 0;
}

void ShowHideOutputs(EditorForm& f, int model, int outputs, bool outputsShown)
{
    const auto group = ModelGroupOf(model);
    // Models with no group keep the tab bar as it is, but still get the blank frame and link
    // buttons set below.
    if (group) {
        // With outputs hidden the margin is always 30; only the fifth group has a zero shown
        // margin and a 120 gap.
        static constexpr TabRow kRows[5] = {{7, 1, 30, 240}, {7, 3, 30, 240}, {9, 1, 30, 240},
                                            {9, 2, 30, 240}, {11, 3, 0, 120}};
        const TabRow& row = kRows[group->index];
        const int k = outputsShown ? row.lastShown : row.lastHidden;
        const double m = outputsShown ? row.marginShown : 30;
        QWidget* bar = f.FramePar[7];
        QWidget* tab = f.UCBtnPage[At(k)];
        // Tab left 500 and width 60 with margin 30 give a bar width of 590, placed that width plus
        // the gap to the left of ImageBtn[6].
        SetWidth(bar, Left(tab) + Width(tab) + m);
        SetLeft(bar, Left(f.ImageBtn[6]) - Width(bar) - row.gap);
        f.LblNameTab[3]->setVisible(outputsShown);
    }
    QWidget* blank = f.FrameParEmpty[0];
    if (outputsShown) {
        // Shown: the blank frame ends 60 units left of FrameParGain[4]. Hidden: it spans the page
        // and is raised over the output gains.
        SetWidth(blank, Left(f.FrameParGain[4]) - 60 - Left(blank));
    } else {
        SetWidth(blank, Width(f.FramePage[1]) - Left(blank));
        blank->raise();
    }
    for (int i = 0; i < 8; ++i) {
        // Link buttons 4..11 show only for existing outputs; with outputs=4, links 8..11 stay
        // hidden.
        f.UCBtnLink[At(4 + i)]->setVisible(i < outputs ? outputsShown : false);
    }
    f.LabelOutLink->setVisible(outputsShown);
}

void ApplyBlockLocks(EditorForm& f, int model, int inputs, int outputs, const EditorLockState& lock)
{
    // Under hide-all-outputs, only admin access shows the outputs; block 255 toggles the whole
    // output block, and the sub-block and routing handling below is skipped.
    if (lock.Locked(lockbit::kHideAllOutputs)) {
        ShowHideOutputs(f, model, outputs, lock.admin);
        for (int o = 0; o < outputs; ++o) {
            f.UCBlockOut[At(o)]->ShowBlock(255, lock.admin);
        }
    } else {
        const bool h = lock.Hide();
        struct SubBlocks {
            int bit;
            int first;
            int second;  // -1 when the group has one sub-block
        };
        // Each entry pairs a lock bit with one or two sub-blocks of every output block; bit 3
        // governs sub-blocks 0 and 1.
        static constexpr SubBlocks kGroups[6] = {{0, 6, -1}, {1, 4, -1}, {2, 7, -1},
                                                 {3, 0, 1},  {4, 2, -1}, {5, 3, 5}};
        for (const SubBlocks& g : kGroups) {
            // A sub-block disappears only when its bit is locked, hiding is on and there is no
            // admin access.
            const bool show = lock.admin || !lock.Locked(g.bit) || !h;
            for (int o = 0; o < outputs; ++o) {
                f.UCBlockOut[At(o)]->ShowBlock(static_cast<short>(g.first), show);
                if (g.second >= 0) {
                    f.UCBlockOut[At(o)]->ShowBlock(static_cast<short>(g.second), show);
                }
            }
        }
        // The routing frames are disabled whenever blocked; the cover shows only when hiding is
        // on.
        if (lock.Blocked(lockbit::kOutputRoutings)) {
            f.FrameRoutCover->setVisible(h);
            f.FrameRoutCover->raise();
            f.FrameRout[0]->setEnabled(false);
            f.FrameRout[1]->setEnabled(false);
        } else {
            f.FrameRoutCover->setVisible(false);
            EnableIfDiffers(f.FrameRout[0], true);
            EnableIfDiffers(f.FrameRout[1], true);
        }
    }
    // Input EQ visibility is applied in both branches above.
    const bool showEq = lock.admin || !lock.Locked(lockbit::kInputEqualizer) || !lock.Hide();
    for (int i = 0; i < inputs; ++i) {
        f.UCBlockInp[At(i)]->ShowHideEq(showEq);
    }
}

void HideLockedFrames(EditorForm& f, int model, int outputs, const EditorLockState& lock)
{
    if (lock.Locked(lockbit::kHideAllOutputs)) {
        ShowHideOutputs(f, model, outputs, lock.admin);
        return;
    }
    QWidget* blank = f.FrameParEmpty[0];
    // narrow also decides whether the output gain frames 4..11 are editable.
    const bool narrow = lock.admin || !lock.Locked(lockbit::kOutputGainPolarity);
    if (narrow || !lock.Hide()) {
        SetWidth(blank, Left(f.FrameParGain[4]) - 60 - Left(blank));
    } else {
        SetWidth(blank, Width(f.FramePage[1]) - Left(blank));
        blank->raise();
    }
    for (int c = 4; c < 12; ++c) {
        f.FrameParGain[At(c)]->setEnabled(narrow);
    }
}

bool ApplyChannelPageLocks(EditorForm& f, int channel, const EditorLockState& lock)
{
    // Channels outside 0..11 change nothing and report no EQ lock.
    if (channel < 0 || channel > 11) {
        return false;
    }
    const bool hide = lock.Hide();
    bool eqLocked = false;
    // On an input channel the output-only groups (delay, polarity, gain, FIR) are uncovered and
    // re-enabled, so nothing left over from an output page stays disabled on the shared frames.
    if (channel < 4) {
        SetIfDiffers(f.FramePar[22], false);
        EnableIfDiffers(f.FramePar[10], true);
        SetIfDiffers(f.FramePar[32], false);
        EnableIfDiffers(f.FrameParPol[12], true);
        SetIfDiffers(f.FramePar[27], false);
        EnableIfDiffers(f.FrameParGain[12], true);
        SetIfDiffers(f.FramePar[33], false);
        EnableIfDiffers(f.FramePar[25], true);
        if (lock.Blocked(lockbit::kInputEqualizer)) {
            Blocked(f.FramePar[35], {f.FramePar[4]}, hide);
            f.FramePageInOut[1]->hide();
            f.FramePageInOut[0]->show();
            f.FramePlotCover->setVisible(hide);
            f.FramePlotCover->raise();
            eqLocked = true;
        } else {
            Free(f.FramePar[35], {f.FramePar[4]});
            // Any value other than 0 or 1 hides both panels.
            const int16_t open = lock.inputPeqEditorOpen[At(channel)];
            f.FramePageInOut[1]->setVisible(open == 1);
            f.FramePageInOut[0]->setVisible(open == 0);
            f.FramePlotCover->hide();
        }
        f.FramePar[34]->hide();
        return eqLocked;
    }

    Group(f.FramePar[30], {f.FramePar[15]}, lock.Blocked(lockbit::kOutputPeakLimiter), hide);
    Group(f.FramePar[28], {f.FramePar[14]}, lock.Blocked(lockbit::kOutputCompressor), hide);
    // The crossover/PEQ/FIR lock disables five frames and covers the plot, and its result becomes
    // the caller's eqEditLocked; FramePar[25] stays enabled in both branches.
    if (lock.Blocked(lockbit::kOutputXoverPeqFir)) {
        f.FramePar[29]->setVisible(hide);
        f.FramePlotCover->setVisible(hide);
        f.FramePlotCover->raise();
        eqLocked = true;
        f.FramePar[29]->raise();
        for (int k : {6, 9, 17, 18, 19}) {
            f.FramePar[At(k)]->setEnabled(false);
        }
        f.FramePar[33]->setVisible(hide);
        f.FramePar[33]->raise();
        EnableIfDiffers(f.FramePar[25], true);
    } else {
        f.FramePar[29]->hide();
        for (int k : {6, 9, 17, 18, 19}) {
            f.FramePar[At(k)]->setEnabled(true);
        }
        f.FramePar[33]->hide();
        f.FramePar[25]->setEnabled(true);
        f.FramePlotCover->hide();
    }
    Group(f.FramePar[22], {f.FramePar[10]}, lock.Blocked(lockbit::kOutputDelay), hide);
    const bool gainBlocked = lock.Blocked(lockbit::kOutputGainPolarity);
    // Polarity and gain share one lock bit.
    Group(f.FramePar[32], {f.FrameParPol[12]}, gainBlocked, hide);
    Group(f.FramePar[27], {f.FrameParGain[12]}, gainBlocked, hide);
    return eqLocked;
}

void RefreshOutputPageExtras(EditorForm& f, int editorChannel, const EditorLockState& lock)
{
    if (editorChannel >= 4) {
        // Label9 is only ever hidden here, never shown again.
        const bool shown = !lock.presetHiddenByLock;
        for (QWidget* w : {static_cast<QWidget*>(f.Label10[23]), static_cast<QWidget*>(f.Label10[24]),
                           static_cast<QWidget*>(f.ImageBtnPreset[0]), static_cast<QWidget*>(f.ImageBtnPreset[1]),
                           static_cast<QWidget*>(f.LabelNameOutChn)}) {
            w->setVisible(shown);
        }
        if (!shown) {
            f.Label9->hide();
        }
        // FramePar[37] shows only on output channels.
        f.FramePar[37]->show();
    } else {
        f.FramePar[37]->hide();
    }
}

PageLayoutOutcome LayoutEditorPage(EditorForm& f, int model, int inputs, int outputs, int page,
                                   int editorChannel, const EditorLockState& lock)
{
    PageLayoutOutcome out;
    // The GUI lock yields to the raw admin flag, not to entered passwords.
    out.guiLocked = lock.guiLockFlag && !lock.adminFlag;
    for (int p = 0; p < 3; ++p) {
        f.FramePage[At(p)]->setEnabled(!out.guiLocked);
    }
    for (int k : kGuiLockedTools) {
        f.ImageBtn[At(k)]->setEnabled(!out.guiLocked);
    }
    f.LblBtn[4]->SetTextColour(out.guiLocked ? kLockOrange : kLightGrey);

    const bool outputsHidden = !lock.admin && lock.Locked(lockbit::kHideAllOutputs);
    for (int o = 0; o < outputs; ++o) {
        f.UCBlockOut[At(o)]->ShowBlock(255, !outputsHidden);
    }
    for (int k : {3, 4}) {
        f.Label17[At(k)]->setVisible(!outputsHidden);
        f.Line17[At(k)]->setVisible(!outputsHidden);
    }
    f.FrameRoutCover->setVisible(outputsHidden);
    if (outputsHidden) {
        f.FrameRoutCover->raise();
    }
    ShowHideOutputs(f, model, outputs, !outputsHidden);
    // ImageBtn[4] is enabled only without admin access.
    f.ImageBtn[4]->setEnabled(!lock.admin);

    // Pages 0..11 are the channel pages, 0..3 inputs and 4..11 outputs.
    if (page >= 0 && page <= 11) {
        out.eqEditLocked = ApplyChannelPageLocks(f, page, lock);
    } else if (page == kLevelPage) {
        HideLockedFrames(f, model, outputs, lock);
    } else if (page == kRoutingPage) {
        ApplyBlockLocks(f, model, inputs, outputs, lock);
    }
    // Under hide-all-outputs without the admin flag, any page number above 3 sends the caller to
    // the routing page.
    if (lock.Locked(lockbit::kHideAllOutputs) && !lock.adminFlag && page > 3) {
        out.forcedPage = kRoutingPage;
    }
    // Output page extras are refreshed only for output channel pages, and only when no page was
    // forced.
    if (out.forcedPage < 0 && page >= 4 && page <= 11) {
        RefreshOutputPageExtras(f, editorChannel, lock);
    }
    return out;
}

} // namespace olvo
