/*
 * These tests check the backup file. A sample with distinct content in every part must write and
 * read back whole. The exact byte layout is checked against hand-computed offsets, and spoiled
 * copies of a sound file must be refused with a specific reason. Loading from disk and the message
 * key of each refusal are checked, as are the text that lists protected programs and the rules
 * that decide which network settings may be sent.
 */
#include "maintenance/BackupFile.h"
#include "maintenance/MaintenanceRun.h"
#include "maintenance/RestoreOperations.h"

#include "channel/ChannelFileFormats.h"
#include "device/RecordStream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace olvo {
namespace {

// The same model code is written into the format word and given to the reader, so a read only
// succeeds when the two agree.
constexpr int kModel = 4;

// A backup with something different in every part, programs 3 and 7 marked.
std::unique_ptr<BackupFile> SampleBackup()
{
    auto file = std::make_unique<BackupFile>();
    file->formatWord = BackupFormatWord(kModel);
    file->currentProtected = true;
    for (size_t i = 0; i < kImageBlockUsed; ++i) {
        // The pattern i*13+1 wraps modulo 256 and makes each system byte differ from its
        // neighbours, so a shifted or swapped block would not compare equal.
        file->system[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    file->work.AdminFlag = 1;
    file->work.ProgramSlotNames[2] = "VOCALS          ";
    file->work.FirTap(511, 11) = 0xFFFFFF;
    for (int s = 0; s < kBackupPrograms; ++s) {
        BackupProgram& p = file->programs[static_cast<size_t>(s)];
        p.protectedMark = s == 2 || s == 6;
        p.image.fill(static_cast<uint8_t>(s + 100));
        // Each program image is filled with s+100 and starts with s, so any two programs' images
        // can be told apart.
        p.image[0] = static_cast<uint8_t>(s);
        p.work.ProgramSlotNames[static_cast<size_t>(s)] = "SLOT " + std::to_string(s + 1);
        p.work.FirTap(s, s % 12) = 0x10000 + s;
    }
    return file;
}

// The format word for model 4 reads 43, which matches 39 plus the model, as model 1 gives 40
// below. Settings() starts at system byte 0, and CurrentProgram() starts at system byte 192.
TEST(BackupFileTest, WhatIsWrittenReadsBackWhole)
{
    const std::unique_ptr<BackupFile> written = SampleBackup();
    const BackupReadResult read = ReadBackupFile(WriteBackupFile(*written), kModel);
    ASSERT_EQ(read.error, BackupReadError::None);
    ASSERT_TRUE(read.file);
    const BackupFile& back = *read.file;
    EXPECT_EQ(back.formatWord, 43);
    EXPECT_TRUE(back.currentProtected);
    EXPECT_EQ(back.system, written->system);
    EXPECT_EQ(back.work, written->work);
    for (size_t s = 0; s < kBackupPrograms; ++s) {
        EXPECT_EQ(back.programs[s].protectedMark, written->programs[s].protectedMark) << s;
        EXPECT_EQ(back.programs[s].image, written->programs[s].image) << s;
        EXPECT_EQ(back.programs[s].work, written->programs[s].work) << s;
    }
    EXPECT_EQ(back.Settings()[3], written->system[3]);
    EXPECT_EQ(back.CurrentProgram()[0], written->system[192]);
}

// The bytes of the file worked out by hand: the packing is byte i XOR
// (0x5A + 0x3B i) mod 256, every block led by two 32-bit last indexes.
TEST(BackupFileTest, TheBytesFollowTheLayoutFieldByField)
{
    auto file = std::make_unique<BackupFile>();
    file->formatWord = BackupFormatWord(1);
    file->system[0] = 0x11;
    file->system[1] = 0x22;
    file->system[4095] = 0x33;
    file->programs[31].protectedMark = true;
    file->programs[31].image[1919] = 0x44;
    const QByteArray bytes = WriteBackupFile(*file);
    const auto at = [&bytes](qsizetype i) { return static_cast<uint8_t>(bytes.at(i)); };
    const auto packed = [](uint8_t plain, int i) { return static_cast<uint8_t>(plain ^ ((0x5A + 0x3B * i) & 0xFF)); };
    const auto le32 = [&at](qsizetype i) { return at(i) | (at(i + 1) << 8) | (at(i + 2) << 16) | (at(i + 3) << 24); };

    EXPECT_EQ(at(0), 40);  // a model-1 device: 1 + 39
    EXPECT_EQ(at(1), 0);
    EXPECT_EQ(at(2), 0);   // current program not protected
    EXPECT_EQ(le32(3), 4095);
    EXPECT_EQ(le32(7), 4095);
    EXPECT_EQ(at(11), packed(0x11, 0));
    EXPECT_EQ(at(12), packed(0x22, 1));
    EXPECT_EQ(at(11 + 4095), packed(0x33, 4095));

    // The size of a work record is measured by writing a default one, and the layout sums use that
    // size for every work record.
    RecordWriter work;
    WriteWorkRecord(DeviceWorkRecord{}, work);
    const qsizetype workSize = static_cast<qsizetype>(work.Data().size());
    const qsizetype reserved = 8 + 28672;
    const qsizetype system = 3 + 8 + 4096 + workSize + reserved;
    const qsizetype entry = 1 + 8 + 1920 + workSize + reserved;
    ASSERT_EQ(bytes.size(), system + 32 * entry);
    EXPECT_EQ(le32(system - reserved), 28671);
    const qsizetype last = system + 31 * entry;
    EXPECT_EQ(at(last), 1);  // program 32 marked
    EXPECT_EQ(le32(last + 1), 1919);
    EXPECT_EQ(le32(last + 5), 1919);
    EXPECT_EQ(at(last + 9 + 1919), packed(0x44, 1919));
    EXPECT_EQ(at(last + 9), packed(0, 0));
}

// spoil changes a copy of a sound file in place, model is the model handed to the reader, and
// error is the reason the read must give.
struct Refusal {
    const char* name;
    std::function<void(QByteArray&)> spoil;
    int model;
    BackupReadError error;
};

// The offset of the first work record's taps: after its words and texts.
qsizetype FirstTapOffset()
{
    RecordWriter words;
    WriteWorkRecord(DeviceWorkRecord{}, words);
    const size_t tail = (kWorkChannels + 8) * 2 + kWorkReservedTail;
    return 3 + 8 + 4096 + static_cast<qsizetype>(words.Data().size() - tail - kFirTapCount * 4);
}

// Any cut gives Truncated. A model mismatch or a format word of 19 gives WrongModel. Changing byte
// 3 alters the low byte of the first last index (4095 becomes 4094), and changing byte 7 makes the
// two indexes disagree, so both give Damaged, as does a tap with a nonzero fourth byte and any
// byte past the last program. No refusal returns a file.
TEST(BackupFileTest, AFileThatIsNotWholeAndRightIsRefusedWithItsReason)
{
    auto sound = std::make_unique<BackupFile>();
    sound->formatWord = BackupFormatWord(kModel);
    const QByteArray good = WriteBackupFile(*sound);
    ASSERT_EQ(ReadBackupFile(good, kModel).error, BackupReadError::None);

    const Refusal cases[] = {
        {"empty", [](QByteArray& b) { b.clear(); }, kModel, BackupReadError::Truncated},
        {"only the format word", [](QByteArray& b) { b.truncate(2); }, kModel, BackupReadError::Truncated},
        {"cut inside the system block", [](QByteArray& b) { b.truncate(3000); }, kModel, BackupReadError::Truncated},
        {"cut inside a work record", [](QByteArray& b) { b.truncate(4200); }, kModel, BackupReadError::Truncated},
        {"last byte missing", [](QByteArray& b) { b.chop(1); }, kModel, BackupReadError::Truncated},
        {"another model", [](QByteArray&) {}, 2, BackupReadError::WrongModel},
        {"a program file", [](QByteArray& b) { b[0] = 19; }, kModel, BackupReadError::WrongModel},
        {"system block of another size", [](QByteArray& b) { b[3] = static_cast<char>(0xFE); }, kModel,
         BackupReadError::Damaged},
        {"packed and plain sizes differ", [](QByteArray& b) { b[7] = static_cast<char>(0xFE); }, kModel,
         BackupReadError::Damaged},
        {"a tap wider than 24 bits", [](QByteArray& b) { b[FirstTapOffset() + 3] = 1; }, kModel,
         BackupReadError::Damaged},
        {"bytes after the last program", [](QByteArray& b) { b.append('\0'); }, kModel, BackupReadError::Damaged},
    };
    for (const Refusal& c : cases) {
        QByteArray bytes = good;
        c.spoil(bytes);
        const BackupReadResult read = ReadBackupFile(bytes, c.model);
        EXPECT_EQ(read.error, c.error) << c.name;
        EXPECT_FALSE(read.file) << c.name;
    }
}

TEST(BackupFileTest, EachRefusalHasItsMessageAndAMissingFileIsUnreadable)
{
    QTemporaryDir dir;
    // A path that does not exist gives Unreadable, which is separate from the reasons given for
    // bytes that were read.
    EXPECT_EQ(LoadBackupFile(dir.filePath(QStringLiteral("none.bck")), kModel).error, BackupReadError::Unreadable);
    EXPECT_STREQ(BackupReadErrorKey(BackupReadError::WrongModel), "StrWrongFileFormat");
    EXPECT_STREQ(BackupReadErrorKey(BackupReadError::Truncated), "StrBackupFileIncomplete");
    EXPECT_STREQ(BackupReadErrorKey(BackupReadError::Damaged), "StrBackupFileDamaged");

    auto sound = std::make_unique<BackupFile>();
    sound->formatWord = BackupFormatWord(kModel);
    QFile file(dir.filePath(QStringLiteral("good.bck")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WriteBackupFile(*sound));
    file.close();
    EXPECT_TRUE(LoadBackupFile(file.fileName(), kModel).file);
}

TEST(BackupListTest, BackupAndRestoreNameProtectedProgramsAlike)
{
    // Stored programs are indexed from 0 and listed as Program index+1, after "Current Program".
    // Each line ends in CR LF, and the text is empty when nothing is protected.
    ProtectedPrograms programs;
    EXPECT_FALSE(programs.Any());
    EXPECT_EQ(programs.ListText(), QString());
    programs.current = true;
    programs.stored[2] = true;
    programs.stored[6] = true;
    EXPECT_TRUE(programs.Any());
    EXPECT_EQ(programs.ListText(), QStringLiteral("Current Program\r\nProgram 3\r\nProgram 7\r\n"));
    EXPECT_EQ(StoredProgramLabel(4), QStringLiteral("Program 5"));
}

// Each entry holds the mode, then four bytes each of address, mask and gateway. Mode 1 is accepted
// whatever the addresses hold, and mode 2 is refused. In mode 0, the refused cases are an address
// starting with 0 or 224, a host part of all ones or all zeros under the mask, and a gateway of
// 0.0.0.0.
TEST(NetworkCheckTest, OnlyAddressesTheSettingsPageWouldTakeAreSent)
{
    struct Case {
        const char* name;
        NetworkSettings network;
        bool valid;
    };
    // Mode, IP address, subnet mask, gateway.
    const Case cases[] = {
        {"static", {0, 192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1}, true},
        {"lowest and highest hosts", {0, 1, 0, 0, 1, 0, 0, 0, 0, 223, 255, 255, 254}, true},
        {"DHCP keeps any static address", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"unknown mode", {2, 192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1}, false},
        {"address 0.x", {0, 0, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1}, false},
        {"multicast address", {0, 224, 0, 0, 1, 255, 255, 255, 0, 192, 168, 1, 1}, false},
        {"broadcast host", {0, 192, 168, 1, 255, 255, 255, 255, 0, 192, 168, 1, 1}, false},
        {"network as host", {0, 192, 168, 1, 0, 255, 255, 255, 0, 192, 168, 1, 1}, false},
        {"gateway 0.0.0.0", {0, 192, 168, 1, 20, 255, 255, 255, 0, 0, 0, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkSettingsValid(c.network), c.valid) << c.name;
    }
}

} // namespace
} // namespace olvo
