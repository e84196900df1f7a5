// The hook audit of the main program as main() builds it (WireProcessor):
// nothing is left unwired, and a hook of a part the program makes is found
// without anyone listing it.
#include "ProcessorUnderTest.h"

#include "common/Hook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace olvo {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// A part that a later change might add to the program, with a hook it forgot to wire.
struct AddedPart {
    std::function<void(int slot)> showSomething = Unwired{"AddedPart::showSomething"};
};

TEST(ProgramHookAudit, FindsAHookOfAnyPartTheProgramMakes)
{
    test::DeviceEmulator device{{.modelCode = 4, .name = "E2E"}};
    test::ProcessorUnderTest run{device};
    ASSERT_THAT(run.program->UnwiredHooks(), IsEmpty());

    auto added = std::make_unique<AddedPart>();
    EXPECT_THAT(run.program->UnwiredHooks(), Contains("AddedPart::showSomething"));
    added->showSomething = [](int) {};
    EXPECT_THAT(run.program->UnwiredHooks(), IsEmpty());
}

} // namespace
} // namespace olvo
