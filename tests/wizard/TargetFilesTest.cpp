// Target and post-EQ preset files: hand-made files read (good ones, each
// refusal, both separators, the sections and the kind line), the writers
// read back, what a read applies, the preset lists of a folder and the
// names a save may take.
#include "wizard/formats/SessionFolders.h"
#include "wizard/formats/TargetFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace olvo::wizard {
namespace {

using Kind = PresetKind;

// One hand-made file, the kind it is read as, the decimal separator in force, and whether it must
// be accepted. Refused cases leave the counts at their defaults, which are never checked.
struct ReadCase {
    const char* name;
    const char* bytes;
    Kind kind;
    char separator;
    bool accepted;
    int segments = 0;
    int peq = 0;
    int fileKind = -1;  // -1: no kind line taken
};

TEST(TargetFiles, HandMadeFilesAreReadOrRefusedWhole)
{
    const ReadCase cases[] = {
        {"good target", "TC\r\n2\r\n100 1000 -3\r\n1000 8000 1.5\r\n\r\nEQ\r\n1000 2 -3\r\n\r\n", Kind::Target, '.',
         true, 2, 1, 2},
        {"header trimmed and upper-cased", " tc \r\n100 200 0\r\n", Kind::Target, '.', true, 1, 0},
        {"header Eq", "Eq\r\n1000 2 -3\r\n", Kind::Target, '.', true, 0, 1},
        {"first line neither TC nor EQ", "XX\r\n100 200 0\r\n", Kind::Target, '.', false},
        {"an empty first line", "\r\nTC\r\n", Kind::Target, '.', false},
        {"data line eq is no marker", "TC\r\neq\r\n", Kind::Target, '.', false},
        {"empty file", "", Kind::Target, '.', true, 0, 0},
        {"only TC", "TC", Kind::Target, '.', true, 0, 0},
        {"lone CR ends a line", "TC\r100 200 0\r\rEQ\r1000 2 -3\r", Kind::Target, '.', true, 1, 1},
        {"lone LF does not", "TC\n100 200 0\n", Kind::Target, '.', false},
        {"point under a comma locale", "EQ\r\n1000.5 2 -3\r\n", Kind::Target, ',', true, 0, 1},
        {"comma under a comma locale", "EQ\r\n1000,5 2 -3\r\n", Kind::Target, ',', true, 0, 1},
        {"comma under a point locale", "EQ\r\n1000,5 2 -3\r\n", Kind::Target, '.', true, 0, 1},
        {"two spaces after the frequency", "EQ\r\n1000  2 -3\r\n", Kind::Target, '.', false},
        {"two spaces after the Q", "EQ\r\n1000 2  -3\r\n", Kind::Target, '.', true, 0, 1},
        {"tab between fields", "EQ\r\n1000\t2\t-3\r\n", Kind::Target, '.', true, 0, 1},
        {"leading tab", "EQ\r\n\t1000 2 -3\r\n", Kind::Target, '.', false},
        {"frequency 19.9", "EQ\r\n19.9 2 -3\r\n", Kind::Target, '.', false},
        {"frequency 20001", "EQ\r\n20001 2 -3\r\n", Kind::Target, '.', false},
        {"Q 0.09", "EQ\r\n1000 0.09 -3\r\n", Kind::Target, '.', false},
        {"Q 20.5", "EQ\r\n1000 20.5 -3\r\n", Kind::Target, '.', false},
        {"gain 15.1", "EQ\r\n1000 2 15.1\r\n", Kind::Target, '.', false},
        {"limits included", "EQ\r\n20 20 -15\r\n20000 0.1 15\r\n", Kind::Target, '.', true, 0, 2},
        {"no segment row", "TC\r\n-1 0 0\r\n", Kind::Target, '.', true, 1, 0},
        {"stop below start", "TC\r\n0 -1 0\r\n", Kind::Target, '.', false},
        {"slope without range", "TC\r\n500 500 -200\r\n", Kind::Target, '.', true, 1, 0},
        {"letters in a field", "TC\r\n100 2k 0\r\n", Kind::Target, '.', false},
        {"a row with two fields", "EQ\r\n1000 2\r\n", Kind::Target, '.', false},
        {"a row with one field", "TC\r\n100\r\n", Kind::Target, '.', false},
        {"kind line 1", "TC\r\n1\r\n100 200 0\r\n", Kind::Target, '.', true, 1, 0, 1},
        {"kind line after a segment is a row", "TC\r\n100 200 0\r\n2\r\n", Kind::Target, '.', false},
        {"empty line ends TC", "TC\r\n100 200 0\r\n\r\n300 400 0\r\nEQ\r\n", Kind::Target, '.', true, 1, 0},
        {"TC after the first line is a row", "EQ\r\nTC\r\n", Kind::Target, '.', false},
        {"TC skipped in IGNORE", "EQ\r\n\r\nTC\r\n", Kind::Target, '.', true, 0, 0},
        {"post: TC rows checked, not applied", "TC\r\n100 200 0\r\n\r\nEQ\r\n1000 2 -3\r\n", Kind::PostEq, '.', true,
         0, 1},
        {"post: no segment row refused", "TC\r\n-1 0 0\r\n", Kind::PostEq, '.', false},
        {"post: no kind line", "EQ\r\n1\r\n", Kind::PostEq, '.', false},
    };
    // SCOPED_TRACE puts the case's name on any failure, since every case shares the same
    // expectations.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PresetFileContent> r = ReadPresetFile(c.bytes, c.kind, c.separator);
        // An assertion, because a refused file has no content to count; a wrong acceptance ends
        // the whole test at that case.
        ASSERT_EQ(r.has_value(), c.accepted);
        if (!r) {
            continue;
        }
        EXPECT_EQ(static_cast<int>(r->segments.size()), c.segments);
        EXPECT_EQ(static_cast<int>(r->peq.size()), c.peq);
        // An absent kind line is mapped onto the table's -1 so both can be compared as one int.
        EXPECT_EQ(r->kind.value_or(-1), c.fileKind);
    }
}

TEST(TargetFiles, RowsBeyondTheTablesAreCheckedThenDropped)
{
    // The rows have starts 100 to 144, each stopping at 1000, so all are valid.
    std::string forty5 = "TC\r\n";
    for (int i = 0; i < 45; ++i) {
        forty5 += std::to_string(100 + i) + " 1000 0\r\n";
    }
    const std::optional<PresetFileContent> segs = ReadPresetFile(forty5, Kind::Target, '.');
    ASSERT_TRUE(segs);
    // Only the first 40 rows are kept: the last start kept is 100 + 39, read back as the text
    // "139".
    ASSERT_EQ(segs->segments.size(), 40u);
    EXPECT_EQ(segs->segments.back().field1, "139");
    // A bad row beyond the table still refuses the file.
    EXPECT_FALSE(ReadPresetFile(forty5 + "5 1 0\r\n", Kind::Target, '.'));

    // The bands run at frequencies 100, 200 up to 1200, with Q 1 and 0 dB.
    std::string twelve = "EQ\r\n";
    for (int i = 0; i < 12; ++i) {
        twelve += std::to_string(100 * (i + 1)) + " 1 0\r\n";
    }
    const std::optional<PresetFileContent> peq = ReadPresetFile(twelve, Kind::Target, '.');
    ASSERT_TRUE(peq);
    // Only the first 10 of the 12 bands are kept.
    EXPECT_EQ(peq->peq.size(), 10u);
}

TEST(TargetFiles, AReadAppliesSegmentsBandsAndRowsInGridOrder)
{
    // Read under a comma locale, the point in 1000.5 is still taken.
    const std::optional<PresetFileContent> r =
        ReadPresetFile("TC\r\n100 1000.5 -3\r\n\r\nEQ\r\n1000 2 -3\r\n", Kind::Target, ',');
    ASSERT_TRUE(r);
    // Ten disabled bands with non-default values, so the result shows which fields the file
    // overwrites and which it keeps.
    std::vector<aeq::PeqBand> bands(10, aeq::PeqBand{false, 1, 500.0, 6.0, 4.0});
    const AppliedTarget a = ApplyTargetFile(*r, bands, ',');
    EXPECT_EQ(a.starts, std::vector<double>{100.0});
    EXPECT_EQ(a.stops, std::vector<double>{1000.5});
    EXPECT_EQ(a.slopes, std::vector<double>{-3.0});
    // The grid's text is written with the separator passed to the apply, so 1000.5 shows as
    // "1000,5".
    EXPECT_EQ(a.segRows.Rows[0], (aeq::GridRow{"100", "1000,5", "-3", true, true, false}));
    // LastItem is the index of the last row in use, here the only one.
    EXPECT_EQ(a.segRows.LastItem, 0);
    // The file's order is frequency, Q, gain; the grid's frequency, gain, Q.
    EXPECT_EQ(a.peqRows.Rows[0], (aeq::GridRow{"1000", "-3", "2", true, true, false}));
    EXPECT_EQ(a.bands[0], (aeq::PeqBand{true, 0, 1000.0, -3.0, 2.0}));
    // The bands beyond the file's: 0 dB and on, the rest kept.
    EXPECT_EQ(a.bands[5], (aeq::PeqBand{true, 1, 500.0, 0.0, 4.0}));
    EXPECT_EQ(a.peqRows.LastItem, 0);

    // No segment: one empty row to fill in and "no segment" for the engine.
    const AppliedTarget empty = ApplyTargetFile(PresetFileContent{}, bands, '.');
    EXPECT_EQ(empty.starts, std::vector<double>{-1.0});
    EXPECT_EQ(empty.segRows.LastItem, 0);
    EXPECT_TRUE(empty.segRows.Rows[0].RowAdded);
    // The one row is added but not enabled.
    EXPECT_FALSE(empty.segRows.Rows[0].RowEnabled);
    // No band row is in use, so LastItem is -1.
    EXPECT_EQ(empty.peqRows.LastItem, -1);
}

TEST(TargetFiles, TheWritersReadBack)
{
    // Two segments, one stop with a fractional part, and bands 0 and 2 set. The grid rows mirror
    // the bands, with row 1 added but empty.
    aeq::Target t;
    t.SegmentStarts = {100.0, 1000.0};
    t.SegmentStops = {1000.0, 8000.25};
    t.SegmentSlopes = {-3.0, 1.5};
    t.Bands.assign(10, aeq::PeqBand{});
    t.Bands[0] = aeq::PeqBand{true, 0, 80.0, 4.5, 1.4};
    t.Bands[2] = aeq::PeqBand{true, 0, 3150.0, -2.0, 2.0};
    aeq::GridRowTable rows = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
    rows.Rows[0] = {"80", "4.5", "1.4", true, true, false};
    rows.Rows[1] = {"", "", "", true, false, false};  // added but not filled in: not written
    rows.Rows[2] = {"3150", "-2", "2", true, true, false};
    rows.LastItem = 2;

    // Each separator is written and then read back under the other, so both directions of the
    // locale switch are covered.
    for (char sep : {'.', ','}) {
        SCOPED_TRACE(sep);
        // The third argument is the kind line; it comes back as the file's kind below.
        const std::string bytes = WriteTargetFile(t, rows, 2, sep);
        if (sep == ',') {
            EXPECT_NE(bytes.find("8000,25"), std::string::npos);
        }
        // Written under one separator, read under the other.
        const char other = sep == '.' ? ',' : '.';
        const std::optional<PresetFileContent> r = ReadPresetFile(bytes, Kind::Target, other);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->kind.value_or(-1), 2);
        const AppliedTarget a = ApplyTargetFile(*r, std::vector<aeq::PeqBand>(10), other);
        EXPECT_EQ(a.starts, t.SegmentStarts);
        EXPECT_EQ(a.stops, t.SegmentStops);
        EXPECT_EQ(a.slopes, t.SegmentSlopes);
        EXPECT_EQ(a.bands[0], t.Bands[0]);
        // Row 1 is empty and not written, so the file's second band is band 2; after the apply it
        // lands in slot 1.
        EXPECT_EQ(a.bands[1], t.Bands[2]);  // the rows in use, packed
        EXPECT_EQ(a.peqRows.LastItem, 1);
    }
    // An empty target still writes kind 0, the "-1 0 0" no-segment row, and an empty EQ section,
    // each section ended by a blank line.
    EXPECT_EQ(WriteTargetFile(aeq::Target{}, aeq::GridRowTable::Empty(9), 0, '.'), "TC\r\n0\r\n-1 0 0\r\n\r\nEQ\r\n\r\n");

    aeq::PostEq p;
    p.Bands = t.Bands;
    // A post EQ file has only the EQ section, with each row's gain and Q swapped into the file's
    // order of frequency, Q, gain. For example, row 0 ("80", "4.5", "1.4") becomes "80 1.4 4.5".
    const std::string post = WritePostEqFile(p, rows, '.');
    EXPECT_EQ(post, "EQ\r\n80 1.4 4.5\r\n3150 2 -2\r\n\r\n");
    const std::optional<PresetFileContent> pr = ReadPresetFile(post, Kind::PostEq, '.');
    ASSERT_TRUE(pr);
    // Applied onto an empty band list, the second band read is still band 2.
    EXPECT_EQ(ApplyPostEqFile(*pr, {}, '.').bands[1], t.Bands[2]);
    // A target read as a post EQ: its "no segment" row is refused.
    EXPECT_FALSE(ReadPresetFile(WriteTargetFile(aeq::Target{}, rows, 0, '.'), Kind::PostEq, '.'));
    // A post EQ read as a target: no segment, its bands.
    const std::optional<PresetFileContent> asTarget = ReadPresetFile(post, Kind::Target, '.');
    ASSERT_TRUE(asTarget);
    EXPECT_TRUE(asTarget->segments.empty());
    EXPECT_EQ(asTarget->peq.size(), 2u);
}

TEST(TargetFiles, PresetListsNamesAndPaths)
{
    QTemporaryDir dir;
    const QString aeq = dir.path();
    // With no preset folders, the lists hold only fixed names: FLAT and AUTO for targets, FLAT for
    // post EQ.
    EXPECT_EQ(ListPresetNames(aeq, Kind::Target), (std::vector<std::string>{"FLAT", "AUTO"}));
    EXPECT_EQ(ListPresetNames(aeq, Kind::PostEq), (std::vector<std::string>{"FLAT"}));
    // This also makes the Target folder, and adds a subfolder whose name ends like a preset.
    QDir(aeq).mkpath(QStringLiteral("Target/sub.txt"));  // a folder is no preset
    QDir(aeq).mkpath(QStringLiteral("Post Target"));
    // The hidden file, the .doc file and the subfolder are not listed. An upper-case .TXT is
    // listed, and a FLAT.txt file appears again after the fixed names.
    for (const char* f : {"Target/House.txt", "Target/.hidden.txt", "Target/FLAT.txt", "Target/Loud.TXT",
                          "Target/notes.doc", "Post Target/Warm.txt"}) {
        QFile file(aeq + QLatin1Char('/') + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ListPresetNames(aeq, Kind::Target), (std::vector<std::string>{"FLAT", "AUTO", "FLAT", "House", "Loud"}));
    EXPECT_EQ(ListPresetNames(aeq, Kind::PostEq), (std::vector<std::string>{"FLAT", "Warm"}));
    // A listed name finds its file whatever the letters of its extension.
    EXPECT_TRUE(PresetPath(aeq, Kind::Target, QStringLiteral("Loud")).endsWith(QStringLiteral("Target/Loud.TXT")));
    // For a name with no file, the path is built in the Post Target folder with a lower-case .txt.
    EXPECT_TRUE(PresetPath(aeq, Kind::PostEq, QStringLiteral("New")).endsWith(QStringLiteral("Post Target/New.txt")));

    // The refused names are empty or blank names, path separators of either kind, a leading dot,
    // "..", and control characters such as tab and bell.
    struct Name {
        const char* name;
        bool allowed;
    } const names[] = {{"House curve", true}, {"FLAT", true},   {"  spaced  ", true}, {"", false},
                       {"   ", false},       {"../up", false}, {"a/b", false},       {"a\\b", false},
                       {".hidden", false},   {"a..b", false},  {"tab\there", false}, {"bell\x07", false}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.name);
        // Each name is trimmed before the check, so "  spaced  " is checked as "spaced" and "   "
        // as empty.
        EXPECT_EQ(IsSafeName(QString::fromLatin1(n.name).trimmed()), n.allowed);
    }
}

} // namespace
} // namespace olvo::wizard
