/*
 * Helpers the device-list windows share: geometry given in twips, the dark dialog palette and
 * option text colours.
 */
#include "devicelist/DeviceListLook.h"

#include "controls/SkinCommon.h"

#include <QWidget>

namespace olvo {

void PlaceTwips(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

// The size is fixed, so the dialog cannot be resized. Edit boxes get a dark grey base with the
// skin's text colour.
void ApplyDialogLook(QWidget* dialog, int widthTwips, int heightTwips)
{
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, skin::kBackground);
    pal.setColor(QPalette::WindowText, skin::kText);
    pal.setColor(QPalette::Base, QColor(40, 40, 40));
    pal.setColor(QPalette::Text, skin::kText);
    dialog->setPalette(pal);
    dialog->setAutoFillBackground(true);
    dialog->setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));
}

// Sets both WindowText and ButtonText, so labels and option buttons alike take the colour.
void SetForeColour(QWidget* w, const QColor& colour)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
}

} // namespace olvo
