#pragma once
// The main program's windows as the window lock and the level meters reach
// them: the tiles, the editor, the group windows, the signal generator and
// the main window. Disabled together while a wizard is linked.

#include "common/Hook.h"
#include "device/CommonHelpers.h"
#include "shell/LevelMeters.h"

#include <functional>

class QWidget;

namespace olvo {

class GeneratorWindow;
class GroupOperations;
class GroupWindows;

struct ProcessorWindowsSetup {
    std::function<QWidget*(int slot)> tile = Unwired{"ProcessorWindowsSetup::tile"};
    std::function<QWidget*()> editor = Unwired{"ProcessorWindowsSetup::editor"};
    GroupOperations* ops = nullptr;        // required
    GroupWindows* groups = nullptr;        // required
    GeneratorWindow* generator = nullptr;  // required
    QWidget* mainWindow = nullptr;
};

class ProcessorWindows : public ProgramWindows {
public:
    explicit ProcessorWindows(ProcessorWindowsSetup setup) : setup_(std::move(setup)) {}

    void SetTileEnabled(int slot, bool enabled) override;
    void SetEditorEnabled(bool enabled) override;
    bool GeneratorServes(int slot) const override;
    void SetGeneratorEnabled(bool enabled) override;
    bool GroupEnabled(int group) const override;
    void SetGroupWindowEnabled(int group, bool enabled) override;
    void SetMainWindowEnabled(bool enabled) override;

private:
    ProcessorWindowsSetup setup_;
};

// The level meters' one surface: the editor's meters to the editor (while it
// is open), the group strips to their group windows, the generator's meter
// to the generator window.
class ProcessorMeterSurface : public MeterSurface {
public:
    ProcessorMeterSurface(GroupWindows& groups, GeneratorWindow& generator) : groups_(groups), generator_(generator) {}
    void SetEditor(MeterSurface* editor) { editor_ = editor; }

    void SetEditorMeter(int index, double db) override;
    void SetEditorChannelLeds(int channel, LedPicture clip, LedPicture dynamics) override;
    void SetStripLeds(bool clip, bool limit) override;
    void SetStripDynamicsLed(int index, LedPicture picture) override;
    void SetReductionBar(int index, const ReductionBar& bar) override;
    void SetGeneratorMeter(double db, bool clip) override;
    void SetGroupMeter(int group, int member, LedPicture led, std::optional<double> width) override;

private:
    GroupWindows& groups_;
    GeneratorWindow& generator_;
    MeterSurface* editor_ = nullptr;
};

} // namespace olvo
