/*
 * Checks the device table's record lookups: model channel counts, clearing a record, finding a
 * free slot, and the RS-485 id and port queries. Each test fills records directly through the
 * index operator, mostly via AddDevice, so the lookups see only the fields set here.
 */
#include "device/DeviceTable.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Marks the slot present and sets its link fields, then returns the record so a test can set more
// fields on it.
DeviceRecord& AddDevice(DeviceTable& t, int slot, LinkType link, bool active, int16_t id = 0,
                        int16_t port = 0)
{
    DeviceRecord& r = t[slot];
    r.Present = true;
    r.Active = active;
    r.Link = link;
    r.Rs485Id = id;
    r.ComPort = port;
    return r;
}

TEST(DeviceTable, ModelCapabilities)
{
    // Codes 0 to 4, 32 and 36 have channels; 5, 31, 37 and -1 expect zero for both counts, so an
    // unknown code gives no channels rather than an error.
    struct Case {
        int code, inputs, outputs;
    } cases[] = {{0, 2, 4}, {1, 4, 4}, {2, 2, 6}, {3, 3, 6}, {4, 4, 8}, {32, 2, 4},
                 {36, 4, 8}, {5, 0, 0}, {31, 0, 0}, {37, 0, 0}, {-1, 0, 0}};
    DeviceTable t;
    for (const Case& c : cases) {
        t[3].ModelCode = static_cast<int16_t>(c.code);
        EXPECT_EQ(t.GetInputCount(3), c.inputs) << c.code;
        EXPECT_EQ(t.GetOutputCount(3), c.outputs) << c.code;
    }
}

TEST(DeviceTable, ClearKeepsSpareWordAndDefaultsToLan)
{
    DeviceTable t;
    DeviceRecord& r = AddDevice(t, 7, LinkType::Usb, true, 0, 4);
    r.Name = "Stage L";
    r.SpareWord = 9;
    r.TileCell = 3;
    // The reference r still points at the record after clearing, so the checks below read it in
    // place. SpareWord must survive the clear.
    t.ClearDeviceRecord(7);
    EXPECT_FALSE(r.Present);
    EXPECT_FALSE(r.Active);
    EXPECT_EQ(r.Link, LinkType::Lan);
    EXPECT_EQ(r.ComPort, 0);
    EXPECT_TRUE(r.Name.empty());
    EXPECT_EQ(r.TileCell, kNoSlot);
    EXPECT_EQ(r.TileWindow, kNoHandle);
    EXPECT_EQ(r.SpareWord, 9);
}

TEST(DeviceTable, FirstFreeSlotSkipsSlotZero)
{
    DeviceTable t;
    t[0].Present = true;
    EXPECT_EQ(t.FirstFreeDeviceSlot(), 1);
    // Device slots run from 1 through kMaxDevices inclusive, so setting all of them leaves no free
    // slot.
    for (int s = 1; s <= kMaxDevices; ++s) {
        t[s].Present = true;
    }
    EXPECT_EQ(t.FirstFreeDeviceSlot(), kNoSlot);
    t[17].Present = false;
    EXPECT_EQ(t.FirstFreeDeviceSlot(), 17);
}

TEST(DeviceTable, Rs485Queries)
{
    DeviceTable t;
    AddDevice(t, 0, LinkType::Rs485, true, 5, 8);  // slot 0: counted by port lookup only
    AddDevice(t, 2, LinkType::Rs485, false, 6, 3); // inactive
    AddDevice(t, 4, LinkType::Usb, true, 7, 2);    // other link
    t[9].Rs485Id = 8;                              // not present
    t[9].Link = LinkType::Rs485;

    EXPECT_TRUE(t.IsRs485IdUsed(6));
    EXPECT_FALSE(t.IsRs485IdUsed(7));
    EXPECT_FALSE(t.IsRs485IdUsed(8));
    EXPECT_FALSE(t.IsRs485IdUsed(5)); // slot 0 is never a device
    // Slot 2 is inactive and slot 0 is never a device, so nothing counts yet, even though
    // IsRs485IdUsed above still found the inactive slot 2.
    EXPECT_EQ(t.CountRs485Devices(), 0);
    // Port 8 comes from slot 0. The inactive slot 2, with port 3, is skipped; otherwise the scan
    // could not end on 12 below.
    EXPECT_EQ(t.GetRs485Port(), 8);
    EXPECT_EQ(t.GetUsbPort(), 2);

    AddDevice(t, 5, LinkType::Rs485, true, 9, 11);
    AddDevice(t, 6, LinkType::Rs485, true, 10, 12);
    EXPECT_EQ(t.CountRs485Devices(), 2);
    EXPECT_EQ(t.GetRs485Port(), 12); // last match wins
}

} // namespace
} // namespace olvo
