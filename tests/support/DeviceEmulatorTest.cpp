// The emulator on its own, over a plain socket: reply lengths and contents
// per command, so that link tests can trust what it answers.
#include "support/DeviceEmulator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

} // namespace
} // namespace olvo::test
