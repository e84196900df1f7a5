// The session's four files are written as one set: whatever point a crash
// stops the save at, the next start sees all old files or all new ones.
#include "shell/FileSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo {
namespace {

class FileSetTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString manifest = dir.filePath(QStringLiteral("Session.set"));
    QStringList paths = {dir.filePath(QStringLiteral("a.prj")), dir.filePath(QStringLiteral("b.tmp")),
                         dir.filePath(QStringLiteral("c d.tmp"))};

    FileContents Set(const char* tag) const
    {
        FileContents files;
        for (const QString& p : paths) {
            files.push_back({p, QByteArray(tag) + QFileInfo(p).fileName().toUtf8()});
        }
        return files;
    }
    // The tag every file carries, or "mixed".
    QByteArray Tag() const
    {
        QByteArray seen;
        for (const QString& p : paths) {
            QFile f(p);
            const QByteArray tag = f.open(QIODevice::ReadOnly) ? f.readAll().left(3) : QByteArray("---");
            if (!seen.isEmpty() && tag != seen) {
                return "mixed";
            }
            seen = tag;
        }
        return seen;
    }
    QStringList Leftovers() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.new"), QStringLiteral("*.set")}, QDir::Files);
    }
};

TEST_F(FileSetTest, WritesEveryFileAndLeavesNothingBehind)
{
    ASSERT_TRUE(WriteFileSet(manifest, Set("old")));
    ASSERT_TRUE(WriteFileSet(manifest, Set("new")));
    EXPECT_EQ(Tag(), "new");
    EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(FileSetTest, ACrashAtAnyPointLeavesOneWholeSet)
{
    // Each case stops the save at a point a crash could, then starts again.
    struct Case {
        const char* name;
        int renamed;           // -1: the manifest was never committed
        QByteArray expected;
    };
    const Case cases[] = {
        {"before the commit", -1, "old"},
        {"right after the commit", 0, "new"},
        {"halfway through the renames", 2, "new"},
        {"after every rename", 3, "new"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteFileSet(manifest, Set("old")));
        if (c.renamed < 0) {
            for (const auto& [path, bytes] : Set("new")) {  // the ".new" files, but no manifest
                QFile f(path + QStringLiteral(".new"));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(bytes.left(2));  // one of them cut short
            }
        } else {
            ASSERT_TRUE(PrepareFileSet(manifest, Set("new")));
            for (int i = 0; i < c.renamed; ++i) {
                QFile::remove(paths[i]);
                ASSERT_TRUE(QFile::rename(paths[i] + QStringLiteral(".new"), paths[i]));
            }
        }
        RecoverFileSet(manifest, paths);
        EXPECT_EQ(Tag(), c.expected) << c.name;
        EXPECT_TRUE(Leftovers().isEmpty()) << c.name;
    }
}

TEST_F(FileSetTest, ANewFileThatDoesNotMatchTheManifestIsNotTaken)
{
    ASSERT_TRUE(WriteFileSet(manifest, Set("old")));
    ASSERT_TRUE(PrepareFileSet(manifest, Set("new")));
    QFile spoiled(paths[1] + QStringLiteral(".new"));
    ASSERT_TRUE(spoiled.open(QIODevice::WriteOnly));
    spoiled.write("garbage of another length");
    spoiled.close();
    EXPECT_FALSE(CommitFileSet(manifest));
    QFile kept(paths[1]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll().left(3), "old");
}

} // namespace
} // namespace olvo
