// The wizard's start: command line, program folder, the hand-off file read
// and deleted, and the device image it commits.
#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "wizard/formats/WizardStartup.h"

#include <QSignalSpy>

namespace olvo::wizard::test {
namespace {

// Checks the wizard's start in the order the program takes it: the command line is split into a
// slot and a port, the installation folder and its derived paths come from the program's folder,
// and then the hand-off file is read through the fixture's context. The table-driven tests run
// each case under SCOPED_TRACE, so a failure names its input. The hand-off tests write the file
// first and then call ReadHandOff. The file must be gone afterwards whether the read succeeds or
// fails, and a failed read must leave the link and parameters committed before it unchanged.
TEST(WizardStartup, TheCommandLineIsExactlyTwoNumbers)
{
    // Each case holds the argument list, whether parsing must succeed, and the slot and port
    // expected on success; the zeros of failing cases are never read.
    struct Case {
        QStringList args;
        bool ok;
        int slot;
        int port;
    } cases[] = {
        {{"3", "5000"}, true, 3, 5000},
        {{"3 5000"}, true, 3, 5000},
        {{"-2", "+7"}, true, -2, 7},
        {{"3", "", "5000"}, false, 0, 0},  // two spaces: three words
        {{}, false, 0, 0},
        {{"3"}, false, 0, 0},
        {{"abc", "5000"}, false, 0, 0},
        {{"70000", "5000"}, false, 0, 0},  // not 16 bits
        {{"3", "2147483648"}, false, 0, 0},
        {{"3", "50x"}, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char('|')).toStdString());
        const std::optional<StartWords> w = ParseStartWords(c.args);
        // ASSERT ends the whole test on a mismatch, so the fields below are read only when a value
        // was expected and produced.
        ASSERT_EQ(w.has_value(), c.ok);
        if (w) {
            EXPECT_EQ(w->slot, c.slot);
            EXPECT_EQ(w->port, c.port);
        }
    }
}

TEST(WizardStartup, TheProgramMustLieInBinBelowTheInstallationFolder)
{
    struct Case {
        const char* folder;
        const char* base;  // nullptr: refused
    } cases[] = {
        {"/opt/X/Bin", "/opt/X"},
        {"/opt/X/Bin/", "/opt/X"},
        {"/opt/X/bin", nullptr},
        {"/opt/Bins/X/Bin", nullptr},
        {"/opt/X", nullptr},
        {"/Bin", nullptr},
        {"/", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Of this table, only "/opt/X/Bin", with or without its trailing slash, is accepted; every
        // other folder must yield no value.
        const std::optional<QString> base = BaseFolderOf(QString::fromLatin1(c.folder));
        ASSERT_EQ(base.has_value(), c.base != nullptr);
        if (base) {
            EXPECT_EQ(*base, QString::fromLatin1(c.base));
            // Both derived paths hang off the base folder: the hand-off file inside Bin, the AEQ
            // folder beside Bin.
            EXPECT_EQ(PathsFor(*base).handOff, QString::fromLatin1(c.base) + QStringLiteral("/Bin/bin.ini"));
            EXPECT_EQ(PathsFor(*base).aeq, QString::fromLatin1(c.base) + QStringLiteral("/AEQ"));
        }
    }
}

class HandOffRead : public WizardFixture {
protected:
    // Puts the given bytes at the context's hand-off path, the one file ReadHandOff reads and then
    // deletes.
    void Write(const QByteArray& bytes) { ASSERT_TRUE(WriteFileAtomically(context.paths.handOff, bytes)); }
};

TEST_F(HandOffRead, AGoodFileIsCommittedAndDeleted)
{
    // The edit sets four cells of the parameter image; the link checks below expect device 4 and
    // channel 1, the values the file carries.
    HandOffContent c = MakeHandOff(2, 1, [](ParameterRecord& p) {
        p.Elem(param::InputEqMode, 0) = 2;
        p.Elem(param::InputEqMode, 1) = 3;
        p.Cell(param::InputPeqType, 1, 30) = 7;
        p.Elem(param::OutputXoverMode, 7) = 1;
    }, 4);
    c.language = 1;
    c.port = 43210;
    // The spy is attached before the read, so any ImageReplaced emitted by the commit is counted.
    Write(EncodeHandOffFile(c));
    QSignalSpy replaced(&context.session, &DeviceSession::ImageReplaced);
    ASSERT_TRUE(context.ReadHandOff());
    EXPECT_FALSE(QFile::exists(context.paths.handOff));
    EXPECT_EQ(context.link.device, 4) << "the file's slot serves, whatever the command line said";
    EXPECT_EQ(context.link.channel, 1);
    EXPECT_EQ(context.link.serverPort, 43210);
    EXPECT_EQ(context.link.language, 1);
    EXPECT_EQ(context.link.frameByte, 0x90);
    EXPECT_EQ(context.Device().Name, "FOH LEFT");
    // Positions of the parameter image: 75 + ch the EQ modes, 80 + 31 ch + b the bands, 948 + o the crossovers.
    EXPECT_EQ(context.Parameters().Elem(param::InputEqMode, 0), 2);
    EXPECT_EQ(context.Parameters().Elem(param::InputEqMode, 1), 3);
    EXPECT_EQ(context.Parameters().Cell(param::InputPeqType, 1, 30), 7);
    EXPECT_EQ(context.Parameters().Elem(param::OutputXoverMode, 7), 1);
    // Only a lower bound is checked: the replacement must be announced, and the count of
    // announcements is left open.
    EXPECT_GE(replaced.count(), 1);
}

TEST_F(HandOffRead, ABadFileIsRefusedDeletedAndChangesNothing)
{
    // A known state first: channel 5 and crossover cell 1 set to 2. Every refused file below must
    // leave both untouched.
    context.CommitHandOff(MakeHandOff(4, 5, [](ParameterRecord& p) { p.Elem(param::OutputXoverMode, 1) = 2; }));
    // A valid encoding for channel 6; the damaged cases are cut or patched from it, so an accepted
    // one would show channel 6.
    const QByteArray good = EncodeHandOffFile(MakeHandOff(4, 6));
    // Copies the content, applies one edit and encodes it, so each such case differs from a good
    // file in a single field.
    const auto with = [](HandOffContent c, const std::function<void(HandOffContent&)>& edit) {
        edit(c);
        return EncodeHandOffFile(c);
    };
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"short", good.left(good.size() / 2)},
        {"damaged size mark", [&good] { QByteArray b = good; b[good.indexOf(QByteArray("\xFF\x0F", 2))] = 1; return b; }()},
        {"slot 0", with(MakeHandOff(4, 6), [](HandOffContent& c) { c.device = 0; })},
        {"channel 16", with(MakeHandOff(4, 6), [](HandOffContent& c) { c.channel = 16; })},
        {"channel 12", with(MakeHandOff(4, 6), [](HandOffContent& c) { c.channel = 12; })},
        {"a device the wizard does not serve", EncodeHandOffFile(MakeHandOff(10, 6))},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is written again for every case, because each read, good or bad, removes
        // it.
        Write(c.bytes);
        EXPECT_FALSE(context.ReadHandOff());
        EXPECT_FALSE(QFile::exists(context.paths.handOff)) << "read once, good or bad";
        EXPECT_EQ(context.link.channel, 5);
        EXPECT_EQ(context.Parameters().Elem(param::OutputXoverMode, 1), 2);
    }
    // After the loop the file is gone, so a further read fails for lack of a file.
    EXPECT_FALSE(context.ReadHandOff()) << "no file";
}

} // namespace
} // namespace olvo::wizard::test
