/*
 * Keeps the group gain captions and the generator button's caption colour in step with the
 * session. The constructor subscribes to settings-field changes, image replacement and
 * group-member changes. Each signal redraws through Show or ShowGeneratorCaption. Both return
 * early unless the slot is the device the editor shows, so signals for other devices change
 * nothing.
 */
#include "editor/EditorSettingsLabels.h"

#include "common/NumericText.h"
#include "controls/SkinCommon.h"
#include "editor/EditorForm.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace olvo {

namespace {

const QColor kGeneratorOn{255, 128, 0};
const QColor kGeneratorOff{192, 192, 192};

bool GroupGainField(int field)
{
    return field == static_cast<int>(SettingsFieldId::InputGroupGainHigh) ||
           field == static_cast<int>(SettingsFieldId::InputGroupGainLow);
}

} // namespace

QString GroupGainCaption(int code)
{
    // The code is offset by 420 and clamped at zero, then 180 tenths is taken as 0 dB. Code 635
    // gives 215 - 180 = 35, shown as "+3.5dB". Any code below 600 is negative, bottoming out at
    // -18 dB for codes up to 420.
    const int tenths = std::max(0, code - 420) - 180;
    if (tenths == 0) {
        return QString();
    }
    return (tenths > 0 ? QStringLiteral("+") : QString()) + FormatNumber(tenths / 10.0) + QStringLiteral("dB");
}

EditorSettingsLabels::EditorSettingsLabels(const DeviceSession& session, EditorForm& form,
                                           std::function<int()> shownDevice, std::function<int(int slot)> page,
                                           QObject* parent)
    : QObject(parent), session_(session), form_(form), shownDevice_(std::move(shownDevice)), page_(std::move(page))
{
    connect(&session, &DeviceSession::SettingsFieldChanged, this, [this](int slot, int field, int, int) {
        if (GroupGainField(field)) {
            Show(slot);
        } else if (field == static_cast<int>(SettingsFieldId::GeneratorOn)) {
            ShowGeneratorCaption(slot);
        }
    });
    connect(&session, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int) {
        if ((kinds & kImageSettings) != 0) {
            Show(slot);
        }
    });
    connect(&session, &DeviceSession::GroupMembersChanged, this, [this](int, int slot) { Show(slot); });
}

void EditorSettingsLabels::Show(int slot)
{
    if (slot != shownDevice_() || slot < 1 || slot > kMaxDevices || !session_.Device(slot).EditorOpen) {
        return;
    }
    const DeviceSettings& s = session_.Settings(slot);
    // Label 12 mirrors the gain of the input whose channel page is open. It is hidden when the
    // page is not an input page.
    const int page = page_(slot);
    for (int i = 0; i < kMaxInputs; ++i) {
        const QString caption = GroupGainCaption(s.At(SettingsFieldId::InputGroupGainHigh, i) * 256 +
                                                 s.At(SettingsFieldId::InputGroupGainLow, i));
        form_.LabelGainGroup[static_cast<size_t>(i)]->SetCaption(caption);
        if (i == page) {
            form_.LabelGainGroup[12]->SetCaption(caption);
        }
    }
    form_.LabelGainGroup[12]->setVisible(page >= 0 && page < kMaxInputs);
    ShowGeneratorCaption(slot);
}

void EditorSettingsLabels::ShowGeneratorCaption(int slot)
{
    if (slot != shownDevice_() || slot < 1 || slot > kMaxDevices) {
        return;
    }
    // The generator counts as running only when the field is exactly 1. The colour is written only
    // when it differs from the current one.
    const QColor colour = session_.Settings(slot).At(SettingsFieldId::GeneratorOn) == 1 ? kGeneratorOn : kGeneratorOff;
    if (SkinLabel* caption = form_.LblBtn[7]; caption && caption->TextColour() != colour) {
        caption->SetTextColour(colour);
    }
}

} // namespace olvo
