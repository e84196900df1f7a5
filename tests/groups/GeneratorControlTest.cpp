// The generator's control headless: the five bytes every change sends with
// the generator command, the changes that send nothing, and the signal the
// window switched on stopped again when it closes.

#include "groups/GeneratorControl.h"
#include "groups/GroupFixture.h"

namespace olvo::test {
namespace {

// Both devices start with generator type 1 and an output mask covering their inputs: 15 for the
// 4-input slot 1 and 3 for the 2-input slot 2. The control then serves slot 1, so SetBytes(1, ...)
// sets what each change starts from.
class GeneratorControlTest : public GroupFixture {
protected:
    GeneratorControlTest()
    {
        for (int slot : {1, 2}) {
            DeviceSettings& s = Access(context.session).Images().Settings(slot);
            s.At(SettingsFieldId::GeneratorType) = 1;
            s.At(SettingsFieldId::GeneratorOutputMask) = slot == 1 ? 15 : 3;
        }
        generator.Serve(1);
    }
    void SetBytes(int slot, GeneratorBytes b)
    {
        DeviceSettings& s = Access(context.session).Images().Settings(slot);
        // Writes one GeneratorBytes into the five settings fields in the order the command carries
        // them: enable, type, level, mask, mode.
        s.At(SettingsFieldId::GeneratorOn) = b.enable;
        s.At(SettingsFieldId::GeneratorType) = b.type;
        s.At(SettingsFieldId::GeneratorLevel) = b.level;
        s.At(SettingsFieldId::GeneratorOutputMask) = b.mask;
        s.At(SettingsFieldId::GeneratorInjection) = b.mode;
    }
    // The generator commands sent, as their first five parameter bytes.
    std::vector<GeneratorBytes> Commands()
    {
        std::vector<GeneratorBytes> out;
        for (const Request& r : requester.requests) {
            // Every request must be the generator command with parameters 5 to 7 zero, so only the
            // first five bytes carry anything.
            EXPECT_EQ(r.command, kCmdGenerator);
            EXPECT_EQ(r.params[5] | r.params[6] | r.params[7], 0);
            out.push_back({r.params[0], r.params[1], r.params[2], r.params[3], r.params[4]});
        }
        // Draining the fake requester makes the next call see only newer requests.
        requester.requests.clear();
        return out;
    }

    GeneratorControl generator{context.session};
};

TEST_F(GeneratorControlTest, EveryChangeSendsAllFiveBytesAsTheImageHoldsThem)
{
    struct Case {
        const char* name;
        GeneratorBytes before;
        std::function<void(GeneratorControl&)> change;
        std::vector<GeneratorBytes> sent;  // empty: nothing sent, nothing changed
    };
    // Worked cases: channel 1 flips bit 0x02, so 0xA5 becomes 0xA7. A typed dBu value becomes a
    // level code of dBu plus 30, held within 0..40 and rounded down, so 15 gives 40, -45 gives 0
    // and -20,5 gives 9.
    const Case cases[] = {
        {"enable", {0, 1, 10, 15, 0}, [](GeneratorControl& g) { g.ToggleEnable(); }, {{1, 1, 10, 15, 0}}},
        {"disable", {1, 0, 10, 15, 0}, [](GeneratorControl& g) { g.ToggleEnable(); }, {{0, 0, 10, 15, 0}}},
        {"an unknown enable byte switches off", {7, 0, 10, 15, 0}, [](GeneratorControl& g) { g.ToggleEnable(); },
         {{0, 0, 10, 15, 0}}},
        {"a channel changes its own bit only", {0, 1, 0, 0xA5, 0}, [](GeneratorControl& g) { g.ToggleChannel(1); },
         {{0, 1, 0, 0xA7, 0}}},
        {"white noise", {0, 1, 0, 15, 0}, [](GeneratorControl& g) { g.SelectType(0); }, {{0, 0, 0, 15, 0}}},
        {"the type already set sends nothing", {0, 1, 0, 15, 0}, [](GeneratorControl& g) { g.SelectType(1); }, {}},
        {"the mode already set sends nothing", {0, 1, 0, 15, 0}, [](GeneratorControl& g) { g.SelectMode(0); }, {}},
        {"a device's own type and mode travel as they are", {0, 4, 0, 15, 2},
         [](GeneratorControl& g) { g.SetLevelCode(40); }, {{0, 4, 40, 15, 2}}},
        {"fader", {1, 1, 0, 15, 0}, [](GeneratorControl& g) { g.SetLevelCode(25); }, {{1, 1, 25, 15, 0}}},
        {"typed 15 dBu", {0, 1, 0, 15, 0}, [](GeneratorControl& g) { g.SetLevelText(QStringLiteral("15")); },
         {{0, 1, 40, 15, 0}}},
        {"typed -45 dBu", {0, 1, 20, 15, 0}, [](GeneratorControl& g) { g.SetLevelText(QStringLiteral("-45")); },
         {{0, 1, 0, 15, 0}}},
        {"typed -20.5 dBu takes the lower level", {0, 1, 20, 15, 0},
         [](GeneratorControl& g) { g.SetLevelText(QStringLiteral("-20,5")); }, {{0, 1, 9, 15, 0}}},
        {"typed letters", {0, 1, 20, 15, 0}, [](GeneratorControl& g) { EXPECT_FALSE(g.SetLevelText(QStringLiteral("ab"))); },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBytes(1, c.before);
        // Clearing here limits each case's check to the one change it makes.
        requester.requests.clear();
        c.change(generator);
        const std::vector<GeneratorBytes> sent = Commands();
        EXPECT_EQ(sent, c.sent);
        // The control's bytes must equal the last ones sent, or stay as set when nothing was sent.
        EXPECT_EQ(generator.Bytes(), sent.empty() ? c.before : sent.back());
    }
}

TEST_F(GeneratorControlTest, ClosingTheWindowOrTheProgramStopsTheSignalsItStarted)
{
    SetBytes(2, {1, 0, 5, 3, 0});  // running before the window came: not the window's
    generator.ToggleEnable();      // device 1 on
    generator.Serve(2);            // switched to device 2: device 1 keeps sounding
    EXPECT_EQ(context.session.Settings(1).At(SettingsFieldId::GeneratorOn), 1);
    // Discards the enable request so that the close's requests stand alone.
    Commands();

    // Close stops only what the control switched on: one request to slot 1 with enable 0, while
    // slot 2 keeps sounding.
    generator.Close();
    EXPECT_EQ(requester.SlotsSent(kCmdGenerator), (std::vector<int>{1}));
    EXPECT_EQ(Commands(), (std::vector<GeneratorBytes>{{0, 1, 0, 15, 0}}));
    EXPECT_EQ(context.session.Settings(2).At(SettingsFieldId::GeneratorOn), 1);
    // Device 0 means the control serves no device after closing.
    EXPECT_EQ(generator.Device(), 0);

    // Switched on and off again by the user: nothing left to stop.
    generator.Serve(1);
    generator.ToggleEnable();
    generator.ToggleEnable();
    Commands();
    // The user switched the signal on and then off, so no running signal of the control's is left,
    // and StopStarted sends nothing.
    generator.StopStarted();
    EXPECT_TRUE(Commands().empty());

    // The program's exit with the window still open.
    generator.ToggleEnable();
    Commands();
    // With the signal on, StopStarted sends the same stop request that Close sent.
    generator.StopStarted();
    EXPECT_EQ(Commands(), (std::vector<GeneratorBytes>{{0, 1, 0, 15, 0}}));
}

} // namespace
} // namespace olvo::test
