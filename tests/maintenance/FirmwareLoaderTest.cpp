// The firmware loader against an emulated device: the file it takes, the
// progress it reports, a transfer that breaks off and the try after it.

#include "platform/FirmwareLoader.h"

#include "support/DeviceEmulator.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace olvo {
namespace {

// One call of the progress handler: a code, a status text and a percentage.
struct Event {
    int code;
    QString status;
    int progress;
};

// Deterministic image: byte i is (i * 31 + 7) & 0xFF, so i = 0 gives 7, i = 1 gives 38 and i = 9
// gives 30. A changed or shifted byte shows up in comparisons.
QByteArray Image(int size)
{
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i) {
        image[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    }
    return image;
}

TEST(FirmwareFileTest, TheCheckSumIsTheStandardOne)
{
    const QByteArray digits("123456789");
    // "123456789" mapping to 0xCBF43926 is the well-known check value of standard CRC-32.
    EXPECT_EQ(FirmwareCrc32({reinterpret_cast<const uint8_t*>(digits.constData()), 9}), 0xCBF43926u);
}

TEST(FirmwareFileTest, OnlyAWholeFileWithItsCheckSumIsFirmware)
{
    const QByteArray good = BuildFirmwareFile({.major = 2, .minor = 5, .image = Image(1000)});
    const std::optional<FirmwareImage> read = ParseFirmwareFile(good);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->major, 2);
    EXPECT_EQ(read->minor, 5);
    EXPECT_EQ(read->image, Image(1000));
    EXPECT_EQ(good.left(4), QByteArray("OSFU"));
    // Bytes 8 and 9 hold the image length, little-endian. For example, 1000 is stored as 0xE8,
    // 0x03.
    EXPECT_EQ(static_cast<uint8_t>(good[8]) | (static_cast<uint8_t>(good[9]) << 8), 1000);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray flipped = good;
    // A single flipped bit inside the image must be caught.
    flipped[500] = static_cast<char>(flipped[500] ^ 1);
    QByteArray otherMagic = good;
    otherMagic[0] = 'X';
    QByteArray spare6 = good;
    spare6[6] = 1;
    QByteArray spare7 = good;
    spare7[7] = static_cast<char>(0x80);
    // Each case differs from a good file in one respect, and every one must be refused.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"header only", good.left(kFirmwareHeaderSize)},
        {"cut short", good.chopped(1)},
        {"too long", good + QByteArray(1, '\0')},
        {"a byte changed", flipped},
        {"another magic", otherMagic},
        {"a spare header byte set", spare6},
        {"the other spare header byte set", spare7},
        {"no image", BuildFirmwareFile({.major = 1, .minor = 0, .image = QByteArray()})},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ParseFirmwareFile(c.bytes)) << c.name;
    }
}

class FirmwareLoaderTest : public ::testing::Test {
public:
    FirmwareLoaderTest()
    {
        emulator.FillFactoryImage(0);
        port = emulator.StartTcp();
        loader = Loader(LoaderTimeouts{.connectMs = 1000, .replyMs = 1000, .eraseMs = 1000, .restartMs = 1000});
        // The default file carries 10 whole loader blocks plus 100 bytes, so eleven blocks are
        // written, and it has version 1.12.
        Write(BuildFirmwareFile({.major = 1, .minor = 12, .image = Image(10 * kLoaderBlockSize + 100)}));
    }

    void Write(const QByteArray& bytes)
    {
        QFile file(Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    std::unique_ptr<LanFirmwareLoader> Loader(const LoaderTimeouts& timeouts)
    {
        auto made = std::make_unique<LanFirmwareLoader>(port, timeouts);
        // Every loader made here, including the quick ones in later tests, reports into the shared
        // events list.
        made->SetProgressHandler([this](int code, const QString& status, int progress) {
            events.push_back({code, status, progress});
        });
        return made;
    }
    QString Path() const { return dir.filePath(QStringLiteral("new.sfu")); }
    // Loads the file at Path() into the emulator over loopback. A return of 0 means success.
    int Load() { return loader->Load(Path(), QStringLiteral("127.0.0.1")); }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const Event& e : events) {
            codes.push_back(e.code);
        }
        return codes;
    }

    QTemporaryDir dir;
    test::DeviceEmulator emulator{test::EmulatedIdentity{.address = 3, .modelCode = 4}};
    uint16_t port = 0;
    std::unique_ptr<LanFirmwareLoader> loader;
    std::vector<Event> events;
};

TEST_F(FirmwareLoaderTest, ARunningDeviceGoesIntoItsLoaderTakesTheImageAndRunsIt)
{
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(emulator.Firmware(0).data()),
                         static_cast<qsizetype>(emulator.Firmware(0).size())),
              Image(10 * kLoaderBlockSize + 100));
    EXPECT_FALSE(emulator.LoaderMode(0));
    // The two bytes at address 1 hold the version just written: major, then minor.
    EXPECT_EQ(emulator.Memory(0, 1, 2), (std::vector<uint8_t>{1, 12}));
    // Progress only: never backwards, every step of the writing, 100 at the end.
    int last = -1;
    std::vector<int> writing;
    for (const Event& e : events) {
        EXPECT_EQ(e.code, kFwProgress);
        EXPECT_GE(e.progress, last) << e.status.toStdString();
        last = e.progress;
        if (e.status == QStringLiteral("Writing")) {
            writing.push_back(e.progress);
        }
    }
    // One Writing event per block: ten whole blocks, plus the 100-byte rest.
    EXPECT_EQ(writing.size(), 11u);
    EXPECT_EQ(last, 100);
}

TEST_F(FirmwareLoaderTest, ATransferThatBreaksOffSaysSoAndTheDeviceWaitsInItsLoaderForTheNextTry)
{
    // Hello, enter, hello again, erase, four blocks: the fifth block is lost.
    emulator.SetFault(0, test::EmulatorFault::DropLink, 1, 0, 8);
    EXPECT_EQ(Load(), kFwTimeout);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().code, kFwTimeout);
    EXPECT_TRUE(emulator.LoaderMode(0));
    // No firmware is left after the broken transfer. Byte 2 of the announcement is 255 while the
    // device is in its loader, and 4 once the firmware runs, as the second try shows.
    EXPECT_TRUE(emulator.Firmware(0).empty());
    EXPECT_EQ(emulator.Announcement(0)[2], 255);

    events.clear();
    // The second try starts with the device already in its loader and must succeed with nothing
    // but progress events.
    ASSERT_EQ(Load(), 0);
    EXPECT_EQ(emulator.Firmware(0).size(), static_cast<size_t>(10 * kLoaderBlockSize + 100));
    EXPECT_FALSE(emulator.LoaderMode(0));
    EXPECT_EQ(emulator.Announcement(0)[2], 4);
    const std::vector<int> codes = Codes();
    // Counting the progress codes and comparing with the total shows that every event was
    // progress.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), kFwProgress), static_cast<long>(codes.size()));
}

TEST_F(FirmwareLoaderTest, EachRefusalHasItsCodeAndTheDeviceIsLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(FirmwareLoaderTest&)> arrange;
        int code;
        bool sent;
    };
    const Case cases[] = {
        {"a damaged file", [](FirmwareLoaderTest& t) { t.Write(QByteArray("OSFU and nothing")); }, kFwWrongFile, false},
        {"a missing file", [](FirmwareLoaderTest& t) { QFile::remove(t.Path()); }, kFwWrongFile, false},
        {"a protected flash", [](FirmwareLoaderTest& t) { t.emulator.SetFlashProtected(0, true); }, kFwFlashProtected, true},
        {"a silent device", [](FirmwareLoaderTest& t) { t.emulator.SetFault(0, test::EmulatorFault::Silent, 1); }, kFwTimeout, true},
        {"a garbled answer", [](FirmwareLoaderTest& t) { t.emulator.SetFault(0, test::EmulatorFault::WrongCommand, 1); },
         kFwChecksumError, true},
    };
    for (const Case& c : cases) {
        // Each case resets the emulator: flash unprotected, loader mode on, no fault, empty frame
        // log. It also writes a fresh 700-byte file before applying its own change, so no case
        // leaks into the next.
        emulator.SetFlashProtected(0, false);
        emulator.SetLoaderMode(0, true);
        emulator.SetFault(0, test::EmulatorFault::None);
        emulator.ClearFrames();
        Write(BuildFirmwareFile({.major = 1, .minor = 12, .image = Image(700)}));
        c.arrange(*this);
        events.clear();
        // Short timeouts keep the silent and garbled cases quick.
        const auto quick = Loader(LoaderTimeouts{.connectMs = 500, .replyMs = 300, .eraseMs = 300, .restartMs = 500});
        EXPECT_EQ(quick->Load(Path(), QStringLiteral("127.0.0.1")), c.code) << c.name;
        ASSERT_FALSE(events.empty()) << c.name;
        EXPECT_EQ(events.back().code, c.code) << c.name;
        // sent tells whether any frame reached the device. A damaged or missing file is caught
        // before connecting; the other refusals come after talking to it.
        EXPECT_EQ(!emulator.Frames().empty(), c.sent) << c.name;
        EXPECT_TRUE(emulator.Firmware(0).empty()) << c.name;
    }
}

TEST_F(FirmwareLoaderTest, NoDeviceAtTheAddressCannotBeReached)
{
    emulator.Stop();
    const auto quick = Loader(LoaderTimeouts{.connectMs = 300, .replyMs = 300, .eraseMs = 300, .restartMs = 300});
    // With the emulator stopped, both a loopback address with nothing listening and a text that is
    // no address give kFwCantConnect.
    EXPECT_EQ(quick->Load(Path(), QStringLiteral("127.0.0.1")), kFwCantConnect);
    EXPECT_EQ(quick->Load(Path(), QStringLiteral("not an address")), kFwCantConnect);
    EXPECT_EQ(events.back().code, kFwCantConnect);
}

} // namespace
} // namespace olvo
