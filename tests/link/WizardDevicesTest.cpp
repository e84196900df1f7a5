// The wizard's device groups, as both programs ask for them.
#include "link/WizardDevices.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

// Model codes 0 to 4 map to group A, and 5 to 9 and 37 to 41 map to group B. The cases sit on each
// range's ends and on their outside neighbours -1, 10, 36 and 42.
TEST(WizardDevicesTest, GroupsFollowTheModelCodeRanges)
{
    struct Case {
        int model;
        WizardDeviceGroup group;
    } cases[] = {
        {-1, WizardDeviceGroup::None}, {0, WizardDeviceGroup::A},  {4, WizardDeviceGroup::A},
        {5, WizardDeviceGroup::B},     {9, WizardDeviceGroup::B},  {10, WizardDeviceGroup::None},
        {36, WizardDeviceGroup::None}, {37, WizardDeviceGroup::B}, {41, WizardDeviceGroup::B},
        {42, WizardDeviceGroup::None},
    };
    for (const Case& c : cases) {
        // Streaming the model code names the failing case. WizardSupportsDevice must be true
        // exactly when the group is not None.
        EXPECT_EQ(WizardGroupOf(c.model), c.group) << c.model;
        EXPECT_EQ(WizardSupportsDevice(c.model), c.group != WizardDeviceGroup::None) << c.model;
    }
}

} // namespace
} // namespace olvo
