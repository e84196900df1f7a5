#include "shell/ProcessorContext.h"

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(ProcessorContext, StartsWithAnEmptyProject)
{
    ProcessorContext context(QStringLiteral("/tmp/olvo"));
    EXPECT_EQ(context.ProgramFolder(), QStringLiteral("/tmp/olvo"));
    EXPECT_EQ(context.session.MutableDevices().FirstFreeDeviceSlot(), 1);
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        EXPECT_FALSE(context.session.MutableDevices()[slot].Present);
        EXPECT_EQ(context.session.MutableDevices()[slot].Link, LinkType::Lan);
    }
}

} // namespace
} // namespace olvo
