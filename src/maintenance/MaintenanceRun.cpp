/*
 * Helpers shared by maintenance runs. They list a device's FIR channels, and ask, before
 * overwriting, whether protected programs may be replaced. They also name each step and report a
 * failed one.
 */
#include "maintenance/MaintenanceRun.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace olvo {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

// Inputs come first as 0 to n-1, then outputs offset by kFirstOutputChannel. With 2 inputs and 3
// outputs the list is 0, 1, F, F+1, F+2, where F is kFirstOutputChannel.
std::vector<int> FirChannels(const DeviceSession& session, int slot)
{
    std::vector<int> channels;
    for (int c = 0; c < session.Devices().GetInputCount(slot); ++c) {
        channels.push_back(c);
    }
    for (int o = 0; o < session.Devices().GetOutputCount(slot); ++o) {
        channels.push_back(kFirstOutputChannel + o);
    }
    return channels;
}

QString CurrentProgramLabel() { return QStringLiteral("Current Program"); }

// Slots are zero-based, and the label is one-based: slot 0 gives "Program 1".
QString StoredProgramLabel(int slot) { return QStringLiteral("Program ") + QString::number(slot + 1); }

bool ProtectedPrograms::Any() const
{
    return current || std::any_of(stored.begin(), stored.end(), [](bool p) { return p; });
}

QString ProtectedPrograms::ListText() const
{
    // The current program comes first, then the stored programs in slot order, each line ending in
    // CR LF. With nothing protected the list is empty.
    QString list;
    if (current) {
        list += CurrentProgramLabel() + kLineEnd;
    }
    for (int s = 0; s < kMaintenancePrograms; ++s) {
        if (stored[static_cast<size_t>(s)]) {
            list += StoredProgramLabel(s) + kLineEnd;
        }
    }
    return list;
}

bool AskAboutProtectedPrograms(const ProtectedPrograms& programs, const char* cantKey, const char* titleKey)
{
    // Nothing protected means the run goes on without a question. Otherwise only a Yes answer
    // continues.
    if (!programs.Any()) {
        return true;
    }
    const QString text = Text("StrThefollowingLC") + QStringLiteral(":") + kLineEnd + programs.ListText() + kLineEnd +
                         Text(cantKey) + QStringLiteral(", ") + Text("Strdoyouwanttocontinue");
    return ShowMessage(text, Text(titleKey), MessageIcon::Question, MessageButtons::YesNo) == kMessageYes;
}

QString SettingsStep() { return Text("StrStepSettings"); }

QString CurrentProgramStep() { return Text("StrStepCurrentProgram"); }

QString ChannelFirStep(int channel)
{
    // A channel outside the label table shows "?". The explicit size is passed because a
    // string_view need not end in a null.
    const std::string_view label = IsChannel(channel) ? kChannelLabels[static_cast<size_t>(channel)] : "?";
    return Text("StrStepFir") + QStringLiteral(" ") + QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
}

QString StoredProgramStep(int slot) { return Text("StrStepProgram") + QStringLiteral(" ") + QString::number(slot + 1); }

QString NetworkStep() { return Text("StrStepNetwork"); }

void ShowStepFailure(const char* whatKey, const QString& step, const char* titleKey)
{
    // The failure text is the message for `whatKey`, a line break, then the step's name.
    ShowMessage(Text(whatKey) + kLineEnd + step, Text(titleKey), MessageIcon::Critical);
}

} // namespace olvo
