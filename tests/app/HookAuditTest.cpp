// The program's hook audit: every unwired default made while a program's
// registry is current is found, in whatever part it lives, and leaves the
// audit when it is wired or its part goes.
#include "common/Hook.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace olvo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A part as a new one would be written: two hooks, one of them nested in a
// setup struct it keeps a copy of.
struct NewPartSetup {
    std::function<int(int)> measure = Unwired{"NewPartSetup::measure"};
};

struct NewPart {
    explicit NewPart(const NewPartSetup& s) : setup(s) {}
    NewPartSetup setup;
    std::function<void()> refresh = Unwired{"NewPart::refresh"};
};

TEST(HookAudit, FindsEveryUnwiredHookOfAPartMadeWhileTheProgramLives)
{
    ProgramHooks program;
    auto part = std::make_unique<NewPart>(NewPartSetup{});
    EXPECT_THAT(program.Unwired(), ElementsAre("NewPart::refresh", "NewPartSetup::measure"));

    part->refresh = [] {};
    EXPECT_THAT(program.Unwired(), ElementsAre("NewPartSetup::measure")) << "a wired hook leaves the audit";
    part->setup.measure = [](int x) { return x; };
    EXPECT_THAT(program.Unwired(), IsEmpty());

    // A copy of an unwired hook is one more unwired hook; its part going takes it along.
    auto second = std::make_unique<NewPart>(NewPartSetup{});
    const NewPart copy = *second;
    EXPECT_EQ(program.Unwired().size(), 4u);
    second.reset();
    EXPECT_THAT(program.Unwired(), ElementsAre("NewPart::refresh", "NewPartSetup::measure"));
}

TEST(HookAudit, AHookKeepsItsProgramAndAnUnwiredCallStillReports)
{
    std::unique_ptr<NewPart> outside;
    {
        ProgramHooks first;
        auto part = std::make_unique<NewPart>(NewPartSetup{});
        {
            ProgramHooks second;
            NewPart other{NewPartSetup{}};
            EXPECT_EQ(second.Unwired().size(), 2u);
            EXPECT_EQ(first.Unwired().size(), 2u) << "the newest program takes the new part's hooks";
        }
        // Moved into a part kept outside, the hook stays the first program's.
        outside = std::make_unique<NewPart>(std::move(*part));
        part.reset();
        EXPECT_EQ(first.Unwired().size(), 2u);
        EXPECT_EQ(UnwiredName(outside->refresh), std::string("NewPart::refresh"));
        EXPECT_FALSE(IsWired(outside->refresh));
    }
    // The program is gone; its hooks do not reach it any more, and are still unwired.
    ProgramHooks later;
    EXPECT_THAT(later.Unwired(), IsEmpty());
    EXPECT_EQ(UnwiredName(outside->setup.measure), std::string("NewPartSetup::measure"));
    outside.reset();
    EXPECT_THAT(later.Unwired(), IsEmpty());
}

// A program built on one thread and ended on another: its registry leaves
// the building thread too, and a part made there later is no program's.
TEST(HookAudit, AProgramEndedOnAnotherThreadLeavesNoRegistryBehind)
{
    auto program = std::make_unique<ProgramHooks>();
    std::thread([&program] { program.reset(); }).join();
    NewPart later{NewPartSetup{}};
    ProgramHooks next;
    EXPECT_THAT(next.Unwired(), IsEmpty());
    EXPECT_FALSE(IsWired(later.refresh));

    // Each thread has its own current program.
    std::vector<std::string> onOther;
    std::thread([&onOther] {
        ProgramHooks own;
        NewPart part{NewPartSetup{}};
        onOther = own.Unwired();
    }).join();
    EXPECT_EQ(onOther.size(), 2u);
    EXPECT_THAT(next.Unwired(), IsEmpty()) << "a part made on another thread is not this program's";
}

TEST(HookAudit, NothingIsAuditedWithoutAProgram)
{
    NewPart alone{NewPartSetup{}};
    ProgramHooks program;
    EXPECT_THAT(program.Unwired(), IsEmpty()) << "made before the program, the part is none of its";
    EXPECT_FALSE(IsWired(alone.refresh));
}

} // namespace
} // namespace olvo
