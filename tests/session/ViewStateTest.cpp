// What the windows show of a device, kept apart from what it holds: one
// owner with its own signals, no request and no curve for any of it, and the
// words a file carries kept where the file finds them.

#include "session/ViewState.h"
#include "support/CurveSizing.h"

#include "device/ProgramSettings.h"
#include "session/DeviceSession.h"
#include "support/FakeRequester.h"
#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace olvo {
namespace {

// The slot every test here fills; the slot after it, kSlot + 1, is left empty and used to show
// that view state is kept per device.
constexpr int kSlot = 6;

class ViewStateTest : public ::testing::Test {
protected:
    ViewStateTest()
    {
        // The constructor makes slot kSlot a present, active device with model code 4 and sizes
        // the curves of every one of its channels, so later curve recomputes for the slot have
        // storage to work on.
        test::Attach(fake, session);
        DeviceRecord& d = test::Access(session).Devices()[kSlot];
        d.Present = d.Active = true;
        d.ModelCode = 4;
        test::SizeAllChannels(test::Access(session).Curves(), kSlot, true);
    }

    ProgramSettings settings;
    test::FakeRequester fake;
    // Members are built in the order declared: settings and fake must exist before session takes
    // their addresses, and view is built on session, so it must come after it.
    DeviceSession session{DeviceSessionSetup{.settings = &settings, .requester = &fake}};
    ViewState view{session};
};

TEST_F(ViewStateTest, APageIsItsChannelAndTheRoutingPageKeepsTheLastChannel)
{
    // A fresh device starts on the routing page with no channel shown.
    EXPECT_EQ(view.EditorPage(kSlot), kRoutingPageIndex);
    EXPECT_EQ(view.EditorChannel(kSlot), kNoEditorChannel);
    QSignalSpy pages(&view, &ViewState::EditorPageChanged);
    QSignalSpy channels(&view, &ViewState::EditorChannelChanged);
    // Page 5 makes channel 5 the shown channel; page 13 leaves the channel at 5; returning to page
    // 5 changes nothing. That gives three page signals but only one channel signal.
    view.SetEditorPage(kSlot, 5);
    view.SetEditorPage(kSlot, 13);
    view.SetEditorPage(kSlot, 5);
    EXPECT_EQ(view.EditorPage(kSlot), 5);
    EXPECT_EQ(view.EditorChannel(kSlot), 5);
    EXPECT_EQ(pages.count(), 3);
    EXPECT_EQ(channels.count(), 1) << "the level page leaves channel 5 the shown channel";
    EXPECT_EQ(view.EditorChannel(kSlot + 1), kNoEditorChannel) << "each device has its own";

    // A device that leaves its slot takes its channel along.
    session.ClearDevice(kSlot);
    // After ClearDevice the slot reads back as having no channel, with no call on the view.
    EXPECT_EQ(view.EditorChannel(kSlot), kNoEditorChannel);
}

TEST_F(ViewStateTest, ViewChangesSendNothingAndBuildNoCurve)
{
    // Curves are built before the spies exist, so the zero count below measures only what the view
    // calls themselves build.
    for (int c = 0; c < kMaxChannels; ++c) {
        session.RecomputeChannelCurves(kSlot, c);
    }
    QSignalSpy curves(&session, &DeviceSession::ChannelCurvesChanged);
    QSignalSpy replaced(&session, &DeviceSession::ImageReplaced);
    QSignalSpy cursors(&view, &ViewState::CursorModeChanged);
    QSignalSpy open(&view, &ViewState::InputEqOpenChanged);
    QSignalSpy traces(&view, &ViewState::TracesChanged);
    // These four calls change only what the windows show; none of them should touch the device
    // image, request anything or recompute a curve.
    view.SetEditorPage(kSlot, 2);
    view.SetCursorMode(kSlot, 2, 1);
    view.SetInputEqOpen(kSlot, 2, true);
    view.ToggleTrace(kSlot, 0, 2);
    EXPECT_EQ(curves.count(), 0);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_TRUE(fake.requests.empty());
    EXPECT_EQ(cursors.count(), 1);
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(traces.count(), 1);
    EXPECT_EQ(view.CursorMode(kSlot, 2), 1);
    EXPECT_TRUE(view.InputEqOpen(kSlot, 2));
    // ToggleTrace switched input 2 of trace 0 from off to on.
    EXPECT_EQ(view.Trace(kSlot, 0, 2), 1);
    EXPECT_EQ(view.Trace(kSlot, kSumTrace, 1), 1) << "the SUM trace is on by default";
    EXPECT_EQ(view.Trace(kSlot, 0, 9), 0) << "no such input";
}

TEST_F(ViewStateTest, TheWordsAFileCarriesAreInTheWorkRecordAndComeBackWithIt)
{
    // The view setters write straight into the session's work record, as the two checks below read
    // back.
    view.SetCursorMode(kSlot, 9, 1);
    view.SetInputEqOpen(kSlot, 1, true);
    EXPECT_EQ(session.Work(kSlot).ChannelCursorWords[9], 1);
    EXPECT_EQ(session.Work(kSlot).InputEqWords[1], 1);

    // A record loaded from a file brings its own.
    DeviceWorkRecord loaded = session.Work(kSlot);
    loaded.ChannelCursorWords[9] = 0;
    loaded.ChannelCursorWords[4] = 1;
    loaded.InputEqWords[1] = 0;
    // Replacing the images from a file swaps in the loaded record, and the view then reads that
    // record's words: cursor 9 off, cursor 4 on, input EQ 1 closed.
    session.ReplaceImages(kSlot, kFromFile, ImageSet{.work = loaded});
    EXPECT_EQ(view.CursorMode(kSlot, 9), 0);
    EXPECT_EQ(view.CursorMode(kSlot, 4), 1);
    EXPECT_FALSE(view.InputEqOpen(kSlot, 1));
}

} // namespace
} // namespace olvo
