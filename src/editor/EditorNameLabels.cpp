/*
 * Reads the channel names from the device's parameter record and writes them onto the block
 * diagram's input and output blocks and onto the routing page's row and column labels. NameOf
 * builds each name one cell at a time. Missing blocks and labels are skipped rather than
 * dereferenced.
 */
#include "editor/EditorNameLabels.h"

#include "common/Services.h"
#include "controls/ChannelBlocks.h"
#include "controls/SkinCommon.h"
#include "device/DeviceImages.h"
#include "device/FieldLayout.h"
#include "editor/EditorForm.h"
#include "editor/EditorGeometry.h"

#include <algorithm>
#include <string>

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

QString NameOf(const ParameterRecord& r, const ParamField& field, int row)
{
    std::string text;
    for (int j = 0; j < field.cols; ++j) {
        text.push_back(static_cast<char>(r.Cell(field, row, j)));
    }
    // Zero cells in a short name become blanks so that the padding can be trimmed. For example,
    // four letters followed by zero cells come back as just the four letters.
    std::replace(text.begin(), text.end(), '\0', ' ');
    return QString::fromLatin1(TrimBlanks(text));
}

void SetCaption(SkinLabel* label, const QString& text)
{
    if (label) {
        label->SetCaption(text);
    }
}

} // namespace

void ShowChannelNames(EditorForm& f, const DeviceImages& images, int slot, int inputs, int outputs)
{
    const ParameterRecord& r = images.Parameters(slot);
    for (int i = 0; i < std::min(inputs, 4); ++i) {
        const QString name = NameOf(r, param::InputNames, i);
        if (f.UCBlockInp[At(i)]) {
            f.UCBlockInp[At(i)]->cCaptionInp(name, ChannelColour(i));
        }
        SetCaption(f.LabelRoutIn[At(i)], name);
    }
    for (int o = 0; o < std::min(outputs, 8); ++o) {
        const QString name = NameOf(r, param::OutputNames, o);
        if (f.UCBlockOut[At(o)]) {
            f.UCBlockOut[At(o)]->cCaptionOut(name, ChannelColour(4 + o));
        }
        // Routing row labels hold the inputs at 0..3 and the outputs at 4..11. LabelOutOut keeps
        // names at 0..7 and the fixed "OUT n" captions at 8..15, so output 2 fills indexes 6, 2
        // and 10.
        SetCaption(f.LabelRoutIn[At(4 + o)], name);
        SetCaption(f.LabelOutOut[At(o)], name);
        SetCaption(f.LabelOutOut[At(8 + o)], GetLanguageText(QStringLiteral("StrOUT")) + QString::number(o + 1));
    }
}

} // namespace olvo
