#pragma once
// The main window's tool images, drawn in the controls' palette: light grey
// strokes with orange accents on the dark bar, dark strokes on the orange of
// a pressed button.

#include <QIcon>

namespace olvo {

enum class ToolGlyph { NewProject, SaveProject, OpenProject, AddDevice, Search, Connect, Disconnect, Presets, Group, Mute };

constexpr int kToolIconPixels = 30;

QIcon ToolIcon(ToolGlyph glyph);

} // namespace olvo
