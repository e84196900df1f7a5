#pragma once
// What the name dialog's target and post-EQ modes reach of the AEQ page
// (AeqPage implements it): the current curve written as a preset file,
// then the preset lists read again with the saved one chosen.

#include "wizard/formats/TargetFiles.h"

#include <QString>

namespace olvo::wizard {

class PresetFiles {
public:
    // The current target or post EQ written at `path`; false, with a
    // message, when the write failed.
    virtual bool WritePresetFile(PresetKind kind, const QString& path) = 0;
    // The lists read again and the preset of `name` made the current one.
    virtual void ChooseSavedPreset(PresetKind kind, const QString& name) = 0;

protected:
    ~PresetFiles() = default;
};

} // namespace olvo::wizard
