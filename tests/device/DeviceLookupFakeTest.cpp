// The serial lookups against a fake port and the shared fake request
// routine: which ports are opened, which requests go out, what the device
// record is left with.
#include "device/DeviceLookup.h"

#include "device/DeviceTable.h"
#include "support/FakeRequester.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace olvo {
namespace {

// Opens the COM numbers it lists; on each the looked-for device answers or
// not, as the test says (a port with no answer fails the identify).
class FakePort final : public LookupPort {
public:
    FakePort(test::FakeRequester& requester, int slot) : requester_(requester), slot_(slot) {}

    std::map<int, bool> ports;  // COM number -> the device answers there
    std::vector<std::string> log;
    bool open = false;

    bool IsConnected() const override { return open; }
    int Connect(const QString& comName, int32_t) override
    {
        const int n = comName.mid(3).toInt();
        const auto it = ports.find(n);
        if (it == ports.end()) {
            return -1;
        }
        log.push_back("open " + std::to_string(n));
        open = true;
        if (it->second) {
            requester_.failing.erase(slot_);
        } else {
            requester_.failing.insert(slot_);
        }
        return 0;
    }
    void Disconnect() override
    {
        log.push_back("close");
        open = false;
    }

private:
    test::FakeRequester& requester_;
    int slot_;
};

class DeviceLookupFakeTest : public ::testing::Test {
protected:
    static constexpr int kSlot = 2;

    DeviceLookupFakeTest()
    {
        devices[kSlot].Present = true;
        devices[kSlot].Active = true;  // as the connect does before the lookup
    }

    std::vector<uint8_t> Commands() const
    {
        std::vector<uint8_t> out;
        for (const test::Request& r : requester.requests) {
            out.push_back(r.command);
        }
        return out;
    }

    DeviceTable devices;
    test::FakeRequester requester{devices};
    FakePort port{requester, kSlot};
    int16_t lastStatus = 99;
    LookupSetup setup{requester, devices, port, lastStatus};
};

TEST_F(DeviceLookupFakeTest, UsbLookupSkipsTheBusPortAndStopsAtTheFirstAnswer)
{
    devices[kSlot].Link = LinkType::Usb;
    devices[9] = devices[kSlot];
    devices[9].Link = LinkType::Rs485;
    devices[9].ComPort = 2;  // an open bus
    port.ports = {{2, true}, {3, false}, {5, true}, {6, true}};

    EXPECT_EQ(FindUsbDevice(setup, kSlot), 5);
    EXPECT_EQ(port.log, (std::vector<std::string>{"open 3", "close", "open 5", "close"}));
    EXPECT_EQ(Commands(), (std::vector<uint8_t>{kCmdIdentify, kCmdIdentify, kCmdLinkHandshake}));
    EXPECT_FALSE(devices[kSlot].Active);
    EXPECT_EQ(devices[kSlot].ComPort, 5);
    EXPECT_EQ(lastStatus, 0);
}

TEST_F(DeviceLookupFakeTest, Rs485LookupWithoutAnswerLeavesNoPortAndNeverTouchesTheUsbPort)
{
    devices[kSlot].Link = LinkType::Rs485;
    devices[7].Present = true;
    devices[7].Active = true;
    devices[7].Link = LinkType::Usb;
    devices[7].ComPort = 4;
    port.ports = {{1, false}, {4, true}};

    EXPECT_EQ(FindRs485Device(setup, kSlot), 0);
    EXPECT_EQ(port.log, (std::vector<std::string>{"open 1", "close"}));
    EXPECT_EQ(devices[kSlot].ComPort, 0);
    EXPECT_EQ(lastStatus, 99) << "no handshake was made";
}

} // namespace
} // namespace olvo
