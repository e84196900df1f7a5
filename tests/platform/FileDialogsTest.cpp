/*
 * Table tests for two dialog helpers. QtFileFilter turns a "label|pattern" filter into the text
 * the Qt dialog shows. FolderBrowseStart picks the folder a browse dialog opens on, from a start
 * path, a root, or a special folder given by number.
 */
#include "platform/FileDialogs.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// With exactly one bar, the parenthesised pattern in the label is replaced by the pattern after
// the bar. Strings with no bar or with two bars come back unchanged.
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

// Exactly one trailing separator is dropped. An empty start falls back to the root, the numbers
// "0", "40" and "17" select the desktop, home and root folders, and a lone "/" is kept.
TEST(FolderBrowseStart, SelectsTheStartFolderOrTheRootWithoutOneTrailingSeparator)
{
    // Taken from QStandardPaths, so the expected result for "0" follows the machine that runs the
    // test.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const struct {
        QString start;
        QString root;
        QString selected;
    } cases[] = {
        {QStringLiteral("/data/Preset/"), QString(), QStringLiteral("/data/Preset")},
        {QStringLiteral("C:\\Olvo\\Preset\\"), QString(), QStringLiteral("C:\\Olvo\\Preset")},
        {QStringLiteral("/data/Preset//"), QString(), QStringLiteral("/data/Preset/")},   // one separator only
        {QStringLiteral("/data/Preset"), QStringLiteral("/data"), QStringLiteral("/data/Preset")},
        {QString(), QStringLiteral("/data/"), QStringLiteral("/data")},                // no start: the root
        {QStringLiteral("0"), QString(), desktop},                                      // special folders by number
        {QStringLiteral("40"), QString(), QDir::homePath()},
        {QStringLiteral("17"), QString(), QDir::rootPath()},
        {QStringLiteral("/"), QString(), QStringLiteral("/")},
        {QString(), QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderBrowseStart(c.start, c.root), c.selected) << c.start.toStdString() << " " << c.root.toStdString();
    }
}

} // namespace
} // namespace olvo
