// Work record operations on the records alone, and the connect-time reading
// and group synchronisation against the emulator.
#include "device/WorkRecordOps.h"

#include "device/FactoryRecords.h"
#include "device/ProgramSettings.h"

#include "LinkFixture.h"

#include <map>
#include <set>

namespace olvo {
namespace {

using test::Bytes;
using test::EmulatorFault;

// Records which channel each view callback was asked about, ignoring the slot argument.
class RecordingViews : public DeviceViews {
public:
    std::vector<int> firCurvesCleared;
    std::vector<int> overlaysCleared;
    int overviewsCleared = 0;
    std::vector<int> firResponses;

    void UpdateChannelFirResponse(int, int c) override { firResponses.push_back(c); }
    void ClearFirResponseCurves(int, int c) override { firCurvesCleared.push_back(c); }
    void ClearResponseOverlay(int, int c) override { overlaysCleared.push_back(c); }
    void ClearOverviewRecord(int) override { ++overviewsCleared; }
};

// Group state kept in sets and maps. GainHigh and GainLow use at(), so asking for a group with no
// gains set throws, and an unknown member counts as not established.
class FakeGroups : public GroupSyncState {
public:
    std::set<int> inUse;
    std::set<std::pair<int, int>> members;
    std::map<int, std::pair<uint8_t, uint8_t>> gains;
    std::set<std::pair<int, int>> pending;
    std::map<int, bool> established;
    std::map<int, bool> kept;
    std::vector<std::pair<int, int>> refreshed;

    bool GroupInUse(int g) const override { return inUse.count(g) > 0; }
    bool IsMember(int g, int m) const override { return members.count({g, m}) > 0; }
    uint8_t GainHigh(int g) const override { return gains.at(g).first; }
    uint8_t GainLow(int g) const override { return gains.at(g).second; }
    void ClearPending(int g, int m) override { pending.erase({g, m}); }
    bool MembershipEstablished(int m) const override { return established.count(m) ? established.at(m) : false; }
    void SetMembershipEstablished(int m, bool e) override { established[m] = e; }
    void SetGroupBitKept(int m, bool k) override { kept[m] = k; }
    void RefreshListFrmGroup(int g, int slot) override { refreshed.emplace_back(g, slot); }
};

// Reads n cells of one row of a field as characters.
std::string Row(const ParameterRecord& r, const ParamField& f, int row, int n)
{
    std::string s;
    for (int j = 0; j < n; ++j) {
        s.push_back(static_cast<char>(r.Cell(f, row, j)));
    }
    return s;
}

class WorkRecordOpsTest : public test::LinkFixture {
protected:
    static constexpr int kSlot = 3;
    DeviceImages images;
    ProgramSettings settings;
    RecordingViews views;
    FakeGroups groups;
    // Built from the fixture's link, device table and hub together with this class's images,
    // settings, views and groups, all declared before it.
    WorkRecordOps ops{link, devices, hub, images, settings, &views, &groups};

    ParameterRecord& Program() { return images.Parameters(kSlot); }
};

TEST_F(WorkRecordOpsTest, FlatFirOfAnOutput)
{
    DeviceWorkRecord& work = images.Work(kSlot);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        // Taps are filled with 77 so the test can see the reset clear them.
        work.FirTap(t, 6) = 77;
    }
    Program().Elem(param::OutputFirOnMask, 0) = 0x04;
    Program().Elem(param::OutputFirTapsHigh, 2) = 2;
    Program().Elem(param::OutputFirLatencyLow, 2) = 9;

    // Channel 6 is output 2 here: its FIR bit is 0x04, and the per-output fields are indexed 2.
    ops.ResetChannelEq(kSlot, 6);
    // The name is padded with spaces to 16 characters.
    EXPECT_EQ(Row(Program(), param::OutputFirNames, 2, 16), "FLAT            ");
    // Tap 0 becomes 2097152 and every other tap 0; the tap count becomes 1 (high 0, low 1) and the
    // latency 0.
    EXPECT_EQ(work.FirTap(0, 6), 2097152);
    EXPECT_EQ(work.FirTap(1, 6), 0);
    EXPECT_EQ(work.FirTap(511, 6), 0);
    EXPECT_EQ(Program().Elem(param::OutputFirStateMask, 0), 0x04);
    EXPECT_EQ(Program().Elem(param::OutputFirOnMask, 0), 0x04);  // left as it was
    EXPECT_EQ(Program().Elem(param::OutputFirTapsHigh, 2), 0);
    EXPECT_EQ(Program().Elem(param::OutputFirTapsLow, 2), 1);
    EXPECT_EQ(Program().Elem(param::OutputFirLatencyLow, 2), 0);
    EXPECT_EQ(work.FirNames[6], "FLAT");
    EXPECT_EQ(views.firCurvesCleared, std::vector<int>{6});
}

TEST_F(WorkRecordOpsTest, FlatFirOfAnInputSwitchesItsFirOff)
{
    Program().Elem(param::InputFirOnMask, 0) = 0x0F;
    ops.ResetChannelEq(kSlot, 1);
    // For an input, the channel's bit is cleared from the on mask: 0x0F without 0x02 is 0x0D.
    EXPECT_EQ(Program().Elem(param::InputFirOnMask, 0), 0x0D);
    EXPECT_EQ(Program().Elem(param::InputFirStateMask, 0), 0x02);
    EXPECT_EQ(Row(Program(), param::InputFirNames, 1, 16), "FLAT            ");
    EXPECT_EQ(Program().Elem(param::InputFirTapsLow, 1), 1);
}

TEST_F(WorkRecordOpsTest, FactoryResetOfAnUnknownModelOnlyRenamesSlots)
{
    // Model 7 gets no factory records, so only the first 32 slot names change while the program
    // and device settings stay as they were.
    devices[kSlot].ModelCode = 7;
    Program().Elem(param::ProgramName, 0) = 'Q';
    const ParameterRecord program = Program();
    const DeviceSettings deviceSettings = images.Settings(kSlot);
    ops.ResetDeviceToFactory(kSlot);
    EXPECT_EQ(images.Work(kSlot).ProgramSlotNames[0], "FACTORY PRESET");
    EXPECT_EQ(images.Work(kSlot).ProgramSlotNames[31], "FACTORY PRESET");
    EXPECT_EQ(images.Work(kSlot).ProgramSlotNames[32], "");
    EXPECT_EQ(Program(), program);
    EXPECT_EQ(images.Settings(kSlot), deviceSettings);
    EXPECT_TRUE(views.firCurvesCleared.empty());
}

TEST_F(WorkRecordOpsTest, FactoryResetOfAKnownModelResetsEveryRecordAndView)
{
    devices[kSlot].ModelCode = 2;
    ops.ResetDeviceToFactory(kSlot);
    // For model 2 the settings equal FactorySettings for that model, every channel's FIR is flat,
    // 12 overlays are cleared and the overview is cleared once.
    EXPECT_EQ(images.Settings(kSlot), FactorySettings(2, settings).value());
    for (int c = 0; c < kMaxChannels; ++c) {
        EXPECT_EQ(images.Work(kSlot).FirTap(0, c), kUnitFirTap) << c;
        EXPECT_EQ(images.Work(kSlot).FirNames[static_cast<size_t>(c)], "FLAT") << c;
    }
    EXPECT_EQ(views.overlaysCleared.size(), 12u);
    EXPECT_EQ(views.overviewsCleared, 1);
}

TEST_F(WorkRecordOpsTest, ConnectReadsEverythingOfA2In4OutModelInOrder)
{
    AddLanDevice(kSlot, 1);
    devices[kSlot].ModelCode = 0;
    // The version bytes 2 and 7 are at memory 0, address 1, and become the text "2.7".
    emulator.SetMemory(0, 1, Bytes{2, 7});  // firmware 2.7
    ASSERT_TRUE(ops.SyncDeviceAfterConnect(kSlot));
    EXPECT_EQ(hub.FirmwareVersionText[kSlot], "2.7");

    std::vector<uint32_t> firAddresses;
    size_t slotNames = 0;
    for (const auto& f : emulator.Frames()) {
        // Each request carries a 24-bit big-endian address in bytes 4 to 6 and a 16-bit length in
        // bytes 7 and 8.
        const uint32_t address = (uint32_t{f.bytes[4]} << 16) | (uint32_t{f.bytes[5]} << 8) | f.bytes[6];
        const uint32_t length = uint32_t{f.bytes[7]} * 256 + f.bytes[8];
        // Each read of length 17 is one program slot name, and there are 32 of them.
        if (length == 17) {
            ++slotNames;
        }
        // FIR blocks start at 8192 and are 1536 bytes apart. Model 0 reads channels 0 and 1 and 4
        // to 7, skipping 2 and 3.
        if (address >= 8192 && address < 32768 && (address - 8192) % 1536 == 0) {
            firAddresses.push_back((address - 8192) / 1536);
        }
    }
    EXPECT_EQ(slotNames, 32u);
    EXPECT_EQ(firAddresses, (std::vector<uint32_t>{0, 1, 4, 5, 6, 7}));
    // The first request is to address low byte 0, the settings.
    EXPECT_EQ(emulator.Frames().front().bytes[6], 0);  // settings first
}

TEST_F(WorkRecordOpsTest, AFailedFirReadEndsTheConnectBeforeVersionAndGroups)
{
    AddLanDevice(kSlot, 1);
    devices[kSlot].ModelCode = 0;
    groups.inUse = {0};
    hub.FirmwareVersionText[kSlot] = "old";
    // settings 1 + program 3 + names 32 + first FIR piece 1, then the link drops.
    emulator.SetFault(0, EmulatorFault::DropLink, 1, 0, 37);
    // The dropped link makes the connect fail: the version text stays "old", no group is refreshed
    // and the device is marked inactive.
    EXPECT_FALSE(ops.SyncDeviceAfterConnect(kSlot));
    EXPECT_EQ(hub.FirmwareVersionText[kSlot], "old");
    EXPECT_TRUE(groups.refreshed.empty());
    EXPECT_FALSE(devices[kSlot].Active);
}

TEST_F(WorkRecordOpsTest, GroupSyncSetsMissingGroupBitsAndGains)
{
    AddLanDevice(kSlot, 1);
    // Group bits 5 have bits 0 and 2 set.
    images.Settings(kSlot).At(SettingsFieldId::GroupBits) = 5;
    images.Settings(kSlot).At(SettingsFieldId::InputGroupGainHigh, 1) = 2;
    images.Settings(kSlot).At(SettingsFieldId::InputGroupGainLow, 1) = 88;
    // Members are numbered slot * 4 + channel, so m0 and m1 are channels 0 and 1 of this slot.
    const int m0 = kSlot * 4;
    const int m1 = kSlot * 4 + 1;
    groups.inUse = {3};
    groups.members = {{3, m0}, {3, m1}};
    groups.gains[3] = {2, 100};
    groups.pending = {{3, m0}, {3, m1}};

    ops.SyncDeviceGroups(kSlot);
    // Channel 1's missing bit 0x02 is added: 5 | 2 = 7.
    EXPECT_EQ(images.Settings(kSlot).At(SettingsFieldId::GroupBits), 7);
    EXPECT_EQ(emulator.Memory(0, 91, 1), Bytes{7});
    const auto frames = emulator.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].bytes, (Bytes{0xF0, 0x90, 1, 21, 0, 0, 91, 0, 1, 7, 0xF7}));
    // The first frame writes the new bits value 7 at address 91. The second carries channel 1's
    // group gain bytes 2 and 100.
    EXPECT_EQ(frames[1].bytes, (Bytes{0xF0, 0x90, 1, 4, 2, 1, 2, 100, 0, 0, 0, 0, 0xF7}));
    // Channel 0 already had its bit, so it is kept; channel 1 did not.
    EXPECT_TRUE(groups.kept.at(m0));
    EXPECT_FALSE(groups.kept.at(m1));
    // Only the member that was changed loses its pending mark.
    EXPECT_EQ(groups.pending, (std::set<std::pair<int, int>>{{3, m0}}));
    EXPECT_EQ(images.Settings(kSlot).At(SettingsFieldId::InputGroupGainLow, 1), 100);
    EXPECT_EQ(groups.refreshed, (std::vector<std::pair<int, int>>{{3, kSlot}}));

    // Established members and inactive devices are left alone.
    emulator.ClearFrames();
    images.Settings(kSlot).At(SettingsFieldId::GroupBits) = 0;
    groups.established[m0] = true;
    devices[kSlot].Active = false;
    ops.SyncDeviceGroups(kSlot);
    EXPECT_TRUE(emulator.Frames().empty());
    EXPECT_EQ(images.Settings(kSlot).At(SettingsFieldId::GroupBits), 0);
}

} // namespace
} // namespace olvo
