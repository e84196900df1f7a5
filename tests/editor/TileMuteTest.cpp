// A mute click on a device tile goes through the editor's channel commands:
// linked channels follow with the same commands the
// editor sends, and the open editor shows the result.

#include "EditorEmulatorFixture.h"

#include "controls/Buttons.h"
#include "devicelist/DeviceTiles.h"
#include "devicelist/FrmDevice.h"
#include "support/ShellAround.h"
#include "support/SessionTestAccess.h"

#include <QMdiArea>

namespace olvo::test {
namespace {

class TileMute : public EditorEmulatorFixture {
protected:
    test::ShellAround shellHooks;
    QMdiArea area;
    DeviceTiles tiles{context, shellHooks, host.Handlers(), &area};
};

TEST_F(TileMute, LinkedChannelsFollowWithTheEditorsCommands)
{
    AddDevice(kSlot, 4);
    tiles.OpenDeviceTile(kSlot);
    test::Access(context.session).Devices()[kSlot].Active = true;  // the tile opens it off line
    host.Open(kSlot);
    FrmEditDevice& e = *host.Window();
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 4, 1);
    context.session.SetWorkWord(kSlot, WorkWord::ChannelLink, 6, 1);
    TakeFrames();

    tiles.Tile(kSlot)->ImgMuteClick(4);
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(3, {1, 0, 1}), Frame(3, {1, 2, 1})}));
    EXPECT_EQ(context.session.Parameters(kSlot)[param::OutputMuteMask.record] & 0b101, 0b101);
    EXPECT_EQ(e.UCBtnMute[4]->myStatus(), 1);
    EXPECT_EQ(e.UCBtnMute[6]->myStatus(), 1);

    tiles.Tile(kSlot)->ImgMuteClick(6);  // unmutes both again
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(3, {1, 2, 0}), Frame(3, {1, 0, 0})}));
    EXPECT_EQ(context.session.Parameters(kSlot)[param::OutputMuteMask.record] & 0b101, 0);
}

} // namespace
} // namespace olvo::test
