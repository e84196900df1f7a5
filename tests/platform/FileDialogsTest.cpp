#include "platform/FileDialogs.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(QtFileFilter, ThePatternAfterTheBarIsWhatTheDialogMatches)
{
    const struct {
        const char* filter;
        const char* shown;
    } cases[] = {
        {"file project (*.prj)|*.prj", "file project (*.prj)"},
        // Names on disk are matched case-sensitively: the lower-case pattern counts.
        {"file Backup (*.Bck)|*.bck", "file Backup (*.bck)"},
        {"(*.S36)|*.s6", "(*.s6)"},
        {"no bar (*.txt)", "no bar (*.txt)"},
        {"a|b|c", "a|b|c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QtFileFilter(QString::fromLatin1(c.filter)), QString::fromLatin1(c.shown)) << c.filter;
    }
}

} // namespace
} // namespace olvo
