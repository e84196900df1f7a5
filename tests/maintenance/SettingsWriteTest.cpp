// What each settings page sends when the user applies it, and what the
// device's memory holds afterwards, on an emulated device.

#include "maintenance/AccessPages.h"
#include "maintenance/MaintenanceFixture.h"
#include "maintenance/NamePages.h"
#include "maintenance/NetworkPages.h"

#include "controls/UpDown.h"
#include "platform/SerialLink.h"

#include <QLineEdit>
#include <QTest>

#include <functional>

namespace olvo::test {
namespace {

// A memory write as the device receives it: address, length, the bytes.
Bytes WriteFrame(uint32_t address, const Bytes& data)
{
    // The header holds the device address in its third byte and a fixed command in its fourth. The
    // target address follows as three bytes, high first, so only its low 24 bits travel; the data
    // length follows as two bytes, high first. For address 209 and 24 bytes that gives 0x00 0x00
    // 0xD1, then 0x00 0x18.
    Bytes f{0xF0, 0x90, kAddress, 21, uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address),
            uint8_t(data.size() >> 8), uint8_t(data.size())};
    // The data follows the length unchanged, and 0xF7 closes the frame.
    f.insert(f.end(), data.begin(), data.end());
    f.push_back(0xF7);
    return f;
}

// Fixes the text to exactly n bytes: shorter text is filled with spaces and longer text is cut.
// Padded("abc", 6) gives "abc   ", and Padded("Main L", 4) gives "Main".
Bytes Padded(const std::string& text, size_t n)
{
    Bytes b(text.begin(), text.end());
    b.resize(n, ' ');
    return b;
}

// One expectation after Apply: the bytes read at address must equal bytes. The main test also
// compares them with the session's image as far as the image reaches.
struct MemoryCheck {
    uint32_t address;
    Bytes bytes;
};

// One row of the parameterised test. name becomes the test's suffix, and pair selects the page to
// apply and later check for changes. edit makes the GUI changes, frames lists every frame expected
// in order, and memory lists what must be read back.
struct WriteCase {
    const char* name;
    int pair;
    std::function<void(FrmSettings&)> edit;
    std::vector<Bytes> frames;
    std::vector<MemoryCheck> memory;
};

class SettingsWriteTest : public MaintenanceFixture, public ::testing::WithParamInterface<WriteCase> {
protected:
    SettingsWriteTest()
    {
        // Known passwords and an input grouped on the device, in the device and the image alike.
        const Bytes admin = Padded("ADM1N", 6);
        const Bytes user = Padded("us3r", 6);
        emulator.SetMemory(0, 40, admin);
        emulator.SetMemory(0, 49, user);
        // This eight-byte block differs only for input 1 (CH-B). Its bytes at 1 and 5 hold 3 and 0
        // where the other inputs hold 2 and 88, and the group reset test expects them back at 2
        // and 88.
        emulator.SetMemory(0, 67, Bytes{2, 3, 2, 2, 88, 0, 88, 88});
        emulator.SetMemory(0, 91, Bytes{0x02});
        // Copies the emulator's memory into the session images after the writes, so the page loads
        // the same values the device holds.
        TakeImagesFromEmulator();
        // With the administrator flag set, the AdminPassword case can be applied;
        // RefusedPasswordsWriteNothing clears the flag again to check the refusal.
        Access(context.session).Images().Work(kSlot).AdminFlag = 1;
    }
};

TEST_P(SettingsWriteTest, TheDeviceGetsThePagesWrites)
{
    // Each parameter runs in a fresh fixture, so every edit starts from the memory the constructor
    // set.
    const WriteCase& c = GetParam();
    FrmSettings& w = OpenSettings();
    c.edit(w);
    Apply(c.pair);
    // An empty list means Apply showed no message, so no check refused the edits.
    EXPECT_EQ(Shown(), QStringList());
    // Frames are compared as a whole list, so an extra, missing or reordered frame fails just as a
    // wrong byte does.
    EXPECT_EQ(TakeFrames(), c.frames);
    for (const MemoryCheck& m : c.memory) {
        EXPECT_EQ(DeviceMemory(m.address, m.bytes.size()), m.bytes) << "at " << m.address;
        // The image holds what the device holds.
        for (size_t i = 0; i < m.bytes.size() && m.address + i < kSettingsSize; ++i) {
            EXPECT_EQ(context.session.Settings(kSlot)[int(m.address + i)], m.bytes[i]) << "image at " << m.address + i;
        }
    }
    // Nothing left to apply: Apply stops blinking.
    w.WatcherTick();
    // WatcherTick compares the page with the image again; after a good apply they agree, so the
    // page reports no change.
    EXPECT_FALSE(w.PageChanged(c.pair));
}

// The three offsets come to 209, 1050 and 2010; each name slot is six bytes wide.
const uint32_t kInputNames = 192 + 17;
const uint32_t kOutputNames = 192 + 858;
const uint32_t kOutput3State = 192 + 1784 + 17 * 2;

INSTANTIATE_TEST_SUITE_P(
    Pages, SettingsWriteTest,
    ::testing::Values(
        WriteCase{"Labels",
                  kLabelsPage,
                  [](FrmSettings& w) {
                      // The blanks around the name are trimmed before padding, so the frame
                      // carries "Main L" filled to 16 bytes at address 3.
                      w.Labels().NameBox()->setText(QStringLiteral("  Main L  "));
                      w.Labels().ChannelBox(0)->setText(QStringLiteral("Kick"));
                      w.Labels().ChannelBox(6)->setText(QStringLiteral("Sub"));
                  },
                  {WriteFrame(3, Padded("Main L", 16)),
                   WriteFrame(kInputNames, [] {
                       // All four input names go out in one 24-byte block at kInputNames; the
                       // untouched ones keep their default labels, CH-B to CH-D.
                       Bytes b = Padded("Kick", 6);
                       for (const char* n : {"CH-B", "CH-C", "CH-D"}) {
                           const Bytes t = Padded(n, 6);
                           b.insert(b.end(), t.begin(), t.end());
                       }
                       return b;
                   }()),
                   WriteFrame(kOutputNames, [] {
                       Bytes b;
                       // The output names go out in a 48-byte block built the same way.
                       // ChannelBox(6) is the third output, so "Sub" lands in the third slot, at
                       // kOutputNames + 12.
                       for (const char* n : {"CH-1", "CH-2", "Sub", "CH-4", "CH-5", "CH-6", "CH-7", "CH-8"}) {
                           const Bytes t = Padded(n, 6);
                           b.insert(b.end(), t.begin(), t.end());
                       }
                       return b;
                   }()),
                   WriteFrame(kOutput3State, {0x02})},
                  {{3, Padded("Main L", 16)}, {kInputNames, Padded("Kick", 6)}, {kOutputNames + 12, Padded("Sub", 6)},
                   {kOutput3State, {0x02}}}},
        WriteCase{"RecallMode",
                  kRecallPage,
                  [](FrmSettings& w) { w.Recall().RowClick(0); },
                  {WriteFrame(58, {11})},
                  {{58, {11}}}},
        WriteCase{"UserLocks",
                  kUserLocksPair,
                  [](FrmSettings& w) {
                      // Each lock is one bit across the two bytes from address 47. Lock 7 and lock
                      // 15 each give 0x80, one in each byte, and both bytes go out in a single
                      // frame.
                      w.User().LockClick(7);
                      w.User().LockClick(15);
                  },
                  {WriteFrame(47, {0x80, 0x80})},
                  {{47, {0x80, 0x80}}}},
        WriteCase{"UserPassword",
                  kUserPage,
                  [](FrmSettings& w) {
                      // The current box must match the password the constructor stored at 49; the
                      // new one is padded to six bytes and written over it.
                      w.User().Password().CurrentBox()->setText(QStringLiteral("us3r"));
                      w.User().Password().NewBox()->setText(QStringLiteral("abc"));
                  },
                  {WriteFrame(49, Padded("abc", 6))},
                  {{49, Padded("abc", 6)}}},
        WriteCase{"AdminPassword",
                  kAdminPage,
                  [](FrmSettings& w) {
                      // The same rule applies to the administrator password at 40, which also
                      // needs the administrator flag the constructor set.
                      w.Admin().Password().CurrentBox()->setText(QStringLiteral("ADM1N"));
                      w.Admin().Password().NewBox()->setText(QStringLiteral("R00T42"));
                  },
                  {WriteFrame(40, Padded("R00T42", 6))},
                  {{40, Padded("R00T42", 6)}}},
        WriteCase{"Rs485Id",
                  kRs485Page,
                  [](FrmSettings& w) { w.Rs485().SpinnerClick(7); },
                  {WriteFrame(38, {7})},
                  {{38, {7}}}},
        WriteCase{"PreventClip",
                  kOutputPage,
                  [](FrmSettings& w) { w.Output().ToggleClick(); },
                  {Frame(19, {0})},
                  {{92, {0}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsWriteTest, GroupResetPutsTheInputsGroupSettingBack)
{
    // Marks input 1 as grouped on the device in the store; the reset must set this back to 0.
    context.store.inputGroupedOnDevice[MemberIndex(kSlot, 1)] = -1;
    FrmSettings& w = OpenSettings();
    // The click asks first; with the fixture's answer left unchanged, the reset goes ahead.
    w.GroupReset().ResetClick(1);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(messages.shown[0].text.contains(QStringLiteral("CH-B")));
    // The reset sends a command with input 1 and the values 2 and 88 that the other inputs hold,
    // then writes 0 to address 91.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(4, {2, 1, 2, 88}), WriteFrame(91, {0x00})}));
    EXPECT_EQ(DeviceMemory(67, 8), (Bytes{2, 2, 2, 2, 88, 88, 88, 88}));
    EXPECT_EQ(DeviceMemory(91, 1), Bytes{0x00});
    EXPECT_EQ(context.store.inputGroupedOnDevice[MemberIndex(kSlot, 1)], 0);

    // No: nothing changes.
    messages.shown.clear();
    // When the question is answered No, the reset of input 0 sends nothing.
    messages.answer = kMessageNo;
    w.GroupReset().ResetClick(0);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SettingsWriteTest, AnInputAGroupOfTheProjectHoldsCannotBeResetHere)
{
    // A project group holding input 2 disables that row; AddGroupRefusal::None confirms the group
    // was accepted.
    ASSERT_EQ(groups.AddGroup(0, QStringLiteral("FOH"), [] {
        ChannelChecks checks{};
        checks[MemberIndex(kSlot, 2)] = ChannelCheck::Chosen;
        return checks;
    }()), AddGroupRefusal::None);
    FrmSettings& w = OpenSettings();
    EXPECT_FALSE(w.GroupReset().Row(2)->isEnabled());
    EXPECT_TRUE(w.GroupReset().Row(1)->isEnabled());
    // Clicking the disabled row neither asks nor sends.
    w.GroupReset().ResetClick(2);
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(SettingsWriteTest, TheBusIdIsWrittenIntoTheProjectsRecordAndAnIdInUseIsRefused)
{
    // Another present record, slot 5, already uses ID 4 on the RS485 bus, so choosing 4 for this
    // device clashes.
    DeviceRecord& other = Access(context.session).Devices()[5];
    other.Present = true;
    other.Link = LinkType::Rs485;
    other.Rs485Id = 4;
    FrmSettings& w = OpenSettings();
    w.Rs485().SpinnerClick(4);
    Apply(kRs485Page);
    // The refusal joins two texts with CR LF into one message, and no frame goes out.
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrCantupdateRS485ID") + QStringLiteral("\r\n") +
                                   olvo::Text("StrTheIdselectedisalreadyused")});
    EXPECT_TRUE(TakeFrames().empty());

    w.Rs485().SpinnerClick(6);
    Apply(kRs485Page);
    // A free ID updates both the project's device record and the device's byte at 38.
    EXPECT_EQ(context.session.Device(kSlot).Rs485Id, 6);
    EXPECT_EQ(DeviceMemory(38, 1), Bytes{6});
}

TEST_F(SettingsWriteTest, RefusedPasswordsWriteNothing)
{
    FrmSettings& w = OpenSettings();
    // Each row gives the page, its password section, the typed current and new passwords, the
    // expected message and which boxes the refusal empties.
    const struct {
        int pair;
        PasswordSection* section;
        const char* current;
        const char* proposed;
        const char* message;
        bool currentEmptied;
        bool newEmptied;
    } cases[] = {
        {kUserPage, &w.User().Password(), "usr", "abc", "StrWrongPassword", true, false},
        {kUserPage, &w.User().Password(), "us3r", "   ", "StrWrongPasswordLenght", false, true},
        {kUserPage, &w.User().Password(), "us3r", "\u00f1and\u00fa", "StrWrongPassword", false, true},
        {kAdminPage, &w.Admin().Password(), "ADMIN", "R00T", "StrWrongPassword", true, false},
    };
    // A wrong current password empties the current box. A blank new password fails the length
    // check and empties the new box, and so does a new password with non-ASCII letters, though
    // with the plain wrong-password message. The administrator's current password differs from
    // "ADM1N" in one character.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        c.section->CurrentBox()->setText(QString::fromUtf8(c.current));
        c.section->NewBox()->setText(QString::fromUtf8(c.proposed));
        Apply(c.pair);
        EXPECT_EQ(Shown(), QStringList{olvo::Text(c.message)});
        EXPECT_EQ(c.section->CurrentBox()->text().isEmpty(), c.currentEmptied);
        EXPECT_EQ(c.section->NewBox()->text().isEmpty(), c.newEmptied);
        // Clear empties both boxes, so every row starts from the same state.
        c.section->Clear();
        // Moving the clock on by the throttle's wait keeps earlier refusals from making the next
        // row wait.
        now += PasswordThrottle::kWaitMs;
    }
    EXPECT_TRUE(TakeFrames().empty());

    // The administrator password only with the administrator logged in.
    context.session.SetWorkWord(kSlot, WorkWord::AdminFlag, 0, 0);
    // Even with the right current password, the administrator page refuses while the flag is 0.
    w.Admin().Password().CurrentBox()->setText(QStringLiteral("ADM1N"));
    w.Admin().Password().NewBox()->setText(QStringLiteral("R00T"));
    Apply(kAdminPage);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrLoginasadmintomodifytheparameters")});
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SettingsWriteTest, AnOfflineDeviceGetsTheMessageAndNothingIsWritten)
{
    FrmSettings& w = OpenSettings();
    // The device goes inactive after the page opens, so the edits are made but every Apply is
    // refused with the offline message.
    Access(context.session).Devices()[kSlot].Active = false;
    w.Recall().RowClick(0);
    w.Output().ToggleClick();
    w.Rs485().SpinnerClick(9);
    for (int pair : {kRecallPage, kOutputPage, kRs485Page}) {
        Apply(pair);
        EXPECT_EQ(Shown(), QStringList{olvo::Text("StrDevoffline")}) << pair;
    }
    // The recall mode stays 10 and the bus ID stays 1, the values loaded from the device. In the
    // RecallMode case, row 0 turns 10 into 11 by setting bit 0.
    EXPECT_EQ(context.session.Settings(kSlot).At(SettingsFieldId::RecallMode), 10);
    EXPECT_EQ(context.session.Settings(kSlot).At(SettingsFieldId::BusId), 1);
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(SettingsWriteTest, ANameWithoutLettersOrWithForeignSymbolsIsRefused)
{
    FrmSettings& w = OpenSettings();
    // A name made only of blanks counts as empty.
    w.Labels().NameBox()->setText(QStringLiteral("   "));
    Apply(kLabelsPage);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Please input a name")});
    w.Labels().NameBox()->setText(QStringLiteral("Main"));
    w.Labels().ChannelBox(5)->setText(QStringLiteral("B\u00e4ss"));  // pasted: only its first character is checked
    EXPECT_EQ(w.Labels().ChannelBox(5)->text(), QStringLiteral("B\u00e4ss"));
    // Apply checks every character, so the pasted name is refused there and nothing is sent.
    Apply(kLabelsPage);
    EXPECT_EQ(Shown(), QStringList{QStringLiteral("Some symbols are not admitted")});
    EXPECT_TRUE(TakeFrames().empty());
    // A one-character text is its own first character, so the box rejects it at once.
    w.Labels().ChannelBox(5)->setText(QStringLiteral("\u00e4"));
    EXPECT_TRUE(w.Labels().ChannelBox(5)->text().isEmpty());
}

TEST_F(SettingsWriteTest, ATwoInputModelWritesTwoInputNames)
{
    // Model code 0 makes a two-input device: the third input box is hidden and the input block
    // shrinks to two slots, 12 bytes.
    Access(context.session).Devices()[kSlot].ModelCode = 0;
    FrmSettings& w = OpenSettings();
    EXPECT_FALSE(w.Labels().ChannelBox(2)->isVisibleTo(w.PageFrame(kLabelsPage)));
    w.Labels().ChannelBox(1)->setText(QStringLiteral("Vox"));
    Apply(kLabelsPage);
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_GE(frames.size(), 2u);
    Bytes names = Padded("CH-A", 6);
    const Bytes vox = Padded("Vox", 6);
    names.insert(names.end(), vox.begin(), vox.end());
    // frames[1] is the input-names write, which follows one earlier frame just as in the Labels
    // case.
    EXPECT_EQ(frames[1], WriteFrame(kInputNames, names));
}

// The LAN settings change only over another link than the LAN: the device on USB.
class LanWriteTest : public MaintenanceFixture {
protected:
    LanWriteTest()
    {
        // The emulator listens on a serial port with USB framing; its path is registered under
        // kCom so the device record reaches it by port number.
        const std::string path = emulator.StartSerial(SerialFraming::Usb);
        EXPECT_FALSE(path.empty());
        context.settings.serialPorts.insert(kCom, QString::fromStdString(path));
        DeviceRecord& d = Access(context.session).Devices()[kSlot];
        d.Link = LinkType::Usb;
        d.ComPort = kCom;
        emulator.SetMemory(0, 25, Bytes{0, 192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1});
        TakeImagesFromEmulator();
    }
    static constexpr int kCom = 7;
};

TEST_F(LanWriteTest, ANewStaticAddressGoesOutMaskGatewayThenAddress)
{
    FrmSettings& w = OpenSettings();
    LanPage& lan = w.Lan();
    EXPECT_EQ(lan.Box(LanBox::Ip, 4)->text(), QStringLiteral("192"));  // the address in use, read at load
    EXPECT_EQ(lan.Box(LanBox::Ip, 7)->text(), QStringLiteral("20"));
    // Over USB the LAN note stays hidden.
    EXPECT_FALSE(lan.Note()->isVisibleTo(w.PageFrame(kLanPage)));
    const int ip[] = {10, 0, 0, 5};
    const int mask[] = {255, 0, 0, 0};
    const int gateway[] = {10, 0, 0, 1};
    for (int k = 0; k < 4; ++k) {
        lan.Box(LanBox::Ip, k)->setText(QString::number(ip[k]));
        lan.Box(LanBox::Mask, k)->setText(QString::number(mask[k]));
        lan.Box(LanBox::Gateway, k)->setText(QString::number(gateway[k]));
    }
    Apply(kLanPage);
    // The mask and gateway go out before the address, and the address frame carries the mode as
    // its fifth byte, 0 for static.
    EXPECT_EQ(TakeFrames(), (std::vector<Bytes>{Frame(24, {255, 0, 0, 0}), Frame(25, {10, 0, 0, 1}),
                                                Frame(23, {10, 0, 0, 5, 0})}));
    EXPECT_EQ(DeviceMemory(25, 13), (Bytes{0, 10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1}));

    // DHCP sends the mode with the address as it stands.
    lan.ModeClick(1);
    Apply(kLanPage);
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2], Frame(23, {10, 0, 0, 5, 1}));
    EXPECT_EQ(DeviceMemory(25, 1), Bytes{1});
    EXPECT_EQ(context.session.Settings(kSlot).At(SettingsFieldId::LanMode), 1);
}

TEST_F(LanWriteTest, AnEmptyBoxIsNamedAndNothingIsWritten)
{
    FrmSettings& w = OpenSettings();
    // Both the mask and the gateway have an empty box, but the message names only the mask.
    w.Lan().Box(LanBox::Mask, 1)->clear();
    w.Lan().Box(LanBox::Gateway, 2)->clear();
    Apply(kLanPage);
    EXPECT_EQ(Shown(), QStringList{olvo::Text("StrPleaseinputacorrectSubnetMask")});
    EXPECT_TRUE(TakeFrames().empty());
}

TEST_F(LanWriteTest, TypingIsCorrectedButTheDevicesOwnAddressIsShownAsItIs)
{
    // No gateway set on the device: shown as it is, nothing to apply.
    emulator.SetMemory(0, 34, Bytes{0, 0, 0, 0});
    TakeImagesFromEmulator();
    FrmSettings& w = OpenSettings();
    EXPECT_EQ(w.Lan().Box(LanBox::Gateway, 0)->text(), QStringLiteral("0"));
    // Opening the page and ticking the watcher shows that the loaded zero gateway was not turned
    // into a change.
    w.LblSetupClick(kLanPage);
    w.WatcherTick();
    EXPECT_FALSE(w.PageChanged(kLanPage));

    QLineEdit* first = w.Lan().Box(LanBox::Ip, 0);
    first->clear();
    // Typed text is held to its range as it is entered: 300 in the first address box becomes 223.
    QTest::keyClicks(first, QStringLiteral("300"));
    EXPECT_EQ(first->text(), QStringLiteral("223"));
    QLineEdit* last = w.Lan().Box(LanBox::Ip, 3);
    last->clear();
    // A letter is dropped, which leaves the box empty.
    QTest::keyClicks(last, QStringLiteral("x"));
    EXPECT_TRUE(last->text().isEmpty());
}

TEST_F(SettingsWriteTest, OverTheLanTheAddressCannotBeApplied)
{
    FrmSettings& w = OpenSettings();
    // On this fixture's link the note shows and Apply is disabled; calling Apply anyway sends
    // nothing.
    EXPECT_TRUE(w.Lan().Note()->isVisibleTo(w.PageFrame(kLanPage)));
    EXPECT_FALSE(w.ApplyButton(kLanPage)->isEnabled());
    w.Lan().Box(LanBox::Ip, 3)->setText(QStringLiteral("77"));
    Apply(kLanPage);
    EXPECT_TRUE(TakeFrames().empty());
}

} // namespace
} // namespace olvo::test
