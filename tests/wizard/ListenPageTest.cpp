// The listen page's panel and the name dialog in the wizard window: every
// dialog mode with hostile names refused and its own action carried out,
// the session list and its items (choose, a failed read, delete, rename,
// the double click that cannot store), LoadEdit of a stored item through
// the correction engine, and the pictures of the page and the dialog in
// English and Spanish.

#include "AeqItemSamples.h"
#include "EventLoopWait.h"
#include "SyntheticLoudspeaker.h"
#include "WizardFixture.h"

#include "common/AtomicFile.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "wizard/correction/AeqPage.h"
#include "wizard/correction/AeqPlot.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridTab.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ListenPage.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/formats/TraceColorFile.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace olvo::wizard::test {
namespace {

constexpr int kChannel = 5;  // output 2

IrResponse Loudspeaker() { return SyntheticLoudspeaker(31, 0.002, QStringLiteral("Stage left")); }

class ListenPageTest : public WizardFixture {
protected:
    ~ListenPageTest() override
    {
        page.reset();
        aeqPage.reset();
        window.reset();
        plots.reset();
    }
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }

    void WriteItem(const QString& session, const QString& name, const AeqFileContent& content = SampleContent())
    {
        ASSERT_TRUE(QDir().mkpath(SessionFolderPath(Aeq(), session)));
        ASSERT_TRUE(WriteFileAtomically(SessionItemFile(Aeq(), session, name), WriteAeqFile(content)));
    }

    void Open(int language = 0, int outputMode = 2)
    {
        HandOffContent c = MakeHandOff(4, kChannel, [outputMode](ParameterRecord& p) {
            p.Elem(param::OutputXoverMode, kChannel - 4) = static_cast<uint8_t>(outputMode);
        });
        c.language = static_cast<int16_t>(language);
        context.CommitHandOff(c);
        plots = std::make_unique<ListenPlots>(Aeq(), engine);
        InstallListenPlots(context, *plots);
        aeqPage.reset();
        window = std::make_unique<FrmWizQuelta>(context, pages, engine, plots->Factory(), MakeWizardTable);
        aeqPage = std::make_unique<AeqPage>(*window, context);
        ConnectListenPlots(*window, *plots);
        page = std::make_unique<ListenPage>(context, *window, *plots, *aeqPage);
        pages.Use(*page);
        page->showNameDialog = [this](int mode) { RunDialog(mode); };
        page->confirmFirReplace = [] { return false; };
        window->resize(1600, 1000);
        ASSERT_TRUE(window->FormLoad());
    }

    // The engine idle with its plots refreshed, and so for half a second on
    // end (a change's computation may start a moment after the change).
    bool Settle()
    {
        QElapsedTimer quiet, total;
        total.start();
        while (total.elapsed() < 60000) {
            const bool idle = !context.aeqState.Busy() && engine.PlotsReady() &&
                              !window->TimerProcessing()->isActive();
            if (!idle)
                quiet.invalidate();
            else if (!quiet.isValid())
                quiet.start();
            else if (quiet.elapsed() > 500)
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return false;
    }

    // The dialog as a user drives it: each typed name in turn until it closes.
    bool RunDialog(int mode)
    {
        FrmAEQSaveFile d(context, mode, page->DialogPage(), *aeqPage, window.get());
        for (const QString& name : typed) {
            d.Text1()->setText(name);
            if (d.SaveClick())
                return true;
        }
        return false;
    }

    // Every path below the installation folder, with its size.
    QStringList Tree() const
    {
        QStringList all;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            all << it.filePath() + QLatin1Char(':') + QString::number(it.fileInfo().size());
        }
        all.sort();
        return all;
    }

    int RowOf(const QString& name) const
    {
        for (size_t i = 0; i < page->Rows().size(); ++i)
            if (page->Rows()[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    void Pictures(int language);

    std::unique_ptr<ListenPlots> plots;
    std::unique_ptr<FrmWizQuelta> window;
    std::unique_ptr<AeqPage> aeqPage;  // after the window: it goes first
    std::unique_ptr<ListenPage> page;
    std::vector<QString> typed;
};

TEST_F(ListenPageTest, EveryDialogModeRefusesHostileNamesAndChangesNothing)
{
    WriteItem(QStringLiteral("Main"), QStringLiteral("first"));
    Open();
    window->SelectPage(3);  // lists "Main", shows its autosave item
    ASSERT_GE(RowOf(QStringLiteral("first")), 0);
    page->SendItemSelect(RowOf(QStringLiteral("first")));
    ASSERT_EQ(page->ListenItemName(), QStringLiteral("first"));
    const QStringList before = Tree();
    const QString hostile[] = {QString(), QStringLiteral("   "), QStringLiteral("../evil"), QStringLiteral("a/b"),
                               QStringLiteral("..\\up"), QStringLiteral(".hidden"), QStringLiteral("bell\a"),
                               QStringLiteral("C:x"), QStringLiteral("half") + QChar(0xD800)};
    for (int mode = kNameTarget; mode <= kNameProject; ++mode) {
        for (const QString& name : hostile) {
            messages.shown.clear();
            FrmAEQSaveFile d(context, mode, page->DialogPage(), *aeqPage, window.get());
            d.Text1()->setText(name);
            EXPECT_FALSE(d.SaveClick()) << mode << " " << name.toStdString();
            EXPECT_EQ(messages.shown.size(), 1) << mode << " " << name.toStdString();
            EXPECT_EQ(messages.shown.front().icon, MessageIcon::Exclamation);
        }
    }
    EXPECT_EQ(Tree(), before);
}

// Names refused in some modes only, each with a message that says why: a
// session name the current-session file cannot hold (one byte a character),
// the autosave item's name (every entry into the listen page deletes that
// item), and the project listing's answer for "no project". Elsewhere the
// same names do no harm and are taken.
TEST_F(ListenPageTest, NamesThatWouldNotSurviveAreRefusedWhereTheyWouldBeLost)
{
    WriteItem(QStringLiteral("Main"), QStringLiteral("first"));
    Open();
    window->SelectPage(3);
    page->SendItemSelect(RowOf(QStringLiteral("first")));
    const QString cyrillic = QString::fromUtf16(u"\x0421\x0446\x0435\x043D\x0430");
    const QString autosave = QLatin1String(kAutosaveItem);
    const struct {
        int mode;
        QString name;
        const char* refusal;
    } refused[] = {
        {kNameNewSession, cyrillic, "StrBadSessionName"},
        {kNameRenameSession, cyrillic, "StrBadSessionName"},
        {kNameNewSession, QStringLiteral("Sc\u00E8ne ") + QChar(0x0100), "StrBadSessionName"},
        {kNameItem, autosave, "StrReservedName"},
        {kNameRenameItem, autosave, "StrReservedName"},
        {kNameProject, QStringLiteral("NO DIR"), "StrReservedName"},
    };
    const QStringList before = Tree();
    for (const auto& r : refused) {
        SCOPED_TRACE(QString::number(r.mode).append(QLatin1Char(' ')).append(r.name).toStdString());
        messages.shown.clear();
        FrmAEQSaveFile d(context, r.mode, page->DialogPage(), *aeqPage, window.get());
        d.Text1()->setText(r.name);
        EXPECT_FALSE(d.SaveClick());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.front().text, GetLanguageText(QLatin1String(r.refusal)).arg(r.name));
        EXPECT_EQ(messages.shown.front().icon, MessageIcon::Exclamation);
    }
    EXPECT_EQ(Tree(), before);

    typed = {QStringLiteral("Sc\u00E8ne")};
    EXPECT_TRUE(RunDialog(kNameNewSession)) << "Latin-1 fits the current-session file";
    typed = {cyrillic};
    EXPECT_TRUE(RunDialog(kNameItem));
    EXPECT_TRUE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("Sc\u00E8ne"), cyrillic)));
    typed = {QStringLiteral("0_autosavedaeq")};
    EXPECT_TRUE(RunDialog(kNameItem)) << "only the autosave item's exact name is kept back";
    typed = {autosave};
    EXPECT_TRUE(RunDialog(kNameProject));
    EXPECT_TRUE(QFile::exists(Aeq() + QStringLiteral("/Project/0_AutoSavedAeq/0_AutoSavedAeq.aeq")));
}

// The project menu lists the project folders; no folder, or a single one
// named "NO DIR", is told as no project.
TEST_F(ListenPageTest, TheProjectMenuListsTheProjectFolders)
{
    Open();
    const QString projects = Aeq() + QStringLiteral("/Project/");
    const struct {
        const char* add;     // a folder made before the menu is asked for
        const char* remove;  // a folder removed before
        QStringList listed;  // empty: the no-project warning
    } steps[] = {
        {nullptr, nullptr, {}},
        {"NO DIR", nullptr, {}},
        {"Venue", nullptr, {QStringLiteral("NO DIR"), QStringLiteral("Venue")}},
        {nullptr, "NO DIR", {QStringLiteral("Venue")}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.listed.join(QLatin1Char(',')).toStdString());
        if (s.add != nullptr) {
            ASSERT_TRUE(QDir().mkpath(projects + QLatin1String(s.add)));
        }
        if (s.remove != nullptr) {
            ASSERT_TRUE(QDir().rmdir(projects + QLatin1String(s.remove)));
        }
        messages.shown.clear();
        QMenu* menu = window->MenuODM();
        menu->clear();
        window->LoadAEQPrj();
        QStringList listed;
        for (const QAction* a : menu->actions())
            listed << a->text();
        EXPECT_EQ(listed, s.listed);
        EXPECT_EQ(menu->isVisible(), !s.listed.isEmpty());
        if (s.listed.isEmpty()) {
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown.front().text, GetLanguageText(QStringLiteral("StrMsgBox_6")));
            EXPECT_EQ(messages.shown.front().title, GetLanguageText(QStringLiteral("StrMsgBox_7")));
            EXPECT_EQ(messages.shown.front().icon, MessageIcon::Exclamation);
        } else {
            EXPECT_TRUE(messages.shown.isEmpty());
        }
        menu->hide();
    }
}

// The AEQ page's save buttons reach the name dialog, which writes the
// preset through the page and makes it the current one.
TEST_F(ListenPageTest, APresetSavedThroughTheNameDialogIsWrittenAndChosen)
{
    Open();
    emit aeqPage->Grid(kGridEQTarget)->CurveChanged(0, "1000", "-3", "2");
    emit aeqPage->Grid(kGridTargetSeg)->CurveChanged(0, "100", "1000", "-3");
    typed = {QStringLiteral("../out"), QStringLiteral("House")};
    emit window->Form().UCLabelSaveTarget->Click();
    QFile house(Aeq() + QStringLiteral("/Target/House.txt"));
    ASSERT_TRUE(house.open(QIODevice::ReadOnly));
    EXPECT_EQ(house.readAll(), QByteArray("TC\r\n0\r\n100 1000 -3\r\n\r\nEQ\r\n1000 2 -3\r\n\r\n"));
    EXPECT_FALSE(QFile::exists(Aeq() + QStringLiteral("/out.txt")));
    EXPECT_EQ(context.aeqState.TargetPresetNames(), (std::vector<std::string>{"FLAT", "AUTO", "House"}));
    EXPECT_EQ(context.aeqState.TargetPreset().index, 2);
    EXPECT_EQ(context.aeqState.TargetPreset().name, "House");
    EXPECT_EQ(window->Form().UCLabelFileList->MyCaption(), QStringLiteral("House"));
    // The menu is built from the new list with the saved name checked.
    aeqPage->OpenPresetMenu(PresetKind::Target);
    const QList<QAction*> items = window->FileListMenu()->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[2]->text(), QStringLiteral("House"));
    EXPECT_TRUE(items[2]->isChecked());
    window->FileListMenu()->hide();

    typed = {QStringLiteral("Warm")};
    emit window->Form().UCLabelSavePost->Click();
    EXPECT_TRUE(QFile::exists(Aeq() + QStringLiteral("/Post Target/Warm.txt")));
    EXPECT_EQ(context.aeqState.PostPreset().name, "Warm");

    // A write that fails says so and claims nothing.
    QDir(Aeq() + QStringLiteral("/Post Target")).removeRecursively();
    QFile blocker(Aeq() + QStringLiteral("/Post Target"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("a file where the folder should be");
    blocker.close();
    messages.shown.clear();
    typed = {QStringLiteral("Other")};
    emit window->Form().UCLabelSavePost->Click();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(context.aeqState.PostPreset().name, "Warm");
}

TEST_F(ListenPageTest, EachDialogModesAction)
{
    WriteItem(QStringLiteral("Main"), QStringLiteral("first"));
    WriteItem(QStringLiteral("Other"), QStringLiteral("x"));
    Open();
    window->SelectPage(3);
    const QString flat = Aeq() + QStringLiteral("/Target/FLAT.txt");
    QFile::remove(flat);

    // Mode 0: a built-in name asks; No writes nothing, Yes writes the AEQ
    // page's target there and makes it the current preset.
    messages.answer = kMessageNo;
    typed = {QStringLiteral(" FLAT ")};
    EXPECT_FALSE(RunDialog(kNameTarget));
    EXPECT_FALSE(QFile::exists(flat));
    messages.answer = kMessageYes;
    EXPECT_TRUE(RunDialog(kNameTarget));
    EXPECT_TRUE(QFile::exists(flat));
    EXPECT_EQ(context.aeqState.TargetPreset().name, "FLAT");

    // Mode 2: a new session becomes current; an existing one creates nothing.
    typed = {QStringLiteral("Live")};
    EXPECT_TRUE(RunDialog(kNameNewSession));
    EXPECT_EQ(context.sessions.Selected(), QStringLiteral("Live"));
    typed = {QStringLiteral("Main")};
    messages.shown.clear();
    EXPECT_TRUE(RunDialog(kNameNewSession));
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(context.sessions.names, (QStringList{"Live", "Main", "Other"}));

    // Mode 3: an item of the current session; the same name asks first.
    typed = {QStringLiteral("take 1")};
    EXPECT_TRUE(RunDialog(kNameItem));
    const QString item = SessionItemFile(Aeq(), QStringLiteral("Live"), QStringLiteral("take 1"));
    ASSERT_TRUE(QFile::exists(item));
    EXPECT_EQ(ReadAeqFile([&] { QFile f(item); f.open(QIODevice::ReadOnly); return f.readAll(); }()).status,
              AeqFileStatus::Ok);
    messages.answer = kMessageNo;
    messages.shown.clear();
    EXPECT_FALSE(RunDialog(kNameItem));
    EXPECT_EQ(messages.shown.size(), 1);
    messages.answer = kMessageYes;
    typed = {QStringLiteral("Take 1")};  // another name by its letter case: no question
    messages.shown.clear();
    EXPECT_TRUE(RunDialog(kNameItem));
    EXPECT_TRUE(messages.shown.isEmpty());

    // Mode 4: onto another session's name is refused; a new name moves the
    // folder and every remembered reference.
    context.sessions.selected = static_cast<int>(context.sessions.names.indexOf(QStringLiteral("Main")));
    page->SessionMenuItemSelectListen(context.sessions.selected);
    page->SendItemSelect(RowOf(QStringLiteral("first")));
    ASSERT_EQ(page->ListenSession(), QStringLiteral("Main"));
    typed = {QStringLiteral("Other")};
    messages.shown.clear();
    EXPECT_FALSE(RunDialog(kNameRenameSession));
    EXPECT_EQ(messages.shown.size(), 1);
    typed = {QStringLiteral("Main stage")};
    EXPECT_TRUE(RunDialog(kNameRenameSession));
    EXPECT_TRUE(QDir(SessionFolderPath(Aeq(), QStringLiteral("Main stage"))).exists());
    EXPECT_EQ(context.sessions.Selected(), QStringLiteral("Main stage"));
    EXPECT_EQ(page->ListenSession(), QStringLiteral("Main stage"));

    // Mode 5: the chosen item; onto an existing item is refused.
    WriteItem(QStringLiteral("Main stage"), QStringLiteral("second"));
    page->ReInitfileListen();
    page->SendItemSelect(RowOf(QStringLiteral("first")));
    typed = {QStringLiteral("second")};
    messages.shown.clear();
    EXPECT_FALSE(RunDialog(kNameRenameItem));
    EXPECT_EQ(messages.shown.size(), 1);
    typed = {QStringLiteral("front fill")};
    EXPECT_TRUE(RunDialog(kNameRenameItem));
    EXPECT_EQ(page->ListenItemName(), QStringLiteral("front fill"));
    EXPECT_GE(RowOf(QStringLiteral("front fill")), 0);
    EXPECT_EQ(SessionGrid(window->Form())->Row(RowOf(QStringLiteral("front fill"))).name, QStringLiteral("front fill"));
    EXPECT_TRUE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("Main stage"), QStringLiteral("front fill"))));

    // Mode 6: a project with its colours; an existing one asks, No keeps it.
    typed = {QStringLiteral("Venue")};
    EXPECT_TRUE(RunDialog(kNameProject));
    const QString project = Aeq() + QStringLiteral("/Project/Venue/Venue");
    EXPECT_TRUE(QFile::exists(project + QStringLiteral(".aeq")));
    EXPECT_TRUE(LoadTraceColors(project + QStringLiteral(".clr")).has_value());
    QFile::remove(project + QStringLiteral(".aeq"));
    messages.answer = kMessageNo;
    EXPECT_FALSE(RunDialog(kNameProject));
    EXPECT_FALSE(QFile::exists(project + QStringLiteral(".aeq")));
}

TEST_F(ListenPageTest, TheListChoosesReadsDeletesAndRefusesWhatItCannotStore)
{
    WriteItem(QStringLiteral("A"), QStringLiteral("one"));
    WriteItem(QStringLiteral("A"), QStringLiteral("two"));
    QFile broken(SessionItemFile(Aeq(), QStringLiteral("A"), QStringLiteral("zz broken")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    const QByteArray whole = WriteAeqFile(SampleContent());
    broken.write(whole.left(whole.size() - 100));
    broken.close();
    WriteItem(QStringLiteral("B"), QStringLiteral("three"));
    Open();
    window->SelectPage(3);
    // The autosave item is written into the first session and shown.
    EXPECT_EQ(page->ListenItemName(), QLatin1String(kAutosaveItem));
    ASSERT_EQ(page->Rows().size(), 4u);

    page->SendItemSelect(RowOf(QStringLiteral("two")));
    EXPECT_EQ(page->ListenItemName(), QStringLiteral("two"));
    EXPECT_EQ(window->Form().LabelInfos[4]->Caption(), QStringLiteral("07/03/2026 09:05"));
    EXPECT_EQ(window->Form().LabelInfos[0]->Caption(), QStringLiteral("FIR + IIR"));
    EXPECT_TRUE(window->Form().UCBtnSession[4]->myEnable());

    // A broken item: told, the item on show stays, STORE and EDIT go off.
    messages.shown.clear();
    page->SendItemSelect(RowOf(QStringLiteral("zz broken")));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().text, GetLanguageText(QStringLiteral("StrWrongFileFormat")));
    EXPECT_EQ(page->ListenItemName(), QStringLiteral("two"));
    EXPECT_FALSE(window->Form().UCBtnSession[4]->myEnable());
    EXPECT_FALSE(window->Form().UCBtnSession[5]->myEnable());
    // Its double click stores nothing.
    messages.shown.clear();
    const int sent = static_cast<int>(transport.sent.size());
    page->SendStoreFile(RowOf(QStringLiteral("zz broken")));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().title, GetLanguageText(QStringLiteral("StrCantstorefLC")));
    EXPECT_EQ(static_cast<int>(transport.sent.size()), sent);

    // "two" stored into the device, deleted, and a new "two": not in the device.
    page->confirmFirReplace = [] { return true; };
    page->SendItemSelect(RowOf(QStringLiteral("two")));
    page->SessionButtonClick(4);
    ASSERT_TRUE(page->ItemInDevice());
    EXPECT_EQ(page->DeviceItem().DeviceAeqItem, QStringLiteral("two"));
    EXPECT_TRUE(window->Form().Label6[19]->isVisibleTo(window.get())) << "the VERIFY part for the device's item";
    EXPECT_FALSE(window->Form().UCBtnSession[4]->myEnable());
    messages.answer = kMessageYes;
    page->SessionButtonClick(2);
    EXPECT_TRUE(page->DeviceItem().DeviceAeqItem.isEmpty());
    WriteItem(QStringLiteral("A"), QStringLiteral("two"));
    page->ReInitfileListen();
    page->SendItemSelect(RowOf(QStringLiteral("two")));
    EXPECT_FALSE(page->ItemInDevice());
    EXPECT_TRUE(window->Form().UCBtnSession[4]->myEnable());

    // Delete the item on show: the marks of the others stay with their names.
    page->SendItemSelect(RowOf(QStringLiteral("one")));
    page->SendCheckFile(RowOf(QStringLiteral("two")), -1);
    messages.answer = kMessageNo;
    page->SessionButtonClick(2);
    EXPECT_TRUE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("A"), QStringLiteral("one"))));
    messages.answer = kMessageYes;
    page->SessionButtonClick(2);
    EXPECT_FALSE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("A"), QStringLiteral("one"))));
    EXPECT_EQ(RowOf(QStringLiteral("one")), -1);
    EXPECT_TRUE(page->Rows()[static_cast<size_t>(RowOf(QStringLiteral("two")))].checked);
    EXPECT_FALSE(page->ItemLoaded());

    // Delete the session: the next session is current and its items listed.
    page->SessionButtonClick(0);
    EXPECT_FALSE(QDir(SessionFolderPath(Aeq(), QStringLiteral("A"))).exists());
    EXPECT_EQ(context.sessions.Selected(), QStringLiteral("B"));
    EXPECT_TRUE(page->SessionListShown());
    EXPECT_GE(RowOf(QStringLiteral("three")), 0);
    page->SessionButtonClick(0);
    EXPECT_EQ(context.sessions.UpperIndex(), -1);
    EXPECT_EQ(window->Form().UCComboSession->MyCaption(), context.texts.addSession);
}

TEST_F(ListenPageTest, AStoredItemLoadsBackIntoThePageAndTheEngine)
{
    QFile ir(IrStatePath(Aeq()));
    ASSERT_TRUE(ir.open(QIODevice::WriteOnly));
    ir.write(WriteIrFile(Loudspeaker()));
    ir.close();
    Open();
    AeqWorkStateOwner& state = context.aeqState;
    const auto settle = [this] { return Settle(); };
    ASSERT_TRUE(settle());
    // A design of its own: IIR and FIR, a boost of 8 dB, fewer bands, the
    // correction points of the rows and every PEQ band switched on (as a
    // load leaves them).
    state.SelectCorrectionType(2);
    aeq::Target target = state.Working().target;
    aeq::PostEq post = state.Working().postEq;
    for (aeq::PeqBand* b : {&target.Bands[2], &post.Bands[4]})
        b->BandGain = 3.0;
    for (std::vector<aeq::PeqBand>* bands : {&target.Bands, &post.Bands})
        for (aeq::PeqBand& b : *bands)
            b.BandOn = true;
    state.SetTarget(target);
    state.SetPostEq(post);
    // Every row in use and filled in with its band.
    const auto filled = [](const std::vector<aeq::PeqBand>& bands) {
        aeq::GridRowTable t = aeq::GridRowTable::Empty(aeq::kPeqRowsMaxItem);
        for (size_t i = 0; i < t.Rows.size(); ++i)
            t.Rows[i] = {std::to_string(bands[i].BandFreq), std::to_string(bands[i].BandGain),
                         std::to_string(bands[i].BandQ), true, true, false};
        t.LastItem = 9;
        return t;
    };
    state.SetRows(AeqRowTable::TargetPeq, filled(target.Bands));
    state.SetRows(AeqRowTable::PostPeq, filled(post.Bands));
    for (int family = 0; family < 2; ++family) {
        aeq::Correction c = family == 0 ? state.Working().magnCorr : state.Working().phaseCorr;
        c.AutoPoints = false;
        family == 0 ? state.SetMagnCorr(c) : state.SetPhaseCorr(c);
    }
    state.SetMaxBoost(8.0);  // a whole number: the engine takes the same boost again
    aeq::AeqIir iir = state.Working().iir;
    iir.IirCount = 6;
    state.SetIir(iir);
    ASSERT_TRUE(settle());
    const aeq::Param saved = state.Working();
    const CorrectionSource design = state.LastDesign();
    ASSERT_EQ(design.taps.size(), 512u);
    ASSERT_EQ(design.iir.freq.size(), 6u);
    ASSERT_TRUE(SaveAeqToSession(context, SessionFolderPath(Aeq(), QStringLiteral("S")) + QStringLiteral("/kept")));

    // Something else on the page, then the item back.
    state.SelectCorrectionType(1);
    state.SetMaxBoost(3.0);
    iir.IirCount = 10;
    state.SetIir(iir);
    ASSERT_TRUE(settle());
    ListenItem item;
    ASSERT_EQ(ReadListenItemFile(SessionItemFile(Aeq(), QStringLiteral("S"), QStringLiteral("kept")), item),
              ListenReadStatus::Ok);
    WindowLoadEditPage editPage(*window);
    ASSERT_EQ(LoadEdit(AeqStaging{item.ir, item.params}, editPage), LoadEditResult::Loaded);
    ASSERT_TRUE(settle());
    const aeq::Param& back = state.Working();
    EXPECT_EQ(back.CorrectionType, 2);
    EXPECT_EQ(back.MaxBoost, 8.0);
    EXPECT_EQ(window->Form().TextBoost->text(), QStringLiteral("8"));
    EXPECT_EQ(back.iir, saved.iir);
    EXPECT_EQ(back.fir.Taps, saved.fir.Taps);
    EXPECT_EQ(back.irWindow.CutStartA, saved.irWindow.CutStartA);
    EXPECT_EQ(back.magnCorr.MinFreq, saved.magnCorr.MinFreq);
    EXPECT_EQ(back.smoothMagn, saved.smoothMagn);
    EXPECT_TRUE(back.smoothPhase == saved.smoothPhase) << "sp";
    EXPECT_EQ(back.irWindow.CutStartB, saved.irWindow.CutStartB);
    EXPECT_EQ(back.irWindow.Taper, saved.irWindow.Taper);
    EXPECT_TRUE(back.target == saved.target);
    EXPECT_TRUE(back.postEq == saved.postEq);
    EXPECT_TRUE(back.magnCorr == saved.magnCorr);
    EXPECT_TRUE(back.phaseCorr == saved.phaseCorr);
    EXPECT_TRUE(back.fir == saved.fir);
    EXPECT_EQ(back.AeqMode, saved.AeqMode);
    EXPECT_EQ(window->CurrentIrName, QStringLiteral("Stage left"));
    const CorrectionSource again = state.LastDesign();
    EXPECT_EQ(again.iir.freq, design.iir.freq);
    EXPECT_EQ(again.iir.gain, design.iir.gain);
    EXPECT_EQ(again.iir.q, design.iir.q);
    ASSERT_EQ(again.taps.size(), design.taps.size());
    for (size_t i = 0; i < design.taps.size(); ++i)
        ASSERT_NEAR(again.taps[i], design.taps[i], 1e-9) << i;
}


// The INFO panel against the served channel: a type the channel cannot
// take, too many taps, or a fitting item that STORE and EDIT offer.
TEST_F(ListenPageTest, TheInfoPanelChecksTheShownItemAgainstTheChannel)
{
    AeqFileContent fir = SampleContent();
    fir.params.settings.correctionType = kCorrectionFir;
    AeqFileContent many = SampleContent();
    many.packedRecord = BlockCodecObject::Encode(
        BuildAeqDeviceRecord({kCorrectionFirIir, std::vector<double>(600, 0.01), {{1000}, {30}, {5}}}, 4, kSaved));
    WriteItem(QStringLiteral("S"), QStringLiteral("both"));
    WriteItem(QStringLiteral("S"), QStringLiteral("fir"), fir);
    WriteItem(QStringLiteral("S"), QStringLiteral("long"), many);
    Open();
    window->SelectPage(3);
    const QColor red(255, 128, 128), grey(160, 160, 160);
    const WizardForm& f = window->Form();
    struct Case {
        const char* item;
        int outputMode;
        bool mismatch;
        int redLabel;  // -1 none
        bool offered;  // STORE and EDIT
    } cases[] = {
        {"both", 2, false, -1, true},
        {"both", 1, true, 0, false},   // FIR + IIR into a channel without FIR
        {"fir", 1, true, 0, false},    // FIR into a channel without FIR
        {"fir", 2, false, -1, true},
        {"long", 2, true, 2, false},   // 600 taps beyond the channel's 512
    };
    for (const Case& c : cases) {
        context.session.SetParameterCell(context.link.device, param::OutputXoverMode, 0, kChannel - 4,
                                         static_cast<uint8_t>(c.outputMode), WriteMode::ImageOnly);
        page->SendItemSelect(RowOf(QLatin1String(c.item)));
        page->RefreshAeqInfoPanel();
        EXPECT_EQ(f.LabelErr->isVisibleTo(window.get()), c.mismatch) << c.item << c.outputMode;
        for (int label : {0, 2, 3}) {
            const QColor colour = f.LabelInfos[static_cast<size_t>(label)]->TextColour();
            if (label == c.redLabel) {
                EXPECT_EQ(colour, red) << c.item << c.outputMode << " label " << label;
            } else if (label != 0) {
                EXPECT_EQ(colour, grey) << c.item << c.outputMode << " label " << label;
            }
        }
        EXPECT_EQ(f.UCBtnSession[4]->myEnable(), c.offered) << c.item << c.outputMode;
        EXPECT_EQ(f.UCBtnSession[5]->myEnable(), c.offered) << c.item << c.outputMode;
        EXPECT_TRUE(f.UCBtnSession[2]->myEnable() && f.UCBtnSession[3]->myEnable()) << c.item;
    }
}

// The enable buttons through a link that refuses: an unanswered lock query
// counts as locked, and a switch the main program did not take leaves the
// image's bit and the button as they were.
TEST_F(ListenPageTest, EnableButtonsKeepTheirBitWhenTheLinkFails)
{
    Open();
    window->SelectPage(3);
    const auto fir = [&] { return (context.Parameters().Elem(param::OutputFirOnMask, 0) >> (kChannel - 4)) & 1; };
    const auto eq = [&] { return (context.Parameters().Elem(param::OutputEqOnMask, 0) >> (kChannel - 4)) & 1; };
    const short before = window->Form().UCBtnByp[1]->myStatus();

    transport.receiveResult = 5;  // nothing comes back
    messages.shown.clear();
    page->EnableButtonClick(kEnableFir);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().text, QStringLiteral("Locked"));
    EXPECT_EQ(fir(), 0);

    transport.receiveResult = 0;
    transport.answer = [](const QByteArray& request) {
        // The lock query is answered "not locked"; the FIR switch is not.
        return request.at(2) == 36 ? FakeTransport::Echo(request, 6).left(5) + QByteArray(1, '\0')
                                   : QByteArray(2, '\0');
    };
    const size_t sent = transport.sent.size();
    page->EnableButtonClick(kEnableFir);
    EXPECT_EQ(transport.sent.size(), sent + 2) << "the lock query and the FIR switch";
    EXPECT_EQ(fir(), 0);
    EXPECT_EQ(window->Form().UCBtnByp[1]->myStatus(), before);

    transport.answer = nullptr;  // every request answered
    page->EnableButtonClick(kEnableIir);
    EXPECT_EQ(eq(), 1);
    EXPECT_EQ(window->Form().UCBtnByp[0]->myStatus(), 0);
    EXPECT_EQ(static_cast<uint8_t>(transport.sent.back().at(2)), 30);
    EXPECT_EQ(static_cast<uint8_t>(transport.sent.back().at(5)), 1);
}

// Closing and opening the wizard again: the sessions, their items and the
// current session are back.
TEST_F(ListenPageTest, TheNextRunFindsTheSessionsItemsAndTheCurrentSession)
{
    WriteItem(QStringLiteral("Alpha"), QStringLiteral("a"));
    Open();
    typed = {QStringLiteral("Zulu")};
    ASSERT_TRUE(RunDialog(kNameNewSession));
    typed = {QStringLiteral("kept")};
    ASSERT_TRUE(RunDialog(kNameItem));
    window->close();

    FakeTransport transport2;
    WizardContext next(PathsFor(dir.path()), WizardSettings{}, &transport2);
    next.CommitHandOff(MakeHandOff(4, kChannel, [](ParameterRecord& p) { p.Elem(param::OutputXoverMode, 1) = 2; }));
    LeaveOutAbsentParts(next.hooks);
    AeqWizardEngine engine2(next);
    ListenPlots plots2(Aeq(), engine2);
    InstallListenPlots(next, plots2);
    TestPages pages2;
    FrmWizQuelta window2(next, pages2, engine2, plots2.Factory(), MakeWizardTable);
    AeqPage aeqPage2(window2, next);
    ConnectListenPlots(window2, plots2);
    ListenPage page2(next, window2, plots2, aeqPage2);
    pages2.Use(page2);
    ASSERT_TRUE(window2.FormLoad());
    EXPECT_EQ(next.sessions.names, (QStringList{"Alpha", "Zulu"}));
    EXPECT_EQ(next.sessions.Selected(), QStringLiteral("Zulu"));
    window2.SelectPage(3);
    QStringList listed;
    for (const ListenPage::Row& r : page2.Rows())
        listed << r.name;
    EXPECT_EQ(listed, (QStringList{QLatin1String(kAutosaveItem), QStringLiteral("kept")}));
    window2.close();
}

// A store that cannot be made says so and never counts as done: without a
// current IR the item dialog stays open, and the listen page's autosave
// keeps the older autosave items.
TEST_F(ListenPageTest, AStoreWithoutTheCurrentIrReportsItsFailure)
{
    WriteItem(QStringLiteral("S"), QLatin1String(kAutosaveItem));
    WriteItem(QStringLiteral("T"), QLatin1String(kAutosaveItem));
    Open();
    ASSERT_TRUE(QFile::remove(IrStatePath(Aeq())));
    messages.shown.clear();
    typed = {QStringLiteral("take")};
    EXPECT_FALSE(RunDialog(kNameItem));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().text, GetLanguageText(QStringLiteral("StrMsgBox_26")));
    EXPECT_FALSE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("S"), QStringLiteral("take"))));
    messages.shown.clear();
    window->SelectPage(3);
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(QFile::exists(SessionItemFile(Aeq(), QStringLiteral("T"), QLatin1String(kAutosaveItem))));
}

// An item whose IR holds one point more than any IR file may is refused at
// its read with its own message: the item on show, the current IR and its
// state file stay, as a project too. EDIT refuses a staging of such an IR
// before anything changes, and keeps the IR in use when its state file
// cannot be written.
TEST_F(ListenPageTest, AnItemOfTooLongAnIrIsRefusedAndTheCurrentIrStays)
{
    QFile ir(IrStatePath(Aeq()));
    ASSERT_TRUE(ir.open(QIODevice::WriteOnly));
    ir.write(WriteIrFile(Loudspeaker()));
    ir.close();
    WriteItem(QStringLiteral("S"), QStringLiteral("good"));
    const QString longItem = SessionItemFile(Aeq(), QStringLiteral("S"), QStringLiteral("long"));
    QFile item(longItem);
    ASSERT_TRUE(item.open(QIODevice::WriteOnly));
    item.write(SampleFileWithIrOf((size_t{1} << 20) + 1));
    item.close();
    Open();
    const auto stateFile = [this] {
        QFile f(IrStatePath(Aeq()));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = stateFile();
    const auto refusedWith = [this](const char* key) {
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.front().text, GetLanguageText(QLatin1String(key)));
        EXPECT_EQ(window->CurrentIrName, QStringLiteral("Stage left"));
        messages.shown.clear();
    };

    window->SelectPage(3);
    page->SendItemSelect(RowOf(QStringLiteral("good")));
    ASSERT_EQ(page->ListenItemName(), QStringLiteral("good"));
    messages.shown.clear();
    page->SendItemSelect(RowOf(QStringLiteral("long")));
    refusedWith("StrIrTooLong");
    EXPECT_EQ(page->ListenItemName(), QStringLiteral("good"));
    EXPECT_FALSE(page->LoadProject(longItem));
    refusedWith("StrIrTooLong");
    EXPECT_EQ(stateFile(), before);

    const std::vector<double> points((size_t{1} << 20) + 1, 0.0);
    AeqStaging staging{IrResponse{points, points, points, QStringLiteral("long")}, SampleContent().params};
    WindowLoadEditPage edit(*window);
    messages.answer = kMessageYes;
    EXPECT_EQ(LoadEdit(staging, edit), LoadEditResult::Refused);
    refusedWith("StrIrTooLong");
    EXPECT_EQ(stateFile(), before);

    ASSERT_TRUE(QFile::remove(IrStatePath(Aeq())));
    ASSERT_TRUE(QDir().mkdir(IrStatePath(Aeq())));  // no file can take its place
    staging.ir = SampleContent().ir;
    EXPECT_EQ(LoadEdit(staging, edit), LoadEditResult::Refused);
    ASSERT_EQ(messages.shown.size(), 2) << "the question of another IR, then the failure";
    messages.shown.removeFirst();
    refusedWith("StrIrNotStored");
}

// A project is checked against the channel before the page takes it; a
// refused one leaves the page and the listened item's blocks alone.
TEST_F(ListenPageTest, AProjectIsCheckedAgainstTheChannelFirst)
{
    WriteItem(QStringLiteral("S"), QStringLiteral("item"));
    Open(0, 1);  // output 2 in crossover mode 1: IIR only
    window->SelectPage(3);
    page->SendItemSelect(RowOf(QStringLiteral("item")));
    const std::vector<int32_t> listened = page->Item().blocks.iir.freq;
    const int maxIir = GetChannelMaxIir(context.ModelCode(), kChannel, context.Parameters());
    const auto project = [&](int type, int bands) {
        IirBands iir;
        for (int i = 0; i < bands; ++i) {
            iir.freq.push_back(100 + i);
            iir.gain.push_back(30);
            iir.q.push_back(5);
        }
        AeqFileContent c = SampleContent();
        c.params.settings.correctionType = type;
        c.packedRecord = BlockCodecObject::Encode(BuildAeqDeviceRecord({type, {1.0}, iir}, 4, kSaved));
        const QString path = Aeq() + QStringLiteral("/Project/P/P.aeq");
        QDir().mkpath(Aeq() + QStringLiteral("/Project/P"));
        EXPECT_TRUE(WriteFileAtomically(path, WriteAeqFile(c)));
        return path;
    };
    struct Case {
        const char* what;
        int type;
        int bands;
        const char* refusal;  // nullptr: loaded
    } cases[] = {
        {"FIR + IIR into IIR only", kCorrectionFirIir, 1, "StrMsgBox_13"},
        {"FIR into IIR only", kCorrectionFir, 0, "StrMsgBox_11"},
        {"one band more than the channel", kCorrectionIir, maxIir + 1, "StrMsgBox_16"},
        {"exactly the channel's bands", kCorrectionIir, maxIir, nullptr},
    };
    messages.answer = kMessageYes;  // a project of another IR: load it anyway
    for (const Case& c : cases) {
        messages.shown.clear();
        const bool loaded = window->Pages().LoadProject(project(c.type, c.bands));
        EXPECT_EQ(loaded, c.refusal == nullptr) << c.what;
        if (c.refusal != nullptr) {
            ASSERT_EQ(messages.shown.size(), 1) << c.what;
            EXPECT_EQ(messages.shown.front().icon, MessageIcon::Exclamation);
            EXPECT_EQ(messages.shown.front().text, GetLanguageText(QLatin1String(c.refusal))) << c.what;
            EXPECT_EQ(messages.shown.front().title, GetLanguageText(QStringLiteral("StrMsgBox_14")));
        }
        EXPECT_EQ(page->Item().blocks.iir.freq, listened) << c.what;
    }
    EXPECT_EQ(context.aeqState.Working().CorrectionType, kCorrectionIir);
    messages.shown.clear();
    QFile damaged(Aeq() + QStringLiteral("/Project/P/P.aeq"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("\x13\x00");  // version 19
    damaged.close();
    EXPECT_FALSE(window->Pages().LoadProject(damaged.fileName()));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.front().text, GetLanguageText(QStringLiteral("StrWrongFileFormat")));
}

// The session menu of the listen page: another session lists its items,
// one without items hides the list, the same one again keeps the list.
TEST_F(ListenPageTest, TheSessionMenuSwitchesTheListedSession)
{
    WriteItem(QStringLiteral("A"), QStringLiteral("one"));
    QDir().mkpath(SessionFolderPath(Aeq(), QStringLiteral("B")));
    WriteItem(QStringLiteral("C"), QStringLiteral("three"));
    Open();
    window->SelectPage(3);
    page->PopupSessionMenu(1);
    QMenu* menu = window->SessionMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    menu->actions().at(2)->trigger();
    EXPECT_EQ(context.sessions.Selected(), QStringLiteral("C"));
    EXPECT_GE(RowOf(QStringLiteral("three")), 0);
    EXPECT_FALSE(page->ItemLoaded());
    page->SendItemSelect(RowOf(QStringLiteral("three")));
    page->PopupSessionMenu(1);
    menu->actions().at(2)->trigger();
    EXPECT_TRUE(page->ItemLoaded()) << "the same session again keeps the list and the item";
    page->PopupSessionMenu(1);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(context.sessions.Selected(), QStringLiteral("B"));
    EXPECT_FALSE(page->SessionListShown());
    EXPECT_FALSE(SessionGrid(window->Form())->isVisibleTo(window.get()));
    EXPECT_EQ(window->Form().LabelInfos[0]->Caption(), QStringLiteral("--"));
    menu->hide();
}

// The page with three items, one of them shown, and the dialog in each mode.
void ListenPageTest::Pictures(int language)
{
    QFile ir(IrStatePath(Aeq()));
    ASSERT_TRUE(ir.open(QIODevice::WriteOnly));
    ir.write(WriteIrFile(Loudspeaker()));
    ir.close();
    ASSERT_TRUE(QDir().mkpath(SessionFolderPath(Aeq(), QStringLiteral("Main"))));
    Open(language);
    AeqWorkStateOwner& state = context.aeqState;
    const auto settle = [this] { return Settle(); };
    ASSERT_TRUE(settle());
    // Three FIR + IIR items of one loudspeaker, each with its own boost, made
    // on the AEQ page (which holds the design to the channel's limits).
    window->SelectPage(2);
    state.SelectCorrectionType(kCorrectionFirIir);
    const QString folder = SessionFolderPath(Aeq(), QStringLiteral("Main"));
    const std::pair<const char*, double> items[] = {{"front fill", 3.0}, {"stage left", 9.0}, {"sub array", 15.0}};
    for (const auto& [name, boost] : items) {
        state.SetMaxBoost(boost);
        ASSERT_TRUE(settle());
        ASSERT_TRUE(SaveAeqToSession(context, folder + QLatin1Char('/') + QLatin1String(name)));
    }
    window->SelectPage(3);
    window->show();
    SessionGrid(window->Form())->setSelection(RowOf(QStringLiteral("stage left")));
    ASSERT_EQ(page->ListenItemName(), QStringLiteral("stage left"));
    QApplication::processEvents();
    const QString suffix = QLatin1String(language == 0 ? "en" : "es");
    window->grab().save(PictureFolder() + QStringLiteral("/listen_page_%1.png").arg(suffix));
    for (int mode = kNameTarget; mode <= kNameProject; ++mode) {
        FrmAEQSaveFile d(context, mode, page->DialogPage(), *aeqPage, window.get());
        d.show();
        QApplication::processEvents();
        // The dialog under a title bar with its caption, as the window frame shows it.
        const QPixmap body = d.grab();
        QPixmap framed(body.width(), body.height() + 24);
        framed.fill(QColor(70, 70, 70));
        QPainter painter(&framed);
        painter.setPen(Qt::white);
        painter.drawText(QRect(8, 0, body.width() - 8, 24), Qt::AlignVCenter | Qt::AlignLeft, d.Caption());
        painter.drawPixmap(0, 24, body);
        painter.end();
        framed.save(PictureFolder() + QStringLiteral("/name_dialog_%1_%2.png").arg(mode).arg(suffix));
    }
    window->hide();
}

TEST_F(ListenPageTest, PicturesInEnglish) { Pictures(0); }
TEST_F(ListenPageTest, PicturesInSpanish) { Pictures(1); }

} // namespace
} // namespace olvo::wizard::test
