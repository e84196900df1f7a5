// The emulator on its own, over a plain socket: reply lengths and contents
// per command, so that link tests can trust what it answers.
#include "support/DeviceEmulator.h"
#include "support/EmulatedCommands.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <mutex>

namespace olvo::test {
namespace {

using Bytes = std::vector<uint8_t>;

class RawClient {
public:
    explicit RawClient(uint16_t port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(port);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool Connected() const { return connected_; }

    void Send(const Bytes& b) { ASSERT_EQ(::write(fd_, b.data(), b.size()), static_cast<ssize_t>(b.size())); }

    // Everything that arrives until the line has been quiet for quietMs.
    Bytes Receive(int quietMs = 150)
    {
        Bytes out;
        pollfd p{fd_, POLLIN, 0};
        while (::poll(&p, 1, quietMs) > 0) {
            uint8_t buf[4096];
            const ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) {
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

private:
    int fd_ = -1;
    bool connected_ = false;
};

Bytes Frame(uint8_t command, Bytes params = Bytes(8, 0))
{
    const size_t payload = command == 10 ? 9 : command == 39 ? 18 : command == 65 ? 21 : command == 67 ? 16 : 0;
    if (payload > 0) {
        params.assign(payload, 0x55);
    }
    Bytes f(params.size() + 5, 0);
    f[0] = 0xF0;
    f[1] = 0x90;
    f[2] = 1;
    f[3] = command;
    std::copy(params.begin(), params.end(), f.begin() + 4);
    f.back() = 0xF7;
    return f;
}

TEST(DeviceEmulatorTest, EveryCommandGetsTheReplyLengthTheRoutineWaitsFor)
{
    DeviceEmulator emulator(EmulatedIdentity{.address = 4});
    emulator.SetUsageLock(0, EmulatedUsageLock{.present = true});
    const uint16_t port = emulator.StartTcp();
    ASSERT_NE(port, 0);
    RawClient client(port);
    ASSERT_TRUE(client.Connected());
    const std::pair<uint8_t, size_t> cases[] = {
        {0, 30}, {3, 5},   {4, 5},   {10, 5},  {15, 13}, {16, 5}, {22, 17}, {27, 69},
        {29, 5}, {38, 67}, {39, 5},  {40, 29}, {64, 13}, {65, 5}, {66, 16}, {67, 13}, {99, 5},
    };
    for (const auto& [command, length] : cases) {
        SCOPED_TRACE(static_cast<int>(command));
        client.Send(Frame(command));
        const Bytes reply = client.Receive();
        ASSERT_EQ(reply.size(), length);
        EXPECT_EQ((Bytes{reply[0], reply[1], reply[2], reply[3]}), (Bytes{0xF0, 0x90, 4, command}));
        EXPECT_EQ(reply.back(), 0xF7);
    }
    EXPECT_EQ(emulator.Frames().size(), std::size(cases));

    // A device without a usage lock acknowledges its commands as unknown ones.
    emulator.SetUsageLock(0, EmulatedUsageLock{});
    for (const uint8_t command : {65, 66, 67}) {
        SCOPED_TRACE(static_cast<int>(command));
        client.Send(Frame(command));
        EXPECT_EQ(client.Receive(), (Bytes{0xF0, 0x90, 4, command, 0xF7}));
    }
}

TEST(DeviceEmulatorTest, MemoryStatusAndFrameLog)
{
    DeviceEmulator emulator;
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());

    // One write frame split over two sends is still one frame.
    const Bytes write{0xF0, 0x90, 1, 21, 0x01, 0x00, 0x00, 0, 2, 0xAB, 0xCD, 0xF7};
    client.Send(Bytes(write.begin(), write.begin() + 5));
    client.Send(Bytes(write.begin() + 5, write.end()));
    EXPECT_EQ(client.Receive().size(), 5u);
    EXPECT_EQ(emulator.Memory(0, 0x10000, 2), (Bytes{0xAB, 0xCD}));

    client.Send(Frame(20, {0x01, 0x00, 0x00, 0, 3, 0, 0, 0}));
    EXPECT_EQ(client.Receive(), (Bytes{0xF0, 0x90, 1, 20, 0xAB, 0xCD, 0x00, 0xF7}));

    std::array<uint8_t, 64> status{};
    status[0] = 0x11;
    status[63] = 0x22;
    emulator.SetStatus(0, status);
    client.Send(Frame(27));
    const Bytes reply = client.Receive();
    ASSERT_EQ(reply.size(), 69u);
    EXPECT_EQ(reply[4], 0x11);
    EXPECT_EQ(reply[67], 0x22);

    const auto frames = emulator.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, write);
    EXPECT_EQ(frames[0].command, 21);
    EXPECT_EQ(frames[2].command, 27);
}

// Stray bytes around a frame (a prefix where none belongs, a byte after the
// end mark) must show in the log, or a wire-byte test could not see them.
TEST(DeviceEmulatorTest, BytesThatBeginNoFrameAreLoggedAsTheyCame)
{
    DeviceEmulator emulator;
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    Bytes wire{0x0C, 0x0D};
    const Bytes frame = Frame(4);
    wire.insert(wire.end(), frame.begin(), frame.end());
    wire.push_back(0x00);
    client.Send(wire);
    EXPECT_EQ(client.Receive().size(), 5u);

    const auto frames = emulator.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].bytes, (Bytes{0x0C, 0x0D}));
    EXPECT_EQ(frames[0].device, -1);
    EXPECT_EQ(frames[1].bytes, frame);
    EXPECT_EQ(frames[2].bytes, Bytes{0x00});
    EXPECT_EQ(frames[2].device, -1);
}

TEST(DeviceEmulatorTest, FaultsLastForTheFramesAskedFor)
{
    DeviceEmulator emulator;
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    emulator.SetFault(0, EmulatorFault::ShortReply, 1, 0, 1);  // the second frame only
    for (size_t expected : {5u, 4u, 5u}) {
        client.Send(Frame(4));
        EXPECT_EQ(client.Receive().size(), expected);
    }
    emulator.SetFault(0, EmulatorFault::WrongIdentify);
    client.Send(Frame(0));
    EXPECT_EQ(client.Receive().at(4), 0x00);
    emulator.SetFault(0, EmulatorFault::Silent, 2);
    client.Send(Frame(4));
    client.Send(Frame(4));
    client.Send(Frame(4));
    EXPECT_EQ(client.Receive().size(), 5u);
}

TEST(DeviceEmulatorLanTest, EachDeviceAnswersOnItsOwnListener)
{
    DeviceEmulator emu({.uniqueId = {1, 1, 1, 1, 1, 1}, .modelCode = 2});
    const int second = emu.AddDevice({.uniqueId = {2, 2, 2, 2, 2, 2}, .modelCode = 4});
    const uint16_t port0 = emu.StartTcp();
    const uint16_t port1 = emu.StartTcp(second);
    ASSERT_NE(port0, 0);
    ASSERT_NE(port1, 0);
    EXPECT_EQ(emu.StartTcp(second), 0);  // one listener a device
    RawClient a(port0);
    RawClient b(port1);
    a.Send(Frame(0));
    b.Send(Frame(0));
    const Bytes replyA = a.Receive();
    const Bytes replyB = b.Receive();
    ASSERT_EQ(replyA.size(), 30u);
    ASSERT_EQ(replyB.size(), 30u);
    EXPECT_EQ(replyA[12], 2);
    EXPECT_EQ(replyB[12], 4);
    EXPECT_EQ(replyB[6], 2);
}

TEST(DeviceEmulatorLanTest, AnswersDiscoveryAndSendsAnnouncements)
{
    DeviceEmulator emu({.uniqueId = {0xA0, 1, 2, 3, 4, 5}, .modelCode = 4, .name = "FOH"});
    const std::vector<uint8_t> a = emu.Announcement(0);
    ASSERT_EQ(a.size(), 26u);
    EXPECT_EQ(a[0], 0x90);
    EXPECT_EQ(a[2], 4);
    EXPECT_EQ(a[3], 0xA0);
    EXPECT_EQ(std::string(a.begin() + 9, a.begin() + 25), "FOH             ");
    unsigned sum = 0;
    for (int i = 0; i < 25; ++i) {
        sum += a[static_cast<size_t>(i)];
    }
    EXPECT_EQ(a[25], sum & 0xFF);

    // A receiver on loopback gets the announcement pushed to it ...
    const int rx = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::bind(rx, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::getsockname(rx, reinterpret_cast<sockaddr*>(&addr), &len);
    ASSERT_TRUE(emu.SendAnnouncement(0, ntohs(addr.sin_port)));
    pollfd p{rx, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    uint8_t buf[64];
    EXPECT_EQ(::recv(rx, buf, sizeof buf, 0), 26);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), buf));

    // ... and as the answer to a discovery request.
    const uint16_t discovery = emu.StartDiscovery(0);
    ASSERT_NE(discovery, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(discovery);
    const uint8_t request = 1;
    ::sendto(rx, &request, 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    EXPECT_EQ(::recv(rx, buf, sizeof buf, 0), 26);
    ::close(rx);
}

// Each command the program sends lands in the bytes where the program's
// image keeps its value: device address 192 + image offset for the program,
// the settings address for a group gain. Addresses are written out here from
// the image layout, so that a swapped row and column or a wrong field shows.
TEST(EmulatedCommandsTest, EachCommandChangesTheBytesOfItsField)
{
    struct Case {
        const char* name;
        uint8_t command;
        Bytes params;
        std::map<uint32_t, uint8_t> changed;  // address -> new value
        uint8_t outputMode = 0;               // crossover mode of output 2
    };
    const Case cases[] = {
        {"input mute", 3, {0, 2, 1}, {{233, 0x04}}},
        {"output mute", 3, {1, 5, 1}, {{1098, 0x20}}},
        {"output gain", 4, {1, 3, 0x02, 0x9E}, {{1102, 0x02}, {1110, 0x9E}}},
        {"group gain of input 1", 4, {2, 1, 0x01, 0x2C}, {{68, 0x01}, {72, 0x2C}}},
        {"output polarity", 5, {1, 7, 1}, {{1139, 0x80}}},
        {"input delay", 6, {0, 2, 0x01, 0x2C, 40}, {{244, 0x01}, {248, 0x2C}, {252, 40}}},
        {"latency alignment of input 3", 6, {3, 3, 2, 17}, {{1941, 2}, {1945, 17}}},
        {"latency alignment of output 6", 6, {4, 6, 1, 5}, {{1952, 1}, {1960, 5}}},
        {"routing input 2 to output 5", 7, {0, 2, 5, 0x85}, {{1040, 0x85}}},
        {"output sum row 3 column 6", 7, {1, 3, 6, 0x80}, {{1894, 0x80}}},
        {"input EQ section bit 5", 8, {0, 5, 1}, {{271, 0x20}}},
        {"output EQ bypass", 8, {1, 4, 1}, {{1148, 0x10}}},
        {"input 1 band 5", 9, {0, 1, 5, 3, 0x03, 0xE8, 20, 36},
         {{308, 3}, {432, 0x03}, {556, 0xE8}, {680, 20}, {804, 36}}},
        {"output 2 band 7", 9, {1, 2, 7, 14, 0x01, 0xC8, 9, 31},
         {{1172, 14}, {1236, 0x01}, {1300, 0xC8}, {1364, 9}, {1428, 31}}},
        {"output 1 compressor", 10, {1, 1, 11, 12, 13, 14, 15, 16, 0},
         {{1777, 11}, {1785, 12}, {1769, 13}, {1793, 14}, {1801, 15}, {1809, 16}}},
        {"input 0 compressor", 10, {0, 0, 21, 22, 23, 24, 25, 26, 0},
         {{978, 21}, {982, 22}, {974, 23}, {986, 24}, {990, 25}, {994, 26}}},
        {"output 4 limiter", 11, {4, 7, 0x89, 120}, {{1836, 7}, {1844, 0x89}, {1828, 120}}},
        {"crossover low pass of output 2, mode 0", 12, {2, 1, 0x07, 0xD0, 9},
         {{1503, 0x07}, {1511, 0xD0}, {1495, 9}}},
        {"crossover low pass of output 2, mode 3", 12, {2, 1, 0x07, 0xD0, 4},
         {{1503, 0x07}, {1511, 0xD0}, {1527, 4}}, 3},
        {"crossover of output 2, FIR mode: frequency only", 12, {2, 0, 0x01, 0x64, 4},
         {{1479, 0x01}, {1487, 0x64}}, 2},
        {"noise gate of input 3", 13, {3, 19, 0x89, 40}, {{262, 19}, {266, 0x89}, {258, 40}}},
        {"input EQ mode", 17, {0, 1, 2}, {{268, 2}}},
        {"output crossover mode", 17, {1, 5, 3}, {{1145, 3}}},
        {"hard limiter of output 1", 18, {1, 44, 2}, {{1849, 44}, {1965, 2}}},
        {"output FIR bypass", 33, {1, 0, 1}, {{1550, 0x01}}},
        {"input FIR bypass", 33, {0, 3, 1}, {{892, 0x08}}},
        {"loudness of input 0", 34, {0, 0x85, 30, 4, 2}, {{1002, 0x85}, {1006, 30}, {1010, 4}, {1014, 2}}},
        {"filter data: the device takes what its memory holds", 16, {1, 2}, {}},
        {"handshake", 15, {}, {}},
        {"program written", 30, {}, {}},
        {"signal generator", 36, {1, 0, 25, 3, 2}, {{64, 1}, {66, 25}, {93, 3}, {94, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> memory(kEmulatedMemorySize, 0);
        memory[192 + 948 + 2] = c.outputMode;
        std::vector<uint8_t> frame(c.command == 10 ? 14 : 13, 0);
        frame[0] = 0xF0;
        frame[1] = 0x90;
        frame[2] = 1;
        frame[3] = c.command;
        std::copy(c.params.begin(), c.params.end(), frame.begin() + 4);
        frame.back() = 0xF7;
        const std::vector<MemoryChange> changes = ApplyDeviceCommand(memory, 4, frame);
        std::map<uint32_t, uint8_t> got;
        for (const MemoryChange& m : changes) {
            got[m.address] = m.after;
            EXPECT_EQ(memory[m.address], m.after);
        }
        EXPECT_EQ(got, c.changed);
    }

    // A mask bit goes off again without touching its neighbours.
    std::vector<uint8_t> memory(kEmulatedMemorySize, 0);
    memory[233] = 0x0F;
    ApplyDeviceCommand(memory, 4, CommandFrame(1, 3, {0, 2, 0}));
    EXPECT_EQ(memory[233], 0x0B);
}

// A device whose log lines are kept as it writes them, from its own thread.
class LoggedDevice {
    std::mutex mutex_;
    std::vector<std::string> log_;

public:
    // Last, so that it stops before what it writes to goes.
    DeviceEmulator emulator;

    explicit LoggedDevice(const char* name) : emulator(EmulatedIdentity{.address = 1, .modelCode = 4, .name = name})
    {
        emulator.SetLog([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            log_.push_back(line);
        });
    }
    std::vector<std::string> Log()
    {
        std::lock_guard lock(mutex_);
        return log_;
    }
};

// Store copies the current program with its FIRs into a stored slot, recall
// brings one back, both leave the slot in settings byte 39; the factory
// recall puts the model's factory program and flat FIRs in place. Over the
// wire, with the log telling what each frame changed.
TEST(DeviceEmulatorTest, ProgramStoreRecallAndFactoryRecallWithTheirLog)
{
    LoggedDevice device("STAGE");
    DeviceEmulator& emulator = device.emulator;
    emulator.FillFactoryImage(0);
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    const auto send = [&](uint8_t command, std::initializer_list<uint8_t> params) {
        client.Send(CommandFrame(1, command, params));
        return client.Receive();
    };
    const Bytes factory = emulator.Memory(0, 192, 1920);
    const Bytes flatFir = emulator.Memory(0, 8192, 1536);
    EXPECT_EQ(std::string(factory.begin(), factory.begin() + 16), "FACTORY PRESET  ");
    EXPECT_EQ((Bytes{flatFir[0], flatFir[1], flatFir[2], flatFir[3]}), (Bytes{0x20, 0, 0, 0}));
    const std::string name = "STAGE           ";
    EXPECT_EQ(emulator.Memory(0, 3, 16), Bytes(name.begin(), name.end()));

    // Output 3's gain, and a tap of input 0's FIR, then stored into slot 5.
    send(4, {1, 3, 0x02, 0x9E});
    client.Send(Bytes{0xF0, 0x90, 1, 21, 0x00, 0x20, 0x03, 0x00, 0x01, 0x7F, 0xF7});
    EXPECT_EQ(client.Receive().size(), 5u);
    send(31, {5});
    const uint32_t slot5 = 32768 * 6;
    EXPECT_EQ(emulator.Memory(0, slot5 + 192, 1920), emulator.Memory(0, 192, 1920));
    EXPECT_EQ(emulator.Memory(0, slot5 + 8192, 12 * 1536), emulator.Memory(0, 8192, 12 * 1536));
    EXPECT_EQ(emulator.Memory(0, 39, 1), Bytes{5});

    // Gain changed again, then slot 5 recalled: the stored gain is back.
    send(4, {1, 3, 0x01, 0x00});
    send(29, {5});
    EXPECT_EQ(emulator.Memory(0, 1102, 1), Bytes{0x02});
    EXPECT_EQ(emulator.Memory(0, 1110, 1), Bytes{0x9E});
    EXPECT_EQ(emulator.Memory(0, 8195, 1), Bytes{0x7F});

    // The factory program: every byte as it left the factory, stored programs kept.
    send(32, {});
    EXPECT_EQ(emulator.Memory(0, 192, 1920), factory);
    EXPECT_EQ(emulator.Memory(0, 8192, 1536), flatFir);
    EXPECT_EQ(emulator.Memory(0, slot5 + 1110, 1), Bytes{0x9E});
    // A slot beyond the 51 stored programs changes nothing.
    const Bytes before = emulator.Memory(0, 0, 192);
    send(31, {51});
    EXPECT_EQ(emulator.Memory(0, 0, 192), before);

    const std::vector<std::string> log = device.Log();
    ASSERT_EQ(log.size(), 7u);
    EXPECT_EQ(log[0], "STAGE: gain 01 03 02 9E 00 00 00 00 | answered 5 bytes | 1110 58 -> 9E");
    EXPECT_EQ(log[1], "STAGE: memory write 00 20 03 00 01 7F | answered 5 bytes | 8195 00 -> 7F");
    EXPECT_NE(log[2].find("store program 05"), std::string::npos) << log[2];
    EXPECT_NE(log[2].find("39 00 -> 05"), std::string::npos) << log[2];
    EXPECT_NE(log[5].find("factory program"), std::string::npos) << log[5];
    EXPECT_NE(log[6].find("nothing changed"), std::string::npos) << log[6];
}

// The log says what every frame changed, the commands of groups and of the
// signal generator included.
TEST(DeviceEmulatorTest, TheLogTellsWhatEachCommandChanged)
{
    LoggedDevice device("RACK");
    RawClient client(device.emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    const struct {
        uint8_t command;
        Bytes params;
        const char* changes;
    } cases[] = {
        {3, {0, 2, 1}, "233 00 -> 04"},
        {3, {1, 5, 1}, "1098 00 -> 20"},
        {4, {2, 1, 0x02, 0x58}, "68 00 -> 02"},
        {36, {1, 1, 30, 7, 0}, "64..66 00 00 00 -> 01 01 1E"},
        {36, {1, 1, 30, 7, 0}, "nothing changed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        Bytes params = c.params;
        params.resize(8, 0);
        client.Send(Frame(c.command, params));
        EXPECT_EQ(client.Receive().size(), 5u);
        const std::vector<std::string> log = device.Log();
        ASSERT_FALSE(log.empty());
        EXPECT_NE(log.back().find(c.changes), std::string::npos) << log.back();
    }
    const std::vector<std::string> log = device.Log();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_NE(log[2].find("72 00 -> 58"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("93 00 -> 07"), std::string::npos) << log[3];
}

// The usage lock of a device that has one: its settings in, its record out,
// its bits in the status row, lifted only by the password it was set with.
TEST(DeviceEmulatorTest, AUsageLockTakesItsSettingsAndLiftsOnTheRightPassword)
{
    DeviceEmulator emulator(EmulatedIdentity{.address = 3});
    emulator.SetUsageLock(0, EmulatedUsageLock{.present = true});
    std::array<uint8_t, 64> status{};
    status[61] = 0x0C;
    emulator.SetStatus(0, status);
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    const auto exchange = [&](uint8_t command, const Bytes& payload) {
        Bytes f{0xF0, 0x90, 3, command};
        f.insert(f.end(), payload.begin(), payload.end());
        f.push_back(0xF7);
        client.Send(f);
        return client.Receive();
    };
    const auto block = [](const std::string& password) {
        Bytes b(password.begin(), password.end());
        b.resize(16, ' ');
        return b;
    };
    Bytes settings{3, 0x00, 10, 0x00, 48};
    const Bytes pass = block("pass");
    settings.insert(settings.end(), pass.begin(), pass.end());
    EXPECT_EQ(exchange(65, settings).size(), 5u);
    EXPECT_EQ(exchange(66, Bytes(8, 0)), (Bytes{0xF0, 0x90, 3, 66, 0x10, 3, 0, 10, 0, 48, 0, 10, 0, 0, 0, 0xF7}));
    EXPECT_EQ(exchange(27, Bytes(8, 0)).at(4 + 61), 0x1C);  // the lock's bits beside the device's own

    const Bytes wrong = exchange(67, block("past"));
    ASSERT_EQ(wrong.size(), 13u);
    EXPECT_EQ(wrong[4], 0);
    EXPECT_EQ(emulator.UsageLock(0).status, kUsageLockActive);
    const Bytes right = exchange(67, block("pass"));
    ASSERT_EQ(right.size(), 13u);
    EXPECT_EQ(right[4], 1);
    EXPECT_EQ(exchange(66, Bytes(8, 0))[4], 0);
    EXPECT_EQ(exchange(27, Bytes(8, 0)).at(4 + 61), 0x0C);
    // The lock's settings are the device's own: nothing of them in its memory.
    EXPECT_EQ(emulator.Memory(0, 0, 192), Bytes(192, 0));
}

TEST(DeviceEmulatorTest, SettingsCommandsChangeTheSettingsMemory)
{
    const struct {
        uint8_t command;
        Bytes params;
        uint32_t address;
        Bytes memory;
    } cases[] = {
        {19, {1}, 92, {1}},
        {19, {0}, 92, {0}},
        {23, {10, 0, 0, 5, 1}, 25, {1, 10, 0, 0, 5}},
        {24, {255, 255, 0, 0}, 30, {255, 255, 0, 0}},
        {25, {10, 0, 0, 1}, 34, {10, 0, 0, 1}},
    };
    DeviceEmulator emulator(EmulatedIdentity{.address = 1});
    RawClient client(emulator.StartTcp());
    ASSERT_TRUE(client.Connected());
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.command));
        Bytes params = c.params;
        params.resize(8, 0);
        client.Send(Frame(c.command, params));
        EXPECT_EQ(client.Receive().size(), 5u);
        EXPECT_EQ(emulator.Memory(0, c.address, c.memory.size()), c.memory);
    }
    // Command 22 answers the address in use: the one the settings hold.
    client.Send(Frame(22));
    const Bytes reply = client.Receive();
    ASSERT_EQ(reply.size(), 17u);
    EXPECT_EQ(Bytes(reply.begin() + 4, reply.begin() + 16), (Bytes{10, 0, 0, 5, 255, 255, 0, 0, 10, 0, 0, 1}));
}

} // namespace
} // namespace olvo::test
