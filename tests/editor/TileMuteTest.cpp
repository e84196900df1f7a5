// A mute click on a device tile goes through the channel commands, wired as
// the program wires it: linked channels follow with the same commands the
// editor sends, and the open editor shows the result.

#include "editor/EditorFixture.h"

#include "controls/Buttons.h"
#include "device/DeviceMemory.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "shell/ShellHooks.h"
#include "support/DeviceEmulator.h"

#include <QMdiArea>

namespace olvo::test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr int kSlot = 2;
constexpr uint8_t kAddress = 9;

Bytes Frame(uint8_t command, std::initializer_list<uint8_t> params) { return CommandFrame(kAddress, command, params); }

class TileMute : public EditorFixture {
protected:
    TileMute()
    {
        const uint16_t port = emulator.StartTcp();
        EXPECT_NE(port, 0);
        context.links.ApplySettings(LinkSettings{.deviceTcpPort = port, .portMap = {}});
        context.links.Lan().Initialize(kDeviceSlots);
        EXPECT_EQ(context.links.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), 1000), 0);
        context.links.DeviceAddress[kSlot] = kAddress;
        tiles.muteChannel = [this](int slot, int channel) { host.Handlers().BlockMuteClick(slot, channel); };
    }

    DeviceEmulator emulator{EmulatedIdentity{.address = kAddress, .modelCode = 4}};
    ShellHooks shellHooks;
    QMdiArea area;
    DeviceTiles tiles{context, shellHooks, &area};
};

TEST_F(TileMute, LinkedChannelsFollowWithTheEditorsCommands)
{
    AddDevice(kSlot, 4);
    tiles.OpenDeviceTile(kSlot);
    context.devices[kSlot].Active = true;  // the tile opens it off line
    host.Open(kSlot);
    FrmEditDevice& e = *host.Window();
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 4, 1);
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 6, 1);
    emulator.TakeFrameBytes();

    tiles.Tile(kSlot)->ImgMuteClick(4);
    EXPECT_EQ(emulator.TakeFrameBytes(), (std::vector<Bytes>{Frame(3, {1, 0, 1}), Frame(3, {1, 2, 1})}));
    EXPECT_EQ(context.session.Parameters(kSlot)[param::OutputMuteMask.record] & 0b101, 0b101);
    EXPECT_EQ(e.UCBtnMute[4]->myStatus(), 1);
    EXPECT_EQ(e.UCBtnMute[6]->myStatus(), 1);

    tiles.Tile(kSlot)->ImgMuteClick(6);  // unmutes both again
    EXPECT_EQ(emulator.TakeFrameBytes(), (std::vector<Bytes>{Frame(3, {1, 2, 0}), Frame(3, {1, 0, 0})}));
    EXPECT_EQ(context.session.Parameters(kSlot)[param::OutputMuteMask.record] & 0b101, 0);
}

} // namespace
} // namespace olvo::test
