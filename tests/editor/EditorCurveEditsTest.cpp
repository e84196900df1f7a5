// The response plot docked in the editor shows the curve of the channel on
// show as a whole computation from the image gives it: at once when a page
// opens (every model, channel and EQ mode, fresh and after a restored
// session), and after every kind of edit that changes the response, made
// in the editor, by a file, by a FIR upload or on the device's front panel.

#include "EditorPopupFixture.h"

#include "channel/ChannelFiles.h"
#include "channel/ChannelFirTransfer.h"
#include "controls/Combos.h"
#include "controls/TextBoxes.h"
#include "device/FactoryRecords.h"
#include "device/MemoryMap.h"
#include "plot/PlotWindowHost.h"
#include "support/FreshCurves.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>

#include <cmath>

namespace olvo::test {
namespace {

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // Raised by the filter below on each paint; the test zeroes it before an edit and asks for
    // more than zero after it.
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        // Returning false passes every paint event on to the widget, so counting never keeps the
        // plot from drawing.
        return false;
    }
};

// Largest absolute point-by-point difference of two curves. Curves of unequal length give
// INFINITY, so any EXPECT_LT against a tolerance fails for them. Two empty curves give 0.
float MaxDifference(const Curve& a, const Curve& b)
{
    if (a.size() != b.size()) {
        return INFINITY;
    }
    float worst = 0.0f;
    for (size_t k = 0; k < a.size(); ++k) {
        worst = std::max(worst, std::abs(a[k] - b[k]));
    }
    return worst;
}

class PlotCurves : public EditorPopupFixture {
protected:
    // Makes the Preset folder that presets are saved into and gives the session the fft object
    // that curves are computed with. Every channel-file dialog then returns whatever `answer`
    // holds, so a test picks a file by setting `answer` before a save or load.
    PlotCurves()
    {
        QDir(dir.path()).mkpath(QStringLiteral("Preset"));
        context.session.SetFftObject(&fft);
        host.chooseChannelFile = [this](ChannelFileKind, bool, const QString&, const QString&) { return answer; };
        around.plot = &plots;
    }
    // Closes the editor window if one is still open when the fixture goes away.
    ~PlotCurves() override { if (host.Window()) host.Window()->close(); }

    // Bands that shape the response: bells of +-6 dB on every input and output band.
    void ShapeBands(int model)
    {
        // Writes straight into the session's image, so the response is shaped before any page
        // opens.
        ParameterRecord& r = Image();
        BuildFactoryParameters(model, r);  // levels at 0 dB
        r.Elem(param::InputEqOnMask, 0) = 0;  // every EQ switched in
        r.Elem(param::OutputEqOnMask, 0) = 0;
        for (int i = 0; i < 4; ++i) {
            for (int b = 0; b < 31; ++b) {
                // Input band b sits at 25 * 2^(b/3.2) Hz, rounded. Band 0 is at 25 Hz and band 30
                // at about 16600 Hz. The value is split into a high and a low byte: 1000 Hz would
                // be 3 and 232.
                const int freq = static_cast<int>(std::lround(25.0 * std::pow(2.0, b / 3.2)));
                r.Cell(param::InputPeqType, i, b) = 0;
                r.Cell(param::InputPeqFreqHigh, i, b) = static_cast<uint8_t>(freq >> 8);
                r.Cell(param::InputPeqFreqLow, i, b) = static_cast<uint8_t>(freq & 0xFF);
                r.Cell(param::InputPeqQ, i, b) = 30;
                // Even bands get code 42 and odd bands 18. These are 12 codes either side of 30,
                // the 0 dB code the EQ tests use, so the bells alternate up and down.
                r.Cell(param::InputPeqGain, i, b) = static_cast<uint8_t>(b % 2 ? 18 : 42);
            }
        }
        for (int o = 0; o < 8; ++o) {
            for (int b = 0; b < 8; ++b) {
                // Output band b sits at 60 << b Hz: 60, 120 and so on up to 7680 Hz for band 7.
                const int freq = 60 << b;
                r.Cell(param::OutputPeqType, o, b) = 0;
                r.Cell(param::OutputPeqFreqHigh, o, b) = static_cast<uint8_t>(freq >> 8);
                r.Cell(param::OutputPeqFreqLow, o, b) = static_cast<uint8_t>(freq & 0xFF);
                r.Cell(param::OutputPeqQ, o, b) = 20;
                r.Cell(param::OutputPeqGain, o, b) = static_cast<uint8_t>(b % 2 ? 18 : 42);
            }
            // Each output also gets a high pass at 80 Hz and a low pass at 0x2EE0 = 12000 Hz, both
            // with slope code 3, so both ends of its response fall off.
            r.Elem(param::OutputHpFreqHigh, o) = 0;
            r.Elem(param::OutputHpFreqLow, o) = 80;
            r.Elem(param::OutputHpSlope, o) = 3;
            r.Elem(param::OutputLpFreqHigh, o) = 0x2E;
            r.Elem(param::OutputLpFreqLow, o) = 0xE0;
            r.Elem(param::OutputLpSlope, o) = 3;
        }
    }

    // The plot shows `channel` and draws what a whole computation gives.
    void ExpectFresh(int channel)
    {
        // Lets queued updates run first, so the plot and the kept curves reflect the last edit.
        QCoreApplication::processEvents();
        ASSERT_TRUE(plots.Exists());
        EXPECT_EQ(plots.view.currentDevice, kSlot);
        EXPECT_EQ(plots.Window().EditorChannelOf(kSlot), channel);
        ASSERT_TRUE(context.session.CurvesKept(kSlot, channel)) << "the plot's channel has no curves";
        // Recomputes every curve of the slot from the session's current image, apart from what the
        // session keeps. Then compares the kept total of the channel: magnitude within 1e-3 and
        // phase within 1e-2.
        const std::unique_ptr<ResponseCurves> fresh = FreshDeviceCurves(context.session, kSlot, &fft);
        const auto c = static_cast<size_t>(channel);
        const DeviceCurves& shown = context.session.Curves().Device(kSlot);
        EXPECT_LT(MaxDifference(shown.TotalMagnitude[c], fresh->Device(kSlot).TotalMagnitude[c]), 1e-3f);
        EXPECT_LT(MaxDifference(shown.TotalPhase[c], fresh->Device(kSlot).TotalPhase[c]), 1e-2f);
    }

    // Pixels of the channel's trace colour in the plot's picture.
    int TracePixels(int channel)
    {
        // Knows only two colours: channel 0 counts red and any other channel counts the colour of
        // output 1. The test shows only channels 0 and 4.
        const QColor colour = channel == 0 ? QColor(255, 0, 0) : QColor(0, 192, 192);  // input A, output 1
        const QImage picture = plots.Window().Pic()->grab().toImage();
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Only exact colour matches count, so blended edge pixels are missed; the test
                // asks for more than 100 rather than an exact number.
                n += picture.pixelColor(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }

    const Curve& Shown(int channel) const
    {
        // Returns a reference into the session's curves, which an edit replaces; callers copy it
        // when they need the old value.
        return context.session.Curves().Device(kSlot).TotalMagnitude[static_cast<size_t>(channel)];
    }

    // The device's front panel changes a byte of the program record.
    void FrontPanel(const ParamField& field, int row, int column, uint8_t value)
    {
        const uint8_t b[] = {value};
        // Writes one byte straight into the emulator's program memory, at kProgramAddress plus the
        // field's image index. The session's image is unchanged until a poll reads the byte back.
        emulator.SetMemory(0, kProgramAddress + static_cast<uint32_t>(field.ImageIndex(row, column)), b);
    }

    QWidget mainWindow;
    PlotWindowHost plots{context, &fft, &mainWindow, host};
    // What every channel-file dialog returns; set before each save or load.
    QString answer;
};

// Commits text the way a user does: set the text, then press Enter. A null box fails the test at
// once.
void Type(NumericLineEdit* box, const char* text)
{
    ASSERT_NE(box, nullptr);
    box->setText(QString::fromLatin1(text));
    emit box->EnterPressed();
}

TEST_F(PlotCurves, EveryEditThatChangesTheResponseRedrawsTheFreshCurve)
{
    AddDevice(kSlot, 4);
    ShapeBands(4);
    host.Open(kSlot);
    FrmEditDevice& e = *host.Window();

    // A preset and an EQ file of output 1 as it stands, loaded back later.
    Show(4);
    // The saved name differs from the one answered, so the file is found again by the Out1*
    // pattern, and exactly one match is required.
    answer = dir.path() + QStringLiteral("/Preset/Out1.chn");
    ASSERT_TRUE(host.Files().SaveChannelPreset(kSlot, 4));
    // The saved name carries the channel's layout.
    const QStringList saved = QDir(dir.path() + QStringLiteral("/Preset")).entryList({QStringLiteral("Out1*")});
    ASSERT_EQ(saved.size(), 1);
    const QString preset = dir.path() + QStringLiteral("/Preset/") + saved.front();
    const QString eqFile = dir.path() + QStringLiteral("/Out1.peq");
    answer = eqFile;
    // Saved before any edit, so loading this EQ file later undoes the edits made since and changes
    // the curve.
    ASSERT_TRUE(host.Files().SaveEqFile(kSlot, 4, 0));

    struct Case {
        const char* what;
        int channel;
        std::function<void()> edit;
        bool builtOnce = false;  // one user action, one build of the channel's curves
    };
    // The cases run in order on one window, and each starts from the state the one before left.
    // The second case of each pair (band off/on, bypass/bypass off, mode/mode back) undoes the
    // first, and the file loads bring back the state saved before the edits.
    const std::vector<Case> cases = {
        {"typed band gain", 4, [&] { Type(e.Out.TextPeqGain[2], "-12"); }, true},
        {"typed band frequency", 4, [&] { Type(e.Out.TextPeqFreq[2], "3150"); }, true},
        {"typed band Q", 4, [&] { Type(e.Out.TextPeqQ[2], "6"); }, true},
        {"band type from the pop-up", 4,
         [&] {
             emit e.Out.LabelPeqType[2]->Clicked();
             Choose(peq, 2);
         },
         true},
        {"band off", 4, [&] { emit e.Out.LabelPeqsByp[0]->Clicked(); }},
        {"band on", 4, [&] { emit e.Out.LabelPeqsByp[0]->Clicked(); }},
        {"EQ bypass", 4, [&] { emit e.UCBtnOutEqByp->Click(); }},
        {"EQ bypass off", 4, [&] { emit e.UCBtnOutEqByp->Click(); }},
        {"EQ flat", 4, [&] { emit e.UCBtnOutEqFlat->Click(); }},
        {"EQ file load", 4,
         [&] {
             answer = eqFile;
             ASSERT_TRUE(host.Files().LoadEqFile(kSlot, 4, 0));
         }},
        {"typed crossover frequency", 4, [&] { emit e.UCTextHpLpF[0]->KeyPress(QStringLiteral("250")); }, true},
        {"crossover slope", 4,
         [&] {
             emit e.UCComboHpLpS[1]->Click();
             Choose(generic, 7);
         }},
        {"crossover mode with its FIR upload", 4,
         [&] {
             emit e.UCComboXoverMode->Click();
             Choose(generic, 2);
         }},
        {"crossover mode back", 4,
         [&] {
             emit e.UCComboXoverMode->Click();
             Choose(generic, 0);
         }},
        {"preset load", 4,
         [&] {
             answer = preset;
             ASSERT_TRUE(host.Files().LoadChannelPreset(kSlot, 4));
         }},
        {"a poll that brings a front-panel change", 4,
         [&] {
             // The emulator first gets the session's whole image and settings, so the poll finds
             // only the single byte changed below.
             std::vector<uint8_t> image(kParameterImageSize);
             PackParameterImage(context.session.Parameters(kSlot), image.data());
             emulator.SetMemory(0, kProgramAddress, image);
             emulator.SetMemory(0, 0, context.session.Settings(kSlot).bytes);
             FrontPanel(param::OutputPeqGain, 0, 4, 0);  // -15 dB
             std::array<uint8_t, 64> status{};
             status[61] = 0x02;  // the program changed on the device
             emulator.SetStatus(0, status);
             context.session.PollStatus(kSlot);
         }},
        {"typed input band gain", 0, [&] { Type(e.Inp.TextPeqGain[5], "-15"); }, true},
        {"input EQ mode", 0,
         [&] {
             emit e.UCComboEqMode[0]->Click();
             Choose(generic, 2);
         }},
        {"input FIR upload", 0,
         [&] {
             // A 64-tap FIR with two non-zero codes, stored for input channel 0 through the
             // session rather than through the editor's controls.
             ChannelFir fir;
             fir.name = "Tilt";
             fir.tapCount = 64;
             fir.codes[0] = 0x400000;
             fir.codes[1] = -0x200000;
             ASSERT_TRUE(StoreChannelFir(context.session, kSlot, 0, fir).Ok());
         }},
        {"input EQ bypass", 0, [&] { emit e.UCBtnInpEqByp[0]->Click(); }},
    };
    int shownChannel = -1;
    PaintCounter counter;
    int builds = 0;
    // Counts only ChannelCurvesChanged signals for this slot and the channel on show. counter is
    // the receiver context, so the connection ends when counter is destroyed.
    QObject::connect(&context.session, &DeviceSession::ChannelCurvesChanged, &counter,
                     [&builds, &shownChannel](int slot, int channel) { builds += slot == kSlot && channel == shownChannel; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On a change of channel: show its page, make sure the input's trace 3 is switched on so
        // TracePixels can find it, then install the paint counter on the plot picture.
        if (c.channel != shownChannel) {
            Show(c.channel);
            shownChannel = c.channel;
            if (c.channel == 0 && context.view.Trace(kSlot, 3, 0) == 0) {
                plots.Window().ToggleTrace(kSlot, 0, 3);  // the input's total among its traces
            }
            QCoreApplication::processEvents();
            plots.Window().Pic()->installEventFilter(&counter);
        }
        // Checked before the edit too, so a stale curve left by an earlier case fails at that
        // case.
        ExpectFresh(c.channel);
        const Curve before = Shown(c.channel);
        // Both counters start at zero, so they hold only what this edit caused.
        counter.paints = 0;
        builds = 0;
        c.edit();
        ExpectFresh(c.channel);
        // An edit that left the curve as it was would pass every other check, so the shown curve
        // must differ from the copy taken before.
        EXPECT_NE(Shown(c.channel), before) << "the edit changed nothing: the case shows nothing";
        EXPECT_GT(counter.paints, 0) << "the plot was not redrawn";
        if (c.builtOnce) {
            EXPECT_EQ(builds, 1) << "the channel's curves were built more than once";
        }
        EXPECT_GT(TracePixels(c.channel), 100) << "the curve is not drawn";
    }
    // Saves a picture of the whole editor after all the edits.
    QDir().mkpath(QStringLiteral(OLVO_EDITOR_PICTURES));
    EXPECT_TRUE(e.grab().toImage().save(QStringLiteral(OLVO_EDITOR_PICTURES "/editor_plot_after_edits.png")));
}

// Opening a page draws its channel's curve at once: both layouts of device,
// every channel and EQ mode, with the image made in place or restored from a
// session's file.
TEST_F(PlotCurves, OpeningAPageShowsItsCurveAtOnce)
{
    struct Setup {
        const char* what;
        int model;
        int inputs;
        int outputs;
        bool restored;
    };
    const Setup setups[] = {
        {"4-in/8-out", 4, 4, 8, false},
        {"2-in/6-out", 2, 2, 6, false},
        {"4-in/8-out restored", 4, 4, 8, true},
        {"2-in/6-out restored", 2, 2, 6, true},
    };
    for (const Setup& s : setups) {
        SCOPED_TRACE(s.what);
        // Each setup adds the device again and shapes its bands, so every channel has a response
        // that is not flat.
        AddDevice(kSlot, s.model);
        ShapeBands(s.model);
        if (s.restored) {
            // The device goes out in a session's stored form and comes back through
            // ReplaceDevices. Slots count from 1, so slot kSlot sits at index kSlot - 1; the other
            // entries stay default.
            std::vector<StoredDevice> stored(kMaxDevices);
            StoredDevice& d = stored[kSlot - 1];
            d.record = context.session.Device(kSlot);
            d.image = test::Access(context.session).Images().PackImageBlock(kSlot, 0);
            d.work = context.session.Work(kSlot);
            context.session.ReplaceDevices(stored, GroupBitsOnLoad::Keep);
        }
        host.Open(kSlot);
        FrmEditDevice& e = *host.Window();
        // Inputs are channels 0 to inputs - 1, and outputs start at 4 on both layouts. So the
        // 2-in/6-out model checks channels 0, 1 and 4 to 9.
        std::vector<int> channels;
        for (int i = 0; i < s.inputs; ++i) {
            channels.push_back(i);
        }
        for (int o = 0; o < s.outputs; ++o) {
            channels.push_back(4 + o);
        }
        // Each mode is written only into the image before the page button is clicked. The page
        // must therefore build its curve from the stored mode, not from a control change.
        for (int mode = 0; mode < 4; ++mode) {
            for (int channel : channels) {
                SCOPED_TRACE(channel);
                SCOPED_TRACE(mode);
                // The mode as the device holds it, before the page opens.
                if (channel < 4) {
                    context.session.SetParameterCell(kSlot, param::InputEqMode, 0, channel, static_cast<uint8_t>(mode),
                                                     WriteMode::ImageOnly);
                } else {
                    context.session.SetParameterCell(kSlot, param::OutputXoverMode, 0, channel - 4,
                                                     static_cast<uint8_t>(mode), WriteMode::ImageOnly);
                }
                emit e.UCBtnPage[channel]->Click();
                ExpectFresh(channel);
                const Curve& shown = Shown(channel);
                ASSERT_FALSE(shown.empty());
                const auto [low, high] = std::minmax_element(shown.begin(), shown.end());
                // A spread of more than 3 dB shows the shaped bands reached the curve.
                EXPECT_GT(*high - *low, 3.0f) << "a flat line for a shaped channel";
            }
        }
        // Closes the window and runs the pending deferred deletes, so the next setup starts
        // without the previous window's objects.
        if (host.Window()) host.Window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace olvo::test
