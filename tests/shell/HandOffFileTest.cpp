// The hand-off file: a hand-made fixture, the round trip, what the reader
// refuses, and that no password leaves the program through it.
#include "shell/HandOffFile.h"

#include "device/RecordStream.h"
#include "platform/BlockCodecObject.h"
#include "shell/ProcessorContext.h"
#include "support/SessionTestAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Writes the low 16 bits of v little-endian, low byte first, so -1 becomes FF FF and 4095 becomes
// FF 0F.
void Put16(QByteArray& out, int v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

// Writes the low 32 bits of v little-endian; 50123 (0xC3CB) becomes CB C3 00 00, the same bytes
// the header check in CarriesTheDeviceButNoPassword expects.
void Put32(QByteArray& out, int64_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// A text field is a 16-bit byte count taken from strlen, followed by the bytes with no terminator,
// so "FOH LEFT" takes 2 + 8 bytes.
void PutText(QByteArray& out, const char* text)
{
    Put16(out, static_cast<int>(strlen(text)));
    out.append(text);
}

// Only the first kImageBlockUsed bytes get i * 7 + 1 truncated to a byte (i = 40 gives 281, stored
// as 25); the rest of the block stays zero.
ImageBlock SampleBlock()
{
    ImageBlock block{};
    for (int i = 0; i < kImageBlockUsed; ++i) {
        block[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
    }
    return block;
}

// Device 3, channel 5, port 50123, language 1: written byte by byte.
QByteArray Fixture(const DeviceWorkRecord& work)
{
    QByteArray f;
    Put16(f, 3);
    Put16(f, 5);
    // The single mark byte after device and channel; the decoder refuses 0x91 in this position.
    f.append('\x90');
    Put32(f, 50123);
    // The window handle, stored as 04 03 02 01 and expected back as 0x01020304.
    Put32(f, 0x01020304);
    // Device record: active, editor open, RS-485 id, address, link, model,
    // present, name, unique id, two cells, two handles, COM port, spare.
    Put16(f, -1);
    Put16(f, 0);
    Put16(f, 0);
    PutText(f, "127.0.0.1");
    Put16(f, 2);
    Put16(f, 4);
    Put16(f, -1);
    PutText(f, "FOH LEFT");
    PutText(f, "001122334455");
    Put16(f, 7);
    Put16(f, 255);
    Put32(f, 255);
    Put32(f, 255);
    Put16(f, 0);
    Put16(f, 0);
    // These two 4095 words, bytes FF 0F FF 0F, are what the refusal test searches for; lowering
    // the second one to 4094 is refused as a block of another size.
    Put16(f, 4095);
    Put16(f, 4095);
    const ImageBlock block = SampleBlock();
    // The whole kImageBlockSize bytes go through the codec, zero tail included, so the decoded
    // image can be compared with SampleBlock as a whole.
    f.append(BlockCodecObject::Encode(QByteArray(reinterpret_cast<const char*>(block.data()), kImageBlockSize)));
    RecordWriter w;
    // The work record goes in exactly as RecordWriter serialises it, appended as raw bytes, so the
    // fixture follows that format without copying it by hand.
    WriteWorkRecord(work, w);
    f.append(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
    // The language word ends the file; a file missing even its last byte must not decode.
    Put16(f, 1);
    return f;
}

// Channel 5 gets a link flag, a FIR name and its first and last taps (0 and 511), so the round
// trip must carry non-default values at both ends of the tap range.
DeviceWorkRecord SampleWork()
{
    DeviceWorkRecord work;
    work.ChannelLinkFlags[5] = 1;
    work.FirNames[5] = "Quelta OUT";
    work.FirTap(0, 5) = 0x200000;
    work.FirTap(511, 5) = 0xFFFFFF;
    return work;
}

TEST(HandOffFile, ReadsAHandMadeFileAndWritesItBackByteForByte)
{
    const QByteArray fixture = Fixture(SampleWork());
    const std::optional<HandOffContent> c = DecodeHandOffFile(fixture);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->device, 3);
    EXPECT_EQ(c->channel, 5);
    EXPECT_EQ(c->mark, 0x90);
    EXPECT_EQ(c->port, 50123);
    EXPECT_EQ(c->windowHandle, 0x01020304);
    EXPECT_TRUE(c->record.Active);
    EXPECT_EQ(c->record.IpAddress, "127.0.0.1");
    EXPECT_EQ(c->record.ModelCode, 4);
    EXPECT_EQ(c->record.Name, "FOH LEFT");
    EXPECT_EQ(c->record.TileCell, 7);
    EXPECT_EQ(c->image, SampleBlock());
    EXPECT_EQ(c->work, SampleWork());
    EXPECT_EQ(c->language, 1);
    // Re-encoding the decoded content must give back every byte of the fixture, so no field may be
    // dropped, reordered or normalised.
    EXPECT_EQ(EncodeHandOffFile(*c), fixture);
}

TEST(HandOffFile, RefusesWhatTheWizardCouldNotUse)
{
    const QByteArray good = Fixture(SampleWork());
    // Returns a copy of the fixture with consecutive bytes overwritten from offset at; offsets 0,
    // 2 and 4 are device, channel and mark.
    const auto patched = [&good](int at, std::initializer_list<int> bytes) {
        QByteArray f = good;
        for (int b : bytes) {
            f[at++] = static_cast<char>(b);
        }
        return f;
    };
    // indexOf returns the first match; it must lie past offset 0 for the patch at markAt + 2 to
    // land on the second of the two words.
    const int markAt = good.indexOf(QByteArray("\xFF\x0F\xFF\x0F", 4));
    ASSERT_GT(markAt, 0);
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"device 0", patched(0, {0, 0})},
        {"device 33", patched(0, {33, 0})},
        {"channel 16", patched(2, {16, 0})},
        {"channel -1", patched(2, {0xFF, 0xFF})},
        {"another mark", patched(4, {0x91})},
        {"a block of another size", patched(markAt + 2, {0xFE, 0x0F})},
        {"empty", QByteArray()},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(DecodeHandOffFile(c.bytes)) << c.name;
    }
    // Every prefix at a stride of 97 bytes, starting with the empty one, must be refused, so a
    // file cut short anywhere in the layout fails.
    for (qsizetype cut = 0; cut < good.size(); cut += 97) {
        ASSERT_FALSE(DecodeHandOffFile(good.left(cut))) << cut;
    }
    EXPECT_FALSE(DecodeHandOffFile(good.left(good.size() - 1))) << "the language word cut off";
    // Channel 15 decodes while 16 and -1 do not, which pins the accepted range to 0 through 15.
    EXPECT_TRUE(DecodeHandOffFile(patched(2, {15, 0}))) << "channels up to 15 pass the wizard's check";
}

TEST(HandOffFile, CarriesTheDeviceButNoPassword)
{
    QTemporaryDir dir;
    ProcessorContext context(dir.path());
    // Slot 3 is filled with cycling letters 'A' to 'Z' and a six-digit program password, so any
    // byte that leaked into the file would be non-zero.
    constexpr int kSlot = 3;
    test::Access(context.session).Devices()[kSlot].Present = true;
    test::Access(context.session).Devices()[kSlot].Name = "FOH LEFT";
    DeviceSettings& settings = test::Access(context.session).Images().Settings(kSlot);
    for (int i = 0; i < kSettingsSize; ++i) {
        settings[i] = static_cast<uint8_t>(0x41 + i % 26);
    }
    ParameterRecord& program = test::Access(context.session).Images().Parameters(kSlot);
    for (int k = 0; k < 6; ++k) {
        program.Elem(param::ProgramPassword, k) = static_cast<uint8_t>('1' + k);
    }
    program.Elem(param::InputEqMode, 2) = 3;
    test::Access(context.session).Images().Work(kSlot) = SampleWork();

    const HandOffContent c = CollectHandOff(context.session, kSlot, 5, 50123, 77, 1);
    const QString path = dir.filePath(QStringLiteral("bin.ini"));
    ASSERT_TRUE(WriteHandOffFile(path, c));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Device 3 and channel 5 as 16-bit words, the mark byte, then port 50123 as CB C3 00 00.
    EXPECT_EQ(bytes.left(9), QByteArray("\x03\x00\x05\x00\x90\xCB\xC3\x00\x00", 9));
    const std::optional<HandOffContent> read = DecodeHandOffFile(bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->record.Name, "FOH LEFT");
    EXPECT_EQ(read->work, SampleWork());
    EXPECT_EQ(read->language, 1);

    const ImageBlock& block = read->image;
    // Every settings byte was filled with a letter, so a zero at these offsets can only mean the
    // writer cleared it; offset 40 is where AdminPassword reads back below.
    for (int i : {40, 41, 45, 49, 54}) {
        EXPECT_EQ(block[static_cast<size_t>(i)], 0) << "settings byte " << i;
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(block[static_cast<size_t>(kImageBlockParameterStart + param::ProgramPassword.image + k)], 0);
    }
    EXPECT_EQ(block[3], settings[3]) << "the rest of the settings travel";
    EXPECT_EQ(block[46], settings[46]);
    EXPECT_EQ(block[kImageBlockParameterStart + param::InputEqMode.image + 2], 3);
    // Bytes beyond kImageBlockUsed travel as zeros.
    for (int i = kImageBlockUsed; i < kImageBlockSize; ++i) {
        ASSERT_EQ(block[static_cast<size_t>(i)], 0) << i;
    }
    // 0x41 + 40 % 26 is 0x41 + 14, the fill value at offset 40, still in the session after
    // collecting.
    EXPECT_EQ(settings.At(SettingsFieldId::AdminPassword), 0x41 + 40 % 26) << "the image keeps its passwords";
    EXPECT_EQ(program.Elem(param::ProgramPassword, 0), '1');
}

TEST(HandOffFile, OnlyItsOwnerMayReadTheFile)
{
    // An older file at the target path that group and others could read is replaced; afterwards no
    // group or other bit is left, the owner can read it, and its content is exactly
    // EncodeHandOffFile(c).
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bin.ini"));
    // An older file that others could read keeps none of its permissions.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                   QFileDevice::ReadOther));
    // Only device is set and every other field keeps its default, yet the file must still match
    // the encoding of that content.
    HandOffContent c;
    c.device = 3;
    ASSERT_TRUE(WriteHandOffFile(path, c));
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(path) & QFileDevice::ReadOwner);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), EncodeHandOffFile(c));
}

} // namespace
} // namespace olvo
