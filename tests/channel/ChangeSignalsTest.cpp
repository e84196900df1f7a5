// What a listener hears of a user's edit, in the device's own terms: which
// channel's block, EQ or FIR changed, once per channel and edit, however many
// fields the edit wrote.

#include "channel/EqFixture.h"

#include "support/SessionTestAccess.h"

#include <QSignalSpy>

#include <functional>
#include <string>
#include <vector>

namespace olvo::test {
namespace {

// Records each block, EQ and FIR signal of the session in the order it arrives, as "kind
// slot/channel", so a test can compare the whole list a listener heard.
class ChangeSignalsTest : public EqFixture {
protected:
    ChangeSignalsTest()
    {
        WithEmulator();
        // Every edit below goes through this editor, which is why the signals name channel 5, and
        // channel 7 too once the channels are linked.
        OpenEditor(5);
        // Builds one listener per kind; what points at a string literal, which outlives the
        // connections.
        const auto note = [this](const char* what) {
            return [this, what](int slot, int channel) {
                heard.push_back(std::string(what) + " " + std::to_string(slot) + "/" + std::to_string(channel));
            };
        };
        QObject::connect(&session, &DeviceSession::ChannelBlockChanged, note("block"));
        QObject::connect(&session, &DeviceSession::ChannelEqChanged, note("eq"));
        QObject::connect(&session, &DeviceSession::ChannelFirChanged, note("fir"));
    }

    std::vector<std::string> heard;
};

TEST_F(ChangeSignalsTest, AnEditIsHeardOncePerChannelWhateverItWrote)
{
    using Heard = std::vector<std::string>;
    // A fields value of -1 leaves the field-signal count unchecked.
    struct Case {
        const char* name;
        std::function<void()> edit;
        Heard heard;
        int fields;  // field signals of the edit, for comparison
    };
    // The cases run in order on one session. The link made in the second case stays for the later
    // ones, so they expect channels 5 and 7. The FIR case then clears both link words and hears
    // channel 5 alone.
    const Case cases[] = {
        {"a gain edit: two bytes, one block", [&] { handlers.GainFaderMoved(kSlot, 12, 150); }, {"block 3/5"}, 2},
        {"a linked gain edit: each linked channel once",
         [&] {
             Link({5, 7});
             // Cleared after linking, so only the gain edit's signals are counted.
             heard.clear();
             handlers.GainFaderMoved(kSlot, 12, 90);
         },
         {"block 3/5", "block 3/7"}, 4},
        {"a mute is a block", [&] { handlers.MuteButtonClick(kSlot, 12); }, {"block 3/5", "block 3/7"}, -1},
        {"a delay typed: three bytes, one block", [&] { handlers.DelayTyped(kSlot, "2.5"); },
         {"block 3/5", "block 3/7"}, -1},
        {"an EQ band edit", [&] { eqHandlers.GainTyped(kSlot, 2, "4"); }, {"eq 3/5", "eq 3/7"}, -1},
        {"an EQ bypass", [&] { eqHandlers.OutputEqBypassClick(kSlot); }, {"eq 3/5", "eq 3/7"}, -1},
        {"a FIR designed and uploaded",
         [&] {
             for (int c : {5, 7}) {
                 session.SetWorkWord(kSlot, WorkWord::ChannelLink, c, 0);
             }
             // A low pass at 2000 Hz for output 2.
             Set(param::OutputFirXoverKind, 1, 0);
             // High and low bytes of the frequency: 0x07D0 is 2000.
             SetCell(param::OutputFirXoverFreqA, 1, 0, 0x07);
             SetCell(param::OutputFirXoverFreqA, 1, 1, 0xD0);
             Set(param::OutputFirXoverParam2, 1, 3);
             heard.clear();
             eqHandlers.OutXoverModeItemSelected(kSlot, 2);
         },
         {"eq 3/5", "fir 3/5"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard.clear();
        // A new spy for each case counts only this edit's field signals, for example two for the
        // two gain bytes against a single block signal.
        QSignalSpy fields(&session, &DeviceSession::ParameterFieldChanged);
        c.edit();
        EXPECT_EQ(heard, c.heard);
        if (c.fields >= 0) {
            EXPECT_EQ(fields.count(), c.fields);
        }
    }
}

TEST_F(ChangeSignalsTest, AListenerFindsTheWholeChangeInTheImage)
{
    // The block signal comes after both bytes of the gain are in.
    std::vector<int> gains;
    QObject::connect(&session, &DeviceSession::ChannelBlockChanged, [&](int, int channel) {
        // channel - 4 gives the output's index, channel 5 being output 1; the word read here must
        // already hold both new bytes.
        gains.push_back(session.Parameters(kSlot).Word(param::OutputGainHigh, param::OutputGainLow, 0, channel - 4));
    });
    handlers.GainFaderMoved(kSlot, 12, 256);  // 0x200 + 420: both bytes change
    EXPECT_EQ(gains, std::vector<int>{256 + kGainValueOffset});
}

} // namespace
} // namespace olvo::test
