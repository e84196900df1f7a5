#include "shell/ShellState.h"

#include <algorithm>

namespace olvo {

void AddStringPair(StringPairList& list, const std::string& first, const std::string& second)
{
    const std::pair<std::string, std::string> pair{first, second};
    if (std::find(list.begin(), list.end(), pair) != list.end()) {
        return;
    }
    for (auto& entry : list) {
        if (entry.first.empty() && entry.second.empty()) {
            entry = pair;
            return;
        }
    }
    list.push_back(pair);
}

StatusColumn OfflineStatus()
{
    StatusColumn s{};
    for (int row = 36; row <= 55; ++row) {
        s[static_cast<size_t>(row)] = 120;
    }
    return s;
}

} // namespace olvo
