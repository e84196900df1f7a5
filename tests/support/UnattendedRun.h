#pragma once
// A backup or restore run without its window: no progress shown, and no one
// stops it.

#include "maintenance/MaintenanceRun.h"

namespace olvo::test {

inline RunHooks Unattended()
{
    return RunHooks{.progress = [](int, int) {}, .progressDone = [] {}, .keepGoing = [] { return true; }};
}

} // namespace olvo::test
