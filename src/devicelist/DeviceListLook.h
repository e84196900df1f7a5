#pragma once
// What the device list's windows share of the look: placing controls in
// twips, the dark dialog face and the colour of a chosen option.

#include <QColor>

class QWidget;

namespace olvo {

// An option or check box that is chosen (&H1CA0FA).
inline const QColor kChosenOption{0xFA, 0xA0, 0x1C};

void PlaceTwips(QWidget* widget, int left, int top, int width, int height);
// The dialog's fixed size and dark face, its boxes light on dark.
void ApplyDialogLook(QWidget* dialog, int widthTwips, int heightTwips);
// The text colour of a label, option or check box.
void SetForeColour(QWidget* widget, const QColor& colour);

} // namespace olvo
