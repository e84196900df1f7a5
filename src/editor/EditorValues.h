#pragma once
// Shows a device's program on the editor's controls: levels, mutes, delay,
// dynamics, routing, EQ and crossover. Only controls change; nothing is
// written to the device image and nothing is sent. Bytes that select an
// entry of a fixed table are checked first: a value outside the table shows
// an empty entry.

#include "editor/EditorForm.h"

#include <QColor>

#include <vector>

namespace olvo {

struct ParameterRecord;
struct LanguageNameTables;
struct RoutAnchors;

struct ValueSources {
    const ParameterRecord& params;
    const LanguageNameTables& names;
    const RoutAnchors& anchors;
    int slot;
    int inputs;
    int outputs;
    int delayUnit;  // 0 ms, 1 metres
};

// Every per-channel control of the level and routing pages.
void ShowDeviceValues(EditorForm& f, const ValueSources& src);
// The channel page for channel 0..11.
void ShowChannelValues(EditorForm& f, const ValueSources& src, int channel);

// One line of a routing picture, in twips: from (0, y0) to (x1, y1); an x1
// below 0 reaches the picture's right edge.
struct PictureLine {
    double y0 = 0;
    double x1 = -1;
    double y1 = 0;
    QColor colour;
};
// Clears the picture and draws these lines.
void SetPictureLines(QWidget* picture, std::vector<PictureLine> lines);

// Gain step of a gain code (step + 420), never below 0, and its text in dB.
int GainStep(int code);
QString GainText(int step);

} // namespace olvo
