// The trace colour file and the colours' state: a hand-made file, the round
// trip, refused files that leave the colours in use, and the order in which
// the plot families follow new colours.
#include "wizard/formats/TraceColorFile.h"
#include "wizard/state/WizardTraceColors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace olvo::wizard::test {
namespace {

void WriteRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

TEST(TraceColorFile, HandMadeFileRoundTripAndRefusedFiles)
{
    QTemporaryDir dir;
    EXPECT_EQ(TraceColorStatePath(dir.path()), dir.path() + QStringLiteral("/Tmp/TraceColor.tmp"));

    // Kind 13, then the eleven default colours, little-endian: 46 bytes.
    const QByteArray fixture = QByteArray::fromHex("0d00"
                                                   "8080ff00" "ff00ff00" "ff800000" "ff000000" "00ffff00"
                                                   "e0c1e000" "ffff0000" "ffff8000" "00ff0000" "0000ff00"
                                                   "ff804000");
    ASSERT_EQ(fixture.size(), kTraceColorFileSize);
    EXPECT_EQ(EncodeTraceColors(DefaultTraceColors()), fixture);
    EXPECT_EQ(DecodeTraceColors(fixture), DefaultTraceColors());

    TraceColors mine = DefaultTraceColors();
    mine[6] = 0x102030;
    mine[10] = 0;
    // A missing state folder is made by the save.
    const QString path = TraceColorStatePath(dir.path());
    ASSERT_TRUE(SaveTraceColors(path, mine));
    EXPECT_EQ(QFile(path).size(), 46);
    EXPECT_EQ(LoadTraceColors(path), mine);

    QByteArray otherKind = fixture;
    otherKind[0] = 12;
    QByteArray notAColour = fixture;
    notAColour[2 + 4 * 3 + 3] = static_cast<char>(0x80);   // slot 3 with a top byte
    struct Refused {
        const char* what;
        QByteArray bytes;
    };
    TraceColorState state;
    state.Set(mine);
    for (const Refused& r : std::vector<Refused>{{"another state file's kind", otherKind},
                                                 {"short", fixture.left(45)},
                                                 {"longer", fixture + QByteArray(1, '\0')},
                                                 {"a value that is no colour", notAColour},
                                                 {"empty", QByteArray()}}) {
        SCOPED_TRACE(r.what);
        WriteRaw(path, r.bytes);
        EXPECT_FALSE(LoadTraceColors(path));
        EXPECT_FALSE(state.Load(path));
        EXPECT_EQ(state.Colors(), mine);
    }
    EXPECT_FALSE(state.Load(dir.filePath(QStringLiteral("Tmp/none.clr"))));
    // A folder that cannot be made: the save fails and says so.
    WriteRaw(dir.filePath(QStringLiteral("file")), "x");
    EXPECT_FALSE(SaveTraceColors(dir.filePath(QStringLiteral("file/Tmp/TraceColor.tmp")), mine));
}

TEST(TraceColorState, FamiliesFollowInOrderAndOnlyApplyRecolours)
{
    TraceColorState state;
    std::vector<std::pair<int, bool>> calls;
    std::vector<uint32_t> seen;
    for (int family = 0; family < 3; ++family) {
        state.AddFollower([&, family](const TraceColors& c, bool refresh) {
            calls.push_back({family, refresh});
            seen.push_back(c[3]);
        });
    }
    TraceColors c = DefaultTraceColors();
    c[3] = 77;
    state.Set(c);
    EXPECT_TRUE(calls.empty());
    state.InitTraceCatalog();
    state.ApplyTraceColors();
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, false}, {0, true}, {1, true},
                                                        {2, true}}));
    EXPECT_EQ(seen, std::vector<uint32_t>(6, 77u));
}

} // namespace
} // namespace olvo::wizard::test
