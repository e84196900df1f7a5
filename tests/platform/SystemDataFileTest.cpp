/*
 * Checks the system data format. BuildSystemData wraps a payload in a header that ParseSystemData
 * accepts, and damaged bytes are refused with a specific error. LoadSystemDataFile reports a
 * missing file and loads one once it is written. The shipped data/sysdata.bin must carry the
 * designer's default tables byte for byte.
 */
#include "platform/SystemDataFile.h"

#include "platform/DspToolObject.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(SystemDataFile, AcceptsAWellFormedFileAndItsPayload)
{
    const SystemDataLoad load = ParseSystemData(BuildSystemData(QByteArray("taps")));
    ASSERT_TRUE(load.data);
    EXPECT_EQ(load.error, SystemDataError::None);
    EXPECT_EQ(load.data->version, kSystemDataVersion);
    EXPECT_EQ(load.data->payload, QByteArray("taps"));
}

TEST(SystemDataFile, RefusesDamagedFiles)
{
    const QByteArray good = BuildSystemData(QByteArray("abcd"));
    struct Case {
        const char* name;
        QByteArray bytes;
        SystemDataError error;
    };
    // One byte is corrupted in each copy, where the named case expects the magic, the version or
    // the header size to sit.
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray badVersion = good;
    badVersion[8] = 2;
    QByteArray badHeaderSize = good;
    badHeaderSize[10] = 20;
    // An empty or cut header counts as BadHeader, while one byte too few or too many after it
    // counts as BadSize, so the file must be exactly header plus payload.
    const Case cases[] = {
        {"empty", QByteArray(), SystemDataError::BadHeader},
        {"header cut", good.left(15), SystemDataError::BadHeader},
        {"foreign magic", badMagic, SystemDataError::BadHeader},
        {"future version", badVersion, SystemDataError::BadVersion},
        {"header size", badHeaderSize, SystemDataError::BadHeader},
        {"payload cut", good.left(good.size() - 1), SystemDataError::BadSize},
        {"trailing bytes", good + QByteArray("x"), SystemDataError::BadSize},
    };
    for (const Case& c : cases) {
        const SystemDataLoad load = ParseSystemData(c.bytes);
        EXPECT_FALSE(load.data) << c.name;
        EXPECT_EQ(load.error, c.error) << c.name;
    }
}

TEST(SystemDataFile, LoadsFromDiskAndReportsAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sysdata.bin"));
    EXPECT_EQ(LoadSystemDataFile(path).error, SystemDataError::Missing);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(BuildSystemData(QByteArray(3, '\1')));
    file.close();
    EXPECT_TRUE(LoadSystemDataFile(path).data);
}

TEST(SystemDataFile, TheShippedFileLoads)
{
    // OLVO_SOURCE_DIR must be set by the test run; without it the test fails rather than skips.
    const QString source = qEnvironmentVariable("OLVO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    const SystemDataLoad load = LoadSystemDataFile(source + QStringLiteral("/data/sysdata.bin"));
    ASSERT_TRUE(load.data);
    // It carries the channel FIR designer's tables, as the designer builds them.
    const std::vector<uint8_t> tables = DesignerTables::Default().Serialize();
    EXPECT_EQ(load.data->payload, QByteArray(reinterpret_cast<const char*>(tables.data()),
                                             static_cast<qsizetype>(tables.size())));
    DspToolObject designer;
    // The same tables must also load into the designer.
    EXPECT_TRUE(designer.LoadDesignerTables(tables));
}

} // namespace
} // namespace olvo
