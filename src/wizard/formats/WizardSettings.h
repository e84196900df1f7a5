#pragma once
// The wizard's configurable values, from the [Wizard] group of the
// installation folder's "Settings.ini" (the main program's settings file);
// a missing or malformed value keeps its default.

#include <QString>

namespace olvo::wizard {

struct WizardSettings {
    // How long a request to the main program waits for its answer.
    int answerTimeoutMs = 20000;
};

WizardSettings LoadWizardSettings(const QString& baseFolder);

} // namespace olvo::wizard
