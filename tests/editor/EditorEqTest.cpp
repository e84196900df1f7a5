// The editor's EQ controls driven as a user drives them, against the device
// emulator on loopback: the band command on the wire, the image and the band
// column after it, the pop-up choices, the crossover modes that design a FIR,
// and a knob drag that must not fall behind the hand.

#include "EditorPopupFixture.h"

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "platform/DspToolObject.h"
#include "shell/PopupMenus.h"
#include "support/SessionTestAccess.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace olvo::test {
namespace {

using EditorEq = EditorEmulatorFixture;

// Saves a grab of the widget as a PNG in the pictures folder, creating the folder first. A failed
// save marks the test failed but does not stop it.
void SavePicture(QWidget& widget, const QString& name)
{
    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/") + name));
}

TEST_F(EditorEq, ATypedBandGainGoesOutAsCommandNineAndLandsInTheImage)
{
    FrmEditDevice& e = Open(kSlot, 4);
    // Edits go straight into the session's image before the page is shown, so the page displays
    // this band. Its frequency is 3 * 256 + 232 = 1000 Hz.
    ParameterRecord& image = test::Access(context.session).Images().Parameters(kSlot);
    image.Cell(param::InputPeqType, 1, 5) = 0;
    image.Cell(param::InputPeqFreqHigh, 1, 5) = 3;  // 1000 Hz
    image.Cell(param::InputPeqFreqLow, 1, 5) = 232;
    image.Cell(param::InputPeqQ, 1, 5) = 20;
    image.Cell(param::InputPeqGain, 1, 5) = 0x80 | 30;  // band off, 0 dB
    e.SetPageTab(kSlot, 1);
    // Drains frames sent while the page was shown, so only the edit's frames are checked.
    TakeFrames();

    NumericLineEdit* gain = e.Inp.TextPeqGain[5];
    ASSERT_NE(gain, nullptr);
    // A text that is no number sends nothing and leaves the image.
    gain->setText(QStringLiteral("abc"));
    emit gain->EnterPressed();
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(image.Cell(param::InputPeqGain, 1, 5), 0x80 | 30);

    // +3 dB is code 36; the band's off bit stays with it.
    gain->setText(QStringLiteral("3"));
    emit gain->EnterPressed();
    // Command 9 carries 0, channel 1, band 5, type 0, the frequency bytes 3 and 232, Q 20, and
    // then the gain code with the off bit kept. The output band cases below send 1 as the first
    // byte instead.
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(9, {0, 1, 5, 0, 3, 232, 20, 0x80 | 36})});
    EXPECT_EQ(image.Cell(param::InputPeqGain, 1, 5), 0x80 | 36);
    // The box keeps the typed text after the send.
    EXPECT_EQ(gain->text(), QStringLiteral("3"));
    SavePicture(e, QStringLiteral("eq-band-gain.png"));
}

using EditorEqPopups = EditorPopupFixture;

// Lists bytes 3 to 11 of each frame, leaving out its last byte, with frames separated by bars. It
// appears only in failure messages.
std::string Dump(const std::vector<Bytes>& frames)
{
    std::string out;
    for (const Bytes& f : frames) {
        for (size_t k = 3; k + 1 < f.size() && k < 12; ++k) {
            out += std::to_string(f[k]) + " ";
        }
        out += "| ";
    }
    return out;
}

// Inclusive on both ends; empty when first is greater than last.
std::vector<int> Range(int first, int last)
{
    std::vector<int> r;
    for (int k = first; k <= last; ++k) {
        r.push_back(k);
    }
    return r;
}

TEST_F(EditorEqPopups, EachPopUpOffersItsChoicesAndTheChoiceGoesOutAsItsCommand)
{
    AddDevice(kSlot, 4);
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    // Output 5 (index 1): high pass 100 Hz, low pass 2000 Hz; input 1: band 4 a bell at 1000 Hz.
    r.Elem(param::OutputHpFreqLow, 1) = 100;
    // High and low bytes 0x07 and 0xD0 make 2000 Hz.
    r.Elem(param::OutputLpFreqHigh, 1) = 0x07;
    r.Elem(param::OutputLpFreqLow, 1) = 0xD0;
    r.Elem(param::OutputHpSlope, 1) = 3;
    r.Cell(param::InputPeqFreqHigh, 1, 4) = 3;
    r.Cell(param::InputPeqFreqLow, 1, 4) = 232;
    r.Cell(param::InputPeqQ, 1, 4) = 16;
    // This band is off (bit 0x80) at gain code 40, so its frame shows what a type change does to
    // the gain.
    r.Cell(param::InputPeqGain, 1, 4) = 0x80 | 40;
    r.Cell(param::OutputPeqFreqLow, 1, 2) = 200;
    r.Cell(param::OutputPeqGain, 1, 2) = 36;
    host.Open(kSlot);

    struct Case {
        const char* what;
        int channel;
        int xoverMode;  // of output 5 before the click
        std::function<QWidget*(FrmEditDevice&)> control;
        bool peqMenu;
        std::vector<int> offered;
        int ticked;
        int choice;
        Bytes expected;  // among the frames sent
    };
    // Choosing type 7 for input band 4 sends gain code 30 with the off bit kept, not the 40 the
    // image held. Type 14 on the output band likewise goes out with Q 0 and gain 30. The slope
    // menus follow the crossover mode: 13 choices in mode 0 (3 ticked, from OutputHpSlope), 9 in
    // mode 3, and only 0, 7 and 12 in mode 1, where command 16 carries two bytes.
    const std::vector<Case> cases = {
        {"input band type", 1, 0, [](FrmEditDevice& e) { return e.Inp.LabelPeqType[4]; }, true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16}, 0, 7, Frame(9, {0, 1, 4, 7, 3, 232, 16, 0x80 | 30})},
        {"input EQ mode", 1, 0, [](FrmEditDevice& e) { return e.UCComboEqMode[1]; }, false, Range(0, 3), 0, 2,
         Frame(17, {0, 1, 2})},
        {"high-pass slope in mode 0", 5, 0, [](FrmEditDevice& e) { return e.UCComboHpLpS[0]; }, false, Range(0, 12), 3,
         7, Frame(12, {1, 0, 0, 100, 7})},
        {"low-pass slope in mode 3", 5, 3, [](FrmEditDevice& e) { return e.UCComboHpLpS[1]; }, false, Range(0, 8), 0, 4,
         Frame(12, {1, 1, 0x07, 0xD0, 4})},
        {"slope of the Zul crossover", 5, 1, [](FrmEditDevice& e) { return e.UCComboHpLpS[1]; }, false, {0, 7, 12}, 0,
         12, Frame(16, {1, 1})},
        {"crossover mode", 5, 0, [](FrmEditDevice& e) { return e.UCComboXoverMode; }, false, Range(0, 3), 0, 2,
         Frame(17, {1, 1, 2})},
        {"output band type", 5, 0, [](FrmEditDevice& e) { return e.Out.LabelPeqType[2]; }, true,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16}, 0, 14, Frame(9, {1, 1, 2, 14, 0, 200, 0, 30})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written into the image before the page is shown, so the menu the control opens follows
        // this mode.
        r.Elem(param::OutputXoverMode, 1) = static_cast<uint8_t>(c.xoverMode);
        FrmEditDevice& e = Show(c.channel);
        QMenu& menu = c.peqMenu ? peq : generic;
        TakeFrames();
        QWidget* control = c.control(e);
        ASSERT_NE(control, nullptr);
        // Combos open their menu through Click, labels through Clicked.
        if (auto* combo = qobject_cast<ComboBase*>(control)) {
            emit combo->Click();
        } else {
            emit static_cast<SkinLabel*>(control)->Clicked();
        }
        EXPECT_EQ(Shown(menu), c.offered);
        EXPECT_EQ(Ticked(menu), c.ticked);
        EXPECT_TRUE(menu.isVisible());
        if (c.channel == 5 && c.peqMenu) {
            SavePicture(menu, QStringLiteral("eq-popup-band-type.png"));
        }
        // A list of 13 choices singles out the mode-0 slope case for its picture.
        if (!c.peqMenu && c.channel == 5 && c.xoverMode == 0 && c.offered.size() == 13) {
            SavePicture(menu, QStringLiteral("eq-popup-slope.png"));
        }
        Choose(menu, c.choice);
        const std::vector<Bytes> frames = TakeFrames();
        // The choice's frame must be among those sent; Dump lists them if it is not.
        EXPECT_NE(std::find(frames.begin(), frames.end(), c.expected), frames.end()) << Dump(frames);
        // Choosing what is already set sends nothing.
        if (auto* combo = qobject_cast<ComboBase*>(control)) {
            emit combo->Click();
        } else {
            emit static_cast<SkinLabel*>(control)->Clicked();
        }
        EXPECT_EQ(Ticked(menu), c.choice);
        // The second open shows the choice ticked, and choosing it again must send nothing.
        Choose(menu, c.choice);
        EXPECT_TRUE(TakeFrames().empty());
    }
    // The choices also reached the image.
    EXPECT_EQ(r.Elem(param::InputEqMode, 1), 2);
    EXPECT_EQ(r.Cell(param::OutputPeqType, 1, 2), 14);
}

TEST_F(EditorEqPopups, AFirCrossoverModeHasNoSlopeMenuAndTargetBandsOfferFewerTypes)
{
    AddDevice(kSlot, 4);
    // Output index 0 is in crossover mode 2 and input 0 in EQ mode 1.
    Image().Elem(param::OutputXoverMode, 0) = 2;
    Image().Elem(param::InputEqMode, 0) = 1;
    for (int b = 0; b < 31; ++b) {
        // Band b sits at 25 * (b + 1)^2 Hz, from 25 Hz up to 24025 Hz for band 30. Types cycle
        // through b % 17 with 13 replaced by 0, and the menus here offer no 13. Q is 3b, and every
        // fifth band is off.
        const int freq = 25 * (b + 1) * (b + 1);
        Image().Cell(param::InputPeqType, 0, b) = static_cast<uint8_t>(b % 17 == 13 ? 0 : b % 17);
        Image().Cell(param::InputPeqFreqHigh, 0, b) = static_cast<uint8_t>(freq >> 8);
        Image().Cell(param::InputPeqFreqLow, 0, b) = static_cast<uint8_t>(freq & 0xFF);
        Image().Cell(param::InputPeqQ, 0, b) = static_cast<uint8_t>(3 * b);
        Image().Cell(param::InputPeqGain, 0, b) = static_cast<uint8_t>((2 * b) % 61 | (b % 5 == 4 ? 0x80 : 0));
    }
    host.Open(kSlot);
    FrmEditDevice& e = Show(4);
    // Zeroed so the check below shows that the slope click claimed no menu.
    context.shell.menuOwner = 0;
    emit e.UCComboHpLpS[0]->Click();
    EXPECT_FALSE(generic.isVisible());
    EXPECT_EQ(context.shell.menuOwner, 0);

    Show(0);
    emit e.Inp.LabelPeqType[3]->Clicked();  // a target band of mode 1
    // Band 3 is a target band of mode 1 and offers 5 types; band 9 offers all 16.
    EXPECT_EQ(Shown(peq), (std::vector<int>{0, 3, 6, 9, 12}));
    peq.hide();
    emit e.Inp.LabelPeqType[9]->Clicked();
    EXPECT_EQ(Shown(peq).size(), 16u);
    SavePicture(e, QStringLiteral("eq-input-page.png"));
}

TEST_F(EditorEqPopups, ACrossoverModeThatDesignsAFirUploadsItsTaps)
{
    AddDevice(kSlot, 4);
    ParameterRecord& r = Image();
    r.Elem(param::OutputHpFreqLow, 0) = 100;
    r.Elem(param::OutputLpFreqHigh, 0) = 0x07;
    r.Elem(param::OutputLpFreqLow, 0) = 0xD0;
    r.Elem(param::OutputLatency19Flag, 0) = 7;
    r.Elem(param::OutputLatency40Flag, 0) = 7;
    host.Open(kSlot);
    FrmEditDevice& e = Show(4);
    TakeFrames();
    emit e.UCComboXoverMode->Click();
    Choose(generic, 1);
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_FALSE(frames.empty());
    // The mode command 17 comes last, after the taps. At least two frames carry command 21, and
    // the FIR region of channel 4 ends up holding non-zero bytes.
    EXPECT_EQ(frames.back(), Frame(17, {1, 0, 1}));
    EXPECT_GE(std::count_if(frames.begin(), frames.end(), [](const Bytes& f) { return f[3] == 21; }), 2) << Dump(frames);
    EXPECT_NE(emulator.Memory(0, ChannelFirAddress(4), 768), std::vector<uint8_t>(768, 0));
    // Latency is read as high byte * 256 + low byte.
    const int latency = r.Elem(param::OutputFirLatencyHigh, 0) * 256 + r.Elem(param::OutputFirLatencyLow, 0);
    EXPECT_GT(latency, 0);
    EXPECT_TRUE(e.LabelLatency->Caption().startsWith(QStringLiteral("Latency = ")));
    EXPECT_NE(e.LabelLatency->Caption(), QStringLiteral("Latency = 0 ms"));

    // Mode 2 designs the windowed crossover FIR and uploads 512 taps.
    r.Elem(param::OutputFirXoverKind, 0) = 0;
    r.Cell(param::OutputFirXoverFreqA, 0, 0) = 0x07;
    r.Cell(param::OutputFirXoverFreqA, 0, 1) = 0xD0;
    r.Elem(param::OutputFirXoverParam2, 0) = 3;
    // The region is zeroed first, so non-zero bytes afterwards prove that the mode-2 taps were
    // written.
    emulator.SetMemory(0, ChannelFirAddress(4), std::vector<uint8_t>(1536, 0));
    messages.shown.clear();
    emit e.UCComboXoverMode->Click();
    Choose(generic, 2);
    EXPECT_EQ(TakeFrames().back(), Frame(17, {1, 0, 2}));
    EXPECT_EQ(r.Elem(param::OutputFirTapsHigh, 0) * 256 + r.Elem(param::OutputFirTapsLow, 0), 512);
    EXPECT_NE(emulator.Memory(0, ChannelFirAddress(4), 1536), std::vector<uint8_t>(1536, 0));
    SavePicture(e, QStringLiteral("eq-output-page.png"));
}

TEST_F(EditorEqPopups, BandColumnsShowColoursKnobPlaceAndTheControlsOfTheType)
{
    AddDevice(kSlot, 4);
    host.Open(kSlot);
    FrmEditDevice& e = Show(6);
    ParameterRecord& r = Image();
    const QColor orange(250, 160, 28);
    const QColor idleFill(100, 100, 100);
    const QColor idleBorder(82, 99, 131);
    struct Case {
        int type;
        int gainByte;
        double knobTop;
        QString gainText;
        bool bypassed;
        bool hasQ;
        bool hasGain;
    };
    // Knob top is (60 - code) / 60 * 845 + 630 twips on the code without bit 0x80. Code 30 gives
    // 1052.5, 60 gives 630, 0 gives 1475 and 31 gives 1038.417. The gain text is (code - 30) / 2,
    // so 31 reads 0.5. Bytes 158 and 188 are codes 30 and 60 with the off bit, which greys the
    // bypass shape and reads OFF.
    const Case cases[] = {
        {0, 30, 1052.5, QStringLiteral("0"), false, true, true},
        {0, 60, 630, QStringLiteral("15"), false, true, true},
        {3, 0, 1475, QStringLiteral("-15"), false, true, true},
        {0, 158, 1052.5, QStringLiteral("0"), true, true, true},
        {1, 188, 630, QStringLiteral("15"), true, false, true},
        {7, 31, 1038.417, QStringLiteral("0.5"), false, false, false},
        {14, 30, 1052.5, QStringLiteral("0"), false, true, false},
    };
    // Type 1 has no Q, type 7 has neither Q nor gain, and type 14 has Q but no gain. The knob
    // picture is 0 with a gain control and 5 without.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.gainByte);
        // The editor draws the band when the session says it changed.
        context.session.SetParameterCell(kSlot, param::OutputPeqType, 2, 1, static_cast<uint8_t>(c.type),
                                         WriteMode::ImageOnly);
        context.session.SetParameterCell(kSlot, param::OutputPeqGain, 2, 1, static_cast<uint8_t>(c.gainByte),
                                         WriteMode::ImageOnly);
        EXPECT_NEAR(Top(e.Out.ImgEQGain[1]), c.knobTop, 0.01);
        EXPECT_EQ(e.Out.TextPeqGain[1]->text(), c.gainText);
        EXPECT_EQ(e.Out.ShapePeqsByp[1]->Fill(), c.bypassed ? idleFill : orange);
        EXPECT_EQ(e.Out.ShapePeqsByp[1]->Border(), c.bypassed ? idleBorder : orange);
        EXPECT_EQ(e.Out.LabelPeqsByp[1]->Caption(), c.bypassed ? QStringLiteral("OFF") : QStringLiteral("ON"));
        EXPECT_EQ(!e.Out.TextPeqQ[1]->isHidden(), c.hasQ);
        EXPECT_EQ(!e.Out.LabelPeqQ[1]->isHidden(), !c.hasQ);
        EXPECT_EQ(!e.Out.LabelQUp[1]->isHidden(), c.hasQ);
        EXPECT_EQ(!e.Out.TextPeqGain[1]->isHidden(), c.hasGain);
        EXPECT_EQ(!e.Out.LabelPeqGain[1]->isHidden(), !c.hasGain);
        EXPECT_EQ(e.Out.ImgEQGain[1]->isEnabled(), c.hasGain);
        EXPECT_EQ(e.Out.ImgEQGain[1]->property(kKnobPictureProperty).toInt(), c.hasGain ? 0 : 5);
    }
    // The slider's focus lights the knob; the plot's selection the type shape.
    r.Cell(param::OutputPeqType, 2, 1) = 0;
    e.activateWindow();
    e.Out.Slider2[1]->setFocus();
    host.EqControls().SliderFocus(kSlot, 1, true);
    EXPECT_EQ(e.Out.ImgEQGain[1]->property(kKnobPictureProperty).toInt(), 4);
    host.EqControls().SliderFocus(kSlot, 1, false);
    EXPECT_EQ(e.Out.ImgEQGain[1]->property(kKnobPictureProperty).toInt(), 0);
    // Selecting the band through the view fills the type shape orange; clearing the selection
    // returns the idle fill.
    context.view.SelectBand(kSlot, 6, 32, true);
    EXPECT_EQ(e.Out.ShapePeqType[1]->Fill(), orange);
    context.view.SelectBand(kSlot, 6, 32, false);
    EXPECT_EQ(e.Out.ShapePeqType[1]->Fill(), idleFill);
}

TEST_F(EditorEq, AKnobDragOnTheFormAgainstASlowDeviceSendsTheNewestValueOnly)
{
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    context.session.SetParameterCell(kSlot, param::OutputPeqGain, 0, 3, 30, WriteMode::ImageOnly);
    e.SetPageTab(kSlot, 4);
    SkinLabel* knob = e.Out.ImgEQGain[3];
    ASSERT_NE(knob, nullptr);
    ASSERT_NEAR(Top(knob), 1052.5, 0.01);
    // The emulator now answers late, so moves arrive faster than replies.
    emulator.SetFault(0, EmulatorFault::LateReply, -1, 20);
    TakeFrames();

    // The hand moves the knob to a new place every millisecond; each event
    // is given where the knob is then, as the window system would.
    const QPointF grip(10, 5);
    auto send = [knob](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, knob->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(knob, &event);
    };
    // Targets stay between 640 and 1460 twips, inside the knob's 630 to 1475 travel, and move 37.3
    // twips modulo 820 from one move to the next.
    auto targetTop = [](int m) { return 640.0 + std::fmod(m * 37.3, 820.0); };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    constexpr int kMoves = 200;
    std::atomic<bool> done{false};
    std::thread hand([&] {
        for (int m = 0; m < kMoves; ++m) {
            // Each move is queued to the GUI thread and computes its offset there, from the knob's
            // top at delivery. It is divided by kTwipsPerPixel to give pixels.
            QMetaObject::invokeMethod(QCoreApplication::instance(), [&, m] {
                const double dy = (targetTop(m) - Top(knob)) / kTwipsPerPixel;
                send(QEvent::MouseMove, grip + QPointF(0, dy), Qt::LeftButton);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Also queued, so done is set only after every queued move has run.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { done = true; });
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    hand.join();
    send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
    // Gives the late replies and any last send time to arrive.
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }

    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_FALSE(frames.empty());
    // Fewer than 50 frames for 200 moves shows that moves were merged while replies lagged.
    EXPECT_LT(frames.size(), static_cast<size_t>(kMoves / 4));
    const double last = targetTop(kMoves - 1);
    // For m = 199: 199 * 37.3 = 7422.7, modulo 820 gives 42.7, so the target is 682.7. Then (682.7
    // - 630) / 845 * 60 = 3.74, floor 3, plus 1 is 4, and the code is 61 - 4 = 57.
    const int code = 61 - (static_cast<int>(std::floor((last - 630) / 845 * 60)) + 1);
    // Byte 3 is the command and byte 11 the gain code.
    EXPECT_EQ(frames.back()[3], 9);
    EXPECT_EQ(frames.back()[11], code);
    EXPECT_EQ(r.Cell(param::OutputPeqGain, 0, 3), code);
    // The knob settles where the sent code puts it.
    EXPECT_NEAR(Top(knob), (60.0 - code) / 60.0 * 845 + 630, 0.01);
}

TEST_F(EditorEq, TheBandSliderTakesArrowAndPageKeys)
{
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    // Band 0 of output index 1 starts off (bit 0x80) at code 30.
    r.Cell(param::OutputPeqGain, 1, 0) = 0x80 | 30;
    e.SetPageTab(kSlot, 5);
    TakeFrames();
    QWidget* slider = e.Out.Slider2[0];
    QTest::keyClick(slider, Qt::Key_Up);
    QTest::keyClick(slider, Qt::Key_PageUp);
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }
    // Up and PageUp together add 6: one code for the arrow and five for the page key, as the two
    // PageDowns taking 36 to 26 show. The off bit stays set throughout.
    EXPECT_EQ(r.Cell(param::OutputPeqGain, 1, 0), 0x80 | 36);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_PageDown);
    for (int k = 0; k < 5; ++k) {
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(r.Cell(param::OutputPeqGain, 1, 0), 0x80 | 26);
    const std::vector<Bytes> frames = TakeFrames();
    ASSERT_FALSE(frames.empty());
    // The last frame carries the final gain code, off bit included.
    EXPECT_EQ(frames.back()[11], 0x80 | 26);
}

TEST_F(EditorEq, AHeldQArrowStepsAgainUntilItsLimitAndAPressAtTheLimitDoesNothing)
{
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& r = test::Access(context.session).Images().Parameters(kSlot);
    // Q 98 is two steps below 100, where the up arrow stops.
    r.Cell(param::InputPeqQ, 0, 2) = 98;
    e.SetPageTab(kSlot, 0);
    TakeFrames();
    SkinLabel* up = e.Inp.LabelQUp[2];
    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(r.Cell(param::InputPeqQ, 0, 2), 99);  // at once
    EXPECT_TRUE(e.TimerUpDwon->isActive());
    QTest::qWait(500);
    // Held for 500 ms, the repeat timer steps once more to 100 and goes no further.
    EXPECT_EQ(r.Cell(param::InputPeqQ, 0, 2), 100);
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_FALSE(e.TimerUpDwon->isActive());
    std::vector<int> qs;
    for (const Bytes& f : TakeFrames()) {
        // Byte 10 of each band frame is the Q.
        qs.push_back(f[10]);
    }
    EXPECT_EQ(qs, (std::vector<int>{99, 100}));

    QTest::mousePress(up, Qt::LeftButton);
    // At the limit, a press starts no timer and sends nothing.
    EXPECT_FALSE(e.TimerUpDwon->isActive());
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_TRUE(TakeFrames().empty());
    QTest::mousePress(e.Inp.LabelQDn[2], Qt::LeftButton);
    QTest::mouseRelease(e.Inp.LabelQDn[2], Qt::LeftButton);
    // A click on the down arrow steps Q back to 99.
    EXPECT_EQ(r.Cell(param::InputPeqQ, 0, 2), 99);
}

} // namespace
} // namespace olvo::test
