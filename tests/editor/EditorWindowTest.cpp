// The editor window: opening from a slot and closing, the seam the channel
// commands show values through, the texts in both languages, values from the
// device image (out-of-range bytes included), and offscreen pictures.
#include "EditorFixture.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "device/FactoryRecords.h"
#include "device/ParameterRecord.h"
#include "editor/EditorTexts.h"
#include "editor/LockPasses.h"
#include "common/Services.h"
#include "support/SessionTestAccess.h"

#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>

#include <functional>

namespace olvo {
namespace {

using Editor = test::EditorFixture;

// After close, the DeferredDelete events are delivered, so anything queued with deleteLater is
// destroyed before the caller checks host.Window() and the session's EditorOpen and EditorWindow
// fields.
void CloseAndSettle(EditorHost& host)
{
    if (host.Window()) host.Window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The first open shows the routing page, 12, in FramePage[2]. Switching to tab 5 is remembered per
// slot in context.view, so after a close, host.Open(4) comes back on page 5 with that page button
// set.
TEST_F(Editor, OpensOnTheRoutingPageFirstAndReturnsToTheLastPage)
{
    FrmEditDevice& e = Open(4, 1);
    EXPECT_TRUE(test::Access(context.session).Devices()[4].EditorOpen);
    EXPECT_NE(test::Access(context.session).Devices()[4].EditorWindow, kNoHandle);
    EXPECT_EQ(context.view.EditorPage(4), 12);
    EXPECT_TRUE(Visible(e.FramePage[2]));
    EXPECT_FALSE(Visible(e.FramePage[0]));
    EXPECT_EQ(e.UCBtnPage[12]->myStatus(), 1);

    // Tab 5 is a channel page. It makes channel 5 current and shows the output frame
    // FramePageInOut[2].
    e.SetPageTab(4, 5);
    EXPECT_EQ(context.view.EditorChannel(4), 5);
    EXPECT_TRUE(Visible(e.FramePageInOut[2]));
    CloseAndSettle(host);
    EXPECT_EQ(host.Window(), nullptr);
    EXPECT_FALSE(test::Access(context.session).Devices()[4].EditorOpen);
    EXPECT_EQ(test::Access(context.session).Devices()[4].EditorWindow, kNoHandle);

    host.Open(4);
    ASSERT_NE(host.Window(), nullptr);
    EXPECT_EQ(context.view.EditorPage(4), 5);
    EXPECT_EQ(host.Window()->UCBtnPage[5]->myStatus(), 1);
}

// SuspendDeviceSend is cleared first, so the check after Open sees whether opening left it
// changed. LastRequestStatus staying 0 is the sign that no request was made.
TEST_F(Editor, OpeningSendsNothingAndRestoresTheSendFlag)
{
    test::Access(context.session).Links().SuspendDeviceSend = false;
    Open(2, 4);
    EXPECT_FALSE(test::Access(context.session).Links().SuspendDeviceSend);
    EXPECT_EQ(test::Access(context.session).Links().LastRequestStatus, 0);
}

// The title joins the device part, the link and the program. The 16 name bytes are space padded
// and shown trimmed. Settings byte 39 holds the program number: 0x80|4 is masked to 4 and shown
// one-based as P5.
TEST_F(Editor, TitleNamesDeviceLinkAndProgram)
{
    AddDevice(3, 2);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(3);
    const QByteArray name("Main PA         ");
    for (int k = 0; k < 16; ++k) {
        p.Elem(param::ProgramName, k) = static_cast<uint8_t>(name.at(k));
    }
    test::Access(context.session).Images().Settings(3)[39] = 0x80 | 4;  // the top bit is not part of the number
    host.Open(3);
    EXPECT_EQ(host.Window()->windowTitle(), QStringLiteral("Stage left - IP:127.0.0.1 - P5: Main PA"));

    // With the link switched to Usb, InitGUI rebuilds the title and the address part becomes USB.
    test::Access(context.session).Devices()[3].Link = LinkType::Usb;
    int slot = 3;
    host.Window()->InitGUI(slot);
    EXPECT_EQ(host.Window()->windowTitle(), QStringLiteral("Stage left - USB - P5: Main PA"));
}

// One window serves one device at a time. Opening slot 2 reuses the same window, clears slot 1's
// EditorOpen and reports slot 1 once to tileEditorClosed. HandOverClose(2) followed by the
// deferred deletes then reports slot 2 as well.
TEST_F(Editor, HandOverReleasesThePreviousDevice)
{
    std::vector<int> closedTiles;
    around.tileEditorClosed = [&closedTiles](int slot) { closedTiles.push_back(slot); };
    FrmEditDevice& e = Open(1, 0);
    AddDevice(2, 4);
    host.Open(2);
    EXPECT_EQ(host.Window(), &e);
    EXPECT_EQ(e.EditorDevice(), 2);
    EXPECT_FALSE(test::Access(context.session).Devices()[1].EditorOpen);
    EXPECT_TRUE(test::Access(context.session).Devices()[2].EditorOpen);
    EXPECT_EQ(closedTiles, std::vector<int>{1});

    host.HandOverClose(2);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(test::Access(context.session).Devices()[2].EditorOpen);
    EXPECT_EQ(closedTiles, (std::vector<int>{1, 2}));
}

// EditorFor answers only for the device on show. EditorForChannel also needs the shown channel,
// and 12 is accepted only while a channel page is up: on page 6 both 6 and 12 give the editor,
// while on the routing page 12 gives none.
TEST_F(Editor, SeamAnswersOnlyForTheShownDeviceAndChannel)
{
    EXPECT_EQ(host.EditorFor(1), nullptr);
    EXPECT_EQ(host.EditorForChannel(1, 12), nullptr);

    FrmEditDevice& e = Open(1, 4);
    AddDevice(2, 4);
    EXPECT_EQ(host.EditorFor(1), &e);
    EXPECT_EQ(host.EditorFor(2), nullptr);
    // On the routing page no channel page is shown.
    EXPECT_EQ(host.EditorForChannel(1, 12), nullptr);

    e.SetPageTab(1, 6);
    EXPECT_EQ(host.EditorForChannel(1, 6), &e);
    EXPECT_EQ(host.EditorForChannel(1, 12), &e);
    EXPECT_EQ(host.EditorForChannel(1, 5), nullptr);
    EXPECT_EQ(host.EditorForChannel(2, 6), nullptr);

    CloseAndSettle(host);
    EXPECT_EQ(host.EditorFor(1), nullptr);
    EXPECT_EQ(host.EditorForChannel(1, 6), nullptr);
}

// Neither slot 0 nor slot 33 has a device added, so no window is made.
TEST_F(Editor, OpenIgnoresSlotsWithoutADevice)
{
    host.Open(0);
    host.Open(33);
    EXPECT_EQ(host.Window(), nullptr);
}

// Gain words read as (word - 420) * 0.1 - 18 dB: 420+150 gives -3 and 420+300 gives +12. Faders
// 0-3 are the inputs and 4-11 the outputs, so input 1 is fader 1 and output 2 is fader 6.
TEST_F(Editor, ShowsTheDeviceImage)
{
    AddDevice(1, 4);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.SetWord(param::InputGainHigh, param::InputGainLow, 0, 1, 420 + 150);   // -3 dB
    p.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, 2, 420 + 300); // +12 dB
    // Mask bit 2 is output 3, which is mute button 4+2. No other bit is set, so output 2's button
    // 5 stays off.
    p[param::OutputMuteMask.record] = 0x04;                                  // output 3
    // Routing cell (5, 2) sets output 6 from input C. The editor grid holds four inputs per
    // output, so it is UCRoutOut[4*5+2].
    p.Cell(param::RoutingMatrix, 5, 2) = 158;                                // input C to output 6
    p[param::OutputSumMatrix.record + 8 * 1 + 0] = 0x80 | 12;
    p.SetWord(param::OutputDelayHigh, param::OutputDelayLow, 0, 0, 12);
    p.Elem(param::OutputDelayFine, 0) = 24;
    host.Open(1);
    FrmEditDevice& e = *host.Window();
    EXPECT_EQ(e.UCSliderGain[1]->valueText(), QStringLiteral("-3"));
    EXPECT_EQ(e.UCSliderGain[6]->valueText(), QStringLiteral("12"));
    EXPECT_EQ(e.UCBtnMute[6]->myStatus(), 1);
    EXPECT_EQ(e.UCBtnMute[5]->myStatus(), 0);
    EXPECT_EQ(e.UCRoutOut[4 * 5 + 2]->State(), 1);
    EXPECT_EQ(e.UCRoutOut[4 * 5 + 1]->State(), 0);
    // Crossing (row 0, column 1): the cell the output-sum handler edits.
    EXPECT_EQ(e.UCRoutOutOut[8 * 1 + 0]->State(), 1);
    EXPECT_EQ(e.UCRoutOutOut[8 * 0 + 1]->State(), 0);

    // Delay word 12 plus fine 24 shows 12.5 ms. On page 6, fader 12 shows the page's channel,
    // output 2, as +12.
    e.SetPageTab(1, 4);
    EXPECT_EQ(e.TextDly->text(), QStringLiteral("12.5"));
    e.SetPageTab(1, 6);
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("12"));
}

// Combo boxes given an out-of-table index show an empty caption, and band type labels show "?".
// Band 4 is left as set up and shows Bell. TableEntry with -1 is also empty, so an index below the
// table is handled like one above it.
TEST_F(Editor, BytesOutsideTheirTablesShowANeutralEntry)
{
    AddDevice(1, 4);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.Elem(param::InputEqMode, 0) = 9;
    p.Elem(param::OutputXoverMode, 0) = 200;
    p.Elem(param::OutputHpSlope, 0) = 255;
    p.Cell(param::InputPeqType, 0, 3) = 77;
    p.Cell(param::OutputPeqType, 0, 1) = 17;
    host.Open(1);
    FrmEditDevice& e = *host.Window();
    e.SetPageTab(1, 0);
    EXPECT_EQ(e.UCComboEqMode[0]->MyCaption(), QString());
    // A band type no table names shows the band columns' unknown mark.
    EXPECT_EQ(e.Inp.LabelPeqType[3]->Caption(), QStringLiteral("?"));
    EXPECT_EQ(e.Inp.LabelPeqType[4]->Caption(), QStringLiteral("Bell"));
    e.SetPageTab(1, 4);
    EXPECT_EQ(e.UCComboXoverMode->MyCaption(), QString());
    EXPECT_EQ(e.UCComboHpLpS[0]->MyCaption(), QString());
    EXPECT_EQ(e.Out.LabelPeqType[1]->Caption(), QStringLiteral("?"));
    EXPECT_EQ(TableEntry(QStringList{QStringLiteral("a")}, -1), QString());
}

// Trace clicks pass only on an input page and only for an in-range trace: page 7 drops 2, and page
// 1 drops 5 and -1. Clicks 3 and 0 reach toggleTrace as (slot 1, input 1 from page 1, trace).
TEST_F(Editor, TraceClicksStayWithinTheInputTraces)
{
    std::vector<std::array<int, 3>> toggled;
    around.toggleTrace = [&toggled](int slot, int input, int trace) { toggled.push_back({slot, input, trace}); };
    FrmEditDevice& e = Open(1, 4);
    e.SetPageTab(1, 7);
    e.PlotClickTrakes(2);  // an output page has no traces
    e.SetPageTab(1, 1);
    e.PlotClickTrakes(5);
    e.PlotClickTrakes(-1);
    EXPECT_TRUE(toggled.empty());
    e.PlotClickTrakes(3);
    e.PlotClickTrakes(0);
    EXPECT_EQ(toggled, (std::vector<std::array<int, 3>>{{1, 1, 3}, {1, 1, 0}}));
}

// DialogBusyFlag is read from inside showOverview, so the check sees the flag as it stands while
// the overview is up. It must be cleared again afterwards.
TEST_F(Editor, TheViewButtonHoldsTheDialogFlagWhileTheOverviewIsUp)
{
    bool busyInside = false;
    int shownFor = -1;
    around.showOverview = [&](int slot) {
        shownFor = slot;
        busyInside = context.session.Links().DialogBusyFlag;
    };
    FrmEditDevice& e = Open(1, 4);
    e.SetPageTab(1, 2);
    // What the docked plot holds: the channel on show.
    const CurveHold plotShows = context.session.HoldChannelCurves(1, 2);
    // Records the channel of the last ChannelCurvesChanged. Passing e as context ties the
    // connection's life to the editor.
    int redrawn = -1;
    QObject::connect(&context.session, &DeviceSession::ChannelCurvesChanged, &e,
                     [&redrawn](int, int channel) { redrawn = channel; });
    e.PlotClickView();
    EXPECT_EQ(shownFor, 1);
    EXPECT_TRUE(busyInside);
    EXPECT_FALSE(context.session.Links().DialogBusyFlag);
    EXPECT_EQ(redrawn, 2);
}

// ---------------------------------------------------------------------------
// Texts in both languages.

struct TextCase {
    const char* name;
    // Reads the text from an open editor. Which check runs depends on fixed and key: fixed set,
    // key set, or neither.
    std::function<QString(FrmEditDevice&)> read;
    const char* fixed;  // a text that no language changes
    const char* key;    // the text is the file's text of this key; none: composed, differs by language
};

// A fresh table is loaded from the shipped file on each call, so the expected text comes from the
// file and not from the editor's own table. The checks use index 0 for English and 1 for Spanish.
QString TextIn(int language, const char* key)
{
    LanguageTable table;
    table.LoadFromBytes(test::ShippedLanguageFile());
    table.SetLanguageIndex(language);
    return table.Text(QString::fromLatin1(key));
}

QString Spanish(const char* key) { return TextIn(1, key); }

// Each name becomes the suffix of its test's name.
const TextCase kTexts[] = {
    {"LoadCaption", [](FrmEditDevice& e) { return e.LblBtn[0]->Caption(); }, nullptr, "StrLoadlc"},
    {"VersionCaption", [](FrmEditDevice& e) { return e.LblBtn[6]->Caption(); }, nullptr, "StrVersionlc"},
    {"AboutTip", [](FrmEditDevice& e) { return e.ImageBtn[6]->toolTip(); }, nullptr, "StrAbout"},
    {"RtaStaysFixed", [](FrmEditDevice& e) { return e.LblBtn[8]->Caption(); }, "RTA", nullptr},
    {"InputsTab", [](FrmEditDevice& e) { return e.LblNameTab[2]->Caption(); }, nullptr, "StrInputslc"},
    {"PageTip", [](FrmEditDevice& e) { return e.UCBtnPage[5]->Label1()->toolTip(); }, nullptr, nullptr},
    {"RoutingTitle", [](FrmEditDevice& e) { return e.Label10[13]->Caption(); }, nullptr, "StrROUTINGINPUTCHTOOUTPUTCH"},
    {"OutputLabel", [](FrmEditDevice& e) { return e.Label200[6]->Caption(); }, nullptr, nullptr},
    {"GateTitle", [](FrmEditDevice& e) { return e.Label10[3]->Caption(); }, nullptr, "StrGATE"},
    {"CompressorRatio", [](FrmEditDevice& e) { return e.LabelCmpPar[37]->Caption(); }, nullptr, "StrRatiolc"},
    {"MeterTitle", [](FrmEditDevice& e) { return e.LabelMterTitle[7]->Caption(); }, nullptr, "StrAfterProcesslc"},
    {"AutoEqButton", [](FrmEditDevice& e) { return e.UCButtonAEQ->MyCaption(); }, nullptr, "StrAEQ"},
    {"FlatButton", [](FrmEditDevice& e) { return e.UCBtnOutEqFlat->MyCaption(); }, nullptr, "StrFLAT"},
    {"EqTarget", [](FrmEditDevice& e) { return e.LabelEqTitle[1]->Caption(); }, nullptr, "StrTARGET"},
    {"OnlineStatus", [](FrmEditDevice& e) { return e.LabelStatusEdit->Caption(); }, nullptr, "StrONLINE"},
    {"DelayUnitTip", [](FrmEditDevice& e) { return e.UCBtnDelayUnit[1]->Label1()->toolTip(); }, nullptr, "StrDistancem"},
    {"FirLimitMessage", [](FrmEditDevice& e) { return e.Texts().FirTapsLimitText; }, nullptr, nullptr},
};

class Relabel : public test::EditorFixture, public ::testing::WithParamInterface<TextCase> {};

// Both reads use the same open editor, before and after Choose(1), so the editor must relabel
// itself without being reopened. A fixed text must not change, a keyed text must match the file in
// each language, and a composed text must differ between the two.
TEST_P(Relabel, SwitchingTheLanguageChangesTheOpenEditor)
{
    const TextCase& c = GetParam();
    FrmEditDevice& e = Open(1, 4);
    const QString english = c.read(e);
    ASSERT_TRUE(context.language.Choose(1));
    const QString spanish = c.read(e);
    if (c.fixed) {
        EXPECT_EQ(english, QString::fromLatin1(c.fixed));
        EXPECT_EQ(spanish, QString::fromLatin1(c.fixed));
    } else if (c.key) {
        EXPECT_EQ(english, TextIn(0, c.key));
        EXPECT_EQ(spanish, TextIn(1, c.key));
        EXPECT_FALSE(english.isEmpty());
    } else {
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(english, spanish);
    }
}

// gtest accepts only letters, digits and underscores in parameter names, so each name in kTexts is
// kept to those.
INSTANTIATE_TEST_SUITE_P(Controls, Relabel, ::testing::ValuesIn(kTexts),
                         [](const auto& info) { return std::string(info.param.name); });

// Gain word 420+200 still shows 2 dB after the language switch. The page 12 tooltip keeps the text
// it was built with, while Texts() already holds the Spanish one.
TEST_F(Editor, RelabelKeepsDeviceValuesAndTheFixedPageTips)
{
    FrmEditDevice& e = Open(1, 4);
    test::Access(context.session).Images().Parameters(1).SetWord(param::InputGainHigh, param::InputGainLow, 0, 0, 420 + 200);
    int slot = 1;
    e.InitGUI(slot);
    const QString tip12 = e.UCBtnPage[12]->Label1()->toolTip();
    ASSERT_TRUE(context.language.Choose(1));
    EXPECT_EQ(e.UCSliderGain[0]->valueText(), QStringLiteral("2"));
    EXPECT_EQ(e.UCBtnPage[12]->Label1()->toolTip(), tip12);
    EXPECT_EQ(e.Texts().PageButtonTips[12], Spanish("StrViewRoutingMutelc"));
}

// Every key the editor asks for is in both sections of the shipped file.
class RecordingLookup : public TextLookup {
public:
    // Wraps another lookup and records each key asked for. The set is mutable because Text is
    // const. Answers pass through unchanged.
    explicit RecordingLookup(const TextLookup& inner) : inner_(inner) {}
    QString Text(const QString& key) const override
    {
        keys.insert(key);
        return inner_.Text(key);
    }
    int LanguageIndex() const override { return inner_.LanguageIndex(); }
    mutable QSet<QString> keys;

private:
    const TextLookup& inner_;
};

// Every page is visited, and the admin flag, settings byte 57 and the GUI lock byte are set before
// InitGUI, so texts used only in those states are asked for too. The file is split at [StringESP]:
// English before it, Spanish from it on.
TEST_F(Editor, EveryKeyUsedIsInBothLanguageSections)
{
    RecordingLookup recording(context.language.table);
    ScopedServices scope(&recording, &messages);
    FrmEditDevice& e = Open(1, 4);
    for (int page = 0; page < 14; ++page) {
        e.SetPageTab(1, page);
    }
    test::Access(context.session).Images().Work(1).AdminFlag = 1;
    test::Access(context.session).Images().Settings(1)[57] = 1;
    test::Access(context.session).Images().Settings(1)[kGuiLockSettingsByte] = 1;
    int slot = 1;
    e.InitGUI(slot);
    ASSERT_FALSE(recording.keys.isEmpty());

    const QString file = QString::fromLatin1(test::ShippedLanguageFile());
    const int es = file.indexOf(QStringLiteral("[StringESP]"));
    ASSERT_GT(es, 0);
    const QString english = file.left(es);
    const QString spanish = file.mid(es);
    for (const QString& key : recording.keys) {
        // The key is escaped and must start the file or a line and be followed by " =". So a key
        // like StrA does not match a line for StrAbout.
        const QRegularExpression line(QStringLiteral("(^|\\n)") + QRegularExpression::escape(key) + QStringLiteral(" ="));
        EXPECT_TRUE(line.match(english).hasMatch()) << key.toStdString() << " missing in English";
        EXPECT_TRUE(line.match(spanish).hasMatch()) << key.toStdString() << " missing in Spanish";
    }
}

// ---------------------------------------------------------------------------
// Pictures, saved beside the build for a look.

QString PictureFolder()
{
    // OLVO_EDITOR_PICTURES is a string macro given to the build. mkpath creates the folder if it
    // is missing and does nothing if it exists.
    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

// Visible sibling controls do not overlap, but for drawing surfaces laid over
// them on purpose.
void ExpectNoOverlappingSiblings(QWidget* parent, const char* where, QSet<QWidget*> surfaces = {})
{
    // Each pair of direct children is compared once, since b starts after a. Hidden widgets, line
    // edits and the listed surfaces are skipped. An overlap one pixel wide or high counts as
    // touching, so two widgets sharing an edge line pass.
    const auto children = parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int a = 0; a < children.size(); ++a) {
        for (int b = a + 1; b < children.size(); ++b) {
            QWidget* x = children[a];
            QWidget* y = children[b];
            if (x->isHidden() || y->isHidden() || qobject_cast<QLineEdit*>(x) || qobject_cast<QLineEdit*>(y) ||
                surfaces.contains(x) || surfaces.contains(y)) {
                continue;
            }
            const QRect overlap = x->geometry().intersected(y->geometry());
            EXPECT_TRUE(overlap.width() <= 1 || overlap.height() <= 1)
                << where << ": " << x->metaObject()->className() << " " << x->geometry().x() << ","
                << x->geometry().y() << " over " << y->metaObject()->className() << " " << y->geometry().x()
                << "," << y->geometry().y();
        }
    }
}

// model goes to both AddDevice and BuildFactoryParameters. The case names tie 0 to 2in4out and 4
// to 4in8out.
struct PictureCase {
    int model;
    int page;
    const char* name;
};

class EditorPicture : public test::EditorFixture, public ::testing::WithParamInterface<PictureCase> {};

// Factory values are filled, then output o is routed from input o/2 with a gain of -6 + 1.5*o dB,
// and each input is set to 0 dB (420+180). InputEqWords[0] is the word the open button sets, here
// for channel 0.
TEST_P(EditorPicture, RendersAsAProcessorEditor)
{
    const PictureCase& c = GetParam();
    AddDevice(1, c.model);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    BuildFactoryParameters(c.model, p);
    for (int o = 0; o < 8; ++o) {
        p.Cell(param::RoutingMatrix, o, o / 2) = 158;
        p.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, o, 420 + 120 + 15 * o);
    }
    for (int i = 0; i < 4; ++i) {
        p.SetWord(param::InputGainHigh, param::InputGainLow, 0, i, 420 + 180);
    }
    test::Access(context.session).Images().Work(1).InputEqWords[0] = 1;
    host.Open(1);
    FrmEditDevice& e = *host.Window();
    e.SetPageTab(1, c.page);
    const QImage image = e.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture must be exactly 18780 by 10620 twips once converted to pixels.
    EXPECT_EQ(image.width(), TwipsToPixels(18780));
    EXPECT_EQ(image.height(), TwipsToPixels(10620));
    EXPECT_TRUE(image.save(PictureFolder() + QStringLiteral("/editor_%1.png").arg(QString::fromLatin1(c.name))));

    // Blocks of one row never overlap.
    const int shown = c.page == 12 ? 2 : c.page == 13 ? 1 : 0;
    // The two routing pictures lie over the block row and are drawn there on purpose.
    ExpectNoOverlappingSiblings(e.FrameParBlock, "blocks", {e.PicRoutInOut[1], e.PicRoutInOut[2]});
    ExpectNoOverlappingSiblings(e.FrameParam[17], "link buttons");
    // Only channel pages (shown 0) check the channel frame. An input page with the PEQ editor
    // frame [1] up is skipped. Otherwise frame 0 is used on input pages and frame 2 on output
    // pages.
    if (shown == 0) {
        const int inOut = c.page < 4 ? (e.FramePageInOut[1]->isHidden() ? 0 : 1) : 2;
        if (inOut != 1) {
            ExpectNoOverlappingSiblings(e.FramePageInOut[static_cast<size_t>(inOut)], "channel blocks");
        }
    }
}

// Nine cases: five pages for model 0 and four for model 4. Each name is both the test suffix and
// the file name.
INSTANTIATE_TEST_SUITE_P(SmallAndLarge, EditorPicture,
                         ::testing::Values(PictureCase{0, 0, "2in4out_input"}, PictureCase{0, 1, "2in4out_input_blocks"},
                                           PictureCase{0, 4, "2in4out_output"}, PictureCase{0, 12, "2in4out_routing"},
                                           PictureCase{0, 13, "2in4out_level"}, PictureCase{4, 0, "4in8out_input"},
                                           PictureCase{4, 9, "4in8out_output"}, PictureCase{4, 12, "4in8out_routing"},
                                           PictureCase{4, 13, "4in8out_level"}),
                         [](const auto& info) { return std::string(info.param.name); });


// Asking needs both the device report and the shell's usage lock, and happens once per build: two
// ticks ask once. InitGUI starts a new build, but wizardLinked holds the prompt back until it is
// cleared, which brings the count to 2.
TEST_F(Editor, ALockedDeviceAsksForItsPasswordOncePerBuild)
{
    int asked = 0;
    bool locked = true;
    around.deviceReportsLocked = [&locked](int) { return locked; };
    around.showDeviceLockPassword = [&asked](int slot) {
        EXPECT_EQ(slot, 2);
        ++asked;
    };
    FrmEditDevice& e = Open(2, 1);
    e.DevLockTimerTick();
    EXPECT_EQ(asked, 0);  // the usage lock is not enabled

    context.shell.deviceUsageLocked[2] = true;
    e.DevLockTimerTick();
    e.DevLockTimerTick();
    EXPECT_EQ(asked, 1);

    int slot = 2;
    e.InitGUI(slot);
    context.shell.wizardLinked = true;
    e.DevLockTimerTick();
    EXPECT_EQ(asked, 1);
    context.shell.wizardLinked = false;
    e.DevLockTimerTick();
    EXPECT_EQ(asked, 2);
}


TEST_F(Editor, TheToolBarOpensTheSettingsAndTheAccessPromptsForItsDevice)
{
    std::vector<std::pair<int, int>> opened;
    around.showSettings = [&opened](int slot, int page) { opened.emplace_back(slot, page); };
    around.showPasswordPrompt = [&opened](int slot, int mode) { opened.emplace_back(slot, 100 + mode); };
    FrmEditDevice& e = Open(2, 4);
    // Tool bar items 13, 4, 5 and 15 open the settings on their first page and then the password
    // prompt in modes 0, 1 and 10, each recorded as 100+mode.
    for (int item : {13, 4, 5, 15}) {
        emit e.ImageBtn[static_cast<size_t>(item)]->Clicked();
    }
    EXPECT_EQ(opened, (std::vector<std::pair<int, int>>{{2, kSettingsFirstPage}, {2, 100}, {2, 101}, {2, 110}}));

    // The login changes the tool bar and the layout at once.
    context.session.SetWorkWord(2, WorkWord::AdminFlag, 0, 1);
    EXPECT_EQ(e.LblBtn[5]->Caption(), GetLanguageText(QStringLiteral("StrLogoutlc")));
    context.session.SetWorkWord(2, WorkWord::AdminFlag, 0, 0);
    EXPECT_EQ(e.LblBtn[5]->Caption(), GetLanguageText(QStringLiteral("StrLoginlc")));
}

// With the hard limit byte at 0, the fader shows 18 while clip prevention is on and 20 while it is
// off. It follows the settings write directly.
TEST_F(Editor, TheHardLimiterFollowsTheOutputClipPrevention)
{
    FrmEditDevice& e = Open(2, 4);
    test::Access(context.session).Images().Parameters(2).Elem(param::OutputHardLimit, 0) = 0;
    e.SetPageTab(2, 4);
    context.session.SetSettingsByte(2, SettingsFieldId::PreventClip, 0, 1, WriteMode::ImageOnly);
    EXPECT_EQ(e.UCSliderHLim->valueText(), QStringLiteral("18"));
    context.session.SetSettingsByte(2, SettingsFieldId::PreventClip, 0, 0, WriteMode::ImageOnly);
    EXPECT_EQ(e.UCSliderHLim->valueText(), QStringLiteral("20"));
}

// Notices naming slot 2 change nothing. ProgramChanged(1) redraws: 420+100 gives -8 on fader 12
// (page 5 shows output 1) and on fader 5. The lock bit in settings byte 48 disables FramePar[15]
// only on SettingsChanged(1).
TEST_F(Editor, FollowsChangesOfItsOwnDeviceOnly)
{
    FrmEditDevice& e = Open(1, 4);
    AddDevice(2, 4);
    e.SetPageTab(1, 5);
    ParameterRecord& p = test::Access(context.session).Images().Parameters(1);
    p.SetWord(param::OutputGainHigh, param::OutputGainLow, 0, 1, 420 + 100);
    e.ProgramChanged(2);
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("-18"));
    e.ProgramChanged(1);
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("-8"));
    EXPECT_EQ(e.UCSliderGain[5]->valueText(), QStringLiteral("-8"));

    test::Access(context.session).Images().Settings(1)[48] = 1 << lockbit::kOutputPeakLimiter;
    e.SettingsChanged(2);
    EXPECT_TRUE(e.FramePar[15]->isEnabled());
    e.SettingsChanged(1);
    EXPECT_FALSE(e.FramePar[15]->isEnabled());

    e.ConnectionChanged(1, false);
    EXPECT_EQ(e.LabelStatusEdit->Caption(), context.language.names.onlineStateNames.at(0));
}


// Writes go through session setters, whose signals redraw the editor. Slot 2's write leaves -18.
// Code 650 is split into bytes 2 and 138, and both must be written before output 1 shows 5 dB (65
// - 18 - 42... that is, (650 - 420) * 0.1 - 18).
TEST_F(Editor, RedrawsFromTheSessionSignalsOfItsDevice)
{
    FrmEditDevice& e = Open(1, 4);
    AddDevice(2, 4);
    e.SetPageTab(1, 4);
    const uint8_t code[2] = {(420 + 230) >> 8, (420 + 230) & 0xFF};
    context.session.SetParameterCell(2, param::OutputGainLow, 0, 0, code[1], WriteMode::ImageOnly);
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("-18"));
    context.session.SetParameterCell(1, param::OutputGainHigh, 0, 0, code[0], WriteMode::ImageOnly);
    context.session.SetParameterCell(1, param::OutputGainLow, 0, 0, code[1], WriteMode::ImageOnly);
    EXPECT_EQ(e.UCSliderGain[12]->valueText(), QStringLiteral("5"));
    EXPECT_EQ(e.UCSliderGain[4]->valueText(), QStringLiteral("5"));

    context.session.SetSettingsByte(1, SettingsFieldId::UserLockMask, 1, 1 << lockbit::kOutputCompressor,
                                    WriteMode::ImageOnly);
    EXPECT_FALSE(e.FramePar[14]->isEnabled());

    // A file load replaces the whole image. Its changed crossover mode must reach the combo
    // without any other call.
    ParameterRecord loaded = context.session.Parameters(1);
    loaded.Elem(param::OutputXoverMode, 0) = 1;
    context.session.ReplaceImages(1, kFromFile, ImageSet{.parameters = loaded});
    EXPECT_EQ(e.UCComboXoverMode->MyCaption(), context.language.names.outputXoverModeNames.at(1));
}

// Open button 0 sets InputEqWords[2] for the channel on show and swaps frame 0 for the PEQ editor
// frame 1. Button 1 swaps back.
TEST_F(Editor, TheOpenButtonShowsTheInputPeqEditor)
{
    FrmEditDevice& e = Open(1, 4);
    e.SetPageTab(1, 2);
    ASSERT_TRUE(Visible(e.FramePageInOut[0]));
    emit e.UCBtnOpenInpEQ[0]->Click();
    EXPECT_EQ(context.session.Work(1).InputEqWords[2], 1);
    EXPECT_TRUE(Visible(e.FramePageInOut[1]));
    EXPECT_FALSE(Visible(e.FramePageInOut[0]));
    emit e.UCBtnOpenInpEQ[1]->Click();
    EXPECT_TRUE(Visible(e.FramePageInOut[0]));
}

} // namespace
} // namespace olvo
