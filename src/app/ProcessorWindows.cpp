/*
 * Forwards the window lock's enable requests and the level meters' readings to the program's
 * windows. Tiles, the editor and group windows come from lookups that may return null, and a null
 * result is skipped. The generator, group operations and group windows are dereferenced without
 * checks. Editor meter calls are dropped until SetEditor supplies a surface.
 */
#include "app/ProcessorWindows.h"

#include "groups/GeneratorWindow.h"
#include "groups/GroupWindows.h"

#include <QWidget>

namespace olvo {

void ProcessorWindows::SetTileEnabled(int slot, bool enabled)
{
    // A slot with no tile yields null and is left alone.
    if (QWidget* tile = setup_.tile(slot)) {
        tile->setEnabled(enabled);
    }
}

void ProcessorWindows::SetEditorEnabled(bool enabled)
{
    // With no editor window there is nothing to enable.
    if (QWidget* editor = setup_.editor()) {
        editor->setEnabled(enabled);
    }
}

// Slot 0 is never served; any other slot is served only when the generator's device is that slot.
bool ProcessorWindows::GeneratorServes(int slot) const { return slot != 0 && setup_.generator->Device() == slot; }

void ProcessorWindows::SetGeneratorEnabled(bool enabled) { setup_.generator->SetEnabled(enabled); }

bool ProcessorWindows::GroupEnabled(int group) const { return setup_.ops->InUse(group); }

void ProcessorWindows::SetGroupWindowEnabled(int group, bool enabled)
{
    // A group with no window returns null and is skipped.
    if (FrmGroupEdit* window = setup_.groups->Window(group)) {
        window->setEnabled(enabled);
    }
}

void ProcessorWindows::SetMainWindowEnabled(bool enabled)
{
    if (setup_.mainWindow != nullptr) {
        setup_.mainWindow->setEnabled(enabled);
    }
}

void ProcessorMeterSurface::SetEditorMeter(int index, double db)
{
    // Editor readings are dropped while no editor surface is set.
    if (editor_) {
        editor_->SetEditorMeter(index, db);
    }
}

void ProcessorMeterSurface::SetEditorChannelLeds(int channel, LedPicture clip, LedPicture dynamics)
{
    if (editor_) {
        editor_->SetEditorChannelLeds(channel, clip, dynamics);
    }
}

void ProcessorMeterSurface::SetStripLeds(bool clip, bool limit)
{
    if (editor_) {
        editor_->SetStripLeds(clip, limit);
    }
}

void ProcessorMeterSurface::SetStripDynamicsLed(int index, LedPicture picture)
{
    if (editor_) {
        editor_->SetStripDynamicsLed(index, picture);
    }
}

void ProcessorMeterSurface::SetReductionBar(int index, const ReductionBar& bar)
{
    if (editor_) {
        editor_->SetReductionBar(index, bar);
    }
}

// Generator and group meters are forwarded unconditionally, since both windows are held by
// reference.
void ProcessorMeterSurface::SetGeneratorMeter(double db, bool clip) { generator_.SetMeter(db, clip); }

void ProcessorMeterSurface::SetGroupMeter(int group, int member, LedPicture led, std::optional<double> width)
{
    groups_.SetMeter(group, member, led, width);
}

} // namespace olvo
