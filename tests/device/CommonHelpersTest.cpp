/*
 * Checks the access and lock helpers against the images of one slot, window locking through a
 * recording ProgramWindows, one-level folder creation and the string pair list. The AccessTest
 * fixture writes the program password into the parameter record, the admin password into the
 * settings record and a typed password into the entered table, all for slot 4, before asking for
 * admin access and program access.
 */
#include "device/CommonHelpers.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace olvo {
namespace {

class AccessTest : public ::testing::Test {
protected:
    // Copies exactly kPasswordLength characters, so pw must hold at least that many; no terminator
    // is read.
    void SetProgramPassword(const char* pw)
    {
        for (int k = 0; k < kPasswordLength; ++k) {
            images.Parameters(kSlot).Elem(param::ProgramPassword, k) = static_cast<uint8_t>(pw[k]);
        }
    }
    void SetAdminPassword(const char* pw)
    {
        for (int k = 0; k < kPasswordLength; ++k) {
            images.Settings(kSlot).At(SettingsFieldId::AdminPassword, k) = static_cast<uint8_t>(pw[k]);
        }
    }
    // Stores the characters as int16_t in slot 4's entry of the entered table, as if the user had
    // typed them.
    void Type(const char* pw)
    {
        for (int k = 0; k < kPasswordLength; ++k) {
            entered.EnteredProgramPassword[kSlot][static_cast<size_t>(k)] = static_cast<int16_t>(pw[k]);
        }
    }

    static constexpr int kSlot = 4;
    DeviceImages images;
    EnteredPasswords entered;
};

TEST_F(AccessTest, AdminAccessAndProgramAccessFollowPasswordsAndTheAdminFlag)
{
    static const char kNone[7] = {0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        int adminFlag;
        const char* program;
        const char* typed;
        int adminAccess;
        int accessible;
    };
    // As the table reads, the admin flag gives admin access only with no program password, a
    // program password equal to the admin password, or a matching typed password; a wrong typed
    // password denies both results even to an admin.
    const Case cases[] = {
        {"no password, user", 0, kNone, kNone, 0, 1},
        {"no password, admin", 1, kNone, kNone, 1, 1},
        {"admin's own password, admin", 1, "111111", kNone, 1, 1},
        {"admin's own password, user", 0, "111111", kNone, 0, 0},
        {"typed password, user", 0, "654321", "654321", 0, 1},
        {"typed password, admin", 1, "654321", "654321", 1, 1},
        {"wrong typed password, admin", 1, "654321", "654320", 0, 0},
    };
    // Set once; each case rewrites the flag, program password and typed password, so nothing
    // carries over between cases.
    SetAdminPassword("111111");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        images.Work(kSlot).AdminFlag = static_cast<int16_t>(c.adminFlag);
        SetProgramPassword(c.program);
        Type(c.typed);
        EXPECT_EQ(HasAdminAccess(images, entered, kSlot), c.adminAccess);
        EXPECT_EQ(IsProgramAccessible(images, entered, kSlot), c.accessible);
    }
}

TEST_F(AccessTest, FunctionLocksComeFromEitherMask)
{
    // Group n sits in bit n of byte 1 for n below 8 and in bit n-8 of byte 0, hence 0x01 in byte 0
    // is group 8 and 0x20 in byte 1 is group 5.
    images.Settings(kSlot).At(SettingsFieldId::UserLockMask, 0) = 0x01;  // group 8
    images.Settings(kSlot).At(SettingsFieldId::UserLockMask, 1) = 0x04;  // group 2
    images.Parameters(kSlot).Elem(param::ProgramLockMask, 1) = 0x20;     // group 5
    EXPECT_EQ(IsUserFunctionLocked(images, kSlot, 8), 1);
    // The user mask alone does not see group 5, set in the program mask; IsFunctionLocked reports
    // a group locked in either mask.
    EXPECT_EQ(IsUserFunctionLocked(images, kSlot, 5), 0);
    EXPECT_EQ(IsProgramFunctionLocked(images, kSlot, 5), 1);
    for (int n : {2, 5, 8}) {
        EXPECT_EQ(IsFunctionLocked(images, kSlot, n), 1) << n;
    }
    for (int n : {0, 3, 9, 32}) {
        EXPECT_EQ(IsFunctionLocked(images, kSlot, n), 0) << n;
    }
}

// Logs each enable call as a name followed by + or -, serves the generator for one slot, and
// reports a group as enabled when it is in enabledGroups.
class FakeWindows : public ProgramWindows {
public:
    std::vector<std::string> calls;
    int generatorSlot = 0;
    std::vector<int> enabledGroups;

    void SetTileEnabled(int slot, bool e) override { Log("tile" + std::to_string(slot), e); }
    void SetEditorEnabled(bool e) override { Log("editor", e); }
    bool GeneratorServes(int slot) const override { return slot == generatorSlot; }
    void SetGeneratorEnabled(bool e) override { Log("generator", e); }
    bool GroupEnabled(int g) const override
    {
        return std::find(enabledGroups.begin(), enabledGroups.end(), g) != enabledGroups.end();
    }
    void SetGroupWindowEnabled(int g, bool e) override { Log("group" + std::to_string(g), e); }
    void SetMainWindowEnabled(bool e) override { Log("main", e); }

private:
    void Log(const std::string& what, bool e) { calls.push_back(what + (e ? "+" : "-")); }
};

TEST(LockAllWindowsTest, ReachesTilesEditorGeneratorEnabledGroupsAndLastTheMainWindow)
{
    DeviceTable devices;
    devices[2].Present = true;
    devices[5].Present = true;
    devices[5].EditorOpen = true;
    devices[7].EditorOpen = true;  // not present: ignored
    FakeWindows windows;
    windows.generatorSlot = 5;
    windows.enabledGroups = {1, 6};

    // Tiles go in slot order for present devices only; the editor and generator are reached once,
    // through present slot 5 with its editor open, then the enabled groups, and the main window
    // last.
    LockAllWindows(devices, windows, true);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"tile2-", "tile5-", "editor-", "generator-", "group1-",
                                                       "group6-", "main-"}));
    windows.calls.clear();
    // With the generator serving slot 2, whose editor is closed, the unlock makes no generator
    // call.
    windows.generatorSlot = 2;
    LockAllWindows(devices, windows, false);
    EXPECT_EQ(windows.calls,
              (std::vector<std::string>{"tile2+", "tile5+", "editor+", "group1+", "group6+", "main+"}));
}

// An existing folder also counts as success, but a path whose parent is missing fails and creates
// neither level.
TEST(EnsureFolderTest, CreatesOnlyTheLastLevel)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString preset = root.filePath(QStringLiteral("Preset"));
    EXPECT_TRUE(EnsureFolder(preset));
    EXPECT_TRUE(QDir(preset).exists());
    EXPECT_TRUE(EnsureFolder(preset));  // already there
    const QString deep = root.filePath(QStringLiteral("AEQ/Sessions"));
    EXPECT_FALSE(EnsureFolder(deep));
    EXPECT_FALSE(QDir(deep).exists());
}

// Index 0 is never handed out, so four entries grow the list to size 5; an entry reset to a
// default pair is filled again before the list grows, and later entries keep their place.
TEST(AddStringPairTest, FillsTheLowestFreeEntryOrGrowsByOne)
{
    StringPairList list;
    EXPECT_EQ(AddStringPair(list, "a", "1"), 1u);
    EXPECT_EQ(AddStringPair(list, "b", "2"), 2u);
    EXPECT_EQ(AddStringPair(list, "c", "3"), 3u);
    EXPECT_EQ(AddStringPair(list, "d", "4"), 4u);
    EXPECT_EQ(list.size(), 5u);  // upper bound 4
    list[2] = {};
    EXPECT_EQ(AddStringPair(list, "e", "5"), 2u);
    EXPECT_EQ(list[2], (std::pair<std::string, std::string>{"e", "5"}));
    EXPECT_EQ(list[3].first, "c");
    EXPECT_EQ(list.size(), 5u);
}

} // namespace
} // namespace olvo
