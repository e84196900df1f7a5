/*
 * Returns a status column whose rows 36 through 55 hold 120.
 */
#include "shell/ShellState.h"


namespace olvo {

StatusColumn OfflineStatus()
{
    StatusColumn s{};
    for (int row = 36; row <= 55; ++row) {
        s[static_cast<size_t>(row)] = 120;
    }
    return s;
}

} // namespace olvo
