/*
 * A dialog base that gives maintenance windows a dark palette and factory methods for their
 * controls. Each factory parents the new control to the dialog and places it in twips. ValueRows
 * combines two Caption calls per title into aligned title and value columns. GlyphPicture draws
 * the 30-pixel picture-button images used by PictureButton.
 */
#include "maintenance/MaintenanceDialog.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupPictures.h"
#include "shell/ToolIcons.h"

#include <QPainter>
#include <QProgressBar>

namespace olvo {

namespace {

const QColor kFace(20, 20, 20);
const QColor kCaptionColour(192, 192, 192);
const QColor kValueColour(250, 160, 28);

} // namespace

MaintenanceDialog::MaintenanceDialog(QWidget* parent, int widthTwips, int heightTwips)
    : SkinnedDialog(parent, widthTwips, heightTwips), widthTwips_(widthTwips)
{
    // Window is the face behind the controls, Base is the background of input fields, and Text is
    // the default caption grey.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFace);
    pal.setColor(QPalette::Base, QColor(40, 40, 40));
    pal.setColor(QPalette::Text, kCaptionColour);
    setPalette(pal);
}

SkinLabel* MaintenanceDialog::Caption(int left, int top, int width, int height, const QColor& colour,
                                      Qt::Alignment align)
{
    auto* label = new SkinLabel(this);
    label->SetTextColour(colour);
    label->SetFontPointSize(7.5);
    label->SetAlignment(align);
    PlaceTwips(label, left, top, width, height);
    return label;
}

UCButton* MaintenanceDialog::Button(const QString& caption, int left, int top, int width, int height)
{
    auto* button = new UCButton(this);
    // The button takes the dialog's face and caption colours, so it matches the dark look.
    button->Initialize(caption, 8, QString(), 0, kFace, kCaptionColour, true, height, width);
    PlaceTwips(button, left, top, width, height);
    return button;
}

QProgressBar* MaintenanceDialog::Progress(int left, int top, int width, int height)
{
    auto* bar = new QProgressBar(this);
    bar->setTextVisible(false);
    QPalette pal = bar->palette();
    // The fill uses the same orange as the value labels.
    pal.setColor(QPalette::Highlight, QColor(250, 160, 28));
    pal.setColor(QPalette::Base, QColor(44, 44, 48));
    bar->setPalette(pal);
    PlaceTwips(bar, left, top, width, height);
    return bar;
}

SkinLabel* MaintenanceDialog::PictureButton(Glyph glyph, int left, int top, int size)
{
    auto* label = new SkinLabel(this);
    label->SetPicture(GlyphPicture(glyph));
    label->SetHandPointer(true);
    PlaceTwips(label, left, top, size, size);
    return label;
}

std::vector<SkinLabel*> MaintenanceDialog::ValueRows(std::initializer_list<const char*> titleKeys, int top, int pitch,
                                                     int valueLeft)
{
    std::vector<SkinLabel*> values;
    for (const char* key : titleKeys) {
        // The title ends 60 twips before the value column. The value runs to 300 twips short of
        // the right edge. For the about box (width 5700, values at 2700, rows at 720 with pitch
        // 450), titles are 2340 wide at x 300, values are 2700 wide at x 2700, and the rows sit at
        // 720, 1170 and 1620.
        Caption(300, top, valueLeft - 360)->SetCaption(Text(key));
        values.push_back(Caption(valueLeft, top, widthTwips_ - valueLeft - 300, 240, kValueColour));
        top += pitch;
    }
    return values;
}

QPixmap MaintenanceDialog::GlyphPicture(Glyph glyph)
{
    constexpr int kSize = 30;
    QPixmap pix(kSize, kSize);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(100, 100, 104));
    p.setBrush(QColor(44, 44, 48));
    // The half-pixel inset lets the one-pixel border fall on whole pixels inside the 30-pixel
    // square.
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 5, 5);
    p.setPen(QPen(kValueColour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Open overlays the tool icon on the frame; every other glyph gets the drawn arrow.
    if (glyph == Glyph::Open) {
        p.drawPixmap(0, 0, ToolIcon(ToolGlyph::OpenProject).pixmap(kSize, kSize));
    } else {
        // An arrow down into a tray: into the device.
        p.drawLine(QPointF(15, 6), QPointF(15, 18));
        // The two heads meet the shaft's end at (15, 18), and the tray's rim starts at that same
        // height.
        p.drawLine(QPointF(10, 13), QPointF(15, 18));
        p.drawLine(QPointF(20, 13), QPointF(15, 18));
        p.drawPolyline(QPolygonF({{7, 18}, {7, 23}, {23, 23}, {23, 18}}));
    }
    return pix;
}

} // namespace olvo
