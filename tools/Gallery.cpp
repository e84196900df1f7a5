/*
 * Builds a dark window that holds a set of skinned controls, grouped under grey captions at fixed
 * pixel positions, and converts that window into an image. Heading adds a caption and Place
 * creates one control. Each control is then set up through its own initialisation calls. Every
 * label and control is created with the gallery as its Qt parent, so the one returned owner frees
 * the whole tree.
 */
#include "Gallery.h"

#include "controls/BarMeter.h"
#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Cursors.h"
#include "controls/Faders.h"
#include "controls/LatencyLink.h"
#include "controls/RoutingCell.h"
#include "controls/ScrollBar.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"

#include <QLabel>

namespace olvo {

namespace {

// The palette is copied, changed and set back because palette() returns a copy. WindowText is the
// role a QLabel draws its text with. The label has no owner but its parent.
void Heading(QWidget* parent, int x, int y, const QString& text)
{
    auto* label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(192, 192, 192));
    label->setPalette(p);
    label->move(x, y);
}

// T needs a constructor that takes the parent widget. The returned pointer is owned by that parent
// and must not be deleted by the caller. It is returned so the call can be chained straight into
// the control's setup.
template <typename T>
T* Place(QWidget* parent, int x, int y)
{
    auto* control = new T(parent);
    control->move(x, y);
    return control;
}

} // namespace

// The top-level widget has no parent, so the unique_ptr is its only owner.
std::unique_ptr<QWidget> BuildGallery()
{
    auto gallery = std::make_unique<QWidget>();
    gallery->setWindowTitle(QStringLiteral("Control gallery"));
    // Without auto-fill, the Window colour set below would not be painted behind the children.
    gallery->setAutoFillBackground(true);
    QPalette palette = gallery->palette();
    palette.setColor(QPalette::Window, QColor(20, 20, 20));
    gallery->setPalette(palette);
    gallery->resize(980, 640);
    // This is a plain alias for the many calls below. Ownership stays with the unique_ptr.
    QWidget* g = gallery.get();

    Heading(g, 10, 5, QStringLiteral("Faders: sizable, simple (LED), gain, disabled, plain"));
    Place<UCSliderCtrl>(g, 10, 25)->Inizialize(300, 0, 180, true, 2925, 690, 8, "0.0", true,
                                               true, 180);
    auto* simple = Place<UCSlderSimple>(g, 70, 25);
    simple->Inizialize(150, 0, 75, true, 8, "-20", false, false, 0);
    simple->LedVisible(true);
    simple->LedColor(3);
    Place<UCSliderGain>(g, 120, 25)->Inizialize(300, 0, 300, true, 8, "+12", true, true, 180);
    Place<UCSliderGain>(g, 170, 25)->Inizialize(300, 0, 0, false, 8, "-60", true, true, 180);
    // This is configured like the gain fader at x=120 and then switched with Enabled(false), to
    // show the disabled look next to the enabled ones.
    auto* disabled = Place<UCSliderGain>(g, 220, 25);
    disabled->Inizialize(300, 0, 120, true, 8, "-6", true, true, 180);
    disabled->Enabled(false);
    Place<UCSlider>(g, 270, 25)->Inizialize(100, 0, 30, true, 2925, 675, false, 0);
    Place<UCSliderH>(g, 10, 230)->Inizialize(20, 0, 10, true, 525, 3495, false, 0);

    Heading(g, 330, 5, QStringLiteral("Text boxes, spinners, combos"));
    Place<UCShapeTextCtrl>(g, 330, 25)->Inizialize(8, "20", false, 285, 1035);
    Place<UCShapeTextCtrl>(g, 410, 25)->Inizialize(8, "20000", false, 285, 1035);
    auto* shapeText = Place<UCShapeText>(g, 490, 25);
    shapeText->Inizialize(8, "1.5", true, 255, 900);
    auto* greyText = Place<UCShapeText>(g, 560, 25);
    greyText->Inizialize(8, "2.0", true, 255, 900);
    greyText->Enabled(false);
    Place<UCUpDown>(g, 330, 60)->Inizialize(0, 10, 5, true, 600, 255);
    Place<UCUpDownTextCtrl>(g, 390, 55)->Inizialize(8, 12.5, true, 600, 1050, 0, 10, 5, true);
    Place<UCUpDownTextCtrl>(g, 470, 55)->Inizialize(8, 3, false, 600, 1050, 0, 10, 5, false);
    Place<UCCombo>(g, 330, 105)->Initialize("PEQ mode", 8, "", QColor(20, 20, 20),
                                            QColor(192, 192, 192), true, 315, 1815);
    Place<UCComboLabel>(g, 460, 105)->Initialize("Session 1", 8, "", QColor(20, 20, 20),
                                                 QColor(192, 192, 192), true, 315, 1815);

    Heading(g, 330, 135, QStringLiteral("Buttons: lit, idle, disabled, pages, lamp"));
    Place<UCButton>(g, 330, 155)->Initialize("MUTE", 8, "", 1, QColor(20, 20, 20), Qt::black,
                                             true, 300, 900);
    Place<UCButton>(g, 395, 155)->Initialize("LINK", 8, "", 0, QColor(20, 20, 20), Qt::black,
                                             true, 300, 900);
    Place<UCButton>(g, 460, 155)->Initialize("LOAD", 8, "", 0, QColor(20, 20, 20), Qt::black,
                                             false, 300, 900);
    Place<UCButtonPage>(g, 330, 185)->Initialize("GAIN", 8, "", 1, QColor(20, 20, 20),
                                                 Qt::white, true, 300, 900);
    Place<UCButtonPage>(g, 395, 185)->Initialize("EQ", 8, "", 0, QColor(20, 20, 20), Qt::white,
                                                 true, 300, 900);
    Place<UCStateButtonCtrl>(g, 470, 180)->Inizialize(8, 1, "ON", "", Qt::black, 510, 1260);
    Place<UCStateButtonCtrl>(g, 560, 180)->Inizialize(8, 0, "OFF", "", Qt::black, 510, 1260);

    Heading(g, 660, 5, QStringLiteral("Scroll bar, tabs, line, cursors, meters"));
    // The scroll bar, the line and the meters get explicit sizes before setup; the other controls
    // are only moved.
    auto* scroll = Place<UCvScroll>(g, 660, 25);
    scroll->resize(11, 200);
    scroll->InitUCvScroll(9, 0, 3, true, 50);
    Place<UCVerticalPic>(g, 685, 25)->InitPic("Magnitude", true);
    Place<UCVerticalPic>(g, 705, 25)->InitPic("Phase", false);
    auto* line = Place<UCverticalLine>(g, 730, 25);
    line->resize(16, 200);
    Place<UCCursor>(g, 760, 40)->FillColor(0);
    Place<UCCursor>(g, 760, 60)->FillColor(1);
    // There must be one level per meter, because the loop reads levels[i] for i from 0 to 4.
    // Meters sit 15 px apart, so i=0 is at x=790 with -61 and i=4 is at x=850 with 0.
    const float levels[] = {-61, -40, -20, -4, 0};
    for (int i = 0; i < 5; ++i) {
        auto* meter = Place<UCBarMeterHCtrl>(g, 790 + 15 * i, 25);
        meter->resize(8, 200);
        meter->printMeter(levels[i]);
    }

    Heading(g, 10, 275, QStringLiteral("Channel blocks: input muted (kind 0 and 1), output"));
    Place<UCBlockInput>(g, 10, 295)->Initialize("M", 1, QColor(255, 255, 0), "CH-A", 0);
    Place<UCBlockInput>(g, 10, 325)->Initialize("M", 0, QColor(0, 192, 192), "CH-B", 1);
    auto* output = Place<UCBlockOutput>(g, 10, 355);
    output->Initialize("M", 0, QColor(255, 128, 0), "OUT 1");

    Heading(g, 10, 395, QStringLiteral("Routing cells, latency link"));
    Place<UCRout>(g, 10, 415)->Inizialize(30, 1);
    Place<UCRout>(g, 70, 415)->Inizialize(18, 0);
    Place<UCRout>(g, 130, 415)->Inizialize(0, 1);
    auto* latency = Place<UCLatencyLink>(g, 10, 450);
    latency->Inizialize(8, 1);
    // Each of the 8 slots gets a two-decimal text: i=0 gives "1.21" and i=7 gives "8.21". The last
    // argument is 1 for i=0, 3 and 6 and 0 for the others, so both values of that argument appear.
    for (short i = 0; i < 8; ++i) {
        latency->SetLatency(i, QString::number(1.21 + i, 'f', 2), i % 3 == 0 ? 1 : 0);
    }
    return gallery;
}

// grab() paints the widget and its children into a pixmap the size of the widget's current rect,
// which is 980×640 unless the window was resized.
QImage RenderGallery(QWidget& gallery) { return gallery.grab().toImage(); }

} // namespace olvo
