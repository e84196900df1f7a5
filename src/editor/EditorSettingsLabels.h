#pragma once
// The editor's labels that show settings other windows change: the group
// gain of each input under its fader (and on the channel page of an input),
// and the colour of the generator button's caption while the device's
// generator runs. They redraw from the session's signals, whoever wrote.

#include <QObject>
#include <QString>

#include <functional>

namespace olvo {

class DeviceSession;
struct EditorForm;

// "+3.5dB", "-6dB", or nothing at 0 dB.
QString GroupGainCaption(int code);

class EditorSettingsLabels : public QObject {
    Q_OBJECT
public:
    // `shownDevice` and `page` tell which device and page the editor shows.
    EditorSettingsLabels(const DeviceSession& session, EditorForm& form, std::function<int()> shownDevice,
                         std::function<int(int slot)> page, QObject* parent = nullptr);

    // Every label for the device, as it and the page stand now.
    void Show(int slot);
    void ShowGeneratorCaption(int slot);

private:
    const DeviceSession& session_;
    EditorForm& form_;
    std::function<int()> shownDevice_;
    std::function<int(int slot)> page_;
};

} // namespace olvo
