/*
 * Tests RelabelRegistry, which keeps relabel callbacks under handles and runs them in rank order
 * on RelabelAll. It also tests Language, which refills its name tables before running the registry
 * when the chosen language changes. A handle owns its registration: destroying, resetting or
 * overwriting it removes the callback, moving it carries the callback along, and a handle that
 * outlives its registry reports that it is not registered. The last tests load a two-section
 * language table from bytes and drive Choose.
 */
#include "language/Language.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace olvo {
namespace {

TEST(RelabelRegistry, RunsByRankThenRegistrationOrder)
{
    RelabelRegistry registry;
    std::string order;
    // Each call makes a callback that appends its own character to order.
    const auto mark = [&order](char c) { return [&order, c] { order += c; }; };
    auto group = registry.Register(RelabelRankForGroup(0), mark('g'));
    auto editor3 = registry.Register(RelabelRankForSlot(3, true), mark('E'));
    auto tile7 = registry.Register(RelabelRankForSlot(7), mark('7'));
    auto tile3 = registry.Register(RelabelRankForSlot(3), mark('3'));
    auto other = registry.Register(kRelabelOtherRank, mark('o'));
    auto main = registry.Register(kRelabelMainWindowRank, mark('m'));
    auto other2 = registry.Register(kRelabelOtherRank, mark('p'));
    registry.RelabelAll();
    // The main window runs first, then slot 3's tile before slot 3's editor (the true flag), then
    // slot 7. The group at rank 0 follows the slot ranks shown, and the two equal other ranks keep
    // registration order, o before p.
    EXPECT_EQ(order, "m3E7gop");
}

TEST(RelabelRegistry, ClosedWindowIsNoLongerRelabelled)
{
    RelabelRegistry registry;
    int calls = 0;
    {
        // The handle dies at the end of this block and must take its callback with it, so only the
        // +10 callback remains.
        auto handle = registry.Register(0, [&calls] { ++calls; });
        EXPECT_TRUE(handle.IsRegistered());
    }
    auto kept = registry.Register(0, [&calls] { calls += 10; });
    auto reset = registry.Register(0, [&calls] { calls += 100; });
    reset.Reset();
    registry.RelabelAll();
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(registry.Count(), 1);
}

TEST(RelabelRegistry, MovedHandleKeepsTheRegistration)
{
    RelabelRegistry registry;
    int calls = 0;
    std::optional<RelabelRegistry::Handle> owner;
    {
        auto handle = registry.Register(0, [&calls] { ++calls; });
        // The registration survives the scope of the handle it was moved from.
        owner.emplace(std::move(handle));
    }
    registry.RelabelAll();
    EXPECT_EQ(calls, 1);
    RelabelRegistry::Handle other;
    other = std::move(*owner);
    owner.reset();
    registry.RelabelAll();
    EXPECT_EQ(calls, 2);
    // Assigning an empty handle drops the registration held before.
    other = RelabelRegistry::Handle();
    registry.RelabelAll();
    EXPECT_EQ(calls, 2);
}

// A relabel callback may rebuild windows: one closed during the pass is not
// called, one opened during the pass waits for the next change.
TEST(RelabelRegistry, WindowsOpenedOrClosedDuringThePass)
{
    RelabelRegistry registry;
    std::vector<char> calls;
    std::optional<RelabelRegistry::Handle> later;
    std::optional<RelabelRegistry::Handle> opened;
    auto first = registry.Register(0, [&] {
        calls.push_back('a');
        // Resetting 'b' while the pass runs removes it before its rank-1 turn, so it is never
        // called.
        later.reset();
        if (!opened) {
            // The callback added during the first pass does not run in that pass; it runs in the
            // second. The guard stops it from being added again.
            opened.emplace(registry.Register(0, [&] { calls.push_back('n'); }));
        }
    });
    later.emplace(registry.Register(1, [&] { calls.push_back('b'); }));
    registry.RelabelAll();
    EXPECT_EQ(calls, (std::vector<char>{'a'}));
    registry.RelabelAll();
    EXPECT_EQ(calls, (std::vector<char>{'a', 'a', 'n'}));
}

TEST(RelabelRegistry, HandleOutlivingTheRegistryIsHarmless)
{
    RelabelRegistry::Handle handle;
    {
        RelabelRegistry registry;
        handle = registry.Register(0, [] {});
    }
    EXPECT_FALSE(handle.IsRegistered());
    // Reset on a handle whose registry is gone must do nothing.
    handle.Reset();
}

class LanguageChoice : public ::testing::Test {
protected:
    LanguageChoice()
    {
        // Both sections define StrMUTE; RefreshLanguage fills the names for the starting index 0.
        EXPECT_TRUE(language.table.LoadFromBytes(
            "[StringEN]\r\nStrMUTE = MUTE\r\n[StringESP]\r\nStrMUTE = SILENCIO\r\n"));
        language.RefreshLanguage();
    }
    Language language;
};

TEST_F(LanguageChoice, NewLanguageRefillsTablesBeforeWindowsRelabel)
{
    QString seen;
    auto window = language.windows.Register(RelabelRankForSlot(1), [&] { seen = language.names.muteText; });
    // Choose returns true on a change, and the callback already sees "SILENCIO", so the tables are
    // refilled before the windows relabel.
    EXPECT_TRUE(language.Choose(1));
    EXPECT_EQ(language.table.LanguageIndex(), 1);
    EXPECT_EQ(seen, QStringLiteral("SILENCIO"));
    EXPECT_EQ(language.MainWindow().languageButton, QStringLiteral("ESP"));
}

TEST_F(LanguageChoice, ChoosingTheCurrentLanguageDoesNothing)
{
    int calls = 0;
    auto window = language.windows.Register(0, [&calls] { ++calls; });
    // Choosing the index already in use returns false, runs no callback and leaves the texts as
    // they were.
    EXPECT_FALSE(language.Choose(0));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(language.names.muteText, QStringLiteral("MUTE"));
}

} // namespace
} // namespace olvo
