/*
 * Builds the whole editor window in code and stores every control in EditorForm under the item
 * numbers the rest of the editor uses. The window has a tool bar, three page frames and a bottom
 * bar. The pages hold the channel strip with its input, PEQ and output areas, the level meters,
 * and the routing matrices. Bounds are in twips and are set through SetBounds, SetLeft, SetTop,
 * SetWidth and SetHeight. A block that a lock can hide gets a Cover frame, created hidden over the
 * same bounds after the block. BuildEditorForm runs the builders in a fixed order and sizes the
 * window from Shape3.
 */
#include "editor/EditorForm.h"

#include "controls/BarMeter.h"
#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/LatencyLink.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"

#include <QPainter>

namespace olvo {

namespace {

// Colours shared by all the builders; kTitle also marks a focused knob in PeqKnobPicture.
const QColor kWindowBack{8, 8, 8};
const QColor kBlockBack{20, 20, 20};
const QColor kBlockBorder{62, 62, 66};
const QColor kCaption{192, 192, 192};
const QColor kTitle{250, 160, 28};
const QColor kLedOff{64, 64, 64};
const QColor kGroupGainColour{0, 200, 255};  // a group gain beside the channel's own

// The frame gets the parent as its Qt parent, which deletes it, so callers only keep the pointer.
// Fill and border default to the block colours.
EditorFrame* Frame(QWidget* parent, double l, double t, double w, double h,
                   const QColor& fill = kBlockBack, const QColor& border = kBlockBorder)
{
    auto* f = new EditorFrame(parent, fill, border);
    SetBounds(f, l, t, w, h);
    return f;
}

// A cover: the block's background over the block's bounds, hidden until a
// lock asks for it.
EditorFrame* Cover(QWidget* parent, double l, double t, double w, double h)
{
    // A cover is added after its block, so as a later sibling it stacks above the block's controls
    // once shown.
    auto* f = new EditorFrame(parent, kBlockBack, QColor());
    SetBounds(f, l, t, w, h);
    f->hide();
    return f;
}

// Defaults are 195 twips high, 7 points, caption grey and top-left alignment; most builders change
// only the position.
SkinLabel* Label(QWidget* parent, const QString& caption, double l, double t, double w, double h = 195,
                 const QColor& colour = kCaption, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop,
                 double points = 7)
{
    auto* label = new SkinLabel(parent);
    label->SetFontPointSize(points);
    label->SetTextColour(colour);
    label->SetAlignment(align);
    label->SetCaption(caption);
    SetBounds(label, l, t, w, h);
    return label;
}

// Same as Label but centred across the given width; it is used for captions under controls and for
// strip values.
SkinLabel* Centred(QWidget* parent, const QString& caption, double l, double t, double w, double h = 195,
                   const QColor& colour = kCaption)
{
    return Label(parent, caption, l, t, w, h, colour, Qt::AlignHCenter | Qt::AlignTop);
}

// Title captions are orange and bold, with the standard 195-twip height.
SkinLabel* Title(QWidget* parent, const QString& caption, double l, double t, double w)
{
    auto* label = Label(parent, caption, l, t, w, 195, kTitle);
    label->SetBold(true);
    return label;
}

// A tool-bar picture: a dark key with a light glyph.
QPixmap ToolPicture(const QString& glyph)
{
    // Every tool glyph gets a 25 × 25 transparent pixmap with a rounded key drawn on it.
    QPixmap pixmap(25, 25);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(90, 90, 96));
    p.setBrush(QColor(44, 44, 48));
    // The half-pixel offset puts the one-pixel antialiased outline on pixel centres, so the edge
    // stays sharp.
    p.drawRoundedRect(QRectF(0.5, 0.5, 24, 24), 4, 4);
    QFont f = p.font();
    f.setPointSizeF(7);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kCaption);
    p.drawText(QRect(0, 0, 25, 25), Qt::AlignCenter, glyph);
    return pixmap;
}

// Pictures show a hand pointer because they act as buttons; clicks are wired elsewhere through
// SkinLabel::Clicked.
SkinLabel* Picture(QWidget* parent, const QString& glyph, double l, double t, double w = 375, double h = 375)
{
    auto* label = new SkinLabel(parent);
    label->SetPicture(ToolPicture(glyph));
    label->SetHandPointer(true);
    SetBounds(label, l, t, w, h);
    return label;
}

// Only left and top are set, so each control keeps its own default size unless the caller adds
// SetWidth or SetHeight.
template <typename T>
T* Make(QWidget* parent, double l, double t)
{
    auto* control = new T(parent);
    SetLeft(control, l);
    SetTop(control, t);
    return control;
}

// A frameless, centred numeric box on a dark base; decimal=false is used for the frequency box of
// a PEQ strip.
NumericLineEdit* Text(QWidget* parent, double l, double t, double w, double h, bool decimal = true)
{
    auto* box = new NumericLineEdit(parent);
    box->SetDecimal(decimal);
    box->setFrame(false);
    box->setAlignment(Qt::AlignCenter);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, QColor(40, 40, 44));
    pal.setColor(QPalette::Text, QColor(230, 230, 230));
    box->setPalette(pal);
    QFont f = box->font();
    f.setPointSizeF(7);
    box->setFont(f);
    SetBounds(box, l, t, w, h);
    return box;
}

// Rows of a PEQ strip, twips from the strip's top.
constexpr double kRowType = 0;
// Gain, Freq, Q, BW and Enable rows are 300 twips apart. The space from 255 to 1740 under the type
// row holds the gain slider.
constexpr double kRowGain = 1740;
constexpr double kRowFreq = 2040;
constexpr double kRowQ = 2340;
constexpr double kRowBw = 2640;
constexpr double kRowEnable = 2940;
// Strip height is the enable row plus one 300-twip row: 2940 + 300 = 3240.
constexpr double kStripHeight = 3240;

template <size_t N>
void BuildStrip(PeqStrips<N>& s, size_t i, QWidget* parent, double left, double top, double width, bool output)
{
    // Each strip is a frame holding, top to bottom, the type box, the gain slider, the value boxes
    // and the enable box. Its parts are stored at index i of the PeqStrips arrays.
    auto* f = Frame(parent, left, top, width, kStripHeight, kBlockBack, QColor(40, 40, 44));
    s.Frame[i] = f;
    const double w = width - 30;
    s.ShapePeqType[i] = Frame(f, 15, kRowType, w, 255, QColor(36, 36, 40), QColor(70, 70, 76));
    // The fixed label and the type label share one spot; the fixed one starts empty and the type
    // label shows "Bell".
    s.LabelPeqTypeFix[i] = Centred(f, QString(), 15, kRowType + 30, w);
    s.LabelPeqType[i] = Centred(f, QStringLiteral("Bell"), 15, kRowType + 30, w);
    s.LabelPeqType[i]->SetHandPointer(true);
    // Track height is (1475 − 630) + 165 = 1010. That lets the 165-twip knob's top move between
    // 630 and 1475 while staying inside the track.
    s.Slider2[i] = Frame(f, width / 2 - 15, 630, 30, 1475 - 630 + 165, QColor(10, 10, 10), QColor(60, 60, 64));
    s.ImgEQGain[i] = new SkinLabel(f);
    s.ImgEQGain[i]->SetPicture(PeqKnobPicture(0));
    // The property records which PeqKnobPicture index the knob shows; it starts at 0, the normal
    // picture.
    s.ImgEQGain[i]->setProperty(kKnobPictureProperty, 0);
    // Knob top 1052.5 is halfway between 630 and 1475; its 390 width is centred on the track by
    // width / 2 − 195.
    SetBounds(s.ImgEQGain[i], width / 2 - 195, 1052.5, 390, 165);
    // Placeholders over the boxes of values a band type does not have.
    const QString none = output ? QStringLiteral("==") : QStringLiteral("--");
    // The gain placeholder reads "--" on both strip kinds; only the Q and BW placeholders use
    // `none`.
    s.LabelPeqGain[i] = Centred(f, QStringLiteral("--"), 15, kRowGain + 30, w);
    s.LabelPeqGain[i]->hide();
    s.TextPeqGain[i] = Text(f, 15, kRowGain, w, 255);
    s.TextPeqFreq[i] = Text(f, 15, kRowFreq, w, 255, false);
    s.LabelPeqQ[i] = Centred(f, none, 15, kRowQ + 30, w);
    s.LabelPeqQ[i]->hide();
    // The Q box is 120 twips narrower to leave the up/down column at w − 105.
    s.TextPeqQ[i] = Text(f, 15, kRowQ, w - 120, 255);
    s.ImageUpdown[i] = new SkinLabel(f);
    SetBounds(s.ImageUpdown[i], w - 105, kRowQ, 120, 255);
    // The arrows straddle the Q row: the up arrow starts 30 above it and the down arrow 105 below
    // it, each 150 twips high.
    s.LabelQUp[i] = Centred(f, QStringLiteral("\u25B4"), w - 105, kRowQ - 30, 120, 150);
    s.LabelQDn[i] = Centred(f, QStringLiteral("\u25BE"), w - 105, kRowQ + 105, 120, 150);
    s.LabelPeqBW[i] = Centred(f, none, 15, kRowBw + 30, w);
    s.LabelPeqBW[i]->hide();
    s.TextPeqBw[i] = Text(f, 15, kRowBw, w, 255);
    s.ShapePeqsByp[i] = Frame(f, 15, kRowEnable, w, 255, QColor(36, 36, 40), QColor(70, 70, 76));
    s.LabelPeqsBypFix[i] = Centred(f, QString(), 15, kRowEnable + 30, w);
    s.LabelPeqsByp[i] = Centred(f, QStringLiteral("ON"), 15, kRowEnable + 30, w);
    s.LabelPeqsByp[i]->SetHandPointer(true);
}

// Row captions of a PEQ band column block at `top` (the strips' top).
void BuildRowCaptions(Items<SkinLabel, 24>& fix, int first, QWidget* parent, double left, double top)
{
    // Each call fills eight consecutive items from `first`. Calls with first 0, 8 and 16 fill
    // items 0 to 23 of the 24.
    static const char* const kCaptions[8] = {"Type", "Gain", "Freq", "Q", "Enable", "[dB]", "[Hz]", "BW [Oct]"};
    // The unit captions [dB] and [Hz] sit 150 twips below their row's title, which sits 60 above
    // the row.
    static constexpr double kTops[8] = {kRowType + 30, kRowGain - 60, kRowFreq - 60, kRowQ + 30,
                                        kRowEnable + 30, kRowGain + 90, kRowFreq + 90, kRowBw + 30};
    for (int k = 0; k < 8; ++k) {
        fix[static_cast<size_t>(first + k)] =
            Label(parent, QString::fromLatin1(kCaptions[k]), left, top + kTops[k], 600, 180, kCaption,
                  Qt::AlignLeft | Qt::AlignTop, 6);
    }
}

void BuildToolBar(EditorForm& f, QWidget* w)
{
    // Shape3's 18570-twip width later sets the window's width at the end of BuildEditorForm.
    f.Shape3 = Frame(w, 60, 30, 18570, 705, QColor(30, 30, 33), QColor(70, 70, 76));
    f.FrameBtnIcon = Frame(w, 120, 45, 11130, 675, QColor(), QColor());
    // The right-hand group frame sits 5190 twips into the left frame, so right-group lefts count
    // from there.
    f.FrameBtnIcon1 = Frame(f.FrameBtnIcon, 5190, 0, 5940, 675, QColor(), QColor());
    // `item` indexes both ImageBtn and LblBtn, so each picture and its caption share a number.
    struct Tool {
        int item;
        bool right;   // in the right-hand group
        double left;
        const char* glyph;
        const char* caption;
    };
    // Left group at a pitch of 640 twips, right group at 660.
    static const Tool kTools[] = {
        {0, false, 0, "LD", "Load"},       {1, false, 640, "SV", "Save"},
        {2, false, 1280, "ST", "Store"},   {3, false, 1920, "RC", "Recall"},
        {14, false, 2560, "FA", "Factory"}, {16, false, 3200, "CP", "Copy"},
        {13, false, 3840, "SE", "Settings"}, {12, true, 0, "FW", "FW Update"},
        {4, true, 660, "GU", "GUI"},       {5, true, 1320, "AD", "Login"},
        {15, true, 1980, "PN", "Panel"},   {18, true, 3300, "BK", "Backup"},
        {17, true, 3960, "RS", "Restore"}, {7, true, 4620, "SG", "Sgn Gen"},
        {8, true, 5280, "RTA", "RTA"},
    };
    for (const Tool& t : kTools) {
        QWidget* parent = t.right ? f.FrameBtnIcon1 : f.FrameBtnIcon;
        // Left + 127.5 centres the 375-twip picture over its 630-twip caption: (630 − 375) / 2 =
        // 127.5.
        f.ImageBtn[static_cast<size_t>(t.item)] = Picture(parent, QString::fromLatin1(t.glyph), t.left + 127.5, 30);
        f.LblBtn[static_cast<size_t>(t.item)] = Label(parent, QString::fromLatin1(t.caption), t.left, 435, 630, 195,
                                                      kCaption, Qt::AlignHCenter | Qt::AlignTop, 6);
    }
    // DSP App takes the next left-group spot at 3840 + 640 = 4480, so its picture sits at 4480 +
    // 127.5.
    f.ImageDspApp = Picture(f.FrameBtnIcon, QStringLiteral("DSP"), 4607.5, 30);
    f.LabelDspApp = Centred(f.FrameBtnIcon, QStringLiteral("DSP App"), 4480, 435, 630);
    // Identify fills the right-group gap between 1980 and 3300 at 2640, and its picture sits at
    // 2640 + 127.5.
    f.ImageButtonIdentify = Picture(f.FrameBtnIcon1, QStringLiteral("ID"), 2767.5, 30);
    f.LblButtonIdentify = Label(f.FrameBtnIcon1, QStringLiteral("Identify"), 2640, 435, 630, 195, kCaption,
                                Qt::AlignHCenter | Qt::AlignTop, 6);
    // Version sits directly on the window at the far right; 18000 + (585 − 375) / 2 = 18105
    // centres its picture.
    f.ImageBtn[6] = Picture(w, QStringLiteral("i"), 18105, 75);
    f.LblBtn[6] = Centred(w, QStringLiteral("Version"), 18000, 480, 585);

    // The page tab bar.
    auto* bar = Frame(w, 12210, 45, 5775, 690, QColor(), QColor());
    // The tab bar is stored as FramePar[7] next to the other blocks.
    f.FramePar[7] = bar;
    for (int k = 0; k < 14; ++k) {
        // All 14 page buttons start at left 0, top 255; only items 12 and 13 get their left here.
        auto* b = Make<UCButtonPage>(bar, 0, 255);
        f.UCBtnPage[static_cast<size_t>(k)] = b;
    }
    SetLeft(f.UCBtnPage[12], 150);
    SetLeft(f.UCBtnPage[13], 660);
    f.LblNameTab[2] = Centred(bar, QStringLiteral("Inputs"), 1095, 30, 1200);
    f.LblNameTab[3] = Centred(bar, QStringLiteral("Outputs"), 2700, 30, 1200);
    f.LblNameTab[16] = Centred(bar, QStringLiteral("Level"), 532.5, 30, 600);
    f.LblNameTab[17] = Centred(bar, QStringLiteral("Rout"), 22.5, 30, 600);
}

void BuildLevelPage(EditorForm& f, QWidget* page)
{
    // The meter area is FrameParEmpty[13]; the level page's fader and mute blocks sit below it
    // from top 4500.
    auto* meters = Frame(page, 0, 0, 18570, 3915, QColor(14, 14, 16), kBlockBorder);
    f.FrameParEmpty[13] = meters;
    static const char* const kScale[16] = {"Limit", "Clip/Over", "20dBu", "18dBu", "15dbu", "12dbu",
                                           "9dBu",  "6dBu",      "3dBu",  "0dBu",  "-3dBu", "-6dBu",
                                           "-9dBu", "-12dBu",    "-15dBu", "-30dBu"};
    // Four scale columns: one left of the inputs, two in the gap between inputs and outputs, and
    // one right of the outputs.
    static constexpr double kScaleLefts[4] = {0, 5655, 7620, 17820};
    static constexpr double kScaleWidths[4] = {915, 750, 630, 750};
    for (int s = 0; s < 4; ++s) {
        auto* scale = Frame(meters, kScaleLefts[s], 120, kScaleWidths[s], 3600, QColor(), QColor());
        f.Frame2[static_cast<size_t>(s)] = scale;
        for (int k = 0; k < 16; ++k) {
            QString text = QString::fromLatin1(kScale[k]);
            // The fourth column's second mark reads "Over" instead of "Clip/Over".
            if (s == 3 && k == 1) {
                text = QStringLiteral("Over");
            }
            // The 16 marks are 210 twips apart from 90 and right-aligned within the column less
            // 45.
            Label(scale, text, 30, 90 + 210 * k, kScaleWidths[s] - 45, 180, QColor(150, 150, 150),
                  Qt::AlignRight | Qt::AlignTop, 6);
        }
    }
    // Grid lines behind the meters: 16 per group, one per scale mark.
    for (int k = 0; k < 16; ++k) {
        // One grid line per scale mark is made for each side, and only the Y of each line is set
        // here.
        const double y = 300 + 210 * k;
        // Marks 0 to 13 use items k (inputs) and 22 + k (outputs); marks 14 and 15 use 52, 53 and
        // 54, 55. For example, k = 15 gives items 53 and 55.
        const int in = k < 14 ? k : 52 + (k - 14);
        const int out = k < 14 ? 22 + k : 54 + (k - 14);
        for (int item : {in, out}) {
            auto* line = new EditorLine(meters);
            line->SetBorderColor(QColor(48, 48, 52));
            line->SetY1(y);
            line->SetY2(y);
            f.Line3[static_cast<size_t>(item)] = line;
        }
    }
    for (int c = 0; c < 12; ++c) {
        const auto i = static_cast<size_t>(c);
        // Inputs 0 to 3 sit at 960, 2130, 3300 and 4470. Outputs continue from 8310 at the same
        // 1170 pitch, ending at 16500 for channel 11.
        const double left = c < 4 ? 960 + 1170 * c : 8310 + 1170 * (c - 4);
        // The 225-wide meter is centred in the 1125-wide gain block below: (1125 − 225) / 2 = 450.
        auto* m = Frame(meters, left + 450, 120, 225, 3345, QColor(), QColor());
        f.FrameMeter[i] = m;
        f.ImageLedLimCmp[i] = new SkinLabel(m);
        f.ImageLedLimCmp[i]->SetPicture(frmImages::ImageClip(0));
        // The LEDs and the bar share a centre 112.5 twips into the meter: 67.5 + 45 = 52.5 + 60.
        SetBounds(f.ImageLedLimCmp[i], 67.5, 60, 90, 90);
        f.ImageLedClip[i] = new SkinLabel(m);
        f.ImageLedClip[i]->SetPicture(frmImages::ImageClip(0));
        SetBounds(f.ImageLedClip[i], 67.5, 270, 90, 90);
        auto* meter = new UCBarMeterHCtrl(m);
        f.UCMeterLev[i] = meter;
        SetBounds(meter, 52.5, 420, 120, 2925);
        // Each bar starts drawn at −60.
        meter->printMeter(-60);
        f.LabelMterTitle[i] = Centred(meters, c < 4 ? QStringLiteral("Before Gain") : QStringLiteral("After Process"),
                                      left, 3555, 1065, 195, QColor(150, 150, 150));

        auto* gain = Frame(page, left, 4500, 1125, 3675);
        f.FrameParGain[i] = gain;
        f.LabelGain[i] = Centred(gain, QStringLiteral("GAIN"), 0, 45, 1125);
        auto* fader = Make<UCSliderGain>(gain, 270, 300);
        f.UCSliderGain[i] = fader;
        f.LabelLevel[i] = Centred(gain, QStringLiteral("Level"), 0, 3105, 1125, 195, QColor(150, 150, 150));
        // Only the input channels (0 to 3) get a group-gain label on this page; the channel strip
        // adds item 12.
        if (c < 4) {
            f.LabelGainGroup[i] = Centred(gain, QString(), 0, 3360, 1125, 195, kGroupGainColour);
        }
        auto* mute = Frame(page, left, 8220, 1125, 525);
        f.FrameParMute[i] = mute;
        f.UCBtnMute[i] = Make<UCButton>(mute, 180, 120);
    }
    // FrameParEmpty[0] fills the gap between the input and output gain columns, from 5655 to 8250.
    f.FrameParEmpty[0] = Frame(page, 5655, 4500, 2595, 4245, QColor(14, 14, 16), QColor());
    f.FrameParEmpty[1] = Frame(page, 0, 3960, 5595, 480, QColor(26, 26, 30), kBlockBorder);
    f.FrameParEmpty[2] = Frame(page, 8310, 3960, 10260, 480, QColor(26, 26, 30), kBlockBorder);
    for (int s = 0; s < 2; ++s) {
        auto* bar = f.FrameParEmpty[static_cast<size_t>(s + 1)];
        // Each link button sits right of its caption: the input caption ends at 2955 + 1995 =
        // 4950, before 5070, and the output caption ends at 9615, before 9735.
        f.UCBtnLinkGain[static_cast<size_t>(s)] = Make<UCButton>(bar, s == 0 ? 5070 : 9735, 97.5);
        // Two lines: the texts run longer than the label in either language.
        f.Label6[static_cast<size_t>(s)] =
            Label(bar, QStringLiteral("Keep linked CHs level offset"), s == 0 ? 2955 : 7620, 45, 1995, 390, kCaption,
                  Qt::Alignment::fromInt(Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap), 6);
    }
}

void BuildBottomBar(EditorForm& f, QWidget* w)
{
    // All five bottom frames share one set of bounds, and each holds a different panel.
    static constexpr int kFrames[5] = {12, 17, 18, 28, 11};
    for (int k : kFrames) {
        f.FrameParam[static_cast<size_t>(k)] = Frame(w, 60, 9570, 1755, 960);
    }
    f.LabelStatusEdit = Centred(f.FrameParam[12], QStringLiteral("OFFLINE"), 60, 360, 1635, 255);
    f.LabelInLink = Label(f.FrameParam[17], QStringLiteral("INP LINK"), 60, 375, 1140);
    f.LabelOutLink = Label(f.FrameParam[18], QStringLiteral("OUT LINK"), 60, 375, 1260);
    for (int c = 0; c < 12; ++c) {
        QWidget* parent = c < 4 ? f.FrameParam[17] : f.FrameParam[18];
        f.UCBtnLink[static_cast<size_t>(c)] =
            Make<UCButton>(parent, c < 4 ? 1260 + 360 * c : 1380 + 360 * (c - 4), 337.5);
    }
    QWidget* latency = f.FrameParam[28];
    f.LabelOutLatency[0] = Label(latency, QStringLiteral("LATENCY"), 60, 90, 1200);
    f.LabelOutLatency[1] = Label(latency, QStringLiteral("LINK"), 60, 300, 1200);
    // The side labels sit on shapes that colour the side the panel shows.
    f.ShapeLatencySel[0] = Frame(latency, 60, 615, 510, 225, QColor(100, 100, 100), QColor(82, 99, 131));
    f.ShapeLatencySel[1] = Frame(latency, 630, 615, 510, 225, QColor(100, 100, 100), QColor(82, 99, 131));
    f.LabelLatencySel[0] = Centred(latency, QStringLiteral("INP"), 60, 630, 510, 195);
    f.LabelLatencySel[1] = Centred(latency, QStringLiteral("OUT"), 630, 630, 510, 195);
    for (auto* sel : f.LabelLatencySel) {
        sel->SetHandPointer(true);
    }
    f.UCLatencyShow = Make<UCLatencyLink>(latency, 1980, 225);
    // The caption auto-sizes and gets only a top here.
    f.Label1Etichetta = new SkinLabel(f.FrameParam[11]);
    f.Label1Etichetta->SetFontPointSize(9);
    f.Label1Etichetta->SetBold(true);
    f.Label1Etichetta->SetTextColour(QColor(120, 120, 126));
    f.Label1Etichetta->SetAutoSize(true);
    f.Label1Etichetta->SetCaption(QStringLiteral("OlvoProcessor"));
    SetTop(f.Label1Etichetta, 360);
}

void BuildRoutingPage(EditorForm& f, QWidget* page)
{
    auto* blocks = Frame(page, 0, 0, 18570, 4500, QColor(14, 14, 16), kBlockBorder);
    f.FrameParBlock = blocks;
    // Input 3 sits at 540 instead of 510 and is the only input with a shifted left.
    static constexpr double kInTops[4] = {420, 1605, 2790, 3990};
    for (int i = 0; i < 4; ++i) {
        auto* b = Make<UCBlockInput>(blocks, i == 3 ? 540 : 510, kInTops[i]);
        SetWidth(b, 7155);
        SetHeight(b, 375);
        f.UCBlockInp[static_cast<size_t>(i)] = b;
        // The letter is vertically centred on its 375-tall block: (375 − 240) / 2 = 67.5.
        f.Label200[static_cast<size_t>(i)] =
            Label(blocks, QString(QChar('A' + i)), 210, kInTops[i] + 67.5, 240, 240, ChannelColour(i),
                  Qt::AlignLeft | Qt::AlignTop, 9);
        f.Label200[static_cast<size_t>(i)]->SetBold(true);
    }
    for (int o = 0; o < 8; ++o) {
        // Outputs are 510 twips apart from 420, so output 7 ends at 3990, the same top as input D.
        auto* b = Make<UCBlockOutput>(blocks, 9600, 420 + 510 * o);
        SetWidth(b, 7215);
        SetHeight(b, 375);
        f.UCBlockOut[static_cast<size_t>(o)] = b;
    }
    f.PicRoutInOut[1] = Frame(blocks, 7485, 420, 1965, 3945, QColor(), QColor());
    f.PicRoutInOut[2] = Frame(blocks, 16470, 420, 1725, 4065, QColor(), QColor());
    for (int o = 0; o < 8; ++o) {
        // The output captions use the same 510 pitch as the output blocks, because their frame's
        // top 420 matches the first block.
        f.Label200[static_cast<size_t>(4 + o)] =
            Label(f.PicRoutInOut[2], QStringLiteral("OUT %1").arg(o + 1), 960, 510 * o, 765, 255,
                  ChannelColour(4 + o));
    }
    // Six marks, each paired with a grey line stored at the same index in Label17 and Line17.
    static const char* const kMarks[6] = {"BG", "BC", "AC", "BG", "BC", "AP"};
    for (int k = 0; k < 6; ++k) {
        f.Label17[static_cast<size_t>(k)] =
            Label(blocks, QString::fromLatin1(kMarks[k]), 0, 30, 300, 195, QColor(150, 150, 150));
        auto* line = new EditorLine(blocks);
        line->SetBorderColor(QColor(150, 150, 150));
        f.Line17[static_cast<size_t>(k)] = line;
    }

    static const QString kTitles[2] = {QStringLiteral("ROUTING INPUT CH TO OUTPUT CH"),
                                       QStringLiteral("ROUTING OUTPUT CH TO OUTPUT")};
    for (int m = 0; m < 2; ++m) {
        auto* frame = Frame(page, m == 0 ? 30 : 9285, 4560, m == 0 ? 8835 : 9255, 4185);
        f.FrameRout[static_cast<size_t>(m)] = frame;
        // The input matrix title goes to Label10[13] and the output matrix title to Label10[47].
        f.Label10[m == 0 ? 13 : 47] = Title(frame, kTitles[m], 60, 60, 6000);
    }
    for (int k = 0; k < 12; ++k) {
        f.LineInsOut[static_cast<size_t>(k)] = new EditorLine(f.FrameRout[0]);
        // Rows 0 to 3 read A to D and rows 4 to 11 read 1 to 8 (k − 3), coloured like their
        // channel.
        f.LabelRoutIn[static_cast<size_t>(k)] =
            Label(f.FrameRout[0], k < 4 ? QString(QChar('A' + k)) : QString::number(k - 3), 0, 360, 705, 195,
                  ChannelColour(k), Qt::AlignLeft | Qt::AlignTop);
    }
    for (int k = 0; k < 32; ++k) {
        // This is an 8 × 4 grid: column k / 4 at an 810 pitch and row k % 4 at a 420 pitch. For
        // example, k = 5 sits at 1710, 2040.
        auto* cell = Make<UCRout>(f.FrameRout[0], 900 + 810 * (k / 4), 1620 + 420 * (k % 4));
        SetWidth(cell, 675);
        SetHeight(cell, 345);
        f.UCRoutOut[static_cast<size_t>(k)] = cell;
    }
    for (int k = 0; k < 16; ++k) {
        f.LineOutOut[static_cast<size_t>(k)] = new EditorLine(f.FrameRout[1]);
        // The 16 labels repeat OUT 1 to OUT 8 twice, with k % 8 picking the name and colour.
        f.LabelOutOut[static_cast<size_t>(k)] =
            Label(f.FrameRout[1], QStringLiteral("OUT %1").arg(k % 8 + 1), 0, 360, 705, 195, ChannelColour(4 + k % 8));
    }
    for (int k = 0; k < 64; ++k) {
        // This is an 8 × 8 grid: column k / 8 and row k % 8 from top 780. For example, k = 9 sits
        // at 1710, 1200.
        auto* cell = Make<UCRout>(f.FrameRout[1], 900 + 810 * (k / 8), 780 + 420 * (k % 8));
        SetWidth(cell, 675);
        SetHeight(cell, 345);
        f.UCRoutOutOut[static_cast<size_t>(k)] = cell;
    }
    // One cover spans both routing frames.
    f.FrameRoutCover = Cover(page, 30, 4560, 18570, 4185);
}

// A small block of the channel strip's right column: a title over one
// button, and the block's cover.
EditorFrame* ButtonBlock(QWidget* page, double top, const QString& caption, SkinLabel*& title, UCButton*& button,
                         EditorFrame*& cover)
{
    // The block and its cover share bounds on the page, not inside the block, so the cover
    // overlays the block as a sibling. The block, title, button and cover all come back to the
    // caller.
    auto* block = Frame(page, 14430, top, 1305, 705);
    title = Centred(block, caption, 0, 60, 1305, 195, kTitle);
    button = Make<UCButton>(block, 225, 330);
    cover = Cover(page, 14430, top, 1305, 705);
    return block;
}

void BuildChannelStrip(EditorForm& f, QWidget* page)
{
    f.FrameParPlot = Frame(page, 0, 0, 14370, 4440, QColor(12, 12, 14), kBlockBorder);
    f.FramePlotCover = Cover(page, 0, 0, 14370, 4440);

    f.FramePar[25] = ButtonBlock(page, 0, QStringLiteral("AUTO EQ"), f.Label10[22], f.UCButtonAEQ, f.FramePar[33]);

    // The preset block has the same bounds as the plug-in block built later, which is hidden.
    auto* preset = Frame(page, 14430, 750, 1305, 1665);
    f.FramePar[37] = preset;
    f.Label10[23] = Centred(preset, QStringLiteral("CHANNEL"), 0, 60, 1305, 195, kTitle);
    f.Label10[24] = Centred(preset, QStringLiteral("PRESET"), 0, 255, 1305, 195, kTitle);
    f.ImageBtnPreset[0] = Picture(preset, QStringLiteral("LD"), 247.5, 555);
    f.ImageBtnPreset[1] = Picture(preset, QStringLiteral("SV"), 682.5, 555);
    // ShowOutputPresetName fills this label and shows Label9 under it; Label9 stays hidden until
    // then.
    f.LabelNameOutChn = Centred(preset, QString(), 30, 1050, 1245);
    f.Label9 = Centred(preset, QStringLiteral("( * )"), 30, 1275, 1245);
    f.Label9->hide();

    f.FrameParPol[12] = ButtonBlock(page, 2460, QStringLiteral("POLARITY"), f.Label10[5], f.UCBtnPolarity, f.FramePar[32]);

    // The delay block spans from the right column to the window's right edge, 14430 + 4140 =
    // 18570. It sits below the gain, meter and mute columns, which end at 3735.
    auto* delay = Frame(page, 14430, 3780, 4140, 660);
    f.FramePar[10] = delay;
    f.Label10[10] = Title(delay, QStringLiteral("DELAY"), 60, 30, 1000);
    f.TextDly = Text(delay, 60, 285, 1080, 285);
    f.Label2[8] = Label(delay, QStringLiteral("Adj"), 1260, 30, 420);
    f.UCUpDownDlyA = Make<UCUpDown>(delay, 1260, 285);
    f.Label3[8] = Label(delay, QStringLiteral("Fine"), 1800, 30, 420);
    f.UCUpDownDlyF = Make<UCUpDown>(delay, 1800, 285);
    f.UCBtnDelayUnit[0] = Make<UCButton>(delay, 2700, 285);
    f.UCBtnDelayUnit[1] = Make<UCButton>(delay, 3180, 285);
    f.FramePar[22] = Cover(page, 14430, 3780, 4155, 660);

    // The strip's gain, mute and group label reuse item 12, just after the level page's channels 0
    // to 11.
    auto* gain = Frame(page, 15780, 0, 1005, 3735);
    f.FrameParGain[12] = gain;
    f.LabelGain[12] = Centred(gain, QStringLiteral("GAIN"), 0, 45, 1005, 195, kTitle);
    f.UCSliderGain[12] = Make<UCSliderGain>(gain, 210, 300);
    f.LabelLevel[12] = Centred(gain, QStringLiteral("Level"), 0, 3105, 1005, 195, QColor(150, 150, 150));
    f.LabelGainGroup[12] = Centred(gain, QString(), 0, 3360, 1005, 195, kGroupGainColour);
    f.FramePar[27] = Cover(page, 15780, 0, 1005, 3735);

    auto* meter = Frame(page, 16830, 0, 1740, 3150);
    f.FramePar[8] = meter;
    // Meter items 12 to 14 follow the 12 level-page meters and sit 420 twips apart.
    for (int k = 12; k < 15; ++k) {
        auto* m = new UCBarMeterHCtrl(meter);
        SetBounds(m, 330 + 420 * (k - 12), 300, 120, 2700);
        m->printMeter(-60);
        f.UCMeterLev[static_cast<size_t>(k)] = m;
    }
    // The clip and limit LEDs start in the off colour.
    f.ShapeLedClip = Frame(meter, 1410, 300, 210, 135, kLedOff, QColor(60, 60, 60));
    f.ShapeLedLim = Frame(meter, 1410, 540, 210, 135, kLedOff, QColor(60, 60, 60));
    auto* mute = Frame(page, 16830, 3195, 1740, 540);
    f.FrameParMute[12] = mute;
    f.UCBtnMute[12] = Make<UCButton>(mute, 442.5, 127.5);

    // The plug-in block; no page shows it yet.
    auto* apps = Frame(page, 14430, 750, 1305, 1665);
    f.FramePar[34] = apps;
    f.LabelAppsTitle[0] = Centred(apps, QStringLiteral("PLUG-IN"), 0, 60, 1305, 195, kTitle);
    f.LabelAppsTitle[1] = Centred(apps, QString(), 0, 300, 1305);
    f.ImageLoadAppFir = Picture(apps, QStringLiteral("LD"), 465, 600);
    apps->hide();
}

// A row of dynamics faders, each with its caption below.
template <size_t N>
void BuildFaders(Items<UCSlderSimple, N>& faders, int first, Items<SkinLabel, 45>& captions,
                 std::initializer_list<int> captionItems, QWidget* parent, double left, double pitch, double top,
                 double captionTop)
{
    int k = 0;
    for (int item : captionItems) {
        const double x = left + pitch * k;
        faders[static_cast<size_t>(first + k)] = Make<UCSlderSimple>(parent, x, top);
        captions[static_cast<size_t>(item)] = Centred(parent, QString(), x - 150, captionTop, 885);
        ++k;
    }
}

// A dynamics block's activity: its LED beside the title, its reduction bar
// hanging from Top 375 in a column of its own, the reduction under the bar.
void BuildReduction(EditorForm& f, int k, QWidget* block, double ledLeft, double barLeft)
{
    // The reduction track is a dark 1930-tall frame not kept in EditorForm. LabelCmpMeter starts
    // hidden at height 0 in the same column from top 375.
    const auto i = static_cast<size_t>(k);
    f.ImageLedLim[i] = new SkinLabel(block);
    f.ImageLedLim[i]->SetPicture(frmImages::ImageClip(0));
    SetBounds(f.ImageLedLim[i], ledLeft, 105, 90, 90);
    Frame(block, barLeft, 375, 150, 1930, QColor(14, 14, 16), QColor(48, 48, 52));
    f.LabelCmpMeter[i] = Frame(block, barLeft, 375, 150, 0, kTitle, QColor());
    f.LabelCmpMeter[i]->hide();
    f.LabelActivity[i] = Centred(block, QStringLiteral("0"), barLeft - 150, 2340, 450, 195, QColor(150, 150, 150));
}

void BuildInputBlocks(EditorForm& f, QWidget* area)
{
    auto* gate = Frame(area, 0, 0, 3135, 4245);
    f.FramePar[0] = gate;
    f.Label10[3] = Title(gate, QStringLiteral("GATE"), 60, 60, 1500);
    f.UCBtnNGByp = Make<UCButton>(gate, 2310, 30);
    // The gate's three faders are UCSliderNG 0 to 2, at 210, 1170 and 2130, with captions in items
    // 13, 20 and 22.
    BuildFaders(f.UCSliderNG, 0, f.LabelCmpPar, {13, 20, 22}, gate, 210, 960, 555, 3480);

    auto* loud = Frame(area, 3180, 0, 4815, 4245);
    f.FramePar[1] = loud;
    f.Label10[0] = Title(loud, QStringLiteral("LOUDNESS FILTER"), 60, 60, 2500);
    f.UCBtnLFByp = Make<UCButton>(loud, 3990, 30);
    f.LabelCmpPar[2] = Centred(loud, QStringLiteral("LOW"), 60, 360, 885);
    f.LabelCmpPar[3] = Centred(loud, QStringLiteral("HIGH"), 1020, 360, 885);
    f.UCSliderLF[0] = Make<UCSlderSimple>(loud, 210, 555);
    f.UCSliderLF[1] = Make<UCSlderSimple>(loud, 1170, 555);
    // The loudness captions under the faders use items 4 and 0; the band names above use items 2
    // and 3.
    f.LabelCmpPar[4] = Centred(loud, QString(), 60, 3480, 885);
    f.LabelCmpPar[0] = Centred(loud, QString(), 1020, 3480, 885);
    for (int k = 0; k < 3; ++k) {
        f.UCBtnAtkRel[static_cast<size_t>(k)] = Make<UCButton>(loud, 2700, 1035 + 495 * k);
    }

    auto* eq = Frame(area, 8040, 0, 4275, 4245);
    f.FramePar[4] = eq;
    f.Label10[4] = Title(eq, QStringLiteral("EQUALIZER"), 60, 60, 2000);
    f.Label10[2] = Label(eq, QStringLiteral("MODE"), 60, 420, 1000);
    f.UCComboEqMode[0] = Make<UCCombo>(eq, 60, 660);
    f.UCBtnOpenInpEQ[0] = Make<UCButton>(eq, 3150, 660);
    // The PEQ row and the FIR panel share top 3630 in this block; the FIR panel and the target row
    // start hidden.
    auto* main = Frame(eq, 0, 3630, 4275, 585, QColor(26, 26, 30), kBlockBorder);
    f.FramePar[12] = main;
    f.Label1[0] = Title(main, QStringLiteral("PEQ"), 60, 195, 900);
    // Load items 2 and 3 fall on the PEQ and target rows; LoadEqClick's index % 2 maps them to 0
    // and 1.
    f.ImageLoadEQ[2] = Picture(main, QStringLiteral("LD"), 2460, 150, 285, 285);
    f.UCBtnInpEqByp[2] = Make<UCButton>(main, 3420, 150);
    auto* target = Frame(eq, 0, 2430, 4275, 585, QColor(26, 26, 30), kBlockBorder);
    f.FramePar[11] = target;
    f.Label10[12] = Title(target, QStringLiteral("TARGET"), 60, 195, 1500);
    f.ImageLoadEQ[3] = Picture(target, QStringLiteral("LD"), 2460, 150, 285, 285);
    f.UCBtnInpEqByp[3] = Make<UCButton>(target, 3420, 150);
    target->hide();
    auto* fir = Frame(eq, 0, 3630, 4275, 615, QColor(26, 26, 30), kBlockBorder);
    f.FramePar[13] = fir;
    Title(fir, QStringLiteral("FIR"), 60, 60, 900);
    f.UCBtnFirByp[2] = Make<UCButton>(fir, 3420, 60);
    static const char* const kFix[3] = {"Taps", "Latency [ms]", "Name"};
    for (int k = 0; k < 3; ++k) {
        f.LabelinpFIrInfoFix[static_cast<size_t>(3 + k)] =
            Label(fir, QString::fromLatin1(kFix[k]), 60, 420 + 375 * k, 1300);
        // The reversed index gives Taps item 5, Latency item 4 and Name item 3. This mirrors items
        // 2, 1 and 0 of the PEQ editor's FIR panel.
        f.LabelinpFIrInfoIn[static_cast<size_t>(5 - k)] = Label(fir, QString(), 1440, 420 + 375 * k, 2700);
    }
    fir->hide();
    // The cover spans the whole input EQ block.
    f.FramePar[35] = Cover(area, 8040, 0, 4275, 4245);

    auto* comp = Frame(area, 12360, 0, 6210, 4245);
    f.FramePar[2] = comp;
    f.Label10[1] = Title(comp, QStringLiteral("RMS COMPRESSOR"), 60, 60, 2500);
    f.UCBtnCmpByp[0] = Make<UCButton>(comp, 5340, 30);
    // Input compressor faders are UCSliderCMP 0 to 5; the output compressor uses 6 to 11.
    BuildFaders(f.UCSliderCMP, 0, f.LabelCmpPar, {10, 6, 8, 16, 12, 18}, comp, 270, 960, 555, 3480);
    BuildReduction(f, 0, comp, 5190, 5940);
    for (int k = 0; k < 3; ++k) {
        f.UCBtnAutoCmp[static_cast<size_t>(k)] = Make<UCButton>(comp, 1500 + 1560 * k, 3780);
    }
}

void BuildPeqEditor(EditorForm& f, QWidget* area)
{
    // The strips and both row caption sets share this top.
    constexpr double kStripTop = 900;
    f.LabelEqTitle[2] = Title(area, QStringLiteral("EQUALIZER"), 60, 105, 1500);
    f.LabelEqTitle[3] = Label(area, QStringLiteral("MODE"), 1560, 105, 600);
    f.UCComboEqMode[1] = Make<UCCombo>(area, 2160, 60);
    f.UCBtnOpenInpEQ[1] = Make<UCButton>(area, 5220, 60);
    f.LabelEqTitle[4] = Title(area, QStringLiteral("COMPARE"), 6600, 105, 1100);
    f.LabelEqTitle[5] = Label(area, QStringLiteral("LOAD"), 7740, 105, 540);
    f.UCBtnLoadEq[0] = Make<UCButton>(area, 8280, 75);
    f.UCBtnLoadEq[1] = Make<UCButton>(area, 8580, 75);
    f.LabelEqTitle[6] = Label(area, QStringLiteral("SAVE"), 9000, 105, 540);
    f.UCBtnSaveEq[0] = Make<UCButton>(area, 9540, 75);
    f.UCBtnSaveEq[1] = Make<UCButton>(area, 9840, 75);

    for (int g = 0; g < 2; ++g) {
        // The two shapes share bounds. Both are created before any group control so that the
        // titles and buttons stack above either shape.
        f.ShapeParEq[static_cast<size_t>(g)] = Frame(area, 0, 480, 18570, 3735, QColor(24, 24, 28), kBlockBorder);
    }
    for (int g = 0; g < 2; ++g) {
        const auto i = static_cast<size_t>(g);
        f.LabelEqTitle[i] = Title(area, g == 0 ? QStringLiteral("PEQ") : QStringLiteral("TARGET"), 60, 540, 1725);
        f.UCBtnInpEqByp[i] = Make<UCButton>(area, 0, 510);
        f.UCBtnInpEqFlat[i] = Make<UCButton>(area, 0, 510);
        // Save and load items 0 and 1 are the PEQ and target groups, matching the even/odd split
        // of the EQ file clicks.
        f.ImageSaveEQ[i] = Picture(area, QStringLiteral("SV"), 0, 525, 255, 255);
        f.ImageLoadEQ[i] = Picture(area, QStringLiteral("LD"), 0, 525, 255, 255);
    }
    // Captions 8 to 15 and 16 to 23 sit at the same top, 30 twips apart horizontally.
    BuildRowCaptions(f.LabelPEQFix, 8, area, 30, kStripTop);
    BuildRowCaptions(f.LabelPEQFix, 16, area, 0, kStripTop);
    for (size_t b = 0; b < kInputBands; ++b) {
        // Input strips are 540 wide at a 570 pitch, leaving a 30-twip gap; band 3 starts at 630 +
        // 1710 = 2340.
        BuildStrip(f.Inp, b, area, 630 + 570.0 * static_cast<double>(b), kStripTop, 540, false);
    }

    // The input FIR panel runs to the right edge, 16170 + 2400 = 18570, and starts hidden.
    auto* fir = Frame(area, 16170, 480, 2400, 3735, QColor(26, 26, 30), kBlockBorder);
    f.FrameInpFIR = fir;
    Title(fir, QStringLiteral("FIR"), 60, 60, 600);
    f.UCBtnFirByp[0] = Make<UCButton>(fir, 1545, 30);
    f.ImageLoadInpFirext[0] = Picture(fir, QStringLiteral("LD"), 240, 3240, 285, 285);
    // Item 0 is the input editor's FIR save and item 1 the output's; ConnectFileButtons gives both
    // the same handler.
    f.ImageSaveFirFix[0] = Picture(fir, QStringLiteral("SV"), 660, 3240, 285, 285);
    static const char* const kFix[3] = {"Name", "Latency [ms]", "Taps"};
    for (int k = 0; k < 3; ++k) {
        // Each value sits 240 twips under its title, and the title rows are 600 twips apart.
        f.LabelinpFIrInfoFix[static_cast<size_t>(k)] = Label(fir, QString::fromLatin1(kFix[k]), 60, 600 + 600 * k, 2280);
        f.LabelinpFIrInfoIn[static_cast<size_t>(k)] =
            Label(fir, QString(), 60, 840 + 600 * k, 2280, 195, QColor(230, 230, 230));
    }
    fir->hide();
}

void BuildOutputBlocks(EditorForm& f, QWidget* area)
{
    auto* mode = Frame(area, 0, 0, 9165, 465);
    f.FramePar[18] = mode;
    f.Label10[17] = Title(mode, QStringLiteral("OUT MODE"), 60, 135, 1200);
    f.UCComboXoverMode = Make<UCCombo>(mode, 1260, 90);
    f.LabelEqTitle[9] = Title(mode, QStringLiteral("COMPARE"), 4320, 135, 1000);
    f.LabelEqTitle[8] = Label(mode, QStringLiteral("LOAD"), 5400, 135, 540);
    // Output compare buttons are items 2 and 3; items 0 and 1 belong to the PEQ editor.
    f.UCBtnLoadEq[2] = Make<UCButton>(mode, 5940, 105);
    f.UCBtnLoadEq[3] = Make<UCButton>(mode, 6240, 105);
    f.LabelEqTitle[7] = Label(mode, QStringLiteral("SAVE"), 6720, 135, 540);
    f.UCBtnSaveEq[2] = Make<UCButton>(mode, 7260, 105);
    f.UCBtnSaveEq[3] = Make<UCButton>(mode, 7560, 105);

    auto* fir = Frame(area, 0, 510, 3195, 915);
    f.FramePar[19] = fir;
    Title(fir, QStringLiteral("FIR"), 60, 45, 600);
    f.UCBtnFirEdit = Make<UCButton>(fir, 1500, 15);
    f.UCBtnFirByp[1] = Make<UCButton>(fir, 2340, 15);
    f.ImageLoadInpFirext[1] = Picture(fir, QStringLiteral("LD"), 720, 15, 285, 285);
    f.ImageSaveFirFix[1] = Picture(fir, QStringLiteral("SV"), 1080, 15, 285, 285);
    // Each value beside its row title: titles Type, Taps, Latency, Freq H,
    // Freq L, Win, Att, Name hold the items 1, 4, 7, 2, 3, 5, 6, 0.
    static constexpr int kItemOfTitle[8] = {1, 4, 7, 2, 3, 5, 6, 0};
    for (int k = 0; k < 8; ++k) {
        // Titles 0 to 3 fill the left column at 60 and titles 4 to 7 the right at 1620, 135 twips
        // apart from 345. For example, k = 5 is at 1620, 480, with title Label13[28] and value
        // LabelInfoFir[5].
        const double x = k < 4 ? 60 : 1620;
        const double y = 345 + 135 * (k % 4);
        f.Label13[static_cast<size_t>(23 + k)] = Label(fir, QString(), x, y, 780, 150, QColor(150, 150, 150),
                                                       Qt::AlignLeft | Qt::AlignTop, 6);
        f.LabelInfoFir[static_cast<size_t>(kItemOfTitle[k])] = Label(fir, QString(), x + 780, y, 735, 150, kCaption,
                                                                     Qt::AlignLeft | Qt::AlignTop, 6);
    }

    auto* xover = Frame(area, 0, 1470, 3195, 2775, QColor(), QColor());
    f.FramePar[20] = xover;
    // Section 0 (high pass) uses title item 19 and captions 37 and 38; section 1 (low pass) uses
    // 6, 3 and 4.
    static constexpr int kTitleItems[2] = {19, 6};
    static constexpr int kFreqCaptions[2] = {37, 3};
    static constexpr int kSlopeCaptions[2] = {38, 4};
    for (int s = 0; s < 2; ++s) {
        // The low-pass block starts 15 twips below the 1125-tall high-pass block.
        auto* block = Frame(xover, 0, s == 0 ? 0 : 1140, 3195, 1125);
        f.FramePar[s == 0 ? 6 : 9] = block;
        f.Label10[static_cast<size_t>(kTitleItems[s])] =
            Title(block, s == 0 ? QStringLiteral("HIGH PASS FILTER") : QStringLiteral("LOW PASS FILTER"), 60, 45, 2500);
        f.Label1[static_cast<size_t>(kFreqCaptions[s])] = Label(block, QString(), 60, 360, 1035);
        f.UCTextHpLpF[static_cast<size_t>(s)] = Make<UCShapeTextCtrl>(block, 60, 600);
        f.Label1[static_cast<size_t>(kSlopeCaptions[s])] = Label(block, QString(), 1200, 360, 1875);
        f.UCComboHpLpS[static_cast<size_t>(s)] = Make<UCCombo>(block, 1200, 600);
    }
    f.UCBtnLatency = Make<UCButton>(xover, 60, 2370);
    f.Label8[0] = Label(xover, QStringLiteral("LATENCY"), 1620, 2310, 1500);
    f.LabelLatency = Label(xover, QString(), 1620, 2505, 1560, 195, QColor(230, 230, 230));

    auto* eq = Frame(area, 3240, 510, 5925, 3735);
    f.FramePar[17] = eq;
    f.Label10[16] = Title(eq, QStringLiteral("EQUALIZER"), 60, 45, 2000);
    f.UCBtnOutEqFlat = Make<UCButton>(eq, 4230, 15);
    f.UCBtnOutEqByp = Make<UCButton>(eq, 5070, 15);
    // Output strips use caption items 0 to 7 and strips 600 wide at a 660 pitch.
    BuildRowCaptions(f.LabelPEQFix, 0, eq, 30, 390);
    for (size_t b = 0; b < kOutputBands; ++b) {
        BuildStrip(f.Out, b, eq, 630 + 660.0 * static_cast<double>(b), 390, 600, true);
    }
    f.FramePar[29] = Cover(area, 0, 0, 9150, 4245);

    auto* comp = Frame(area, 9210, 0, 5835, 4245);
    f.FramePar[14] = comp;
    f.Label10[7] = Title(comp, QStringLiteral("RMS COMPRESSOR"), 60, 60, 2500);
    f.UCBtnCmpByp[1] = Make<UCButton>(comp, 4980, 30);
    // Output compressor faders are 930 twips apart from 240, filling UCSliderCMP 6 to 11.
    BuildFaders(f.UCSliderCMP, 6, f.LabelCmpPar, {33, 37, 35, 29, 31, 27}, comp, 240, 930, 555, 3480);
    BuildReduction(f, 1, comp, 4830, 5580);
    f.FramePar[28] = Cover(area, 9210, 0, 5835, 4245);

    auto* lim = Frame(area, 15090, 0, 3480, 4245);
    f.FramePar[15] = lim;
    f.Label10[8] = Title(lim, QStringLiteral("PEAK LIMITER"), 60, 60, 1900);
    f.UCBtnLimByp = Make<UCButton>(lim, 1140, 300);
    // The limiter faders are UCSliderLim 0 to 2. They start at 705, lower than the other blocks,
    // to clear the bypass button at 300.
    BuildFaders(f.UCSliderLim, 0, f.LabelCmpPar, {42, 40, 38}, lim, 90, 690, 705, 3570);
    BuildReduction(f, 2, lim, 1980, 1980);
    f.LabelThrLimVolt = Centred(lim, QString(), 0, 3825, 885, 195, QColor(150, 150, 150));
    f.Label10[15] = Title(lim, QStringLiteral("HARD LIM"), 2190, 60, 1260);
    f.UCBtnHLim = Make<UCButton>(lim, 2250, 300);
    // The hard limiter fader sits right of the three limiter faders, with its caption in item 44.
    f.UCSliderHLim = Make<UCSlderSimple>(lim, 2460, 705);
    f.LabelCmpPar[44] = Centred(lim, QString(), 2310, 3570, 885);
    f.FramePar[30] = Cover(area, 15090, 0, 3500, 4245);
}

} // namespace

// Any index other than 4 or 5 draws the normal blue-grey knob.
QPixmap PeqKnobPicture(int index)
{
    QColor body(170, 180, 198);  // normal: blue-grey
    QColor mark(60, 70, 90);
    if (index == 4) {            // the slider has the focus
        body = kTitle;
        mark = QColor(120, 60, 0);
    } else if (index == 5) {     // a band type without a gain
        body = QColor(110, 110, 110);
        mark = QColor(70, 70, 70);
    }
    QPixmap pixmap(26, 11);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(body.darker(160));
    p.setBrush(body);
    // With a one-pixel pen, the 25 × 10 rectangle's outline fills the 26 × 11 pixmap to its last
    // pixel row and column.
    p.drawRect(0, 0, 25, 10);
    p.setPen(mark);
    // The mark runs across the knob's middle row.
    p.drawLine(2, 5, 23, 5);
    return pixmap;
}

void BuildEditorForm(EditorForm& f, QWidget* w)
{
    f.window = w;
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, kWindowBack);
    w->setPalette(pal);

    for (int p = 0; p < 3; ++p) {
        // The three page frames share one set of bounds below the tool bar; which one shows is not
        // set here.
        f.FramePage[static_cast<size_t>(p)] = Frame(w, 60, 780, 18570, 8745, kWindowBack, QColor());
    }
    BuildToolBar(f, w);
    BuildChannelStrip(f, f.FramePage[0]);
    for (int k = 0; k < 3; ++k) {
        // The three areas fill the channel page below the 4440-tall strip. Hiding areas 1 and 2
        // leaves the input blocks showing.
        f.FramePageInOut[static_cast<size_t>(k)] = Frame(f.FramePage[0], 0, 4500, 18570, 4245, kWindowBack, QColor());
    }
    BuildInputBlocks(f, f.FramePageInOut[0]);
    BuildPeqEditor(f, f.FramePageInOut[1]);
    BuildOutputBlocks(f, f.FramePageInOut[2]);
    f.FramePageInOut[1]->hide();
    f.FramePageInOut[2]->hide();
    BuildLevelPage(f, f.FramePage[1]);
    BuildRoutingPage(f, f.FramePage[2]);
    BuildBottomBar(f, w);

    for (int k = 0; k < 16; ++k) {
        auto* sink = new NumericLineEdit(w);
        // The focus boxes use setGeometry in pixels, not twips, and stay hidden.
        sink->setGeometry(0, 0, 1, 1);
        sink->hide();
        f.TextFocus[static_cast<size_t>(k)] = sink;
    }
    // The timers are parented to the window, so they are deleted with it; neither is started here.
    f.TimerDevLockPwd = new QTimer(w);
    f.TimerUpDwon = new QTimer(w);
    // Height 10620 is the bottom bar's top 9570 plus its 960 height, with 90 to spare.
    SetHeight(w, 10620);
    SetWidth(w, Width(f.Shape3));
}

} // namespace olvo
