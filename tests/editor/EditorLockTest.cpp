// The lock passes: for each mask bit the frames that are disabled or
// hidden, the page the editor is forced to, and the administrator override.
#include "EditorFixture.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/SkinCommon.h"
#include "device/ParameterRecord.h"
#include "editor/LockPasses.h"
#include "support/SessionTestAccess.h"

#include <functional>

namespace olvo {
namespace {

using lockbit::kHideLocked;

// Builds a one-bit 16-bit mask: Bit(3) is 0x0008 and Bit(15) is 0x8000, so masks combine with |,
// as in Bit(15) | Bit(6) = 0x8040.
constexpr uint16_t Bit(int n) { return static_cast<uint16_t>(1u << n); }

// One row of the parameterized lock test: the masks, flags and page are written into device 1's
// image and settings before layout, and check then inspects the laid-out editor.
struct LockCase {
    const char* name;
    uint16_t userMask;
    uint16_t programMask;
    int adminFlag;
    bool programPasswordUnknown;  // the program has a password the user has not given
    // Written to kGuiLockSettingsByte as 1 or 0.
    bool guiLock;
    // Page tab selected on device 1 before layout; a lock may move the editor away from it, which
    // check reads back through the ViewState.
    int page;
    std::function<void(FrmEditDevice&, const ViewState&)> check;
};

// Uses isHidden rather than isVisible, so the result does not depend on whether the block or its
// window is on screen.
bool TitleShown(const ChannelBlockBase* block, int index) { return !block->LabelBlockTitle(index)->isHidden(); }

// Each case checks only the frames that bear on its bits; widgets not named may be in any state.
const LockCase kCases[] = {
    {"GuiLockWithoutAdministrator", 0, 0, 0, false, true, 12,
     [](FrmEditDevice& e, const ViewState&) {
         for (auto* page : e.FramePage) {
             EXPECT_FALSE(page->isEnabled());
         }
         // With the GUI lock and no administrator flag, every page frame and these buttons are
         // disabled, while buttons 4, 5, 6 and 15 below stay usable.
         for (int k : {0, 1, 2, 3, 7, 12, 13, 14, 16, 17, 18}) {
             EXPECT_FALSE(e.ImageBtn[static_cast<size_t>(k)]->isEnabled()) << k;
         }
         for (int k : {4, 5, 6, 15}) {
             EXPECT_TRUE(e.ImageBtn[static_cast<size_t>(k)]->isEnabled()) << k;
         }
         // The orange caption marks the GUI lock; the next case has the administrator flag and
         // expects grey instead.
         EXPECT_EQ(e.LblBtn[4]->TextColour(), QColor(255, 128, 0));
         EXPECT_TRUE(e.GuiLocked());
     }},
    {"GuiLockWithAdministratorFlagDespiteUnknownProgramPassword", 0, 0, 1, true, true, 12,
     [](FrmEditDevice& e, const ViewState&) {
         EXPECT_TRUE(e.FramePage[0]->isEnabled());
         EXPECT_TRUE(e.ImageBtn[0]->isEnabled());
         EXPECT_EQ(e.LblBtn[4]->TextColour(), QColor(192, 192, 192));
     }},
    {"AdministratorOverridesHideAllOutputs", Bit(15) | Bit(6) | Bit(kHideLocked), 0, 1, false, false, 6,
     [](FrmEditDevice& e, const ViewState& s) {
         // Bit 15 hides all outputs, but the administrator flag with a known program password
         // keeps page 6 open and its tab shown.
         EXPECT_EQ(s.EditorPage(1), 6);
         EXPECT_FALSE(e.ImageBtn[4]->isEnabled());
         EXPECT_TRUE(TitleShown(e.UCBlockOut[0], 4));
         EXPECT_FALSE(Visible(e.FrameRoutCover));
         EXPECT_TRUE(Visible(e.LblNameTab[3]));
     }},
    {"HideAllOutputsMovesAnOutputPageToRouting", Bit(15), 0, 0, false, false, 6,
     [](FrmEditDevice& e, const ViewState& s) {
         // Without the administrator flag, output page 6 is moved to routing page 12 and the
         // output tab is hidden.
         EXPECT_EQ(s.EditorPage(1), 12);
         EXPECT_FALSE(Visible(e.LblNameTab[3]));
         // The parameter frame is resized to end 30 past page button 3's right edge; with the
         // button at left 100 and width 50, the width must be 180.
         EXPECT_DOUBLE_EQ(Width(e.FramePar[7]), Left(e.UCBtnPage[3]) + Width(e.UCBtnPage[3]) + 30);
         // Its right edge also sits 120 left of ImageBtn[6].
         EXPECT_DOUBLE_EQ(Left(e.FramePar[7]) + Width(e.FramePar[7]), Left(e.ImageBtn[6]) - 120);
         EXPECT_TRUE(Visible(e.FrameRoutCover));
         EXPECT_FALSE(TitleShown(e.UCBlockOut[2], 0));
         EXPECT_FALSE(Visible(e.Label17[3]));
         EXPECT_FALSE(Visible(e.UCBtnLink[4]));
         EXPECT_FALSE(Visible(e.LabelOutLink));
         EXPECT_TRUE(Visible(e.UCBtnLink[0]));
         EXPECT_TRUE(e.ImageBtn[4]->isEnabled());
     }},
    {"HideAllOutputsWithFlagButNoProgramAccessStaysOnTheOutput", Bit(15), 0, 1, true, false, 6,
     [](FrmEditDevice& e, const ViewState& s) {
         // The administrator flag alone is not enough when the program password is unknown: the
         // page stays on 6, yet the output tab is still hidden.
         EXPECT_EQ(s.EditorPage(1), 6);
         EXPECT_FALSE(Visible(e.LblNameTab[3]));
     }},
    {"HideAllOutputsKeepsAnInputPage", Bit(15), 0, 0, false, false, 2,
     [](FrmEditDevice& e, const ViewState& s) {
         // Page 2 is an input page, so hiding the outputs does not move it, though the routing
         // cover still shows.
         EXPECT_EQ(s.EditorPage(1), 2);
         EXPECT_TRUE(Visible(e.FrameRoutCover));
     }},
    {"OutputEqLockedDisablesButShows", Bit(3), 0, 0, false, false, 5,
     [](FrmEditDevice& e, const ViewState&) {
         // Bit 3 without the hide bit disables the output EQ frames but leaves their covers and
         // the plot cover hidden.
         for (int k : {6, 9, 17, 18, 19}) {
             EXPECT_FALSE(e.FramePar[static_cast<size_t>(k)]->isEnabled()) << k;
         }
         EXPECT_FALSE(Visible(e.FramePar[29]));
         EXPECT_FALSE(Visible(e.FramePlotCover));
         EXPECT_TRUE(e.FramePar[25]->isEnabled());
         EXPECT_TRUE(e.EqEditLocked());
     }},
    {"OutputEqLockedAndHiddenIsCovered", Bit(3) | Bit(kHideLocked), 0, 0, false, false, 5,
     [](FrmEditDevice& e, const ViewState&) {
         // Adding the hide bit to bit 3 shows the covers over the frames the previous case only
         // disabled.
         EXPECT_TRUE(Visible(e.FramePar[29]));
         EXPECT_TRUE(Visible(e.FramePar[33]));
         EXPECT_TRUE(Visible(e.FramePlotCover));
         EXPECT_TRUE(e.FramePar[25]->isEnabled());
     }},
    {"OutputDynamicsLockedAndHidden", Bit(0) | Bit(1) | Bit(4) | Bit(kHideLocked), 0, 0, false, false, 8,
     [](FrmEditDevice& e, const ViewState&) {
         // Each pair is a cover shown over the frame it locks: 30 over 15, 28 over 14, 22 over 10.
         EXPECT_TRUE(Visible(e.FramePar[30]));
         EXPECT_FALSE(e.FramePar[15]->isEnabled());
         EXPECT_TRUE(Visible(e.FramePar[28]));
         EXPECT_FALSE(e.FramePar[14]->isEnabled());
         EXPECT_TRUE(Visible(e.FramePar[22]));
         EXPECT_FALSE(e.FramePar[10]->isEnabled());
     }},
    {"GainLockIsForOutputsOnly", Bit(5) | Bit(kHideLocked), 0, 0, false, false, 1,
     [](FrmEditDevice& e, const ViewState&) {
         // Page 1 is an input page, so the gain lock leaves its gain and polarity frames enabled.
         EXPECT_TRUE(e.FrameParGain[12]->isEnabled());
         EXPECT_TRUE(e.FrameParPol[12]->isEnabled());
         EXPECT_FALSE(Visible(e.FramePar[27]));
     }},
    {"GainLockOnAnOutputPage", Bit(5), 0, 0, false, false, 4,
     [](FrmEditDevice& e, const ViewState&) {
         // On output page 4 the same bit disables them, and without the hide bit no cover appears.
         EXPECT_FALSE(e.FrameParGain[12]->isEnabled());
         EXPECT_FALSE(e.FrameParPol[12]->isEnabled());
         EXPECT_FALSE(Visible(e.FramePar[27]));
     }},
    {"InputEqLockShowsTheBlocksInsteadOfTheOpenEditor", Bit(7) | Bit(kHideLocked), 0, 0, false, false, 0,
     [](FrmEditDevice& e, const ViewState&) {
         // The PEQ editor opened for input A in the test body gives way to the block page when
         // input EQ is locked and hidden.
         EXPECT_FALSE(Visible(e.FramePageInOut[1]));
         EXPECT_TRUE(Visible(e.FramePageInOut[0]));
         EXPECT_FALSE(e.FramePar[4]->isEnabled());
         EXPECT_TRUE(Visible(e.FramePar[35]));
         EXPECT_TRUE(Visible(e.FramePlotCover));
     }},
    {"ProgramMaskLocksLikeTheUserMask", 0, Bit(7), 0, false, false, 0,
     [](FrmEditDevice& e, const ViewState&) {
         // A program-mask bit disables like a user-mask bit; the hide bit comes only from the user
         // mask, so no cover shows.
         EXPECT_FALSE(e.FramePar[4]->isEnabled());
         EXPECT_FALSE(Visible(e.FramePar[35]));
         EXPECT_TRUE(Visible(e.FramePageInOut[0]));
     }},
    {"HideBitAloneChangesNothing", Bit(kHideLocked), 0, 0, false, false, 5,
     [](FrmEditDevice& e, const ViewState&) {
         // With no lock bit set, the hide bit leaves every frame enabled and every cover hidden.
         for (int k : {6, 9, 14, 15, 17, 18, 19}) {
             EXPECT_TRUE(e.FramePar[static_cast<size_t>(k)]->isEnabled()) << k;
         }
         for (int k : {22, 27, 28, 29, 30, 32, 33}) {
             EXPECT_FALSE(Visible(e.FramePar[static_cast<size_t>(k)])) << k;
         }
     }},
    {"RoutingLockDisablesTheMatrices", Bit(6), 0, 0, false, false, 12,
     [](FrmEditDevice& e, const ViewState&) {
         EXPECT_FALSE(e.FrameRout[0]->isEnabled());
         EXPECT_FALSE(e.FrameRout[1]->isEnabled());
         EXPECT_FALSE(Visible(e.FrameRoutCover));
         EXPECT_TRUE(TitleShown(e.UCBlockOut[0], 6));
     }},
    {"RoutingPageHidesLockedSubBlocks", Bit(0) | Bit(3) | Bit(6) | Bit(7) | Bit(kHideLocked), 0, 0, false, false, 12,
     [](FrmEditDevice& e, const ViewState&) {
         EXPECT_TRUE(Visible(e.FrameRoutCover));
         // All eight output blocks lose the titles of locked sub-blocks 6, 0 and 1 while title 4
         // stays.
         for (int o = 0; o < 8; ++o) {
             const auto* block = e.UCBlockOut[static_cast<size_t>(o)];
             EXPECT_FALSE(TitleShown(block, 6));
             EXPECT_FALSE(TitleShown(block, 0));
             EXPECT_FALSE(TitleShown(block, 1));
             EXPECT_TRUE(TitleShown(block, 4));
         }
         // Input block 0 loses its title 4 under the input EQ lock, bit 7.
         EXPECT_FALSE(TitleShown(e.UCBlockInp[0], 4));
     }},
    {"LevelPageCoversLockedOutputGains", Bit(5) | Bit(kHideLocked), 0, 0, false, false, 13,
     [](FrmEditDevice& e, const ViewState&) {
         // Hidden, the empty frame over the output gains ends at 18570; gains 4 to 11 are
         // disabled, and gain 0 stays enabled.
         EXPECT_DOUBLE_EQ(Left(e.FrameParEmpty[0]) + Width(e.FrameParEmpty[0]), 18570);
         for (int c = 4; c < 12; ++c) {
             EXPECT_FALSE(e.FrameParGain[static_cast<size_t>(c)]->isEnabled());
         }
         EXPECT_TRUE(e.FrameParGain[0]->isEnabled());
     }},
    {"LevelPageDisablesWithoutHide", Bit(5), 0, 0, false, false, 13,
     [](FrmEditDevice& e, const ViewState&) {
         // Without the hide bit the empty frame keeps width 2595.
         EXPECT_DOUBLE_EQ(Width(e.FrameParEmpty[0]), 2595);
         EXPECT_FALSE(e.FrameParGain[7]->isEnabled());
     }},
    {"PresetBlockHiddenByUserMask", Bit(kHideLocked) | Bit(13), 0, 0, false, false, 7,
     [](FrmEditDevice& e, const ViewState&) {
         EXPECT_TRUE(Visible(e.FramePar[37]));
         EXPECT_FALSE(Visible(e.Label10[23]));
         EXPECT_FALSE(Visible(e.ImageBtnPreset[1]));
     }},
    {"PresetBlockShownForTheProgramMask", Bit(kHideLocked), Bit(13), 0, false, false, 7,
     [](FrmEditDevice& e, const ViewState&) {
         // Bit 13 from the program mask still covers frame 37, but unlike the user-mask case
         // Label10[23] stays visible.
         EXPECT_TRUE(Visible(e.FramePar[37]));
         EXPECT_TRUE(Visible(e.Label10[23]));
     }},
};

class LockPass : public test::EditorFixture, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockPass, FramesFollowTheLocks)
{
    const LockCase& c = GetParam();
    // Opens device slot 1 with model code 4, the code the other editor tests use for a model with
    // input and output pages.
    FrmEditDevice& e = Open(1, 4);
    test::Access(context.session).Images().Work(1).InputEqWords[0] = 1;  // input A shows its PEQ editor
    DeviceSettings& s = test::Access(context.session).Images().Settings(1);
    // Masks are stored big-endian over two bytes: 0x8040 puts 0x80 in s[47] and 0x40 in s[48].
    s[47] = static_cast<uint8_t>(c.userMask >> 8);
    s[48] = static_cast<uint8_t>(c.userMask & 0xFF);
    s[kGuiLockSettingsByte] = c.guiLock ? 1 : 0;
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    // The program mask uses the same high-byte-first order across its two elements.
    p.Elem(param::ProgramLockMask, 0) = static_cast<uint8_t>(c.programMask >> 8);
    p.Elem(param::ProgramLockMask, 1) = static_cast<uint8_t>(c.programMask & 0xFF);
    p.Elem(param::ProgramPassword, 0) = c.programPasswordUnknown ? 7 : 0;
    test::Access(context.session).Images().Work(1).AdminFlag = static_cast<int16_t>(c.adminFlag);
    // All state is set before the page tab and layout, so the lock passes see the final masks and
    // flags.
    e.SetPageTab(1, c.page);
    e.LayoutEditorPage(1);
    // The view is passed so cases can read the page the layout left on device 1.
    c.check(e, context.view);
}

// Each case's name becomes the test name, so names must stay unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(MaskBits, LockPass, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using LockRelease = test::EditorFixture;

TEST_F(LockRelease, AReleasedLockShowsItsBlocksAgain)
{
    FrmEditDevice& e = Open(1, 4);
    test::Access(context.session).Images().Work(1).InputEqWords[0] = 1;
    DeviceSettings& s = test::Access(context.session).Images().Settings(1);
    // The mask is split as in the parameterized test: bit 7 in the low byte and the hide bit
    // shifted into the high byte.
    s[48] = Bit(7) | 0;
    s[47] = Bit(kHideLocked) >> 8;
    // Selecting page 0 lays it out with the locks applied, which the two asserts confirm before
    // the release.
    e.SetPageTab(1, 0);
    ASSERT_TRUE(Visible(e.FramePar[35]));
    ASSERT_FALSE(Visible(e.FramePageInOut[1]));
    // Clearing both bytes does not redraw by itself; the explicit LayoutEditorPage call below
    // applies the released mask.
    s[47] = 0;
    s[48] = 0;
    e.LayoutEditorPage(1);
    EXPECT_FALSE(Visible(e.FramePar[35]));
    EXPECT_TRUE(e.FramePar[4]->isEnabled());
    EXPECT_TRUE(Visible(e.FramePageInOut[1]));
    EXPECT_FALSE(e.EqEditLocked());
}

} // namespace
} // namespace olvo
