#pragma once
// The editor's file buttons: save and load of a channel's EQ, save of its
// FIR, load and save of an output's channel preset, and load and save of the
// device's program file for the tool bar. Each button runs with the
// dialog-busy flag held (LAN announcements wait) for the device the editor
// shows.

#include <QObject>
#include <QString>

#include <functional>

namespace olvo {

class ChannelFiles;
struct ProgramExport;
class DeviceImages;
class ProcessorContext;
struct EditorForm;
struct EditorState;

class EditorFileButtons {
public:
    // `programLoaded` gets the program part of the editor's title after a
    // program file load: " - " and the file's name.
    EditorFileButtons(ProcessorContext& context, ChannelFiles& files, const EditorState& state,
                      std::function<void()> resetPlotCursor,
                      std::function<void(int slot, const QString& caption)> programLoaded);

    // Every path the file dialog returned (empty: cancelled).
    void FileChosen(const QString& path) { chosen_ = path; }

    // ImageSaveEQ / ImageLoadEQ item: even items the PEQ bands, odd the target bands.
    void SaveEqClick(int slot, int index);
    void LoadEqClick(int slot, int index);
    // ImageSaveFirFix: the shown channel's FIR taps.
    void SaveFirClick(int slot);
    // ImageBtnPreset item: 0 load, 1 save; only on an output page.
    void PresetClick(int slot, int index);
    // The tool bar's program file load and save (EditorToolBar runs the
    // item's guards); a saved export carries `exported`'s password and locks.
    void LoadProgram(int slot);
    void SaveProgram(int slot, const ProgramExport* exported);

private:
    int Channel(int slot) const;

    ProcessorContext& context_;
    ChannelFiles& files_;
    const EditorState& state_;
    std::function<void()> resetPlotCursor_;
    std::function<void(int, const QString&)> programLoaded_;
    QString chosen_;
};

// The output page's preset label: the preset name assigned to the output
// (caption and tip), empty when none is; the "( * )" mark while the output
// has changed since. Only what the lock pass has left visible is shown.
void ShowOutputPresetName(EditorForm& form, const DeviceImages& images, int slot, int channel);

// Connects the file buttons of the form; `slot` gives the device shown at the
// moment of the click.
void ConnectFileButtons(EditorForm& form, QObject* owner, EditorFileButtons& buttons, const std::function<int()>& slot);

} // namespace olvo
