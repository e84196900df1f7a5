// Starts the real OlvoProcessor offscreen on a temporary program folder and
// lets it end through its exit sequence.
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder as the program's home, so no test sees files left by
// another; the folder goes away with the fixture.
class ProcessorRun : public ::testing::Test {
protected:
    QTemporaryDir home;

    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // The data subfolder must exist first, because QFile::copy in ShipSystemData does not
        // create folders.
        ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("data")));
    }

    void ShipSystemData()
    {
        const QString source = qEnvironmentVariable("OLVO_SOURCE_DIR") + QStringLiteral("/data/sysdata.bin");
        // QFile::copy fails when the target already exists, so a test calls this at most once.
        ASSERT_TRUE(QFile::copy(source, home.filePath(QStringLiteral("data/sysdata.bin"))));
    }

    // Runs the program until it ends; its exit code, -1 when it did not end.
    int Run(QByteArray* errors = nullptr)
    {
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the GUI program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(OLVO_PROCESSOR_PATH),
                      {QStringLiteral("--home"), home.path(), QStringLiteral("--quit-after"), QStringLiteral("200")});
        // Waits up to 30 s; a program still running then is killed and reported as -1, and its
        // standard error is not read.
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished(5000);
            return -1;
        }
        if (errors != nullptr) {
            *errors = program.readAllStandardError();
        }
        // A crash also gives -1, so the codes 0, 1 and 3 the tests expect come only from normal
        // exits.
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }

    QByteArray Read(const char* name) const
    {
        QFile file(home.filePath(QString::fromLatin1(name)));
        // A missing or unreadable file reads as empty, so the checks on it fail instead of
        // throwing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(ProcessorRun, StartsAndEndsThroughTheExitSequence)
{
    ShipSystemData();
    QFile language(home.filePath(QStringLiteral("tmpLangPrj.tmp")));
    ASSERT_TRUE(language.open(QIODevice::WriteOnly));
    language.write(QByteArray::fromHex("0100"));
    language.close();

    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read("tmpPrj.prj").left(2), QByteArray::fromHex("0900"));
    EXPECT_EQ(Read("tmpLangPrj.tmp"), QByteArray::fromHex("0100")) << "the language choice survives";
    // The saved view must be exactly 33 × 216 = 7128 bytes.
    EXPECT_EQ(Read("View.tmp").size(), 33 * 216);
    // The expected last path is the home's Preset folder, then CR LF, in the local 8-bit encoding.
    EXPECT_EQ(Read("LastPath.tmp"), (home.path() + QStringLiteral("/Preset/\r\n")).toLocal8Bit());
    for (const char* folder : {"AEQ/Tmp", "FIR", "Preset", "Project", "Backup"}) {
        EXPECT_TRUE(QDir(home.filePath(QString::fromLatin1(folder))).exists()) << folder;
    }
    // The saved session is read at the next start and saved again unchanged.
    const QByteArray first = Read("tmpPrj.prj");
    ASSERT_EQ(Run(), 0);
    EXPECT_EQ(Read("tmpPrj.prj"), first);
}

TEST_F(ProcessorRun, ASecondInstanceOnTheSameFolderSaysSoAndEnds)
{
    ShipSystemData();
    // The lock a running program holds on its folder.
    QLockFile running(home.filePath(QStringLiteral("OlvoProcessor.lock")));
    // A timeout of 0 returns at once; while this lock is held, the program should find its folder
    // already in use.
    ASSERT_TRUE(running.tryLock(0));
    QByteArray errors;
    EXPECT_EQ(Run(&errors), 3);
    EXPECT_TRUE(errors.contains("already running")) << errors.constData();
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("tmpPrj.prj"))));

    running.unlock();
    // Once the lock is released, the same folder starts normally, so the refusal came from the
    // lock alone.
    EXPECT_EQ(Run(), 0);
}

TEST_F(ProcessorRun, EndsWithoutSavingWhenTheSystemDataAreMissing)
{
    // ShipSystemData is not called, so the system data file is absent and the program must exit
    // with 1.
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("tmpPrj.prj"))));
}

} // namespace
