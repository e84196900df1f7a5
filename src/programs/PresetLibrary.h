#pragma once
// A folder of channel preset files as the preset window lists them, and the
// load of ticked presets onto outputs of the project's devices.
//
// Listing reads each ".chn" file whole and checks it (format, sizes, the
// output it was saved from, its crossover mode) before it gets an entry;
// damaged files get none. Entries are grouped by crossover mode, 0 to 3, and
// keep the folder's name order within a group.
//
// A load stages each device's records with the presets copied in, replaces
// them in one go, and sends only the fields of the outputs it changed (one
// write per field and output), so that what the device changed on its other
// channels since the last poll stays. A device that is off line gets nothing
// and is reported; so is a file that is gone or damaged by then.

#include "common/Hook.h"
#include "channel/ChannelFileFormats.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QFontMetrics;

namespace olvo {

class DeviceSession;

constexpr int kPresetTicks = 33 * 8;   // slot * 8 + output index; slot 0 unused

struct PresetEntry {
    QString name;   // the file name without ".chn"
    int mode = 0;   // the crossover mode of the output it was saved from
    bool operator==(const PresetEntry&) const = default;
};

// The preset file names of a folder (without their ".chn"), in name order;
// empty when there are none or the folder does not exist.
QStringList ListFilesChn(const QString& folder);
// A preset file read and checked whole; nothing when it is missing,
// damaged, too large or not saved from an output.
std::optional<ChannelPresetData> ReadPresetFile(const QString& folder, const QString& name);
// The crossover mode of the output a preset was saved from (as its file holds it).
int PresetMode(const ChannelPresetData& preset);
// The entries of the valid files, grouped by mode 0..3 in that order, file
// order within a mode; files of another mode get none.
std::vector<PresetEntry> GroupPresets(const QStringList& names, const std::vector<std::optional<int>>& modes);
std::vector<PresetEntry> ReadPresetHeaders(const QString& folder, const QStringList& names);
// "[XOVER-IIR + 8PEQ] - " and the other three list prefixes.
QString PresetPrefix(int mode);
// The path, or its head and "..." when it is wider than `width` pixels.
QString FitPathToLabel(const QString& path, const QFontMetrics& metrics, int width);

// A preset ticked for an output: its name and the folder it was ticked in.
struct PresetTick {
    QString name;     // empty: not ticked
    QString folder;   // ends with "/"
};
using PresetTicks = std::array<PresetTick, kPresetTicks>;

enum class PresetOutcome { Loaded, Unreadable, DeviceOffline, NotTaken };

struct PresetLoadItem {
    int slot = 0;
    int channel = 4;   // 4..11
    QString name;
    PresetOutcome outcome = PresetOutcome::Loaded;
};

struct PresetLoadSetup {
    DeviceSession* session = nullptr;   // required
    // Crossover mode 1: the output's FIR designed from its crossover and sent.
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"PresetLoadSetup::computeAndSendFir"};
    // The channel's A/B memories are no longer what it holds.
    std::function<void(int slot, int channel)> clearEqCompare = Unwired{"PresetLoadSetup::clearEqCompare"};
};

// Every ticked output of every present device, device by device; one item
// per tick, in slot and output order.
std::vector<PresetLoadItem> ApplyChannelPresets(const PresetLoadSetup& setup, const PresetTicks& ticks);

} // namespace olvo
