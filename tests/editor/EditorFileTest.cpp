// The editor's file buttons driven as a user clicks them, with the file
// dialog answered by the test and the device emulator on loopback: EQ files
// from the input EQ page, the FIR save, output channel presets and program
// files from the tool bar, and the plot panel's trace and view buttons.

#include "EditorEmulatorFixture.h"

#include "channel/ChannelFiles.h"
#include "channel/TestFiles.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "platform/DspToolObject.h"
#include "plot/PlotWindowHost.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QFile>

namespace olvo::test {
namespace {

// Fixture for the file-button tests. The host's channel-file chooser is replaced by a recorder
// that logs each request and returns the path in `answer`. For every call it also samples the
// session's dialog-busy and poll-hold flags. Tests can then prove both flags are raised while a
// dialog is up and lowered afterwards. An empty `answer` stands for a cancelled dialog.
class EditorFiles : public EditorEmulatorFixture {
protected:
    EditorFiles()
    {
        // The Preset and FIR folders exist before any click, because the tests expect dialogs to
        // open on them and read or write files inside them.
        QDir(dir.path()).mkpath(QStringLiteral("Preset"));
        QDir(dir.path()).mkpath(QStringLiteral("FIR"));
        // The fourth argument is ignored. Each entry pushed here lines up by index with those of
        // `dialogBusy` and `pollHeld`.
        host.chooseChannelFile = [this](ChannelFileKind kind, bool save, const QString& folder, const QString&) {
            dialogs.push_back({kind, save, folder});
            dialogBusy.push_back(context.session.Links().DialogBusyFlag);
            pollHeld.push_back(context.session.Links().PollHoldFlag);
            return answer;
        };
        // Giving the editor's surroundings the plot host lets the plot panel appear when an input
        // EQ page is shown, as the plot test needs.
        around.plot = &plots;
    }
    // Closes the editor, if one is open, while every fixture member it may still reach is alive.
    ~EditorFiles() override { if (host.Window()) host.Window()->close(); }

    // Every test file except the FIR one lives under <temp>/Preset/, the folder the EQ dialog is
    // expected to open on.
    QString Path(const QString& name) const { return dir.path() + QStringLiteral("/Preset/") + name; }
    void WriteFile(const QString& name, const QByteArray& bytes) { WriteTestFile(Path(name), bytes); }
    static QByteArray FileBytes(const QString& path) { return ReadTestFile(path); }
    // Writes a screenshot into the build's picture folder, creating it first. A failed save marks
    // the test failed without stopping it.
    void SavePicture(QWidget& w, const QString& name)
    {
        QDir().mkpath(QStringLiteral(OLVO_EDITOR_PICTURES));
        EXPECT_TRUE(w.grab().save(QStringLiteral(OLVO_EDITOR_PICTURES "/") + name));
    }

    struct Dialog {
        ChannelFileKind kind;
        bool save;
        QString folder;
    };
    // Index i of `dialogs`, `dialogBusy` and `pollHeld` describes the i-th chooser call. A click
    // refused before its dialog opens adds nothing to any of them.
    std::vector<Dialog> dialogs;
    std::vector<bool> dialogBusy;
    std::vector<bool> pollHeld;
    // Read at the moment the dialog is asked for, so each test sets it just before the click.
    QString answer;
    DspToolObject fft;
    QWidget mainWindow;
    // Declared after `fft` and `mainWindow`, so both exist when the plot host takes their
    // addresses.
    PlotWindowHost plots{context, &fft, &mainWindow, host};
};

// Tabs 0–3 are inputs, so page 1 is input 1, the same channel whose EQ mode is set here.
TEST_F(EditorFiles, TheEqButtonsOfTheInputPageSaveAndLoadThatInputsBands)
{
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& image = test::Access(context.session).Images().Parameters(kSlot);
    image.Elem(param::InputEqMode, 1) = 2;  // 13 PEQ bands
    emit e.UCBtnPage[1]->Click();
    emit e.UCBtnOpenInpEQ[0]->Click();
    // Drops the frames sent while opening, so `Commands()` holds only what the EQ load sends.
    emulator.ClearFrames();

    std::vector<EqBandRecord> bands(13, EqBandRecord{0, 3, 232, 20, 36});   // +3 dB at 1 kHz
    WriteFile(QStringLiteral("vocal.Peq"), WriteEqFile(EqFileData{0, 0, bands}));
    answer = Path(QStringLiteral("vocal.Peq"));
    emit e.ImageLoadEQ[2]->Clicked();   // items 0 and 2 load the PEQ bands

    // Exactly one open dialog, of the EQ kind, on the Preset folder. The busy flag was up during
    // it and is down again after it.
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].kind, ChannelFileKind::EqFile);
    EXPECT_FALSE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].folder, dir.path() + QStringLiteral("/Preset"));
    EXPECT_TRUE(dialogBusy[0]);
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    // Band 12 is the last of the 13, so its stored gain of 36 shows every band was written.
    EXPECT_EQ(image.Cell(param::InputPeqGain, 1, 12), 36);
    const std::vector<uint8_t> commands = Commands();
    EXPECT_EQ(commands.size(), 14u);   // 13 bands, then the bypass
    // The last of the 14 commands has code 8, the bypass that follows the band writes.
    EXPECT_EQ(commands.back(), 8);
    // The fifth band's text box shows the stored 36 as "3".
    EXPECT_EQ(e.Inp.TextPeqGain[4]->text(), QStringLiteral("3"));
    SavePicture(e, QStringLiteral("eq-file-buttons.png"));

    // The target bands go to a file of seven records.
    answer = Path(QStringLiteral("target.trg"));
    // With the mode still set to 13 PEQ bands, the target save writes seven records. It sends
    // nothing to the device.
    emit e.ImageSaveEQ[1]->Clicked();
    const std::optional<EqFileData> saved = ReadEqFile(FileBytes(answer));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bands.size(), 7u);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(EditorFiles, TheFirSaveButtonWritesTheShownChannelsTaps)
{
    // The tap count is split over a high and a low parameter. High 0 and low 3 give three taps for
    // output 2, the channel shown by tab 6.
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& image = test::Access(context.session).Images().Parameters(kSlot);
    image.Elem(param::OutputFirTapsHigh, 2) = 0;
    image.Elem(param::OutputFirTapsLow, 2) = 3;
    test::Access(context.session).Images().Work(kSlot).FirTap(2, 6) = 0x123456;
    emit e.UCBtnPage[6]->Click();
    answer = dir.path() + QStringLiteral("/FIR/horn.saf");
    emit e.ImageSaveFirFix[1]->Clicked();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].folder, dir.path() + QStringLiteral("/FIR"));
    const std::optional<SafFirData> file = ReadSafFirFile(FileBytes(answer));
    ASSERT_TRUE(file);
    // The file holds exactly the three counted taps. The value placed at `FirTap(2, 6)` comes back
    // as the last of them.
    EXPECT_EQ(file->taps, (std::vector<int32_t>{0, 0, 0x123456}));
}

TEST_F(EditorFiles, PresetButtonsWorkOnOutputPagesUnlessTheFunctionIsLocked)
{
    FrmEditDevice& e = Open(kSlot, 4);
    emit e.UCBtnPage[1]->Click();
    // Page 1 is an input tab, and the preset button does nothing there: no dialog and no message.
    emit e.ImageBtnPreset[1]->Clicked();   // an input page: nothing
    EXPECT_TRUE(dialogs.empty());

    emit e.UCBtnPage[5]->Click();
    test::Access(context.session).Images().Settings(kSlot)[47] = 0x20;   // user lock of the channel presets (bit 13)
    emit e.ImageBtnPreset[1]->Clicked();
    EXPECT_TRUE(dialogs.empty());
    // The locked click shows one message and opens no dialog.
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrFunctionLoackedlc")));

    test::Access(context.session).Images().Settings(kSlot)[47] = 0;
    answer = Path(QStringLiteral("Sub.chn"));
    emit e.ImageBtnPreset[1]->Clicked();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_TRUE(dialogs[0].save);
    // The chosen name "Sub.chn" is saved with a suffix added before the extension. The channel
    // label shows only the base name "Sub". Saving sends one command, code 21.
    EXPECT_TRUE(QFile::exists(Path(QStringLiteral("Sub_(XOVER-IIR+8PEQ).chn"))));
    EXPECT_EQ(e.LabelNameOutChn->Caption(), QStringLiteral("Sub"));
    EXPECT_EQ(Commands(), std::vector<uint8_t>{21});

    // Loaded back into another output page.
    emit e.UCBtnPage[8]->Click();
    answer = Path(QStringLiteral("Sub_(XOVER-IIR+8PEQ).chn"));
    // Tab 8 is output 4, so the loaded name lands in that output's label cells, where cell 1 holds
    // 'S'.
    emit e.ImageBtnPreset[0]->Clicked();
    EXPECT_EQ(test::Access(context.session).Images().Parameters(kSlot).Cell(param::OutputLabels, 4, 1), 'S');
    EXPECT_EQ(e.LabelNameOutChn->Caption(), QStringLiteral("Sub"));
    // The open editor only shows what the load wrote: memory writes, then the take-over.
    const std::vector<uint8_t> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 30);
    // Every command but the last is a 21, so nothing else is sent before the final 30.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 21), static_cast<long>(commands.size()) - 1);
    SavePicture(e, QStringLiteral("preset-buttons.png"));
}

TEST_F(EditorFiles, ProgramFilesFromTheToolBar)
{
    FrmEditDevice& e = Open(kSlot, 4);
    test::Access(context.session).Images().Settings(kSlot)[47] = 0x10;   // the export lock (bit 12)
    emit e.ImageBtn[1]->Clicked();
    // The export lock stops the save before any dialog, so this click adds nothing to the recorded
    // vectors.
    EXPECT_TRUE(dialogs.empty());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, GetLanguageText(QStringLiteral("StrThecurrentprogramcantbeexported")));

    test::Access(context.session).Images().Settings(kSlot)[47] = 0;
    test::Access(context.session).Images().Parameters(kSlot).Cell(param::InputPeqGain, 0, 3) = 50;
    answer = Path(QStringLiteral("Festival.o48"));
    emit e.ImageBtn[1]->Clicked();
    ASSERT_TRUE(QFile::exists(answer));

    // Setting the gain to 10 after saving 50 lets the load prove it restored the file's value.
    // `answer` still names Festival.o48, so the open dialog returns the saved file.
    test::Access(context.session).Images().Parameters(kSlot).Cell(param::InputPeqGain, 0, 3) = 10;
    emulator.ClearFrames();
    emit e.ImageBtn[0]->Clicked();
    EXPECT_EQ(test::Access(context.session).Images().Parameters(kSlot).Cell(param::InputPeqGain, 0, 3), 50);
    const QString loadedTitle = QStringLiteral("Stage left - IP:127.0.0.1 - Festival.o48");
    // After a load, the title ends with the file name instead of the program number and name.
    EXPECT_EQ(e.windowTitle(), loadedTitle);
    const std::vector<uint8_t> commands = Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.back(), 30);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 21), static_cast<long>(commands.size()) - 1);
    // Two entries only: the successful save and the load. The refused export recorded none.
    EXPECT_EQ(dialogBusy, (std::vector<bool>{true, true}));
    // Tool bar actions: the status poll keeps off the device meanwhile.
    EXPECT_EQ(pollHeld, (std::vector<bool>{true, true}));
    EXPECT_FALSE(context.session.Links().PollHoldFlag);
}

TEST_F(EditorFiles, TheTitleNamesTheLoadedProgramFileUntilTheProgramChanges)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // Before any load, the title shows the program number and an empty name.
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - P1: "));
    answer = Path(QStringLiteral("Festival.o48"));
    emit e.ImageBtn[1]->Clicked();
    ASSERT_TRUE(QFile::exists(answer));
    emit e.ImageBtn[0]->Clicked();
    const QString loaded = QStringLiteral("Stage left - IP:127.0.0.1 - Festival.o48");
    EXPECT_EQ(e.windowTitle(), loaded);

    // Edits, page switches and a cancelled load keep it.
    {
        ParameterRecord edited = context.session.Parameters(kSlot);
        edited.Cell(param::InputPeqGain, 0, 3) = 12;
        // An edit coming through the session with the edit source does not reset the title.
        context.session.ReplaceImages(kSlot, kFromEdit, ImageSet{.parameters = edited});
    }
    emit e.UCBtnPage[5]->Click();
    answer.clear();
    // An empty `answer` acts as a cancelled dialog, and the title stays as it was.
    emit e.ImageBtn[0]->Clicked();
    EXPECT_EQ(e.windowTitle(), loaded);
    context.language.windows.RelabelAll();   // a new language
    EXPECT_EQ(e.windowTitle(), loaded);

    // Another program recalled on the device: its number and name again.
    {
        DeviceSettings recalled = context.session.Settings(kSlot);
        // Setting 39 changed and sent with the recall source replaces the file name. The title
        // shows "P3: Festival", the loaded file's base name as the program name.
        recalled[39] = 2;
        context.session.ReplaceImages(kSlot, kFromRecall,
                                      ImageSet{.settings = recalled, .parameters = context.session.Parameters(kSlot)});
    }
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - P3: Festival"));

    // The editor built again for the device names the program too.
    answer = Path(QStringLiteral("Festival.o48"));
    emit e.ImageBtn[0]->Clicked();
    EXPECT_EQ(e.windowTitle(), loaded);
    if (host.Window()) host.Window()->close();
    // The editor rebuilt for the slot shows the program number and name, not the file name it
    // showed before closing.
    host.Open(kSlot);
    EXPECT_EQ(host.Window()->windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - P3: Festival"));
}

TEST_F(EditorFiles, ThePlotPanelsButtonsActThroughTheEditor)
{
    FrmEditDevice& e = Open(kSlot, 4);
    emit e.UCBtnPage[2]->Click();
    // Page 2 is input 2, and showing its EQ page makes the plot panel exist.
    ASSERT_TRUE(plots.Exists());
    bool busy = false;
    // The overview hook samples the busy flag from inside the call, which proves the view button
    // raises it around the call and clears it afterwards.
    around.showOverview = [&](int) { busy = context.session.Links().DialogBusyFlag; };
    plots.Window().ClickView();
    EXPECT_TRUE(busy);
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);

    EXPECT_EQ(context.view.Trace(kSlot, 0, 2), 0);
    // Each trace click toggles the stored trace for slot `kSlot`, index 0, channel 2: 0 to 1, then
    // back to 0.
    plots.Window().ClickTrace(0);
    EXPECT_EQ(context.view.Trace(kSlot, 0, 2), 1);
    plots.Window().ClickTrace(0);
    EXPECT_EQ(context.view.Trace(kSlot, 0, 2), 0);
}

} // namespace
} // namespace olvo::test
