#pragma once
// Saving and loading the files of a channel or a device from the editor: the
// EQ of a channel, its FIR taps, an output channel preset and the device's
// current program. Each operation asks for the file through the setup's
// dialog, checks the name, and writes the file atomically or reads and checks
// it whole before anything changes.
//
// A load stages what it read in records of its own (a copy of the device's
// records with the file's values put in), and only a complete, accepted file
// replaces the one device's images, in one ReplaceImages; then the device gets
// what the load sends. No record is shared between operations or devices,
// and no load ever removes the user's file.

#include "channel/EqCompareMemories.h"
#include "common/Hook.h"
#include "channel/ChannelFileFormats.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace olvo {

class DeviceSession;
class EqCommands;
struct LanguageNameTables;

enum class ChannelFileKind { EqFile, FirFile, ChannelPreset, Program };

struct ChannelFilesSetup {
    DeviceSession* session = nullptr;            // required
    EqCommands* eq = nullptr;                    // required: band and bypass apply
    const LanguageNameTables* names = nullptr;   // required: preset suffixes
    QString programFolder;                       // the dialogs start below it
    // The chosen file's full path; empty when cancelled.
    std::function<QString(ChannelFileKind kind, bool save, const QString& folder, const QString& filter)> chooseFile =
        Unwired{"ChannelFilesSetup::chooseFile"};
    // Crossover mode 1: the output's FIR designed from its crossover and sent.
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"ChannelFilesSetup::computeAndSendFir"};
    // The busy pointer over the editor while a long load runs.
    std::function<void(bool busy)> setBusyPointer = Unwired{"ChannelFilesSetup::setBusyPointer"};
};

// What the export window chose for a program file an administrator saves:
// the password and lock mask the file carries instead of the device's.
struct ProgramExport {
    std::array<uint8_t, 6> password{};
    std::array<uint8_t, 2> lockMask{};
};

// False, after the fixed-text message, when a character of the name is not
// printable ASCII (code below 32 or above 127). Mode 0 loading, else saving.
bool CheckFileNameChars(const QString& name, int mode);

// Output `source` (4..11) of a loaded preset's program record into output
// `target` of the device's record, with the device's recall options (byte 58
// of its settings) deciding the mute bit. Sends nothing.
void CopyPresetOutputChannel(const ParameterRecord& staged, int source, ParameterRecord& device, int target,
                             uint8_t recallOptions);

// What a program loaded or recalled into the device keeps of its current
// one, by the device's recall options (settings byte 58): bit 0 the input
// mutes; bit 3 every output muted, else bit 2 the output mutes; bit 4 the
// link masks and gain links.
void KeepOnRecall(const ParameterRecord& current, ParameterRecord& staged, uint8_t recallOptions);

class ChannelFiles {
public:
    // A preset or program that replaced a channel starts its A/B memories over (`compare`).
    ChannelFiles(const ChannelFilesSetup& setup, EqCompareMemories& compare);

    // Kind 0 the PEQ group of an input, 1 its TARGET bands; outputs have one group.
    // Each returns true when the file was written or loaded.
    bool SaveEqFile(int slot, int channel, int kind);
    bool LoadEqFile(int slot, int channel, int kind);
    bool SaveFirFile(int slot, int channel);
    bool SaveChannelPreset(int slot, int channel);
    bool LoadChannelPreset(int slot, int channel);
    bool SaveProgramFile(int slot, const ProgramExport* exported = nullptr);
    bool LoadProgramFile(int slot);

    // The dialog filter of a model's program files ("(*.O44)|*.o44").
    static QString ProgramFileFilter(int model);

private:
    struct Chosen;
    std::optional<Chosen> Choose(ChannelFileKind kind, bool save, const QString& folder, const QString& filter);
    // The chosen file's bytes for a load; nothing after a cancel, a refused
    // name, or a missing or oversized file (those two told).
    std::optional<std::pair<Chosen, QByteArray>> ChooseFileToLoad(ChannelFileKind kind, const QString& folder,
                                                                  const QString& filter, qint64 maxSize);
    void SendFirs(int slot, const std::vector<int>& channels);

    DeviceSession& session_;
    EqCommands& eq_;
    const LanguageNameTables& names_;
    QString programFolder_;
    std::function<QString(ChannelFileKind, bool, const QString&, const QString&)> chooseFile_;
    std::function<bool(int, int)> computeAndSendFir_;
    EqCompareMemories& compare_;
    std::function<void(bool)> setBusyPointer_;
};

} // namespace olvo
