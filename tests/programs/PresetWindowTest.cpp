// The channel preset window on two emulated devices: a folder of hand-made
// preset files (damaged ones among them) read and grouped by crossover mode;
// ticks that follow the selection and the output links; LOAD onto outputs of
// both devices checked in the devices' memory, sending only what it changed;
// a device off line, a file gone, a link lost: each told to the user.

#include "PresetFixture.h"

#include "controls/Buttons.h"
#include "controls/ScrollBar.h"
#include "device/MemoryMap.h"
#include "programs/FrmPresetChDevice.h"
#include "support/FreshCurves.h"

#include <QListWidget>

#include <map>
#include <memory>

namespace olvo::test {
namespace {

constexpr int kMain = 3;
constexpr int kMonitors = 7;

int Tick(int slot, int output) { return slot * 8 + output; }

TEST(PresetLibrary, GroupsByCrossoverModeAndKeepsTheFileOrderWithinAMode)
{
    const QStringList names = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                               QStringLiteral("e"), QStringLiteral("f")};
    const std::vector<std::optional<int>> modes = {2, 0, 3, 0, std::nullopt, 7};
    const std::vector<PresetEntry> expected = {{QStringLiteral("b"), 0}, {QStringLiteral("d"), 0},
                                               {QStringLiteral("a"), 2}, {QStringLiteral("c"), 3}};
    EXPECT_EQ(GroupPresets(names, modes), expected);
    EXPECT_TRUE(GroupPresets({}, {}).empty());
    EXPECT_EQ(PresetPrefix(1), QStringLiteral("[XOVER-Zul + 8PEQ] - "));
    EXPECT_EQ(PresetPrefix(3), QStringLiteral("[XOVER-IIR + FIR + 4PEQ] - "));
}

class PresetWindow : public PresetFixture {
protected:
    PresetWindow()
    {
        WritePreset(QStringLiteral("Sub"), 6, 0, 50, "SUB");
        WritePreset(QStringLiteral("Top"), 4, 2, 40, "TOP", 0x300000);
        WritePreset(QStringLiteral("aux"), 5, 3, 44, "AUX", 0x280000);
        WritePreset(QStringLiteral("Fill"), 7, 0, 38, "FILL");
        WritePreset(QStringLiteral("Zul"), 4, 1, 36, "ZUL");
        // Damaged or foreign files: none gets an entry.
        const QByteArray good = PresetBytes(6, 0, 50, "X");
        WriteFile(presetFolder + QStringLiteral("Cut.chn"), good.left(good.size() / 2));
        QByteArray old = good;
        old[0] = 21;   // another format number
        WriteFile(presetFolder + QStringLiteral("Old.chn"), old);
        WriteFile(presetFolder + QStringLiteral("Input.chn"), PresetBytes(4, 0, 50, "X").replace(2, 1, "\x02", 1));
        QByteArray sized = good;
        sized[4] = 0x10;   // the packed block's size says more than the file holds
        WriteFile(presetFolder + QStringLiteral("Sized.chn"), sized);
        WriteFile(presetFolder + QStringLiteral("Noise.chn"), QByteArray(300, '\x5A'));
        WriteFile(presetFolder + QStringLiteral("Mode9.chn"), PresetBytes(6, 9, 50, "X"));
        WriteFile(presetFolder + QStringLiteral("notes.txt"), good);
    }

    FrmPresetChDevice& Open()
    {
        window = std::make_unique<FrmPresetChDevice>(FrmPresetChDeviceSetup{
            .session = &context.session,
            .passwords = &context.passwords,
            .lastPresetFolder = &context.shell.lastPath,
            .programFolder = dir.path(),
            .browseFolder = [this](QWidget*, const QString& start) {
                browsedFrom = start;
                return nextBrowse;
            },
            .showNotice = [this](const QString& text, QPoint, QWidget*) { notices.push_back(text); },
            .computeAndSendFir = [this](int slot, int channel) {
                designed.emplace_back(slot, channel);
                return true;
            },
            .clearEqCompare = [this](int slot, int channel) { cleared.emplace_back(slot, channel); }});
        return *window;
    }
    int Row(const QString& name) const
    {
        for (size_t k = 0; k < window->Entries().size(); ++k) {
            if (window->Entries()[k].name == name) {
                return static_cast<int>(k);
            }
        }
        return -1;
    }
    void Link(int slot, std::initializer_list<int> channels)
    {
        for (int c : channels) {
            context.session.SetWorkWord(slot, WorkWord::ChannelLink, c, 1);
        }
    }
    uint8_t DeviceByte(int device, const ParamField& field, int row, int col)
    {
        return emulator.Memory(device, kProgramAddress + static_cast<uint32_t>(field.ImageIndex(row, col)), 1).at(0);
    }
    // The device's program memory against the image, but for the bytes listed.
    std::string DeviceAgainstImage(int device, int slot, const std::vector<uint32_t>& skip = {})
    {
        std::vector<uint8_t> image(kParameterImageSize);
        PackParameterImage(context.session.Parameters(slot), image.data());
        const std::vector<uint8_t> memory = emulator.Memory(device, kProgramAddress, kParameterImageSize);
        for (uint32_t i = 0; i < image.size(); ++i) {
            if (memory[i] != image[i] && std::find(skip.begin(), skip.end(), i) == skip.end()) {
                return "program byte " + std::to_string(i);
            }
        }
        return {};
    }
    std::vector<int32_t> EmulatedTaps(int device, int channel)
    {
        const std::vector<uint8_t> b = emulator.Memory(device, ChannelFirAddress(channel), kFirBytes);
        std::vector<int32_t> codes;
        for (size_t t = 0; t + 2 < b.size(); t += 3) {
            codes.push_back(b[t] << 16 | b[t + 1] << 8 | b[t + 2]);
        }
        return codes;
    }
    QString Last() const { return messages.shown.isEmpty() ? QString() : messages.shown.back().text; }

    std::unique_ptr<FrmPresetChDevice> window;
    QString nextBrowse;
    QString browsedFrom;
    QStringList notices;
    std::vector<std::pair<int, int>> designed;
    std::vector<std::pair<int, int>> cleared;
};

// Only files ending in ".chn" as written are presets: a name the list shows
// is a file the load can read.
TEST_F(PresetWindow, ListsOnlyTheNamesItCanRead)
{
    const QString folder = presetFolder + QStringLiteral("Cases/");
    QDir().mkpath(folder);
    const QByteArray preset = PresetBytes(6, 0, 50, "X");
    for (const char* file : {"Lower.chn", "Upper.CHN", "Mixed.Chn", "Twice.chn", "Twice.CHN"}) {
        WriteFile(folder + QString::fromLatin1(file), preset);
    }
    const QStringList names = ListFilesChn(folder);
    EXPECT_EQ(names.join(QLatin1Char(',')).toStdString(), "Lower,Twice");
    for (const QString& name : names) {
        EXPECT_TRUE(ReadPresetFile(folder, name)) << name.toStdString();
    }
}

TEST_F(PresetWindow, ListsTheReadablePresetsOfTheFolderGroupedByCrossoverMode)
{
    FrmPresetChDevice& w = Open();
    const std::vector<PresetEntry> expected = {{QStringLiteral("Fill"), 0}, {QStringLiteral("Sub"), 0},
                                               {QStringLiteral("Zul"), 1},  {QStringLiteral("Top"), 2},
                                               {QStringLiteral("aux"), 3}};
    EXPECT_EQ(w.Entries(), expected);
    ASSERT_EQ(w.List1->count(), 5);
    EXPECT_EQ(w.List1->item(2)->text(), QStringLiteral("[XOVER-Zul + 8PEQ] - Zul"));
    EXPECT_EQ(w.List1->currentRow(), 0);
    EXPECT_EQ(w.Label1[1]->toolTip(), presetFolder);
    // One row per present device, from the top in slot order; a tick box per output.
    EXPECT_EQ(w.RowSlots(), (std::vector<int>{kMain, kMonitors}));
    EXPECT_EQ(w.FrameDevice[kMonitors]->y(), TwipsToPixels(300));
    EXPECT_TRUE(w.FrameDevice[1]->isHidden());
    EXPECT_FALSE(w.ImageCheckChn[Tick(kMain, 7)]->isHidden());
    EXPECT_FALSE(w.ImageCheckChn[Tick(kMonitors, 5)]->isHidden());
    EXPECT_TRUE(w.ImageCheckChn[Tick(kMonitors, 6)]->isHidden());
    EXPECT_TRUE(w.UCvScroll1->isHidden());

    // A folder without presets: an empty list and nothing selected.
    nextBrowse = dir.path();
    w.BrowseClick();
    EXPECT_EQ(browsedFrom, presetFolder);
    EXPECT_EQ(context.shell.lastPath, dir.path() + QStringLiteral("/"));
    EXPECT_EQ(w.List1->count(), 0);
    messages.shown.clear();
    w.CheckClick(Tick(kMain, 0));
    EXPECT_EQ(Last(), Text("StrMsgboxChn_0"));
    EXPECT_TRUE(w.Ticks()[static_cast<size_t>(Tick(kMain, 0))].name.isEmpty());
}

TEST_F(PresetWindow, TicksFollowTheSelectionAndLinkedOutputsTickTogether)
{
    Link(kMain, {4, 6, 7});
    FrmPresetChDevice& w = Open();
    w.ListClick(Row(QStringLiteral("Sub")));
    w.CheckClick(Tick(kMain, 2));
    for (int j : {0, 2, 3}) {
        EXPECT_EQ(w.Ticks()[static_cast<size_t>(Tick(kMain, j))].name, QStringLiteral("Sub")) << j;
        EXPECT_EQ(w.Picture(Tick(kMain, j)), TickPicture::Selected) << j;
    }
    EXPECT_EQ(w.Picture(Tick(kMain, 1)), TickPicture::Empty);
    w.CheckClick(Tick(kMonitors, 1));
    EXPECT_EQ(w.Picture(Tick(kMonitors, 1)), TickPicture::Selected);

    // Another preset selected: the ticks show it and take no click.
    w.ListClick(Row(QStringLiteral("Top")));
    EXPECT_EQ(w.Picture(Tick(kMain, 3)), TickPicture::Other);
    EXPECT_FALSE(w.ImageCheckChn[Tick(kMain, 3)]->isEnabled());
    w.CheckClick(Tick(kMain, 3));
    EXPECT_EQ(w.Ticks()[static_cast<size_t>(Tick(kMain, 3))].name, QStringLiteral("Sub"));
    w.CheckClick(Tick(kMain, 1));
    EXPECT_EQ(w.Picture(Tick(kMain, 1)), TickPicture::Selected);

    // Unticking one of the linked outputs unticks all three.
    w.ListClick(Row(QStringLiteral("Sub")));
    w.CheckClick(Tick(kMain, 0));
    for (int j : {0, 2, 3}) {
        EXPECT_TRUE(w.Ticks()[static_cast<size_t>(Tick(kMain, j))].name.isEmpty()) << j;
        EXPECT_EQ(w.Picture(Tick(kMain, j)), TickPicture::Empty) << j;
    }
    // RESET asks first; No keeps the ticks, Yes clears them.
    messages.answer = kMessageNo;
    w.ResetClick();
    EXPECT_FALSE(w.Ticks()[static_cast<size_t>(Tick(kMonitors, 1))].name.isEmpty());
    messages.answer = kMessageYes;
    w.ResetClick();
    EXPECT_EQ(Last(), Text("StrMsgboxChn_3") + QStringLiteral(". ") + Text("StrAreyuoSure"));
    EXPECT_TRUE(std::all_of(w.Ticks().begin(), w.Ticks().end(), [](const PresetTick& t) { return t.name.isEmpty(); }));

    // A device whose preset function is locked takes no tick without the administrator.
    DeviceSettings& s = Access(context.session).Images().Settings(kMonitors);
    s[47] = static_cast<uint8_t>(s[47] | 0x20);
    w.CheckClick(Tick(kMonitors, 0));
    EXPECT_EQ(Last(), Text("StrFunctionLoackedlc"));
    EXPECT_TRUE(w.Ticks()[static_cast<size_t>(Tick(kMonitors, 0))].name.isEmpty());
}

TEST_F(PresetWindow, LoadCopiesEachPresetIntoItsOutputsOnBothDevicesAndSendsOnlyThose)
{
    FrmPresetChDevice& w = Open();
    // Output 8 of the main device changed on its front panel, not polled yet.
    const uint32_t frontPanel = static_cast<uint32_t>(param::OutputGainHigh.ImageIndex(0, 7));
    emulator.SetMemory(0, kProgramAddress + frontPanel, std::vector<uint8_t>{0x01});
    w.ListClick(Row(QStringLiteral("Sub")));   // saved from output 3 (channel 6)
    w.CheckClick(Tick(kMain, 5));
    w.ListClick(Row(QStringLiteral("Top")));   // a FIR crossover
    w.CheckClick(Tick(kMonitors, 0));
    w.ListClick(Row(QStringLiteral("Zul")));
    w.CheckClick(Tick(kMonitors, 2));
    emulator.ClearFrames();

    w.LoadClick();

    EXPECT_EQ(notices, QStringList{QStringLiteral("   LOADED   ")});
    EXPECT_TRUE(messages.shown.isEmpty());
    // The preset's output went into output 6 of the main device, on the device too.
    EXPECT_EQ(context.session.Parameters(kMain).Cell(param::OutputPeqGain, 5, 1), 50);
    EXPECT_EQ(DeviceByte(0, param::OutputPeqGain, 5, 1), 50);
    EXPECT_EQ(DeviceByte(0, param::OutputNames, 5, 0), 'S');
    EXPECT_EQ(DeviceByte(1, param::OutputXoverMode, 0, 0), 2);
    EXPECT_EQ(DeviceByte(1, param::OutputPeqGain, 0, 1), 40);
    EXPECT_EQ(DeviceByte(1, param::OutputXoverMode, 0, 2), 1);
    EXPECT_EQ(EmulatedTaps(1, 4).at(0), 0x300000);
    EXPECT_EQ(context.session.Work(kMonitors).FirTap(0, 4), 0x300000);
    EXPECT_EQ(DeviceAgainstImage(0, kMain, {frontPanel}), "");
    EXPECT_EQ(DeviceAgainstImage(1, kMonitors), "");
    // The change made on the device's other output stays there.
    EXPECT_EQ(DeviceByte(0, param::OutputGainHigh, 0, 7), 0x01);
    EXPECT_EQ(designed, (std::vector<std::pair<int, int>>{{kMonitors, 6}}));
    EXPECT_EQ(cleared, (std::vector<std::pair<int, int>>{{kMain, 9}, {kMonitors, 4}, {kMonitors, 6}}));
    EXPECT_TRUE(context.session.Curves().Device(kMain).TotalMagnitude[9] ==
                FreshTotalMagnitude(context.session, kMain, 9));
    // Each device was told its program changed.
    int programWritten = 0;
    for (const EmulatedFrame& f : emulator.Frames()) {
        programWritten += f.command == kCmdProgramWritten ? 1 : 0;
    }
    EXPECT_EQ(programWritten, 2);
    // The ticks stay for another LOAD.
    EXPECT_EQ(w.Ticks()[static_cast<size_t>(Tick(kMain, 5))].name, QStringLiteral("Sub"));
}

TEST_F(PresetWindow, WhatCouldNotBeLoadedIsToldAndLeftAsItWas)
{
    FrmPresetChDevice& w = Open();
    w.LoadClick();
    EXPECT_EQ(Last(), Text("StrMsgboxChn_2"));
    EXPECT_EQ(messages.shown.back().title, Text("StrCantloadFile"));

    w.ListClick(Row(QStringLiteral("Sub")));
    w.CheckClick(Tick(kMain, 0));
    w.CheckClick(Tick(kMonitors, 0));
    w.ListClick(Row(QStringLiteral("Fill")));
    w.CheckClick(Tick(kMain, 1));
    QFile::remove(presetFolder + QStringLiteral("Fill.chn"));   // gone before LOAD
    context.session.SetConnected(kMonitors, false);
    const ParameterRecord monitors = context.session.Parameters(kMonitors);
    messages.shown.clear();

    w.LoadClick();

    EXPECT_TRUE(notices.isEmpty());
    ASSERT_EQ(messages.shown.size(), 1);
    const QString told = Last();
    EXPECT_TRUE(told.startsWith(Text("StrPresetsNotLoaded"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Monitors (192.168.1.21) 1: Sub - ") + Text("StrDevoffline"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Main PA (192.168.1.20) 2: Fill - ") + Text("StrPresetFileUnreadable")))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral(": Sub - ") + Text("StrPresetNotTaken")));
    EXPECT_TRUE(context.session.Parameters(kMonitors) == monitors);
    EXPECT_EQ(DeviceByte(0, param::OutputPeqGain, 0, 1), 50);   // the main device took its good tick

    // A link lost during the load: the device did not take all of it.
    w.CheckClick(Tick(kMain, 1));
    w.ListClick(Row(QStringLiteral("Top")));
    w.CheckClick(Tick(kMain, 1));
    emulator.SetFault(0, EmulatorFault::DropLink, -1, 0, 3);
    messages.shown.clear();
    w.LoadClick();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(Last().contains(QStringLiteral("Main PA (192.168.1.20) 1: Sub - ") + Text("StrPresetNotTaken")))
        << Last().toStdString();
    EXPECT_FALSE(context.session.Device(kMain).Active);
}

TEST_F(PresetWindow, ATickKeepsTheFolderItWasMadeInAndAGoneFolderFallsBackToThePresets)
{
    const QString other = dir.path() + QStringLiteral("/Other/");
    QDir().mkpath(other);
    WritePreset(QStringLiteral("Sub"), 6, 0, 60, "SUB2", 0x200000, other);
    FrmPresetChDevice& w = Open();
    w.ListClick(Row(QStringLiteral("Sub")));
    w.CheckClick(Tick(kMain, 0));
    nextBrowse = dir.path() + QStringLiteral("/Other");
    w.BrowseClick();
    ASSERT_EQ(w.Entries().size(), 1u);
    EXPECT_EQ(w.Picture(Tick(kMain, 0)), TickPicture::Selected);
    w.LoadClick();
    EXPECT_EQ(DeviceByte(0, param::OutputPeqGain, 0, 1), 50);   // from the first folder
    // The next opening starts in the folder last browsed to; a cancelled browse changes nothing.
    nextBrowse.clear();
    FrmPresetChDevice& again = Open();
    again.BrowseClick();
    EXPECT_EQ(context.shell.lastPath, other);
    QDir(other).removeRecursively();
    Open();
    EXPECT_EQ(context.shell.lastPath, dir.path() + QStringLiteral("/Preset/"));
    EXPECT_EQ(window->Entries().size(), 5u);
}

} // namespace
} // namespace olvo::test
