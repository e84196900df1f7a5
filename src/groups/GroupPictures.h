#pragma once
// The pictures of the group, overview and generator windows, painted in the
// controls' dark look: title bars and their buttons, the group mute states,
// the add-group dialog's check boxes, the strips' level bar, and the
// overview plot's axis buttons.

#include <QPixmap>

namespace olvo::pictures {

QPixmap TitleBar(int width, int height);

enum class WindowButton { Close, Collapse, Expand, Settings };
QPixmap WindowButtonPicture(WindowButton button);

// 0 unmuted, 1 muted, 2 partly muted.
QPixmap GroupMute(int state);

// 0 free, 1 chosen, 2 unavailable; 3..5 the same for an input of the group
// being edited.
QPixmap ChannelCheck(int index);

// The level bar's frame and the bar itself (width in pixels).
QPixmap MeterFrame(int width, int height);
QPixmap LevelBar(int width, int height);

enum class AxisButton { ZoomOut, ZoomIn, ShiftDown, ShiftUp, ToOriginal };
// state 0 normal, 1 pressed, 2 disabled.
QPixmap AxisButtonPicture(AxisButton button, int state);

} // namespace olvo::pictures
