// The FIR store on the device emulator: the writes of a store to an input,
// to an output and to linked channels, in order, the device's FIR memory
// afterwards, and a link that drops in the middle of a store.

#include "EmulatorFir.h"
#include "channel/ChannelFirTransfer.h"
#include "channel/ChannelFixture.h"
#include "channel/WireSteps.h"
#include "dsp/FirDesign.h"

#include <string>

namespace olvo::test {
namespace {

Steps Coefficients(int channel)
{
    Steps out;
    for (int k = 0; k < 4; ++k) {
        out.push_back("21@" + std::to_string(8192 + 1536 * channel + 384 * k) + "/384");
    }
    return out;
}

Steps Join(std::initializer_list<Steps> parts)
{
    Steps out;
    for (const Steps& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A FIR of `count` taps falling from 0.9 in steps, and its name.
ChannelFir MakeFir(int count, const std::string& name, int latency)
{
    ChannelFir fir;
    for (int t = 0; t < count; ++t) {
        fir.codes[static_cast<size_t>(t)] = EncodeFirTapCode(0.9 - 0.003 * t);
    }
    fir.tapCount = count;
    fir.name = name;
    fir.latency = latency;
    return fir;
}

class FirStore : public ChannelFixture {
protected:
    FirStore() { WithEmulator(); }

    // The device's FIR memory of a channel as codes.
    std::vector<int32_t> DeviceTaps(int channel) { return EmulatorFirTaps(emulator, channel); }
    std::string DeviceText(uint32_t address, size_t length)
    {
        const std::vector<uint8_t> b = emulator.Memory(0, address, length);
        return std::string(b.begin(), b.end());
    }
    std::vector<uint8_t> DeviceBytes(uint32_t address, size_t length) { return emulator.Memory(0, address, length); }
};

TEST_F(FirStore, ToAnInputWritesNameLengthLatencyTapsThenApplies)
{
    Set(param::InputFirStateMask, 0, 0x0F);
    Set(param::InputFirTapsLow, 2, 77);
    const ChannelFir fir = MakeFir(300, "ninechars", 42);
    std::vector<std::pair<int, int>> progress;
    const FirStoreResult result =
        StoreChannelFir(session, kSlot, 1, fir, [&](int value, int maximum) { progress.emplace_back(value, maximum); });
    ASSERT_TRUE(result.Ok());
    EXPECT_EQ(Describe(TakeFrames()),
              Join({{"21@917/16", "21@893/8", "21@965/9"}, Coefficients(1), {"16 0 1 0 0 0 0 0 0"}}));
    EXPECT_EQ(progress.back(), std::make_pair(5, 5));

    EXPECT_EQ(DeviceText(917, 16), "ninechars       ");
    // High bytes of the four inputs, then their low bytes: 300 = 1, 44.
    EXPECT_EQ(DeviceBytes(893, 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 44, 77, 0}));
    // The latency, and the stored input's option bit cleared.
    EXPECT_EQ(DeviceBytes(965, 9), (std::vector<uint8_t>{0, 0, 0, 0, 0, 42, 0, 0, 0x0D}));
    const std::vector<int32_t> taps = DeviceTaps(1);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        ASSERT_EQ(taps[static_cast<size_t>(t)], t < 300 ? EncodeFirTapCode(0.9 - 0.003 * t) : 0) << t;
    }
    // The image holds what the device holds; the editor's name has no blanks.
    EXPECT_EQ(session.Work(kSlot).FirNames[1], "ninechars");
    EXPECT_EQ(session.Work(kSlot).FirTap(299, 1), taps[299]);
    EXPECT_EQ(Byte(param::InputFirStateMask.record), 0x0D);
}

TEST_F(FirStore, ToAnOutputWritesTheDesignFieldsAndTakesTypeFourInTheIirMode)
{
    ChannelFir fir = MakeFir(512, "Band Pass", 255);
    fir.design = OutputFirDesign{2, 2000, 250, 59, 1};
    Set(param::OutputXoverMode, 3, 2);
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 7, fir).Ok());
    EXPECT_EQ(Describe(TakeFrames()),
              Join({{"21@1615/16", "21@1551/16", "21@1715/1", "21@1726/2", "21@1742/2", "21@1755/1", "21@1763/1",
                     "21@1695/17"},
                    Coefficients(7),
                    {"16 1 3 0 0 0 0 0 0"}}));
    EXPECT_EQ(DeviceText(1615, 16), "Band Pass       ");
    EXPECT_EQ(DeviceBytes(1715, 1), std::vector<uint8_t>{2});
    EXPECT_EQ(DeviceBytes(1726, 2), (std::vector<uint8_t>{0x07, 0xD0}));
    EXPECT_EQ(DeviceBytes(1742, 2), (std::vector<uint8_t>{0x00, 0xFA}));
    EXPECT_EQ(DeviceBytes(1755, 1), std::vector<uint8_t>{59});
    EXPECT_EQ(DeviceBytes(1763, 1), std::vector<uint8_t>{1});
    EXPECT_EQ(DeviceBytes(1551 + 3, 1), std::vector<uint8_t>{2});   // 512 = 2, 0
    EXPECT_EQ(DeviceBytes(1551 + 8 + 3, 1), std::vector<uint8_t>{0});

    Set(param::OutputXoverMode, 3, 3);
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 7, fir).Ok());
    EXPECT_EQ(DeviceBytes(1715, 1), std::vector<uint8_t>{4});
}

TEST_F(FirStore, GoesToTheLinkedInputsAndTheLinkedOutputsOfTheSameMode)
{
    Link({0, 1, 3, 4, 5, 6});
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 1, MakeFir(64, "Room", 3)).Ok());
    TakeFrames();
    std::vector<int> copied;
    ASSERT_TRUE(CopyChannelFirToLinked(session, kSlot, 1, {}, [&](int c) { copied.push_back(c); }).Ok());
    EXPECT_EQ(copied, (std::vector<int>{0, 3}));
    EXPECT_EQ(Describe(TakeFrames()),
              Join({{"21@901/16", "21@893/8", "21@965/9"}, Coefficients(0), {"16 0 0 0 0 0 0 0 0"},
                    {"21@949/16", "21@893/8", "21@965/9"}, Coefficients(3), {"16 0 3 0 0 0 0 0 0"}}));
    EXPECT_EQ(DeviceTaps(3), DeviceTaps(1));
    EXPECT_EQ(DeviceText(949, 16), "Room            ");
    EXPECT_EQ(session.Work(kSlot).FirNames[3], "Room");
    EXPECT_NE(DeviceTaps(2), DeviceTaps(1));

    // Output 0 linked with 1 (another crossover mode) and 2 (the same).
    Set(param::OutputXoverMode, 0, 2);
    Set(param::OutputXoverMode, 1, 3);
    Set(param::OutputXoverMode, 2, 2);
    ChannelFir fir = MakeFir(256, "Low Pass", 128);
    fir.design = OutputFirDesign{0, 1000, 250, 59, 1};
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 4, fir).Ok());
    copied.clear();
    ASSERT_TRUE(CopyChannelFirToLinked(session, kSlot, 4, {}, [&](int c) { copied.push_back(c); }).Ok());
    EXPECT_EQ(copied, std::vector<int>{6});
    EXPECT_EQ(DeviceTaps(6), DeviceTaps(4));
    EXPECT_EQ(DeviceBytes(1712 + 2, 1), std::vector<uint8_t>{0});
    EXPECT_EQ(DeviceBytes(1720 + 4, 2), (std::vector<uint8_t>{0x03, 0xE8}));

    // An unlinked channel stores only itself.
    TakeFrames();
    EXPECT_TRUE(CopyChannelFirToLinked(session, kSlot, 2).Ok());
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(FirStore, CarriesAGivenOptionBitToTheLinkedInputsOfTheSameEqModeOnly)
{
    // Inputs 0, 1 and 2 linked; input 2 uses another EQ mode.
    Link({0, 1, 2});
    Set(param::InputEqMode, 0, 2);
    Set(param::InputEqMode, 1, 2);
    Set(param::InputEqMode, 2, 0);
    Set(param::InputFirStateMask, 0, 0x08);
    ChannelFir fir = MakeFir(96, "Kept", 7);
    fir.optionBit = true;
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 1, fir).Ok());
    EXPECT_EQ(DeviceBytes(965 + 8, 1), std::vector<uint8_t>{0x0A});
    std::vector<int> copied;
    ASSERT_TRUE(CopyChannelFirToLinked(session, kSlot, 1, {}, [&](int c) { copied.push_back(c); }).Ok());
    EXPECT_EQ(copied, std::vector<int>{0});
    EXPECT_EQ(DeviceBytes(965 + 8, 1), std::vector<uint8_t>{0x0B});
    EXPECT_EQ(DeviceTaps(0), DeviceTaps(1));
    EXPECT_NE(DeviceTaps(2), DeviceTaps(1));

    // Without a bit the store takes the FIR as it is: the bit goes.
    ASSERT_TRUE(StoreChannelFir(session, kSlot, 1, MakeFir(96, "Plain", 7)).Ok());
    EXPECT_EQ(DeviceBytes(965 + 8, 1), std::vector<uint8_t>{0x09});
}

TEST_F(FirStore, ThatLosesTheLinkStopsAtTheFailedWriteAndSaysWhich)
{
    // The name and the length go; the latency write finds the link gone.
    emulator.SetFault(0, EmulatorFault::DropLink, -1, 0, 2);
    const FirStoreResult result = StoreChannelFir(session, kSlot, 1, MakeFir(128, "Cut", 5));
    EXPECT_EQ(result.failed, FirStoreStep::Latency);
    EXPECT_EQ(result.channel, 1);
    EXPECT_EQ(Describe(TakeFrames()), (Steps{"21@917/16", "21@893/8", "21@965/9"}));
    EXPECT_EQ(DeviceTaps(1), std::vector<int32_t>(kFirTapsPerChannel, 0));
    // Nothing of the taps reached the image either.
    EXPECT_EQ(session.Work(kSlot).FirTap(0, 1), 0);
    EXPECT_FALSE(session.Device(kSlot).Active);
}

} // namespace
} // namespace olvo::test
