#pragma once
// One look for what the program shows beyond its own skinned controls:
// pop-up menus, message boxes, file dialogs, tool tips and lists take the
// controls' dark colours, set once for the whole application. Qt draws its
// own dialogs rather than the system's, so that they take the look too.

#include <QPalette>

class QApplication;

namespace olvo {

// The controls' colours as a widget palette: dark background, silver text,
// orange for what is chosen, the idle grey for what is disabled.
QPalette SkinPalette();

// Sets the style, palette and tool-tip palette of the application; the
// program's main() calls it once before any window is made.
void ApplyApplicationSkin(QApplication& app);

} // namespace olvo
