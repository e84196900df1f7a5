// The listen and verify plots as the listen page drives them, offscreen:
// start-up, items handed while disabled, grid and labels of each kind for
// listen and verify ranges, curves on the grid, navigation on their own
// ranges, the read-out, the trace selector and trace files, six instances
// apart, the verification with a stand-in engine, and pictures.

#include "ListenPageFixture.h"
#include "WizardFixture.h"

#include "controls/SkinCommon.h"
#include "plotcore/PlotKindGrid.h"
#include "wizard/state/WizardTexts.h"
#include "wizard/plots/UCSelTrace.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace olvo::wizard::test {
namespace {

using Tool = WizardPlotView::Tool;
using namespace olvo::plot;

// Unpacks a colour kept with red in the low byte, green in the next byte and blue in bits 16 to
// 23, the form the trace colour tables take here. For example 0x2040F0 gives red 240, green 64 and
// blue 32.
QColor Bgr(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

// Counts the pixels whose red, green and blue each lie within `tolerance` of `colour`, so a
// tolerance of 0 demands an exact match. Each row is read as 32-bit QRgb values, so the image must
// be in a 32-bit format. The area is not clipped, so callers keep it inside the image.
int PixelsNear(const QImage& image, QColor colour, int tolerance = 6, QRect area = QRect())
{
    // A default QRect is null, so leaving out the area scans the whole picture. Right and bottom
    // are inclusive edges, so the loops below cover every pixel of the rectangle.
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(row[x]);
            // The comparison yields true or false, added as 1 or 0, so each matching pixel counts
            // once.
            n += std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
                 std::abs(c.blue() - colour.blue()) <= tolerance;
        }
    }
    return n;
}

// Pixels of a trace's hue, smoothed or dimmed: the colour times a share
// from 0.3 up to `top` (0.8 finds a dimmed trace, never a full one).
int PixelsOfHue(const QImage& image, QColor colour, double top)
{
    // The reference's brightest channel sets the scale. A pixel whose brightest channel is half of
    // it has share 0.5 and must match the colour halved: reference (200, 100, 0) finds pixel (100,
    // 50, 0).
    const int peak = std::max({colour.red(), colour.green(), colour.blue()});
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(row[x]);
            const double share = std::max({c.red(), c.green(), c.blue()}) / static_cast<double>(peak);
            // Pixels darker than 0.3 of the reference never count, the black background among
            // them. The 0.01 slack lets a pixel at exactly `top` through despite rounding to whole
            // channel values.
            if (share < 0.3 || share > top + 0.01)
                continue;
            n += std::abs(c.red() - share * colour.red()) <= 4 && std::abs(c.green() - share * colour.green()) <= 4 &&
                 std::abs(c.blue() - share * colour.blue()) <= 4;
        }
    }
    return n;
}

// Only black and the grid colour: nothing but a grid (or nothing) drawn.
bool OnlyGrid(const QImage& image)
{
    // Both counts demand exact colours, so one smoothed curve pixel of any other colour makes the
    // sum fall short of the pixel total. An all-black picture passes as well.
    return PixelsNear(image, Qt::black, 0) + PixelsNear(image, QColor(64, 64, 64), 0) ==
           image.width() * image.height();
}

// A drag on the picture, its step run by the drag's tick.
void Drag(WizardPlotView& p, int button, double x0, double y0, double x1, double y1)
{
    // The press is at the start point and the move goes to the end point, followed by one tick and
    // then the release at the end point. Every call passes 0 as its second argument.
    p.PicMouseDown(button, 0, x0, y0);
    p.PicMouseMove(button, 0, x1, y1);
    p.Timer1Tick();
    p.PicMouseUp(button, 0, x1, y1);
}

QString PictureFolder()
{
    // The folder comes from a build-time define. mkpath creates it with any missing parents and
    // does nothing if it already exists, and its result is not checked.
    const QString folder = QStringLiteral(OLVO_WIZARD_LISTEN_PICTURES);
    QDir().mkpath(folder);
    return folder;
}

void Save(QWidget& w, const QString& name)
{
    // grab renders the widget with its children into a pixmap, and the file format follows the
    // name's suffix. A failed save does not fail the test.
    w.grab().save(PictureFolder() + QLatin1Char('/') + name);
}

// Captions of the shown labels, "" for hidden ones.
template <size_t N>
std::vector<QString> Captions(const WizardPlotView& p, bool x)
{
    // N is fixed per call: 16 for the Y labels and 21 for the X labels. A hidden label yields an
    // empty QString, so the vector compares equal to the padded lists that Texts and Steps build.
    std::vector<QString> out;
    for (size_t i = 0; i < N; ++i) {
        SkinLabel* l = x ? p.LabelX(static_cast<int>(i)) : p.LabelY(static_cast<int>(i));
        out.push_back(l->isHidden() ? QString() : l->Caption());
    }
    return out;
}

// Pads with empty strings up to `size`, one for each label expected hidden. If more texts than
// `size` were given, resize would cut them off.
std::vector<QString> Texts(std::initializer_list<const char*> t, size_t size)
{
    std::vector<QString> out;
    for (const char* s : t)
        out.push_back(QString::fromLatin1(s));
    out.resize(size);
    return out;
}

// Builds `count` numbers starting at `from` in steps of `step`, then pads with empty strings. For
// example Steps(0, 10, 11, 21) gives "0", "10" … "100" and then ten empty entries.
std::vector<QString> Steps(int from, int step, int count, size_t size)
{
    std::vector<QString> out;
    for (int i = 0; i < count; ++i)
        out.push_back(QString::number(from + i * step));
    out.resize(size);
    return out;
}

class ListenPlotsTest : public WizardFixture {
protected:
    ListenPlotsTest()
    {
        // The language file is loaded and index 0 is selected before the page is built. The page's
        // folder "AEQ" lies inside the fixture's dir, and Aeq() below returns the same path.
        EXPECT_TRUE(LoadWizardLanguageFile(context.language, dir.path()));
        context.language.SetLanguageIndex(0);
        page = std::make_unique<ListenPage>(dir.filePath(QStringLiteral("AEQ")));
        page->show();
    }
    QString Aeq() const { return dir.filePath(QStringLiteral("AEQ")); }
    // These return references into the page's tables, so a write here changes what the plot reads
    // on its next redraw. The first index is the kind and the second the instance.
    PlotRangeRecord& ListenRange(int kind, int i) { return *page->plots.listen.ranges.Record(kind, i); }
    PlotRangeRecord& VerifyRange(int kind, int i) { return *page->plots.verify.ranges.Record(kind, i); }
    // Clears the box, types the text as key events and presses Return. Unlike a plain setText,
    // this runs both the box's key filter and its Return handling.
    void Type(PlotLimitBox* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Held by pointer so a test can build a fresh page over the same folder to stand for the next
    // run. On reassignment the new page is built before the old one is destroyed.
    std::unique_ptr<ListenPage> page;
};

// A single plot of either family at a size whose picture is 1000 x 400.
struct SinglePlot {
    // shared and host are declared before plot, so they are built before it and destroyed after
    // it; the plot built from them goes first.
    ListenPlotShared shared;
    ListenPlotHost host;
    std::unique_ptr<UCPlotListen> plot;
    explicit SinglePlot(bool verify)
    {
        // SetPlotStartRanges fills every kind's start record and writes the time defaults into
        // tMin and tMax, which the shared block then keeps.
        double tMin = 0, tMax = 0;
        SetPlotStartRanges(shared.ranges, tMin, tMax);
        shared.timeDefaultMin = tMin;
        shared.timeDefaultMax = tMax;
        if (verify)
            plot = std::make_unique<UCPlotVerify>(shared, host);
        else
            plot = std::make_unique<UCPlotListen>(shared, host);
        plot->resize(1048, 445);
        plot->SetUcPlotIdx(1);
        plot->InitCurve(2, verify ? 5 : 7, verify ? 5 : 4, verify ? 5 : 4, verify ? 5 : 4);
        plot->InitPlot(1, 1, true);
        plot->show();
    }
    // Record 1 of the kind, matching the SetUcPlotIdx(1) the plot was given.
    PlotRangeRecord& Range(int kind) { return *shared.ranges.Record(kind, 1); }
};

TEST_F(ListenPlotsTest, StartUpShowsTimeMagnitudeAndPhaseAndDrawsNothing)
{
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < 3; ++i) {
            // f picks the family, 0 for listen and 1 for verify. The trace key f * 10 + i reads 12
            // for verify plot 2.
            SCOPED_TRACE(f * 10 + i);
            UCPlotListen& p = f == 0 ? page->Listen(i) : page->VerifyPlot(i);
            EXPECT_EQ(p.Configuration(), f == 0 ? UCPlotListen::Variant::Listen : UCPlotListen::Variant::Verify);
            EXPECT_EQ(p.ucPlotIdx(), i);
            // Each instance starts on the kind of its own index: 0 is time, 1 magnitude and 2
            // phase.
            EXPECT_EQ(p.ucPlotType(), i);
            EXPECT_FALSE(p.ucPlotEnabled());
            EXPECT_EQ(p.RedrawCount(), 0);
            EXPECT_TRUE(p.Selector()->isHidden());
            EXPECT_EQ(p.Span().FreqMin(), 10.0);
            EXPECT_EQ(p.Span().FreqMax(), 22000.0);
            // All five kinds start in mode 0, the decibel or logarithmic form that the grid cases
            // below also use as mode 0.
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(p.XScaleMode(k), 0);
            EXPECT_FALSE(p.ZoomDragMode() || p.ShiftDragMode());
            EXPECT_TRUE(p.LabelShowAxis()->isHidden());
            EXPECT_EQ(p.LabelX(20)->width(), 68);
            // Kind 1 ends at trace 7 in the listen family and at trace 5 in the verify family,
            // that is eight traces and six.
            EXPECT_EQ(p.Traces().Last(1), f == 0 ? 7 : 5);
            EXPECT_EQ(p.LabelPlotTypeFix()->Caption(), PlotKindName(i));
        }
    }
    // No files yet: the listen defaults, the top trace of each kind selected.
    EXPECT_EQ(page->Listen(1).Traces().KindVisibility(1), (std::vector<int16_t>{0, -1, 0, 0, 0, 0, 0, -1}));
    // In these tables -1 marks a shown trace and 0 a hidden one. The time kind shows all three of
    // its traces.
    EXPECT_EQ(page->Listen(0).Traces().KindVisibility(0), (std::vector<int16_t>{-1, -1, -1}));
    EXPECT_EQ(page->Listen(2).Traces().KindVisibility(4), (std::vector<int16_t>{0, -1, 0, 0, -1}));
    EXPECT_EQ(page->Listen(1).Selector()->TopTrace(), 7);   // "IR-CS Equalized"
    EXPECT_EQ(page->Listen(0).Selector()->TopTrace(), 2);   // "IR-C Equalized"
    // The verify magnitude kind shows all six traces, with trace 0 on top.
    EXPECT_EQ(page->VerifyPlot(1).Selector()->TopTrace(), 0);
    EXPECT_EQ(page->VerifyPlot(1).Traces().KindVisibility(1), std::vector<int16_t>(6, -1));
    // Both families' ranges start alike and apart.
    EXPECT_EQ(ListenRange(0, 2).XMin, -0.1);
    EXPECT_EQ(VerifyRange(4, 1).YMax, 180.0);
    // The two families hold separate tables, told apart here by address.
    EXPECT_NE(&ListenRange(1, 0), &VerifyRange(1, 0));
}

TEST_F(ListenPlotsTest, AnItemIsHandedWhileDisabledAndDrawnOncePerPlot)
{
    page->ShowItem(ListenItemA());
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        UCPlotListen& p = page->Listen(i);
        // Handing an item enables each listen plot and redraws it exactly once. The verify plots
        // stay at zero redraws.
        EXPECT_TRUE(p.ucPlotEnabled());
        EXPECT_EQ(p.RedrawCount(), 1);
        EXPECT_FALSE(p.Selector()->isHidden());
        // The phase kind 2 has no navigation, so only kinds 0, 1, 3 and 4 are checked for a
        // one-view history.
        for (int kind : {0, 1, 3, 4}) {
            EXPECT_EQ(p.History(kind).Count(), 1);
        }
        // Every trace of every kind reports HasCurve -1 once the item is in.
        for (int k = 0; k < 5; ++k)
            for (int t = 0; t <= p.Traces().Last(k); ++t)
                EXPECT_EQ(p.Traces().Curve(k, t).HasCurve, -1);
        EXPECT_EQ(page->VerifyPlot(i).RedrawCount(), 0);
    }
    // Magnitude by default: "IR-CS" behind, dimmed and thin; "IR-CS
    // Equalized" in front in its full colour.
    const QImage& m = page->Listen(1).PicImage();
    const TraceColors& c = DefaultTraceColors();
    // More than 800 pixels lie within 3 per channel of the front trace's full colour.
    EXPECT_GT(PixelsNear(m, Bgr(c[5]), 3), 800);              // IR-CS Equalized, 2 pixels
    EXPECT_GT(PixelsOfHue(m, Bgr(c[7]), 0.8), 400);            // IR-CS, dimmed
    // At tolerance 3 no full-strength IR-CS pixel is found, so the pixels counted just above are
    // only its dimmed form.
    EXPECT_EQ(PixelsNear(m, Bgr(c[7]), 3), 0);
    EXPECT_EQ(PixelsNear(m, Bgr(c[8]), 3), 0);                 // "Target" hidden

    // Nothing to show: every curve array one point, only the grid is drawn.
    page->plots.LoadListenCurves();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(OnlyGrid(page->Listen(i).PicImage())) << i;
        EXPECT_TRUE(page->VerifyPlot(i).ucPlotEnabled());
    }
    // The page's copy of the item keeps its length even though the plots now draw only the grid.
    EXPECT_EQ(page->plots.listenCurves.irCTime.linear.size(), ListenItemA().irCTime.linear.size());
}

TEST_F(ListenPlotsTest, VerifyPlotsDrawNothingUntilTheirRangesAreValid)
{
    // A session change enables the verify plots before any verification:
    // tables of zeros draw no grid and no curve, and nothing fails.
    for (int i = 0; i < 3; ++i)
        for (int k : {0, 1, 3, 4})
            *page->plots.verify.ranges.Record(k, i) = PlotRangeRecord{};
    // The time defaults are zeroed too, so no default the plots could fall back to has any width.
    page->plots.verify.timeDefaultMin = page->plots.verify.timeDefaultMax = 0.0;
    page->ShowVerifyPlots(true);
    page->plots.LoadListenCurves();
    for (int i = 0; i < 3; ++i) {
        UCPlotVerify& v = page->VerifyPlot(i);
        SCOPED_TRACE(i);
        for (int kind : {0, 1, 3, 4}) {
            v.MenuPlotType(kind);
            // Every pixel is exactly black: an empty range draws not even the grid.
            EXPECT_EQ(PixelsNear(v.PicImage(), Qt::black, 0), v.PicImage().width() * v.PicImage().height());
            v.PicMouseMove(0, 0, 100, 50);   // no read-out without a span
            EXPECT_TRUE(v.LabelShowAxis()->isHidden());
            // A zoom in and zoom out pair must leave the zeroed record as it was.
            v.ZoomXDown(1);
            v.ZoomXUp(1);
            EXPECT_EQ(*page->plots.verify.ranges.Record(kind, i), PlotRangeRecord{});
        }
        // The first limit box shows "0" for the zeroed range.
        EXPECT_EQ(v.Text1(0)->text(), QStringLiteral("0"));
        // The time view's fit returns to a default view without width: refused.
        v.MenuPlotType(0);
        v.AdaptDown();
        EXPECT_EQ(*page->plots.verify.ranges.Record(0, i), PlotRangeRecord{});
    }
}

TEST_F(ListenPlotsTest, GridAndLabelsOfEachKindForListenAndVerifyRanges)
{
    struct Case {
        const char* what;
        bool verify;
        int kind, mode;
        double low, high;   // seconds for the time kind
        std::vector<QString> y;   // LabelY(0..15), "" hidden
        std::vector<QString> x;   // LabelX(0..20), "" hidden
    };
    // Time labels list the ticks from 0 upwards first and the negative ones after them, from -10
    // downwards. For -100..100 ms, slots 0 to 10 hold 0 to 100 and slots 11 to 20 hold -10 to
    // -100.
    std::vector<QString> timeX = Steps(0, 10, 11, 21);
    for (int k = 11; k <= 20; ++k)
        timeX[static_cast<size_t>(k)] = QString::number(-10 * (k - 10));
    // For -25..95 ms the slots run 0 to 90 in slots 0 to 9, followed by -10 and -20.
    std::vector<QString> verifyX = Steps(0, 10, 10, 21);
    verifyX[10] = QStringLiteral("-10");
    verifyX[11] = QStringLiteral("-20");
    const std::vector<QString> freqLog = Texts({"20", "100", "1K", "10K", "20K"}, 21);
    // The linear frequency axis hides slot 1, the "100" label.
    const std::vector<QString> freqLin = Texts({"20", "", "1K", "10K", "20K"}, 21);
    // The Y captions round by span in these cases. A span of 200 shows whole numbers (-33), 20
    // shows one decimal (16.7), and 19.9, 10 and 2 show two (16.58, 8.33, 0.67). Group delay, like
    // time, lists 0 first, then the ticks above it, then those below.
    const std::vector<Case> cases = {
        {"time default, dB to -200", false, 0, 0, -0.1, 0.1,
         Texts({"0", "-33", "-67", "-100", "-133", "-167", "-200"}, 16), timeX},
        {"time 0..22.5 ms, linear", false, 0, 1, 0, 0.0225, Texts({"1", "0.67", "0.33", "0", "-0.33", "-0.67", "-1"}, 16),
         Steps(0, 5, 5, 21)},
        {"time 1..100.5 ms: 21 ticks, none below", false, 0, 0, 0.001, 0.1005,
         Texts({"0", "-33", "-67", "-100", "-133", "-167", "-200"}, 16), Steps(0, 5, 21, 21)},
        {"time late window 50..60 ms", false, 0, 0, 0.05, 0.06,
         Texts({"0", "-33", "-67", "-100", "-133", "-167", "-200"}, 16), Steps(0, 1, 21, 21)},
        {"verify time -25..95 ms", true, 0, 0, -0.025, 0.095,
         Texts({"0", "-33", "-67", "-100", "-133", "-167", "-200"}, 16), verifyX},
        {"magnitude 0..30", false, 1, 0, 0, 30, Texts({"30", "25", "20", "15", "10", "5", "0"}, 16), freqLog},
        {"magnitude 0..10, linear", true, 1, 1, 0, 10, Texts({"10", "8.33", "6.67", "5", "3.33", "1.67", "0"}, 16),
         freqLin},
        {"magnitude span 20: one decimal", false, 1, 0, 0, 20,
         Texts({"20", "16.7", "13.3", "10", "6.7", "3.3", "0"}, 16), freqLog},
        {"magnitude span 19.9: two decimals", true, 1, 0, 0, 19.9,
         Texts({"19.9", "16.58", "13.27", "9.95", "6.63", "3.32", "0"}, 16), freqLog},
        {"phase", true, 2, 0, 0, 0, Texts({"+180", "+120", "+60", "0", "-60", "-120", "-180"}, 16), freqLog},
        {"unwrapped -180..180: 45", false, 3, 0, -180, 180,
         Texts({"180", "135", "90", "45", "0", "-45", "-90", "-135", "-180"}, 16), freqLog},
        {"unwrapped -180..180.5: 60", true, 3, 0, -180, 180.5,
         Texts({"180.5", "120.5", "60.5", "0.5", "-59.5", "-119.5", "-179.5"}, 16), freqLog},
        {"group delay -10..10", true, 4, 0, -10, 10,
         Texts({"0", "2", "4", "6", "8", "10", "-2", "-4", "-6", "-8", "-10"}, 16), freqLog},
        {"group delay -2..3", false, 4, 1, -2, 3, Texts({"0", "1", "2", "3", "-1", "-2"}, 16), freqLin},
        {"group delay 5..15: all sixteen", false, 4, 0, 5, 15, Steps(0, 1, 16, 16), freqLog},
    };
    SinglePlot listen(false), verify(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SinglePlot& s = c.verify ? verify : listen;
        UCPlotListen& p = *s.plot;
        // The phase kind has no limits of its own. It borrows kind 1's record only so that there
        // is one to reset, and writes nothing to it.
        PlotRangeRecord& r = s.Range(c.kind == 2 ? 1 : c.kind);
        if (c.kind == 0) {
            r.XMin = c.low;
            r.XMax = c.high;
        } else if (c.kind != 2) {
            r.YMin = c.low;
            r.YMax = c.high;
        }
        // Each case sets both the kind and the mode, and the ranges are reset after it, so no case
        // depends on the one before.
        p.MenuPlotType(c.kind);
        p.ClickLinLog(c.mode);
        ASSERT_EQ(p.Pic()->size(), QSize(1000, 400));
        EXPECT_EQ(Captions<16>(p, false), c.y);
        EXPECT_EQ(Captions<21>(p, true), c.x);
        // The mapping the curves and the read-out use.
        const PlotAxisState& a = p.Axis();
        switch (c.kind) {
        case 0:
            // Columns per millisecond: -100..100 ms over 1000 columns gives 5. YScale is 2 rows
            // per unit in both level forms.
            EXPECT_DOUBLE_EQ(a.XScale, 1000.0 / ((c.high - c.low) * 1000.0));
            EXPECT_DOUBLE_EQ(a.YScale, 2.0);
            // The linear form puts 0 in the middle row of -1..1, while the dB form puts 0 dB on
            // the top row.
            EXPECT_DOUBLE_EQ(a.YZeroRow, c.mode == 1 ? 200.0 : 0.0);
            break;
        // This is the row of 0 counted from the top. For 0..30 it is 30 / 30 × 400 = 400, the
        // bottom edge.
        case 1: EXPECT_DOUBLE_EQ(a.YZeroRow, c.high / (c.high - c.low) * 400.0); break;
        case 3:
        // -10..10 gives row 200. For 5..15 the row is 600, below the picture.
        case 4: EXPECT_DOUBLE_EQ(a.YZeroRow, c.high * 400.0 / (c.high - c.low)); break;
        default: break;
        }
        // Zeroing the record and refilling every start range puts the next case back on the
        // defaults, whatever this case changed. tMin and tMax are only the call's outputs and go
        // unused.
        r = PlotRangeRecord{};
        double tMin = 0, tMax = 0;
        SetPlotStartRanges(s.shared.ranges, tMin, tMax);
    }

    // The late window's ticks all stand left of the picture.
    UCPlotListen& p = *listen.plot;
    listen.Range(0).XMin = 0.05;
    listen.Range(0).XMax = 0.06;
    p.MenuPlotType(0);
    // A label's centre is its x plus half its width, compared here with the picture's left edge.
    for (int i = 0; i < 21; ++i)
        EXPECT_LT(p.LabelX(i)->x() + p.LabelX(i)->width() / 2, p.Pic()->x()) << i;
    EXPECT_TRUE(OnlyGrid(p.PicImage()));

    // A zero span: the picture only cleared; the labels keep their texts.
    p.MenuPlotType(1);
    const std::vector<QString> before = Captions<16>(p, false);
    // The magnitude start range tops out at 15.
    EXPECT_EQ(before[0], QStringLiteral("15"));
    listen.Range(1).YMin = listen.Range(1).YMax = -3;
    p.ClickLinLog(0);
    EXPECT_EQ(Captions<16>(p, false), before);
    // All 1000 × 400 pixels are black, with no grid row left.
    EXPECT_EQ(PixelsNear(p.PicImage(), Qt::black, 0), 1000 * 400);
}

TEST_F(ListenPlotsTest, CurvesLandOnTheGridLines)
{
    // Curves made to cross grid values: an impulse at 10 ms, a step at
    // 1 kHz, flat lines at 0 dB and at +90 degrees.
    ListenCurveSet s = ListenItemA();
    // The time axis repeats 0.01, so the curve jumps straight up at 10 ms. It goes from -0.5 to
    // 0.5 in the linear form and from -150 to -50 in dB.
    s.irCEqualizedTime.axis = {-0.1, 0.01, 0.01, 0.1};
    s.irCEqualizedTime.linear = {-0.5, -0.5, 0.5, 0.5};
    s.irCEqualizedTime.decibel = {-150, -150, -50, -50};
    // 1000 Hz repeats on both frequency axes, with log10(1000) = 3 on the log one, so the
    // magnitude jumps from -10 to 10 at 1 kHz.
    s.correctionAxis.linear = {10, 1000, 1000, 22000};
    s.correctionAxis.log = {1, 3, 3, std::log10(22000.0)};
    s.irCSEqualized.magnitude = {-10, -10, 10, 10};
    s.irCSEqualized.unwrappedPhase = {90, 90, 90, 90};
    SinglePlot single(false);
    // The plot reads the item through this pointer. s is declared before single, so it outlives
    // the plot.
    single.shared.listen = &s;
    UCPlotListen& p = *single.plot;
    // Curves are added for every trace of every kind, and only the shown ones are drawn.
    for (int kind = 0; kind < 5; ++kind)
        for (int t = 0; t <= p.Traces().Last(kind); ++t)
            p.AddCurve_Listen(t, kind);
    const QColor front = Bgr(DefaultTraceColors()[5]);   // "IR-CS Equalized"
    const QColor timeFront = Bgr(DefaultTraceColors()[4]);   // "IR-C Equalized"

    // The step at 1 kHz stands on the "1K" line, with its label centred over it.
    p.MenuPlotType(1);
    // This is the centre of the third X label, "1K", in picture coordinates. The rectangle checks
    // three columns around it over rows 140 to 259.
    const int column1k = p.LabelX(2)->x() + p.LabelX(2)->width() / 2 - p.Pic()->x();
    EXPECT_GT(PixelsNear(p.PicImage(), front, 3, QRect(column1k - 1, 140, 3, 120)), 200);
    // The zero row: the label "0" is centred on it, and the flat ends of the
    // step lie half a scale above and below it.
    const int zeroRow = p.LabelY(3)->y() + p.LabelY(3)->height() / 2 - p.Pic()->y();
    EXPECT_EQ(p.LabelY(3)->Caption(), QStringLiteral("0"));
    EXPECT_NEAR(zeroRow, p.Axis().YZeroRow, 1.0);
    // The left flat runs from column 0 to just before the step, and the right one from just after
    // the step to column 991.
    EXPECT_GT(PixelsNear(p.PicImage(), front, 3, QRect(0, zeroRow + 10 * 400 / 30 - 2, column1k - 2, 5)), 200);
    EXPECT_GT(PixelsNear(p.PicImage(), front, 3, QRect(column1k + 2, zeroRow - 10 * 400 / 30 - 2, 990 - column1k, 5)),
              200);

    // The flat +90 degrees on the "90" line of the unwrapped phase.
    single.Range(3).YMin = -180;
    single.Range(3).YMax = 180;
    p.MenuPlotType(3);
    ASSERT_EQ(p.LabelY(2)->Caption(), QStringLiteral("90"));
    const int row90 = p.LabelY(2)->y() + p.LabelY(2)->height() / 2 - p.Pic()->y();
    // The band is three rows high across 1000 columns. Over 1500 hits means more than half of its
    // 3000 pixels are drawn.
    EXPECT_GT(PixelsNear(p.PicImage(), front, 3, QRect(0, row90 - 1, 1000, 3)), 1500);

    // The impulse at 10 ms on the "10" line of the time kind, in both level forms.
    p.MenuPlotType(0);
    // Linear form first, then dB; the same column must hold the jump in both.
    for (int mode : {1, 0}) {
        p.ClickLinLog(mode);
        // With the default -100..100 ms, the second X label is "10".
        ASSERT_EQ(p.LabelX(1)->Caption(), QStringLiteral("10"));
        const int column10 = p.LabelX(1)->x() + p.LabelX(1)->width() / 2 - p.Pic()->x();
        EXPECT_GT(PixelsNear(p.PicImage(), timeFront, 3, QRect(column10 - 1, 110, 3, 100)), 150) << mode;
    }
    // The dB form: -50 dB a quarter of the height down.
    EXPECT_GT(PixelsNear(p.PicImage(), timeFront, 3, QRect(560, 99, 400, 3)), 300);
}

TEST_F(ListenPlotsTest, NavigationOnTheListenRanges)
{
    page->ShowItem(ListenItemA());
    UCPlotListen& p = page->Listen(1);
    // Zoom steps about 0, within each kind's bounds; the time kind has no widest span.
    struct Zoom {
        int kind;
        double low, high;
        int button;   // 1 in, 0 out
        bool taken;
        double newLow, newHigh;
    };
    // Each step doubles or halves both limits: -20..20 zoomed in gives -10..10 and zoomed out
    // gives -40..40, and 0..6 s zoomed out gives 0..12 s. A refused row leaves the limits, the
    // history and the redraw count as they were.
    for (const Zoom& z : std::vector<Zoom>{{1, -20, 20, 1, true, -10, 10},
                                           {1, -20, 20, 0, true, -40, 40},
                                           {1, -400, 400, 0, false, 0, 0},
                                           {0, 0, 0.0001, 1, false, 0, 0},
                                           {0, 0, 6, 0, true, 0, 12},
                                           {0, -0.02, 0.1, 1, true, -0.01, 0.05},
                                           {3, -180, 180, 1, true, -90, 90},
                                           {3, -90, 90, 1, false, 0, 0},
                                           {4, -1, 1, 1, true, -0.5, 0.5},
                                           {4, -0.5, 0.5, 1, false, 0, 0}}) {
        // The trace key is kind × 1000 + high, for example 1020 for magnitude up to 20.
        SCOPED_TRACE(z.kind * 1000 + z.high);
        p.MenuPlotType(z.kind);
        PlotRangeRecord& r = ListenRange(z.kind, 1);
        double& lo = z.kind == 0 ? r.XMin : r.YMin;
        double& hi = z.kind == 0 ? r.XMax : r.YMax;
        lo = z.low;
        hi = z.high;
        // ReInitUndo starts each row from a one-view history, so a step that is taken shows as a
        // count of 2.
        p.ReInitUndo();
        const int redraws = p.RedrawCount();
        // A press and a release make one click, and the count and redraw are checked after both.
        p.ZoomXDown(z.button);
        p.ZoomXUp(z.button);
        EXPECT_EQ(p.History(z.kind).Count(), z.taken ? 2 : 1);
        EXPECT_EQ(p.RedrawCount(), redraws + (z.taken ? 1 : 0));
        EXPECT_DOUBLE_EQ(lo, z.taken ? z.newLow : z.low);
        EXPECT_DOUBLE_EQ(hi, z.taken ? z.newHigh : z.high);
    }

    // Typed limits with the listen plot's own message.
    p.MenuPlotType(1);
    ListenRange(1, 1).YMin = -15;
    ListenRange(1, 1).YMax = 15;
    // The min box shows 40 without it being applied. The typed max of 30, below that text, is
    // stored as 41, one above it.
    p.Text1(0)->setText(QStringLiteral("40"));
    Type(p.Text1(1), QStringLiteral("30"));
    EXPECT_EQ(ListenRange(1, 1).YMax, 41.0);
    EXPECT_EQ(p.Text1(1)->text(), QStringLiteral("41"));
    p.MenuPlotType(0);
    // A typed -3000 ms is held at -2 s and shown back as -2000.
    Type(p.Text1(0), QStringLiteral("-3000"));
    EXPECT_EQ(ListenRange(0, 1).XMin, -2.0);
    EXPECT_EQ(p.Text1(0)->text(), QStringLiteral("-2000"));
    Type(p.Text1(1), QStringLiteral("12.5"));
    EXPECT_EQ(ListenRange(0, 1).XMax, 0.01);   // 10 ms steps
    EXPECT_EQ(p.Text1(1)->text(), QStringLiteral("10"));
    messages.shown.clear();
    // A letter key and the paste shortcut are each refused with one message, and the box keeps its
    // text.
    QTest::keyClick(p.Text1(0), Qt::Key_Q);
    QTest::keyClick(p.Text1(0), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(messages.shown.size(), 2);
    // The message text begins with a space.
    EXPECT_EQ(messages.shown[0].text, QStringLiteral(" Wrong value"));
    EXPECT_EQ(messages.shown[0].title, QStringLiteral("PLOT"));
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    EXPECT_EQ(p.Text1(0)->text(), QStringLiteral("-2000"));
    // While the window fills its controls every key passes and Enter applies nothing.
    page->plots.listen.updatingControls = true;
    Type(p.Text1(0), QStringLiteral("-5x"));
    EXPECT_EQ(ListenRange(0, 1).XMin, -2.0);
    EXPECT_EQ(messages.shown.size(), 2);
    page->plots.listen.updatingControls = false;

    // Auto-fit from the item's own curves and back to the defaults.
    const ListenCurveSet& item = page->plots.listenCurves;
    struct Fit {
        int kind;
        std::pair<double, double> want;
    };
    // The wanted limits come from the same fit functions applied to the item's curves of that
    // kind.
    for (const Fit& f : std::vector<Fit>{{1, FitMagnitudeRange(ListenFitCurves(item, 1))},
                                         {3, FitUnwrappedRange(ListenFitCurves(item, 3))},
                                         {4, FitGroupDelayRange(ListenFitCurves(item, 4))}}) {
        SCOPED_TRACE(f.kind);
        p.MenuPlotType(f.kind);
        // The zoom first makes the view differ from the fit. After the fit, the kind's history
        // again holds one view.
        p.ZoomXDown(1);
        p.AdaptDown();
        p.AdaptUp();
        EXPECT_EQ(ListenRange(f.kind, 1).YMin, f.want.first);
        EXPECT_EQ(ListenRange(f.kind, 1).YMax, f.want.second);
        EXPECT_EQ(p.History(f.kind).Count(), 1);
        ListenRange(f.kind, 1).YMin = -1;
        // Back to the start view: for magnitude the min returns to -15, and for the other kinds it
        // returns to the record's own YMinDefault.
        p.ClickToOriginal();
        EXPECT_EQ(ListenRange(f.kind, 1).YMin, f.kind == 1 ? -15.0 : ListenRange(f.kind, 1).YMinDefault);
    }
    EXPECT_EQ(ListenRange(1, 1).YMax, 15.0);
    p.MenuPlotType(0);
    // The time kind fits to the family's time defaults rather than to a curve.
    p.AdaptDown();
    EXPECT_EQ(ListenRange(0, 1).XMin, page->plots.listen.timeDefaultMin);
    EXPECT_EQ(ListenRange(0, 1).XMax, page->plots.listen.timeDefaultMax);

    // The phase kind: no view change from any tool.
    p.MenuPlotType(2);
    const int redraws = p.RedrawCount();
    p.ZoomXDown(1);
    p.AdaptDown();
    p.ClickToOriginal();
    p.UndoRedoDown(0);
    p.UndoRedoDown(1);
    EXPECT_EQ(p.RedrawCount(), redraws);
    // The undo tool's element reads 1 after these presses, even though no view changed.
    EXPECT_EQ(p.ToolElement(Tool::Undo), 1);
    p.UndoRedoUp();
    // The phase kind shows no limit boxes and cannot fit.
    EXPECT_EQ(p.Text1(0)->isHidden(), true);
    EXPECT_FALSE(p.ToolWidget(Tool::Adapt)->isEnabled());

    // One history: a push after undo drops the views redo would have visited.
    p.MenuPlotType(1);
    // From the start view -15..15, two zoom steps make three views. Two undos return to the first
    // view, and the zoom out from there discards the two later ones, leaving a count of 2.
    p.ClickToOriginal();
    p.ZoomXDown(1);   // -7.5..7.5
    p.ZoomXDown(1);   // -3.75..3.75
    p.UndoRedoDown(0);
    p.UndoRedoDown(0);
    EXPECT_EQ(ListenRange(1, 1).YMax, 15.0);
    p.ZoomXDown(0);   // -30..30
    EXPECT_EQ(p.History(1).Count(), 2);
    p.UndoRedoDown(1);
    EXPECT_EQ(ListenRange(1, 1).YMax, 30.0);
    p.UndoRedoDown(0);
    EXPECT_EQ(ListenRange(1, 1).YMax, 15.0);
}

// A typed time limit is kept in 10 ms steps; the box then shows the step
// stored, never the typed text. Both boxes of both families, with either
// decimal separator.
TEST_F(ListenPlotsTest, ATypedTimeLimitShowsTheStoredStep)
{
    page->ShowItem(ListenItemA());
    ASSERT_TRUE(page->Verify());
    const struct {
        int box;
        const char* typed;
        bool comma;
        double stored;  // seconds
        const char* shown;
    } cases[] = {
        {1, "12.5", false, 0.01, "10"},   {1, "12.5", true, 0.01, "10"},    {0, "-12.5", false, -0.01, "-10"},
        {0, "-37.2", true, -0.04, "-40"}, {1, "1234.5", false, 1.23, "1230"}, {0, "4.9", false, 0.0, "0"},
    };
    // In these cases values round to the nearest 10 ms: 12.5 to 10, -37.2 to -40, 1234.5 to 1230
    // and 4.9 to 0.
    for (bool verify : {false, true}) {
        // The cast to the base gives both branches of the conditional one type.
        UCPlotListen& p = verify ? static_cast<UCPlotListen&>(page->VerifyPlot(1)) : page->Listen(1);
        p.MenuPlotType(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(verify ? "verify " : "listen ") + c.typed + (c.comma ? " comma" : ""));
            // The separator scope object lasts for one case only.
            olvo::test::DecimalCommaScope comma(c.comma);
            PlotRangeRecord& r = verify ? VerifyRange(0, 1) : ListenRange(0, 1);
            // Each case starts from -100..100 ms with a fresh history.
            r.XMin = -0.1;
            r.XMax = 0.1;
            p.ReInitUndo();
            p.LimitLostFocus(c.box);  // the boxes show the view set above
            Type(p.Text1(c.box), QString::fromLatin1(c.typed));
            EXPECT_DOUBLE_EQ(c.box == 0 ? r.XMin : r.XMax, c.stored);
            EXPECT_EQ(p.Text1(c.box)->text(), QString::fromLatin1(c.shown));
            // The other box keeps the -100 or 100 ms of the start view.
            EXPECT_EQ(p.Text1(1 - c.box)->text(), QLatin1String(c.box == 0 ? "100" : "-100"));
        }
    }
}

TEST_F(ListenPlotsTest, TheReadOutOfEveryKind)
{
    SinglePlot single(false);
    UCPlotListen& p = *single.plot;
    struct Case {
        int kind, mode;
        double x, y;
        const char* caption;
    };
    // 0..100 ms over 1000 columns gives 10 columns per millisecond. The frequency axis runs from
    // 20 Hz to 20 kHz.
    single.Range(0).XMin = 0;
    single.Range(0).XMax = 0.1;
    single.Range(1).XMin = 20;
    single.Range(1).XMax = 20000;
    // Time in dB runs from 0 at row 0 to -200 at row 400, and the linear form from 1 to -1.
    // Magnitude -15..15 puts 7.5 dB at row 100. The log middle at column 500 reads √(20 × 20000) ≈
    // 632 Hz. ' marks degrees, and the group delay top row reads 180 ms.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, "y:0dB; x:0ms"},
        {0, 0, 0, 400, "y:-200dB; x:0ms"},
        {0, 0, 0, 200, "y:-100dB; x:0ms"},
        {0, 1, 500, 0, "y:1; x:50ms"},
        {0, 1, 500, 200, "y:0; x:50ms"},
        {0, 1, 500, 400, "y:-1; x:50ms"},
        {1, 0, 0, 200, "y:0dB; x:20Hz"},
        {1, 0, 1000, 0, "y:15dB; x:20000Hz"},
        {1, 0, 500, 100, "y:7.5dB; x:632Hz"},
        {2, 0, 0, 200, "y:0'; x:20Hz"},
        {2, 0, 0, 0, "y:180'; x:20Hz"},
        {2, 0, 0, 400, "y:-180'; x:20Hz"},
        {3, 0, 0, 100, "y:90'; x:20Hz"},
        {4, 0, 0, 0, "y:180ms; x:20Hz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        p.MenuPlotType(c.kind);
        p.ClickLinLog(c.mode);
        p.PicMouseMove(0, 0, c.x, c.y);
        EXPECT_FALSE(p.LabelShowAxis()->isHidden());
        EXPECT_EQ(p.LabelShowAxis()->Caption(), QString::fromLatin1(c.caption));
        // Right-aligned on the picture's right edge.
        EXPECT_EQ(p.LabelShowAxis()->x() + p.LabelShowAxis()->width(), p.Pic()->x() + p.Pic()->width());
    }
    // The time read-out minus the pan: 5 ms shift, the middle reads 45 ms.
    p.MenuPlotType(0);
    p.ClickLinLog(0);
    // The shift tool, then a drag 50 columns to the right at 10 columns per ms: the reference
    // moves by 5 ms.
    p.ClickShift();
    Drag(p, 1, 100, 10, 150, 10);
    EXPECT_EQ(p.AxisReference(0), 5.0);
    // The drag hides the read-out.
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
    p.PicMouseMove(0, 0, 500, 0);
    EXPECT_EQ(p.LabelShowAxis()->Caption(), QStringLiteral("y:0dB; x:45ms"));
    // The first X label, 0 ms before the shift, now reads -5.
    EXPECT_EQ(p.LabelX(0)->Caption(), QStringLiteral("-5"));
    // A magnitude or group-delay range without height leaves the label as it was.
    for (int kind : {1, 4}) {
        p.MenuPlotType(kind);
        // With a zero-height magnitude or group-delay range, the caption stays the one the time
        // kind last wrote.
        single.Range(kind).YMin = single.Range(kind).YMax = 2;
        p.PicMouseMove(0, 0, 300, 300);
        EXPECT_EQ(p.LabelShowAxis()->Caption(), QStringLiteral("y:0dB; x:45ms"));
    }
    p.hideLabelShowAxis();
    EXPECT_TRUE(p.LabelShowAxis()->isHidden());
}

TEST_F(ListenPlotsTest, TheSelectorReordersHidesAndWritesTheTraceFilesAtOnce)
{
    page->ShowItem(ListenItemA());
    UCPlotListen& m = page->Listen(1);
    UCSelTrace* s = m.Selector();
    // LastRow 7 means eight rows for the magnitude kind.
    EXPECT_EQ(s->LastRow(), 7);
    EXPECT_EQ(s->RowCaption(2), QStringLiteral("Target"));
    EXPECT_EQ(s->RowColour(2), DefaultTraceColors()[8]);
    // The selector's height is given in twips and converted to pixels.
    EXPECT_EQ(s->height(), TwipsToPixels(2080));

    // "Target" ticked and brought to the front: drawn last, in full, and
    // both listen trace files of every instance written at once.
    const QColor target = Bgr(DefaultTraceColors()[8]);
    // Ticking writes the files once. The trace shows only in its dimmed form, as it is not in
    // front.
    QTest::mouseClick(s->TickBox(2), Qt::LeftButton);
    EXPECT_EQ(page->saveAllCount, 1);
    EXPECT_GT(PixelsOfHue(m.PicImage(), target, 0.8), 300);
    EXPECT_EQ(PixelsNear(m.PicImage(), target, 3), 0);
    // Clicking the name brings the trace to the front, drawn in full, and writes the files again.
    QTest::mouseClick(s->NameLabel(2), Qt::LeftButton);
    EXPECT_EQ(page->saveAllCount, 2);
    EXPECT_GT(PixelsNear(m.PicImage(), target, 3), 600);
    // Trace 2 now holds position 0, and trace 7, which started on top, holds position 1.
    EXPECT_EQ(m.Traces().Positions()[1], (std::vector<int16_t>{4, 2, 0, 5, 3, 6, 7, 1}));
    // Each of the three listen instances has both files, with the order file 52 bytes long.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFile::exists(ListenTracesPath(Aeq(), i))) << i;
        EXPECT_EQ(QFile(ListenPosTracesPath(Aeq(), i)).size(), 52) << i;
    }
    QFile order(ListenPosTracesPath(Aeq(), 1));
    ASSERT_TRUE(order.open(QIODevice::ReadOnly));
    EXPECT_EQ(order.readAll().mid(6, 16), QByteArray::fromHex("04000200000005000300060007000100"));
    // Unticked again: gone from the picture, its position kept.
    s->ClickTick(2);
    EXPECT_EQ(PixelsNear(m.PicImage(), target, 3), 0);
    EXPECT_EQ(m.Traces().Position(1, 2), 0);

    // The verify plots keep no files.
    page->Verify();
    // Clicking a verify name reorders the verify traces and still counts one save-all, though the
    // verify family has no trace file path.
    page->VerifyPlot(1).Selector()->ClickName(3);
    EXPECT_EQ(page->saveAllCount, 3);
    EXPECT_EQ(page->VerifyPlot(1).Traces().Position(1, 3), 0);
    EXPECT_TRUE(TraceFilePath(olvo::PlotFamily::Verify, Aeq(), 1, true).isEmpty());
}

TEST_F(ListenPlotsTest, TraceFilesKeepEachInstancesChoiceFromOneRunToTheNext)
{
    page->ShowItem(ListenItemA());
    page->Listen(1).Selector()->ClickName(0);   // "IR-C" of the magnitude on top
    page->Listen(2).Selector()->ClickTick(1);   // "IR-CS" of the phase hidden
    const PerKindValues order1 = page->Listen(1).Traces().Positions();
    const PerKindValues shown2 = page->Listen(2).Traces().Visibility();

    // The next run: the order read by InitCurve, the visibility by the page's layout.
    page = std::make_unique<ListenPage>(Aeq());
    EXPECT_EQ(page->Listen(1).Traces().Positions(), order1);
    EXPECT_EQ(page->Listen(2).Traces().Visibility(), shown2);
    // 0 means hidden, so the phase trace 1 ticked off in the earlier run stays off.
    EXPECT_EQ(page->Listen(2).Traces().Trace(2, 1).Visible, 0);
    EXPECT_EQ(page->Listen(1).Selector()->TopTrace(), 0);

    // The settings window's layout reset: every kind back to the defaults.
    page->plots.ResetTraceLayout();
    // After the reset, trace 7 is on top again at position 0, as at start-up.
    EXPECT_EQ(page->Listen(1).Traces().Position(1, 7), 0);
    EXPECT_EQ(page->Listen(2).Traces().KindVisibility(2), (std::vector<int16_t>{0, -1, 0, 0, -1}));

    // All hidden, a short order file and an order that is no permutation.
    {
        // Instance 0's visibility file becomes all zeros, so every trace reads as hidden. Instance
        // 1's order file is cut short, and instance 2's is all zeros, which gives every trace the
        // same position.
        QFile f(ListenTracesPath(Aeq(), 0));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(52, '\0'));
        QFile g(ListenPosTracesPath(Aeq(), 1));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write(QByteArray(30, '\0'));
        QFile h(ListenPosTracesPath(Aeq(), 2));
        ASSERT_TRUE(h.open(QIODevice::WriteOnly | QIODevice::Truncate));
        h.write(QByteArray::fromHex("0000000000000000000000000000000000000000000000000000000000000000000000000000"
                                    "0000000000000000000000000000"));
    }
    page = std::make_unique<ListenPage>(Aeq());
    page->ShowItem(ListenItemA());
    // Every kind of instance 0 has all its traces hidden, and its picture holds only the grid.
    for (int k = 0; k < 5; ++k)
        for (int16_t v : page->Listen(0).Traces().KindVisibility(k))
            EXPECT_EQ(v, 0);
    EXPECT_TRUE(OnlyGrid(page->Listen(0).PicImage()));
    // Both unusable order files fall back to the same order, which puts trace 7 at position 0.
    for (int i : {1, 2})
        EXPECT_EQ(page->Listen(i).Traces().Positions()[1], (std::vector<int16_t>{3, 1, 5, 4, 2, 6, 7, 0})) << i;
}

TEST_F(ListenPlotsTest, SixInstancesKeepTheirOwnViewsTracesAndHistories)
{
    page->ShowItem(ListenItemA());
    ASSERT_TRUE(page->Verify());
    const PlotRangeTables listenBefore = page->plots.listen.ranges;
    const PlotRangeTables verifyBefore = page->plots.verify.ranges;
    UCPlotVerify& v = page->VerifyPlot(1);
    v.MenuPlotType(1);
    // The max is typed as 20, the zoom out takes it to 40, and a shift drag then moves the view 20
    // rows up.
    Type(v.Text1(1), QStringLiteral("20"));
    v.ZoomXDown(0);
    v.ClickShift();
    Drag(v, 1, 10, 100, 10, 80);
    EXPECT_EQ(VerifyRange(1, 1).YMax, 40.0);
    EXPECT_NE(v.AxisReference(1), 0.0);
    // Three views stand in this instance's history, while the other verify instances and every
    // listen record stay untouched.
    EXPECT_EQ(v.History(1).Count(), 3);
    for (int i : {0, 2}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(*page->plots.verify.ranges.Record(1, i), *verifyBefore.Record(1, i));
        EXPECT_EQ(page->VerifyPlot(i).AxisReference(1), 0.0);
        EXPECT_EQ(page->VerifyPlot(i).History(1).Count(), 1);
    }
    for (int i = 0; i < 3; ++i)
        for (int k : {0, 1, 3, 4})
            EXPECT_EQ(*page->plots.listen.ranges.Record(k, i), *listenBefore.Record(k, i));
    // An area zoom on the listen plot 2 leaves the verify plot 2 alone.
    UCPlotListen& l = page->Listen(2);
    l.MenuPlotType(4);
    // Area zoom, dragged with button 2, on the group-delay view of listen plot 2.
    l.ClickZoom();
    Drag(l, 2, 50, 20, 50, 120);
    EXPECT_NE(ListenRange(4, 2), *listenBefore.Record(4, 2));
    EXPECT_EQ(VerifyRange(4, 2), *verifyBefore.Record(4, 2));

    // The menu answers the plot whose label opened it last.
    page->VerifyPlot(0).ClickPlotType();
    page->VerifyPlot(2).ClickPlotType();
    EXPECT_EQ(page->menu->PlotMenuOwner(), kMenuOwnerVerify);
    page->menu->MenuPopUpItemClick(3);
    EXPECT_EQ(page->VerifyPlot(2).ucPlotType(), 3);
    EXPECT_EQ(page->VerifyPlot(0).ucPlotType(), 0);
    // Listen plot 2 keeps group delay.
    EXPECT_EQ(page->Listen(2).ucPlotType(), 4);
    page->menu->Menu()->hide();
    // The kind already shown: nothing, not even a redraw.
    const int redraws = page->VerifyPlot(2).RedrawCount();
    page->VerifyPlot(2).MenuPlotType(3);
    EXPECT_EQ(page->VerifyPlot(2).RedrawCount(), redraws);
    page->Listen(0).ClickPlotType();
    EXPECT_EQ(page->menu->PlotMenuOwner(), kMenuOwnerListen);
    page->menu->MenuPopUpItemClick(1);
    EXPECT_EQ(page->Listen(0).ucPlotType(), 1);
    page->menu->Menu()->hide();
    // A trace choice is the instance's own.
    page->Listen(0).Selector()->ClickTick(0);
    EXPECT_EQ(page->Listen(0).Traces().Trace(1, 0).Visible, -1);
    EXPECT_EQ(page->Listen(1).Traces().Trace(1, 0).Visible, 0);
}

TEST_F(ListenPlotsTest, NewTraceColoursReachCurvesAndSelectors)
{
    page->ShowItem(ListenItemA());
    ASSERT_TRUE(page->Verify());
    TraceColors c = DefaultTraceColors();
    c[3] = 0x2040F0;   // "AEQ": listen time 1, magnitude 3, phase 2; verify "IR-C After" 1
    c[2] = 0x00FF00;   // "IR-C Win": no listen or verify trace
    page->plots.TakeTraceColors(c, true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PlotTraceTables& l = page->Listen(i).Traces();
        EXPECT_EQ(l.Curve(0, 1).CurveColor, 0x2040F0u);
        EXPECT_EQ(l.Curve(1, 3).CurveColor, 0x2040F0u);
        // "2113776" is 0x2040F0 written in decimal.
        EXPECT_EQ(l.Trace(4, 2).TraceColorText, QStringLiteral("2113776"));
        const PlotTraceTables& v = page->VerifyPlot(i).Traces();
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(v.Curve(k, 1).CurveColor, 0x2040F0u) << k;
        // Verify magnitude trace 0 keeps the default colour of index 1.
        EXPECT_EQ(v.Curve(1, 0).CurveColor, DefaultTraceColors()[1]);
    }
    // The magnitude selector of listen plot 1 shows the new swatch once refilled.
    page->Listen(1).MenuPlotType(1);
    EXPECT_EQ(page->Listen(1).Selector()->RowColour(3), 0x2040F0u);
    EXPECT_EQ(page->VerifyPlot(0).Selector()->RowColour(1), 0x2040F0u);
}

TEST_F(ListenPlotsTest, AVerificationWithAStandInEngine)
{
    page->ShowItem(ListenItemA());
    const ListenItemTiming fir{1, 2, 0.005};
    ASSERT_TRUE(page->Verify(fir));
    // The verification hands the engine 4800 samples and mode 1.
    EXPECT_EQ(page->lastSamples, 4800U);
    EXPECT_EQ(page->lastMode, 1);
    const ListenCurveSet& item = page->plots.listenCurves;
    const VerifyCurveSet& after = page->plots.verifyCurves;
    const VerifyAnalysis known = AfterCurvesOf(item);
    // The engine's curves, phases in degrees.
    EXPECT_EQ(after.afterC.magnitude, known.magC);
    EXPECT_EQ(after.afterCS.groupDelay, known.groupDelayCS);
    ASSERT_EQ(after.afterC.phase.size(), known.phaseC.size());
    // The engine's unwrapped phase is multiplied by 57.2957795130823 degrees per radian.
    EXPECT_NEAR(after.afterC.unwrappedPhase[100], known.unwrappedC[100] * 57.2957795130823, 1e-9);
    // At index 200 the IR-CS After phase equals the item's IR-CS Equalized phase.
    EXPECT_NEAR(after.afterCS.phase[200], item.irCSEqualized.phase[200], 1e-9);
    // The After response where the item's IR-C lies, 5 ms later (a FIR).
    ASSERT_EQ(after.afterTimeAxis.size(), item.irCTime.axis.size());
    EXPECT_NEAR(after.afterTimeAxis.front(), item.irCTime.axis.front() + 0.005, 1e-12);
    // Only the max default moves by 5 ms; the min stays on the item's first time.
    EXPECT_NEAR(page->plots.verify.timeDefaultMax, item.irCTime.axis.back() + 0.005, 1e-12);
    EXPECT_EQ(page->plots.verify.timeDefaultMin, item.irCTime.axis.front());
    // The ranges of the three instances.
    const auto unwrapped = FitUnwrappedRange(VerifyFitCurves(item, after, 3));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(VerifyRange(0, i).XMin, page->plots.verify.timeDefaultMin);
        // Magnitude starts at -15 and runs up to 22 kHz, the unwrapped phase takes the fit, and
        // group delay spans -10..10.
        EXPECT_EQ(VerifyRange(1, i).YMin, -15.0);
        EXPECT_EQ(VerifyRange(1, i).XMax, 22000.0);
        EXPECT_EQ(VerifyRange(3, i).YMin, unwrapped.first);
        EXPECT_EQ(VerifyRange(3, i).YMaxDefault, unwrapped.second);
        EXPECT_EQ(VerifyRange(4, i).YMin, -10.0);
        EXPECT_EQ(VerifyRange(4, i).YMaxDefault, 10.0);
        UCPlotVerify& v = page->VerifyPlot(i);
        EXPECT_TRUE(v.ucPlotEnabled());
        // The verification redraws each verify plot once, and its picture then holds more than the
        // grid.
        EXPECT_EQ(v.RedrawCount(), 1);
        EXPECT_EQ(v.History(1).Count(), 1);
        EXPECT_FALSE(OnlyGrid(v.PicImage()));
    }
    // Its auto-fit scans the six curves it draws.
    UCPlotVerify& m = page->VerifyPlot(1);
    // The fit for kind 1 must match FitMagnitudeRange over the same six verify curves.
    m.AdaptDown();
    EXPECT_EQ(std::make_pair(VerifyRange(1, 1).YMin, VerifyRange(1, 1).YMax),
              FitMagnitudeRange(VerifyFitCurves(item, after, 1)));
    m.MenuPlotType(0);
    // XMax is moved to 0.3 s, and the return to the start view restores the family's time default.
    VerifyRange(0, 1).XMax = 0.3;
    m.ClickToOriginal();
    EXPECT_EQ(VerifyRange(0, 1).XMax, page->plots.verify.timeDefaultMax);

    // An IIR item: the After response where the item's IR-C is.
    ASSERT_TRUE(page->Verify({0, 1, 0.005}));
    EXPECT_EQ(page->plots.verifyCurves.afterTimeAxis, item.irCTime.axis);
}

TEST_F(ListenPlotsTest, AFailedVerificationLeavesTheVerifyPlotsAsTheyWere)
{
    page->ShowItem(ListenItemA());
    ASSERT_TRUE(page->Verify());
    struct Failure {
        const char* what;
        std::function<std::optional<VerifyAnalysis>()> engine;
        std::function<void()> before;
        int step;
    };
    // A copy of the item is restored before each case, because the last case clears its time axis.
    const ListenCurveSet item = page->plots.listenCurves;
    // The stand-in's After curves with one fault.
    auto damaged = [&item](std::function<void(VerifyAnalysis&)> fault) {
        return [&item, fault] {
            VerifyAnalysis a = AfterCurvesOf(item);
            fault(a);
            return std::optional<VerifyAnalysis>(a);
        };
    };
    // Each failure has a step number in the message: 0 when the engine fails or throws, 1 for an
    // empty result, 2 for phase lengths that differ and 3 for a missing IR-C time axis.
    const std::vector<Failure> failures = {
        {"the engine fails", [] { return std::optional<VerifyAnalysis>(); }, [] {}, 0},
        {"the engine throws", []() -> std::optional<VerifyAnalysis> { throw std::runtime_error("no licence"); }, [] {},
         0},
        {"a result is empty", damaged([](VerifyAnalysis& a) { a.afterIrLevel.clear(); }), [] {}, 1},
        {"the phases do not match", damaged([](VerifyAnalysis& a) { a.unwrappedCS.pop_back(); }), [] {}, 2},
        {"no IR-C time axis", damaged([](VerifyAnalysis&) {}),
         [this] { page->plots.listenCurves.irCTime.axis.clear(); }, 3},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        page->plots.listenCurves = item;
        f.before();
        // The snapshots are taken before the call. copy() gives an image of its own, so the later
        // comparison sees the picture as it was.
        const VerifyCurveSet curves = page->plots.verifyCurves;
        const PlotRangeTables ranges = page->plots.verify.ranges;
        std::array<int, 3> redraws{};
        std::array<QImage, 3> images;
        for (int i = 0; i < 3; ++i) {
            redraws[static_cast<size_t>(i)] = page->VerifyPlot(i).RedrawCount();
            images[static_cast<size_t>(i)] = page->VerifyPlot(i).PicImage().copy();
        }
        // The answer captures f by reference and is only used within this iteration.
        page->engine.answer = [&f](std::span<const double>, int) { return f.engine(); };
        messages.shown.clear();
        // The measurement is 4800 samples of 0.1.
        EXPECT_FALSE(page->plots.LoadVerifyCurves(std::vector<double>(4800, 0.1)));
        ASSERT_EQ(messages.shown.size(), 1);
        // The message text is "Error: " followed by the step number.
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Error: %1").arg(f.step));
        EXPECT_EQ(messages.shown[0].title, QStringLiteral("VERIFY"));
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(page->plots.verifyCurves.afterC.magnitude, curves.afterC.magnitude);
        EXPECT_EQ(page->plots.verifyCurves.afterTimeAxis, curves.afterTimeAxis);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(page->VerifyPlot(i).RedrawCount(), redraws[static_cast<size_t>(i)]);
            EXPECT_EQ(page->VerifyPlot(i).PicImage(), images[static_cast<size_t>(i)]);
            for (int k : {0, 1, 3, 4})
                EXPECT_EQ(*page->plots.verify.ranges.Record(k, i), *ranges.Record(k, i));
        }
    }
    // Without a measurement the engine is not asked.
    bool asked = false;
    page->engine.answer = [&asked](std::span<const double>, int) {
        asked = true;
        return std::optional<VerifyAnalysis>();
    };
    // An empty measurement returns false before the engine is reached.
    EXPECT_FALSE(page->plots.LoadVerifyCurves(std::vector<double>()));
    EXPECT_FALSE(asked);
}

// The listen page with two stored items in each plot kind, the verify
// plots after a verification, in English and Spanish.
TEST_F(ListenPlotsTest, Pictures)
{
    // The page is rebuilt for each language after the index is set, so its captions follow the
    // chosen language.
    for (int language : {0, 1}) {
        context.language.SetLanguageIndex(language);
        const QString suffix = language == 0 ? QStringLiteral("_en.png") : QStringLiteral("_es.png");
        page = std::make_unique<ListenPage>(Aeq());
        page->show();
        const struct {
            const char* name;
            ListenCurveSet item;
        } items[] = {{"item_a", ListenItemA()}, {"item_b", ListenItemB()}};
        for (const auto& it : items) {
            page->ShowItem(it.item, {0, 2, 0.005});
            // More traces than the defaults: every magnitude trace, AEQ in front.
            UCPlotListen& m = page->Listen(1);
            // Traces 1 and 7 are shown by default. A tick toggles, so only the hidden ones are
            // clicked.
            for (int t : {0, 2, 3, 4, 5, 6})
                if (m.Traces().Trace(1, t).Visible == 0)
                    m.Selector()->ClickTick(t);
            m.Selector()->ClickName(3);
            // Pending events are processed so the page has painted before it is grabbed.
            QApplication::processEvents();
            Save(*page, QString::fromLatin1(it.name) + QStringLiteral("_page") + suffix);
            struct Shot {
                int kind, mode;
                const char* name;
            };
            for (const Shot& s : std::vector<Shot>{{0, 0, "time_db"},
                                                   {0, 1, "time_linear"},
                                                   {1, 0, "magnitude_log"},
                                                   {1, 1, "magnitude_linear"},
                                                   {2, 0, "phase"},
                                                   {3, 0, "unwrapped_phase"},
                                                   {4, 0, "group_delay"}}) {
                UCPlotListen& p = page->Listen(2);
                p.MenuPlotType(s.kind);
                p.ClickLinLog(s.mode);
                Save(p, QString::fromLatin1(it.name) + QLatin1Char('_') + QString::fromLatin1(s.name) + suffix);
            }
            // Listen plot 2 returns to the phase kind, its start kind, so the second item's
            // pictures start alike.
            page->Listen(2).MenuPlotType(2);
        }
        // A zoomed and panned view with its read-out.
        UCPlotListen& t = page->Listen(0);
        // Limits of -2 and 20 ms on listen plot 0's time view, then a read-out at column 300, row
        // 60.
        Type(t.Text1(0), QStringLiteral("-2"));
        Type(t.Text1(1), QStringLiteral("20"));
        t.PicMouseMove(0, 0, 300, 60);
        Save(t, QStringLiteral("time_zoomed_readout") + suffix);

        ASSERT_TRUE(page->Verify({0, 2, 0.005}));
        // The verify plots are shown before the page is grabbed.
        page->ShowVerifyPlots(true);
        page->VerifyPlot(2).MenuPlotType(4);
        QApplication::processEvents();
        Save(*page, QStringLiteral("verify_page") + suffix);
        for (int kind : {0, 1, 2, 3, 4}) {
            UCPlotVerify& v = page->VerifyPlot(1);
            v.MenuPlotType(kind);
            Save(v, QStringLiteral("verify_kind%1").arg(kind) + suffix);
        }
    }
}

} // namespace
} // namespace olvo::wizard::test
