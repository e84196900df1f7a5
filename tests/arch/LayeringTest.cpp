/*
 * Checks the source rules of SourceRules: folder layering, the session's seal and hooks that must
 * start with a default. Each rule is tried first on a small planted tree, where every case must
 * trigger exactly the expected rules, and then on the real tree under OLVO_SOURCE_ROOT. The
 * planted cases use the fixed kOrder. The real order is read from the top CMakeLists.txt foreach
 * list, with the wizard's own room list put in place of "wizard". Every fault found in the real
 * tree becomes its own test failure.
 */
#include "arch/SourceRules.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace olvo::test {
namespace {

// A folder may include itself and earlier entries only. The wizard rooms follow plots in their own
// order, so wizard/frame may include wizard/state but not wizard/correction, as the cases below
// expect.
const std::vector<std::string> kOrder = {"platform",     "common",       "device",       "session",
                                         "channel",      "editor",       "wizard/plots", "wizard/state",
                                         "wizard/frame", "wizard/correction", "app"};

// A small tree that keeps every rule; each case plants one change into it.
SourceTree CleanTree()
{
    // On this tree both LayeringFaults and SealFaults find nothing, as the "nothing planted" case
    // asserts. The mutable accessor appears only under tests/support.
    return {
        {"src/device/DeviceMemory.h", "#pragma once\n#include \"device/DeviceImages.h\"\n"},
        {"src/session/DeviceSession.cpp",
         "#include \"session/DeviceSession.h\"\n#include \"device/DeviceMemory.h\"\n"
         "DeviceImages& MutableImages();\n"},
        {"src/channel/EqCommands.cpp",
         "#include \"channel/EqCommands.h\"\n#include \"session/DeviceSession.h\"\n// editor/ shows it\n"},
        {"src/editor/FrmEditDevice.cpp", "#include \"channel/EqCommands.h\"\n#include <QWidget>\n"},
        {"src/wizard/state/WizardContext.h", "#pragma once\n#include \"wizard/plots/CalcPlotHost.h\"\n"},
        {"src/wizard/correction/AeqPage.cpp",
         "#include \"wizard/frame/FrmWizQuelta.h\"\n#include \"wizard/state/WizardContext.h\"\n"},
        {"tests/support/SessionTestAccess.h", "DeviceTable& Devices() { return session_.MutableDevices(); }\n"},
        {"tests/editor/EditorTest.cpp",
         "#include \"support/SessionTestAccess.h\"\n#include \"device/DeviceMemory.h\"\n"
         "test::Access(context.session).Images();\n"},
    };
}

struct Case {
    const char* name;
    const char* path;
    const char* text;
    // The two flags are independent; an include of support/ from src/channel expects both to fire.
    bool layering;  // the planted line breaks the folder order
    bool seal;      // ... or the session's seal
};

TEST(SourceRules, CatchWhatIsPlantedAndNothingElse)
{
    const Case cases[] = {
        {"nothing planted", nullptr, nullptr, false, false},
        {"a folder includes a later one", "src/device/DeviceTable.h", "#include \"editor/FrmEditDevice.h\"\n", true,
         false},
        {"an indented backward include", "src/session/X.cpp", "  #  include \"channel/EqCommands.h\"\n", true, false},
        {"a folder includes itself and earlier ones", "src/editor/X.cpp",
         "#include \"editor/Y.h\"\n#include \"platform/Z.h\"\n", false, false},
        {"a commented include is no include", "src/device/X.cpp", "// #include \"app/Main.h\"\n", false, false},
        {"an include of no folder of src", "src/channel/X.cpp", "#include \"support/FakeRequester.h\"\n", true, true},
        {"a folder the build does not list", "src/bind/Binding.cpp", "#include \"session/DeviceSession.h\"\n", true,
         false},
        {"a room includes a later room", "src/wizard/frame/X.cpp", "#include \"wizard/correction/AeqPage.h\"\n",
         true, false},
        {"a room includes an earlier room and the plots", "src/wizard/frame/Y.cpp",
         "#include \"wizard/state/WizardContext.h\"\n#include \"wizard/plots/UCPlotCalcolate.h\"\n", false, false},
        {"the plots include a room", "src/wizard/plots/P.cpp", "#include \"wizard/state/WizardContext.h\"\n", true,
         false},
        {"a room includes a later folder", "src/wizard/state/Z.cpp", "#include \"app/WizardWiring.h\"\n", true, false},
        {"a file in no room", "src/wizard/Loose.cpp", "#include \"wizard/state/WizardContext.h\"\n", true, false},
        {"an include of a file in no room", "src/app/Main.cpp", "#include \"wizard/FrmWizQuelta.h\"\n", true,
         false},
        {"a window drives the device memory", "src/channel/X.cpp", "#include \"device/DeviceMemory.h\"\n", false,
         true},
        {"a window takes a mutable accessor", "src/editor/X.cpp", "context_.session.MutableImages().Work(1);\n",
         false, true},
        {"a window takes the raw transfers", "src/channel/Y.cpp", "DeviceMemory memory = session_.Memory();\n",
         false, true},
        {"a window hands the session a requester", "src/app/Main.cpp", "context.session.UseRequester(link);\n",
         false, true},
        {"a test takes a hatch outside the support", "tests/editor/Y.cpp", "session.MutableDevices()[1];\n", false,
         true},
        {"a window uses the tests' access", "src/editor/Z.cpp", "test::SessionTestAccess access(session_);\n", false,
         true},
    };
    // Each case starts from a fresh CleanTree and appends its text to the file at path, so an
    // existing file keeps its lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceTree tree = CleanTree();
        if (c.path) {
            tree[c.path] += c.text;
        }
        // Only whether faults exist is compared, so a case passes whether one fault or several are
        // reported.
        EXPECT_EQ(!LayeringFaults(tree, kOrder).empty(), c.layering);
        EXPECT_EQ(!SealFaults(tree, kOrder).empty(), c.seal);
    }
}

TEST(SourceRules, AHookWithoutADefaultIsCaught)
{
    struct HookCase {
        const char* name;
        const char* path;
        const char* text;
        bool fault;
    };
    // Per these cases, a std::function member of a header under src needs a default such as
    // Unwired{...} or an excusing comment above it. An alias of std::function also counts as a
    // hook. Parameters, members with a trailing underscore, platform headers, .cpp files and
    // functions that return a hook are not checked.
    const HookCase cases[] = {
        {"an empty hook", "src/shell/X.h", "struct S {\n    std::function<void(int slot)> show;\n};\n", true},
        {"an unwired hook", "src/shell/X.h",
         "struct S {\n    std::function<void(int slot)> show = Unwired{\"S::show\"};\n};\n", false},
        {"a hook the class sets", "src/shell/X.h",
         "    // The class sets it itself: exec().\n    std::function<int(QDialog&)> run;\n", false},
        {"an optional hook", "src/groups/Y.h", "    // Optional: nothing else listens.\n    std::function<void()> told;\n",
         false},
        {"a comment that excuses nothing", "src/groups/Y.h", "    // The dialog.\n    std::function<void()> told;\n", true},
        {"a private copy from the constructor", "src/editor/Z.h", "    std::function<void()> redraw_;\n", false},
        {"a parameter", "src/editor/Z.h", "    void Run(std::function<void()> done);\n", false},
        {"the platform's own", "src/platform/P.h", "    std::function<void()> done;\n", false},
        {"an empty hook in braces", "src/shell/X.h", "    std::function<void(int)> show{};\n", true},
        {"a default in braces", "src/shell/X.h", "    std::function<void(int)> show{Unwired{\"S::show\"}};\n", false},
        {"a declaration over two lines", "src/shell/X.h",
         "    std::function<void(int slot,\n                       int channel)>\n        show;\n", true},
        {"an alias of a hook", "src/shell/X.h",
         "using Scheduler = std::function<void(std::function<void()>)>;\nstruct S {\n    Scheduler schedule;\n};\n",
         true},
        {"a qualified alias", "src/shell/X.h",
         "struct T {\n    using Run = std::function<void()>;\n};\nstruct S {\n    T::Run run;\n    T::Run go = "
         "Unwired{\"S::go\"};\n};\n",
         true},
        {"a function returning a hook", "src/shell/X.h", "    std::function<void()> Make();\n", false},
        {"a source file", "src/shell/X.cpp", "    std::function<void()> done;\n", false},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        SourceTree tree = CleanTree();
        // CleanTree holds no std::function, so any hook fault here comes from the planted text.
        tree[c.path] += c.text;
        EXPECT_EQ(!HookFaults(tree).empty(), c.fault);
    }
}

TEST(SourceRules, BuildOrderIsReadFromTheForeachList)
{
    const std::string lists = "project(X)\nforeach(dir platform common\n            device app)\n"
                              "  add_subdirectory(src/${dir})\nendforeach()\n";
    // The names are read from the foreach list across line breaks, with the loop variable "dir"
    // unless another one is given.
    EXPECT_EQ(BuildOrder(lists), (std::vector<std::string>{"platform", "common", "device", "app"}));
    EXPECT_TRUE(BuildOrder("project(X)\n").empty());
    const std::string rooms = "add_library(w)\nforeach(room formats state\n  frame)\n  add_subdirectory(${room})\n";
    EXPECT_EQ(BuildOrder(rooms, "room"), (std::vector<std::string>{"formats", "state", "frame"}));
    // rooms loops over "room", so a read with the default "dir" finds nothing.
    EXPECT_TRUE(BuildOrder(rooms).empty());
}

TEST(SourceRules, RoomsTakeTheirFoldersPlace)
{
    // Each room comes in as "wizard/<room>" where "wizard" stood, and other entries such as
    // wizard/plots keep their places. A list without "wizard" is returned unchanged.
    EXPECT_EQ(WithRooms({"common", "wizard/plots", "wizard", "app"}, "wizard", {"formats", "state"}),
              (std::vector<std::string>{"common", "wizard/plots", "wizard/formats", "wizard/state", "app"}));
    EXPECT_EQ(WithRooms({"common", "app"}, "wizard", {"formats"}), (std::vector<std::string>{"common", "app"}));
}

std::string SourceRoot() { return OLVO_SOURCE_ROOT; }

std::string ReadText(const std::string& path)
{
    // A missing file yields an empty string. The size assertions in the tree tests then fail, so
    // the checks cannot pass over an empty tree.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> WizardRooms()
{
    return BuildOrder(ReadText(SourceRoot() + "/src/wizard/CMakeLists.txt"), "room");
}

std::vector<std::string> TreeOrder()
{
    return WithRooms(BuildOrder(ReadText(SourceRoot() + "/CMakeLists.txt")), "wizard", WizardRooms());
}

TEST(SourceTree, FoldersIncludeOnlyEarlierFolders)
{
    const std::vector<std::string> order = TreeOrder();
    // The floors on folders, rooms and files keep a misread CMakeLists.txt or root from making the
    // checks pass with nothing to check.
    ASSERT_GT(order.size(), 10u);
    ASSERT_GE(WizardRooms().size(), 7u);
    const SourceTree tree = ReadSourceTree(SourceRoot());
    ASSERT_GT(tree.size(), 100u);
    for (const std::string& fault : LayeringFaults(tree, order)) {
        ADD_FAILURE() << fault;
    }
}

TEST(SourceTree, OnlyTheSessionDrivesTheDevice)
{
    const std::vector<std::string> order = TreeOrder();
    const SourceTree tree = ReadSourceTree(SourceRoot());
    ASSERT_GT(tree.size(), 100u);
    // One failure per seal fault: any use of the device's raw memory or a mutable session hatch
    // outside the session and the tests' support.
    for (const std::string& fault : SealFaults(tree, order)) {
        ADD_FAILURE() << fault;
    }
}

TEST(SourceTree, EveryHookStartsUnwiredOrSaysWhyNot)
{
    const SourceTree tree = ReadSourceTree(SourceRoot());
    ASSERT_GT(tree.size(), 100u);
    // One failure per hook that neither starts Unwired nor carries a comment saying why not.
    for (const std::string& fault : HookFaults(tree)) {
        ADD_FAILURE() << fault;
    }
}

} // namespace
} // namespace olvo::test
