#pragma once
// Shows a device's program on the editor's controls: levels, mutes, delay,
// dynamics, routing, EQ and crossover. Only controls change; nothing is
// written to the device image and nothing is sent. Bytes that select an
// entry of a fixed table are checked first: a value outside the table shows
// an empty entry.

#include "editor/EditorForm.h"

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

// Gain step of a gain code (step + 420), never below 0, and its text in dB.
int GainStep(int code);
QString GainText(int step);

} // namespace olvo
