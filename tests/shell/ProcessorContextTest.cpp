/*
 * Checks that a new processor context keeps its program folder and starts with no present device,
 * every slot on LAN and slot 1 as the first free slot.
 */
#include "shell/ProcessorContext.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(ProcessorContext, StartsWithAnEmptyProject)
{
    ProcessorContext context(QStringLiteral("/tmp/olvo"));
    EXPECT_EQ(context.ProgramFolder(), QStringLiteral("/tmp/olvo"));
    // Slot 0 is not present either, yet the first free slot is 1.
    EXPECT_EQ(test::Access(context.session).Devices().FirstFreeDeviceSlot(), 1);
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        EXPECT_FALSE(test::Access(context.session).Devices()[slot].Present);
        EXPECT_EQ(test::Access(context.session).Devices()[slot].Link, LinkType::Lan);
    }
}

} // namespace
} // namespace olvo
