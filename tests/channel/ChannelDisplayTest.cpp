// What the channel commands show on the editor's views, with the device off
// line (nothing is sent): the editor closed, open on the channel, on another
// channel, on another device; the texts of every block; the phase check's
// labels; what a tile hears of a mute.

#include "channel/ChannelFixture.h"

#include "device/StartupTables.h"
#include "support/SessionTestAccess.h"

namespace olvo::test {
namespace {

using Calls = std::vector<std::string>;

class ChannelDisplayTest : public ChannelFixture {
protected:
    Calls Shown(const std::function<void()>& run)
    {
        display.view.calls.clear();
        run();
        return display.view.calls;
    }
    // What the binding draws of one block of the channel.
    void Show(ChannelShow what, int channel)
    {
        binding->Redraw(kSlot, what, channel);
    }
};

TEST_F(ChannelDisplayTest, TheEditorShowsAChannelsValuesOnlyWhereItShowsThem)
{
    // The mute is set before any case configures the editor, so the tile entry checked here comes
    // from the mute alone.
    Set(param::InputMuteMask, 0, 0x04);
    EXPECT_EQ(display.tiles, Calls{"3 2 1"}) << "the tile shows the mute whatever the editor does";
    Set(param::InputPolarityMask, 0, 0x04);
    // Channel 2's gain goes in as a high and a low byte, 0x01 and 0xC2, which is 450 as one value.
    Set(param::InputGainHigh, 2, 0x01);
    Set(param::InputGainLow, 2, 0xC2);
    // Image-only writes change the settings the session holds without sending anything.
    session.SetSettingsByte(kSlot, SettingsFieldId::InputGroupGainHigh, 2, 0x02, WriteMode::ImageOnly);
    session.SetSettingsByte(kSlot, SettingsFieldId::InputGroupGainLow, 2, 0x7B, WriteMode::ImageOnly);  // 635
    // Redraws the four blocks of channel 2 in a fixed order; each expected call list follows that
    // order.
    auto applyAll = [&] {
        Show(ChannelShow::Mute, 2);
        Show(ChannelShow::Polarity, 2);
        Show(ChannelShow::Gain, 2);
        Show(ChannelShow::GroupGain, 2);
    };
    // shownSlot is the device the display is set to show, and page is the editor page opened for
    // kSlot.
    struct Case {
        const char* name;
        int shownSlot;
        int page;
        Calls calls;
    };
    // The closed and other-device cases expect no calls at all. Only the case whose page is
    // channel 2 gets the polarity button, the channel-12 fader and mute, and the group label's
    // visibility.
    const Case cases[] = {
        {"editor closed", 0, 2, {}},
        {"editor on the channel", kSlot, 2,
         {"block 2 1", "button Mute 2 1 MUTE", "button Mute 12 1 MUTE", "button Polarity 0 1 INV",
          "fader Gain 12 30 -15", "fader Gain 2 30 -15", "grouplabel 2 +3.5dB", "grouplabel visible 1",
          "grouplabel 12 +3.5dB"}},
        {"editor on another channel", kSlot, 5,
         {"block 2 1", "button Mute 2 1 MUTE", "fader Gain 2 30 -15", "grouplabel 2 +3.5dB"}},
        {"editor on another device", 4, 2, {}},
    };
    for (const Case& c : cases) {
        // Each case sets both the shown device and the editor page before drawing.
        display.shownSlot = c.shownSlot;
        view.SetEditorPage(kSlot, c.page);
        EXPECT_EQ(Shown(applyAll), c.calls) << c.name;
    }
}

TEST_F(ChannelDisplayTest, TheChannelPageFaderFollowsTheEditorsChannel)
{
    OpenEditor(5);
    Set(param::OutputGainHigh, 1, 0x02);
    Set(param::OutputGainLow, 1, 0x3A);  // 570: -3.0 dB
    // With the editor on channel 5, a gain change on channel 12 draws its own fader and then the
    // editor's fader at 5, both with the same position and text.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Gain, 12); }), (Calls{"fader Gain 12 150 -3", "fader Gain 5 150 -3"}));
    // With no editor channel, gain and mute draw nothing, and a group-gain redraw only hides the
    // group label.
    view.SetEditorChannel(kSlot, kNoEditorChannel);
    EXPECT_TRUE(Shown([&] { Show(ChannelShow::Gain, 12); }).empty());
    EXPECT_TRUE(Shown([&] { Show(ChannelShow::Mute, 12); }).empty());
    EXPECT_TRUE(Shown([&] { Show(ChannelShow::GroupGain, 4); }) == Calls{"grouplabel visible 0"});
}

TEST_F(ChannelDisplayTest, BlockTextsComeFromTheirTablesAndAValueOutsideATableShowsNoText)
{
    OpenEditor(1);
    // Gate: threshold code 40 lies outside the seven-entry table.
    Set(param::InputGateThreshold, 1, 40);
    Set(param::InputGateTimeA, 1, 5);
    // These two time bytes end up as the second and third gate faders, with positions 12 and 5.
    Set(param::InputGateTimeB, 1, 0x8C);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Gate, 1); }),
              (Calls{"button GateBypass 0 0 OFF", "fader Gate 0 40 ", "fader Gate 1 12 30", "fader Gate 2 5 6"}));
    Set(param::InputGateThreshold, 1, 6);
    // Index 1 is the threshold fader, right after the bypass button; code 6 lies inside the table
    // and so gets a text.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Gate, 1); })[1], "fader Gate 0 6 -45");

    // Loudness: an unknown speed lights SLOW.
    Set(param::InputLoudness1, 1, 0x32);
    Set(param::InputLoudness2, 1, 100);
    // With the three loudness bytes set, only SLOW of the three speed buttons is lit.
    Set(param::InputLoudness4, 1, 3);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Loudness, 1); }),
              (Calls{"button LoudnessBypass 0 1 ON", "button LoudnessSpeed 0 1 SLOW", "button LoudnessSpeed 1 0 MID",
                     "button LoudnessSpeed 2 0 FAST", "fader Loudness 0 50 5", "fader Loudness 1 100 10"}));

    // Compressor: fader positions are the steps the faders report.
    Set(param::InputCompThreshold, 1, 90);
    Set(param::InputCompRatio, 1, 12);
    // The attack byte carries its high bit set; the expected call shows a position of 19, not 28.
    Set(param::InputCompAttack, 1, 0x80 | 28);
    Set(param::InputCompRelease, 1, 2);
    Set(param::InputCompByte5, 1, 50);
    Set(param::InputCompMakeup, 1, 35);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Compressor, 1); }),
              (Calls{"button CompBypass 0 0 OFF", "fader Compressor 0 40 -2", "fader Compressor 1 2 4:1",
                     "fader Compressor 2 50 50", "fader Compressor 3 19 700", "fader Compressor 4 12 10",
                     "fader Compressor 5 35 3.5"}));
    Set(param::InputCompAttack, 1, 120);
    // Index 4 is the attack fader (bypass, then faders 0 to 3); code 120 shows position 111 and an
    // empty text.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Compressor, 1); })[4], "fader Compressor 3 111 ");

    // Limiter and hard limiter of output 5.
    OpenEditor(5);
    Set(param::OutputLimThreshold, 1, 60);
    Set(param::OutputLimAttack, 1, 10);
    Set(param::OutputLimRelease, 1, 0x14);
    // The limiter draws a volts line between its threshold fader and its attack fader.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Limiter, 5); }),
              (Calls{"button LimiterBypass 0 1 ON", "fader Limiter 0 10 -8", "volts 0.308 V", "fader Limiter 1 11 300",
                     "fader Limiter 2 10 12"}));
    Set(param::OutputLimThreshold, 1, 20);
    // At threshold 20, the volts line alone has no text.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::LimiterVolts, 5); }), Calls{"volts "});
    Set(param::OutputHardLimit, 1, 2);
    Set(param::OutputHardLimitText, 1, 1);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::HardLimiter, 5); }),
              (Calls{"button HardLimitAttack 0 0 ATK: 5ms", "fader HardLimit 0 58 19"}));
    // With PreventClip set, the same hard-limit byte shows an empty attack text and position 56
    // instead of 58.
    session.SetSettingsByte(kSlot, SettingsFieldId::PreventClip, 0, 1, WriteMode::ImageOnly);
    Set(param::OutputHardLimitText, 1, 5);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::HardLimiter, 5); }),
              (Calls{"button HardLimitAttack 0 0 ", "fader HardLimit 0 56 18"}));
    // The stored byte still holds the 2 written above, so only what is drawn changed.
    EXPECT_EQ(Byte(1662 + 1), 2);

    // Input EQ mode: a code without a name shows none.
    Set(param::InputEqMode, 0, 3);
    // Both EQ-mode views get the same name; code 7 leaves both empty.
    EXPECT_EQ(Shown([&] { Show(ChannelShow::EqMode, 0); }), (Calls{"eqmode 0 EqInpMode_3", "eqmode 1 EqInpMode_3"}));
    Set(param::InputEqMode, 0, 7);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::EqMode, 0); }), (Calls{"eqmode 0 ", "eqmode 1 "}));
}

TEST_F(ChannelDisplayTest, ADelayIsShownInTheDevicesUnit)
{
    OpenEditor(0);
    // Coarse 1 and fine 24 show as 1.499 in the starting unit.
    Set(param::InputDelayLow, 0, 1);
    Set(param::InputDelayFine, 0, 24);
    EXPECT_EQ(Shown([&] { Show(ChannelShow::Delay, 0); }),
              (Calls{"delay coarse 1", "delay fine 24", "delay text 1.499"}));
    // Switching to unit 1 redraws both unit buttons (only "m" lit) and the delay text, now 0.509.
    EXPECT_EQ(Shown([&] { handlers.DelayUnitClick(kSlot, 1); }),
              (Calls{"button DelayUnit 0 0 ms", "button DelayUnit 1 1 m", "delay text 0.509"}));
    // Clicking the unit that is already chosen draws nothing.
    EXPECT_TRUE(Shown([&] { handlers.DelayUnitClick(kSlot, 1); }).empty());
}

TEST_F(ChannelDisplayTest, MutingAnInputReachesItsGroupWindows)
{
    // A group window listens for its members' block changes.
    GroupTable& groups = test::Access(session).Groups().Table();
    for (int g : {4, 1, 6}) {
        // Each of groups 4, 1 and 6 gets input 2 of kSlot as a member (index kSlot * 4 + 2), but
        // only 4 and 1 are marked used.
        groups.groups[static_cast<size_t>(g)].members[kSlot * 4 + 2] = -1;
        groups.groups[static_cast<size_t>(g)].used = g == 6 ? 0 : 1;
    }
    std::vector<int> refreshed;
    // The listener records the groups that GroupsOfInput returns for the channel whose block
    // changed.
    QObject::connect(&session, &DeviceSession::ChannelBlockChanged, &session, [&](int slot, int channel) {
        for (int g : session.Groups().GroupsOfInput(slot, channel)) {
            refreshed.push_back(g);
        }
    });
    handlers.BlockMuteClick(kSlot, 2);
    // The result comes back ascending and leaves out unused group 6.
    EXPECT_EQ(refreshed, (std::vector<int>{1, 4}));
    refreshed.clear();
    // Input 6 belongs to no group, so nothing is refreshed.
    handlers.BlockMuteClick(kSlot, 6);
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(ChannelDisplayTest, RoutingPicturesDrawTheModelsCrossingsOncePerEdit)
{
    test::Access(session).Devices()[kSlot].ModelCode = 0;  // two inputs, four outputs
    // Every routing cell is set except cell 31 (output 7, input 3), so setting that one below is a
    // change.
    for (int o = 0; o < 8; ++o) {
        for (int i = 0; i < 4; ++i) {
            if (4 * o + i != 31) {
                SetCell(param::RoutingMatrix, o, i, 0x80);
            }
        }
    }
    SetCell(param::OutputSumMatrix, 7, 7, 0x85);
    OpenEditor(12);
    // The picture lists only inputs 0 and 1 against outputs 0 to 3, as model 0 has them.
    EXPECT_EQ(Shown([&] { SetCell(param::RoutingMatrix, 7, 3, 0x80); }),
              (Calls{"routcell 31 0 1", "routlines 0>0,1>0,0>1,1>1,0>2,1>2,0>3,1>3"}));
    EXPECT_EQ(Shown([&] { SetCell(param::OutputSumMatrix, 1, 0, 0x85); }), (Calls{"sumcell 1 5 1", "sumlines 1>0"}));
    // Many cells of one action: each cell, and the picture once.
    EXPECT_EQ(Shown([&] {
                  // The batch lives until the lambda ends. Each cell draws as it changes, and the
                  // routing lines are drawn once, when the batch goes.
                  const ChangeBatch batch = session.BatchChanges();
                  SetCell(param::RoutingMatrix, 0, 0, 0);
                  SetCell(param::RoutingMatrix, 1, 1, 0);
              }),
              (Calls{"routcell 0 0 0", "routcell 5 0 0", "routlines 1>0,0>1,0>2,1>2,0>3,1>3"}));
}

TEST_F(ChannelDisplayTest, ThePhaseCheckMarksSumsThatMixAnIirCrossover)
{
    OpenEditor(12);
    // Builds the expected text for sum label s. A warned label gets "! " before its name, colour
    // 255, the message key and 14; an unwarned one gets channel colour 4 + s and no key.
    auto label = [](int s, bool warn) {
        const QString name = QStringLiteral("OUT%1").arg(s + 1);
        const uint32_t colour = warn ? 255 : kChannelColours[static_cast<size_t>(4 + s)].Value();
        return QStringLiteral("label %1 %2 %3 %4 %5")
            .arg(s)
            .arg(warn ? QStringLiteral("! ") + name : name)
            .arg(static_cast<int>(colour))
            .arg(warn ? QStringLiteral("Msgphasemismatches") : QString())
            .arg(warn ? 14 : 0)
            .toStdString();
    };
    auto sum = [&](int r, int c) { SetCell(param::OutputSumMatrix, r, c, 0x80); };

    // Outputs 0 and 1 summed into 1, output 0 with a high-pass filter.
    sum(0, 1);
    sum(1, 1);
    // A high-pass slope on output 0 is what makes the sum into 1 mix filter kinds.
    Set(param::OutputHpSlope, 0, 3);
    // The call returns -1 and draws a label for each of the eight outputs, with only label 1
    // warned.
    const Calls labels = Shown([&] { EXPECT_EQ(commands.ShowOutputSumPhase(display.view, kSlot, 0), -1); });
    ASSERT_EQ(labels.size(), 8u);
    EXPECT_EQ(labels[0], label(0, false));
    EXPECT_EQ(labels[1], label(1, true));
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 1), -1);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 2), 0);

    // A warning for output 5 shows one message; the call for 6 adds none.
    commands.WarnOutputSumPhase(kSlot, 5);
    ASSERT_EQ(services.messages.shown.size(), 1);
    EXPECT_EQ(services.messages.shown[0].title, QStringLiteral("OutputSum"));
    EXPECT_EQ(services.messages.shown[0].text, QStringLiteral("Msgphasemismatches"));
    commands.WarnOutputSumPhase(kSlot, 6);
    EXPECT_EQ(services.messages.shown.size(), 1);

    // Both filters bypassed, or modes without IIR sections: no mismatch.
    Set(param::OutputHpSlope, 0, 0);
    Set(param::OutputXoverMode, 1, 2);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 1), 0);
    Set(param::OutputHpSlope, 0, 3);
    Set(param::OutputXoverMode, 0, 1);
    Set(param::OutputHpShape, 1, 3);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 1), 0);
    // Mode 3 counts its own slopes.
    Set(param::OutputXoverMode, 1, 3);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 0), -1);

    // A single member never mismatches.
    SetCell(param::OutputSumMatrix, 0, 1, 0);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 1), 0);

    // Model 3: outputs 0..3 and 4..5 are checked apart.
    test::Access(session).Devices()[kSlot].ModelCode = 3;
    // Outputs 2 and 5 lie in different model-3 groups, so summing them with a slope on output 2 is
    // no mismatch.
    sum(2, 5);
    sum(5, 5);
    Set(param::OutputLpSlope, 2, 4);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 5), 0);
    // Output 4 shares output 5's group, and with its own slope the check for 4 fails.
    sum(4, 5);
    Set(param::OutputLpSlope, 4, 4);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 4), -1);
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 1), 0);

    // Model 2: six outputs in one group.
    test::Access(session).Devices()[kSlot].ModelCode = 2;
    // Under model 2, outputs 2 and 5 share one group, so the sum that passed under model 3 now
    // fails.
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 2), -1);

    // A model without groups is not checked, whatever failed before.
    test::Access(session).Devices()[kSlot].ModelCode = 7;
    EXPECT_EQ(commands.CheckOutputSumPhase(kSlot, 4), 0);
}

} // namespace
} // namespace olvo::test
