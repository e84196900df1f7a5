/*
 * Lists a folder's channel preset files, reads and groups them by the crossover mode they hold,
 * and loads ticked presets onto device outputs. ReadPresetFile is the one reader: the header
 * listing and the load both go through it, so a file is read whole and checked on every use.
 * ApplyChannelPresets works device by device. It stages each ticked preset into copies of the
 * device's parameter and work records, swaps those in with one ReplaceImages, then writes only the
 * record bytes PresetBytes marked, plus FIR taps as the mode asks, and ends with a program-written
 * command. Each tick gets one result item, and a later step of the same device can still change
 * that item's outcome.
 */
#include "programs/PresetLibrary.h"

#include "channel/ChannelFiles.h"
#include "common/WholeFile.h"
#include "device/DeviceProtocol.h"
#include "session/DeviceSession.h"

#include <QDir>
#include <QFontMetrics>

namespace olvo {

namespace {

// Crossover modes 0..3. Output channels are numbered from 4, and a tick's index is slot * kOutputs
// + output index.
constexpr int kModes = 4;
constexpr int kFirstOutput = 4;
constexpr int kOutputs = 8;
// A preset file is a few kilobytes; anything far larger is no preset.
constexpr qint64 kMaxPresetFile = 64 * 1024;
// Matched case-sensitively both when listing and when building the path to read.
const QString kExtension = QStringLiteral(".chn");

// Turns an int index into the size_t that std containers take.
size_t At(int i) { return static_cast<size_t>(i); }

// Adds '/' only when it is missing, so "a" and "a/" both give "a/".
QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// The record bytes a preset copy onto `target` takes from the preset (found
// by copying two different presets onto an empty record), with those the
// copy changed in this load: what must reach the device for that output.
std::vector<bool> PresetBytes(int source, int target, uint8_t recall, const ParameterRecord& before,
                              const ParameterRecord& after)
{
    // One flag per record byte; false means the copy onto `target` leaves that byte alone.
    std::vector<bool> touched(kParameterRecordSize, false);
    // A byte counts as the preset's when it ends nonzero on the empty probe after either fill; the
    // second fill catches a byte that the first one happens to leave at zero.
    for (const uint8_t fill : {uint8_t{0xFF}, uint8_t{0x01}}) {
        ParameterRecord preset;
        preset.bytes.fill(fill);
        ParameterRecord probe;
        CopyPresetOutputChannel(preset, source, probe, target, recall);
        for (int k = 0; k < kParameterRecordSize; ++k) {
            touched[At(k)] = touched[At(k)] || probe[k] != 0;
        }
    }
    // Bytes that the real copy changed on the device's record count too, even when the probes did
    // not mark them.
    for (int k = 0; k < kParameterRecordSize; ++k) {
        touched[At(k)] = touched[At(k)] || before[k] != after[k];
    }
    return touched;
}

// One write per field row and run of marked elements.
bool SendMarked(DeviceSession& session, int slot, const std::vector<bool>& marked)
{
    // Every write is attempted even after one fails, because the send is on the left of `&& ok`;
    // the result is false if any write failed.
    bool ok = true;
    for (const ParamField& f : kParameterFields) {
        for (int row = 0; row < f.rows; ++row) {
            int col = 0;
            while (col < f.cols) {
                if (!marked[At(f.RecordIndex(row, col))]) {
                    ++col;
                    continue;
                }
                // `end` stops at the first unmarked element. For example, marked columns 2, 3 and
                // 4 of an 8-column row give one write at column 2 with a count of 3, and the scan
                // then resumes at 5.
                int end = col;
                while (end < f.cols && marked[At(f.RecordIndex(row, end))]) {
                    ++end;
                }
                ok = session.SendParameterCells(slot, f, row, col, end - col) == RequestResult::Ok && ok;
                col = end;
            }
        }
    }
    return ok;
}

// `tick` is the index of this tick's item in the result list, so a later step can change that
// item's outcome.
struct Staged {
    int tick = 0;
    int channel = 0;                  // the device's output
    ChannelPresetData preset;
};

} // namespace

// Sorted by name ignoring case, so "b" and "B" sort together even though the filter itself is
// case-sensitive.
QStringList ListFilesChn(const QString& folder)
{
    QDir dir(folder);
    QStringList names;
    // The extension as the program writes it: the load reads the name with
    // this one spelling, so "X.CHN" would be listed but never read.
    for (const QString& file : dir.entryList({QStringLiteral("*") + kExtension}, QDir::Files | QDir::CaseSensitive,
                                             QDir::Name | QDir::IgnoreCase)) {
        // Strips the extension by its length: "Bass.chn" gives "Bass".
        names.push_back(file.left(file.size() - kExtension.size()));
    }
    return names;
}

// Gives nothing when the file is missing or above kMaxPresetFile, and also when the bytes were
// read but fail ReadChannelPresetFile's checks.
std::optional<ChannelPresetData> ReadPresetFile(const QString& folder, const QString& name)
{
    const std::optional<QByteArray> bytes = ReadWholeFile(WithSlash(folder) + name + kExtension, kMaxPresetFile);
    return bytes ? ReadChannelPresetFile(*bytes) : std::nullopt;
}

// Reads the mode from the preset's own stored image block, at the element of the output it was
// saved from: channel 4 is element 0 and channel 11 is element 7.
int PresetMode(const ChannelPresetData& preset)
{
    return preset.block[At(kImageBlockParameterStart + param::OutputXoverMode.ImageIndex(0, preset.channel - kFirstOutput))];
}

// Scans all names once per mode, so mode 0 entries come first and names keep their order within a
// mode. A nullopt or a mode outside 0..3 never matches, and the scan stops at the shorter list.
// For example, names {a, b, c} with modes {2, 0, none} give {b, 0} then {a, 2}.
std::vector<PresetEntry> GroupPresets(const QStringList& names, const std::vector<std::optional<int>>& modes)
{
    std::vector<PresetEntry> entries;
    for (int mode = 0; mode < kModes; ++mode) {
        for (qsizetype i = 0; i < names.size() && At(static_cast<int>(i)) < modes.size(); ++i) {
            if (modes[At(static_cast<int>(i))] == mode) {
                entries.push_back({names[i], mode});
            }
        }
    }
    return entries;
}

// One full read per name; an unreadable file gives nullopt, and GroupPresets drops it.
std::vector<PresetEntry> ReadPresetHeaders(const QString& folder, const QStringList& names)
{
    std::vector<std::optional<int>> modes;
    modes.reserve(At(static_cast<int>(names.size())));
    for (const QString& name : names) {
        const std::optional<ChannelPresetData> preset = ReadPresetFile(folder, name);
        modes.push_back(preset ? std::optional<int>(PresetMode(*preset)) : std::nullopt);
    }
    return GroupPresets(names, modes);
}

QString PresetPrefix(int mode)
{
    static const char* const kPrefixes[kModes] = {"[XOVER-IIR + 8PEQ] - ", "[XOVER-Zul + 8PEQ] - ",
                                                  "[XOVER-FIR + 8PEQ] - ", "[XOVER-IIR + FIR + 4PEQ] - "};
    // A mode outside 0..3 gives an empty prefix.
    return mode >= 0 && mode < kModes ? QString::fromLatin1(kPrefixes[mode]) : QString();
}

// Drops one character at a time from the end, measuring the head plus "..." each time, and returns
// the first version that fits. If not even one character plus "..." fits, only "..." is returned.
QString FitPathToLabel(const QString& path, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width) {
        return path;
    }
    const QString dots = QStringLiteral("...");
    for (qsizetype k = 1; k < path.size(); ++k) {
        const QString shown = path.left(path.size() - k) + dots;
        if (metrics.horizontalAdvance(shown) <= width) {
            return shown;
        }
    }
    return dots;
}

std::vector<PresetLoadItem> ApplyChannelPresets(const PresetLoadSetup& setup, const PresetTicks& ticks)
{
    DeviceSession& session = *setup.session;
    std::vector<PresetLoadItem> items;
    // Slot 0 is never loaded; its ticks are skipped.
    for (int slot = 1; slot < kDeviceSlots; ++slot) {
        if (!session.Device(slot).Present) {
            continue;
        }
        std::vector<Staged> staged;
        for (int j = 0; j < kOutputs; ++j) {
            const PresetTick& tick = ticks[At(slot * kOutputs + j)];
            if (tick.name.isEmpty()) {
                continue;
            }
            // The item is added as Loaded before the file is read, so every non-empty tick has
            // exactly one item whatever happens next.
            items.push_back({slot, kFirstOutput + j, tick.name, PresetOutcome::Loaded});
            // Every tick reads its file again: it may have changed since it was ticked.
            std::optional<ChannelPresetData> preset = ReadPresetFile(tick.folder, tick.name);
            if (!preset) {
                items.back().outcome = PresetOutcome::Unreadable;
                continue;
            }
            staged.push_back({static_cast<int>(items.size() - 1), kFirstOutput + j, std::move(*preset)});
        }
        // A device with no ticks, or with only unreadable ones, is left untouched.
        if (staged.empty()) {
            continue;
        }
        // An off-line device keeps what it has, and so does its image.
        if (!session.Device(slot).Active || session.Refuses(slot)) {
            for (const Staged& s : staged) {
                items[At(s.tick)].outcome = PresetOutcome::DeviceOffline;
            }
            continue;
        }

        // `before` is the session's record before any preset of this device is applied; each
        // preset is unpacked over it.
        const ParameterRecord before = session.Parameters(slot);
        const uint8_t recall = session.Settings(slot)[SettingsOffset(SettingsFieldId::RecallMode)];
        // The staged edits go to these copies; the session sees none of them until ReplaceImages.
        ImageSet images{.parameters = before, .work = session.Work(slot)};
        ParameterRecord& r = *images.parameters;
        DeviceWorkRecord& w = *images.work;
        std::vector<std::vector<bool>> sent;
        for (const Staged& s : staged) {
            // The preset's program over a copy of this device's record, as the
            // editor's own preset load stages it.
            ParameterRecord preset = before;
            UnpackParameterImage(s.preset.block.data() + kImageBlockParameterStart, preset);
            // Snapshot taken per preset, so PresetBytes compares only this preset's change even
            // when earlier presets of the same device have already changed `r`.
            const ParameterRecord outputBefore = r;
            CopyPresetOutputChannel(preset, s.preset.channel, r, s.channel, recall);
            sent.push_back(PresetBytes(s.preset.channel, s.channel, recall, outputBefore, r));
            w.OutputMarkFlags[At(s.channel - kFirstOutput)] = 0;
            const int mode = r.Elem(param::OutputXoverMode, s.channel - kFirstOutput);
            // Taps are taken from the preset only for modes 2 and 3; for modes 0 and 1 the work
            // record keeps the taps it had.
            if (mode == 2 || mode == 3) {
                const std::array<int32_t, kFirTapsPerChannel> taps = PresetBlockTaps(s.preset.block);
                for (int t = 0; t < kFirTapsPerChannel; ++t) {
                    w.FirTap(t, s.channel) = taps[At(t)];
                }
            }
        }
        // One replacement per device, after all of its presets are staged.
        session.ReplaceImages(slot, kFromFile, std::move(images));

        bool ok = true;
        // sent[k] was built for staged[k], so the two lists stay in step.
        for (size_t k = 0; k < staged.size(); ++k) {
            const int channel = staged[k].channel;
            ok = SendMarked(session, slot, sent[k]) && ok;
            // The mode is read back from the session after the replacement. Mode 1 has its FIR
            // designed and sent by the hook; modes 2 and 3 send the taps already staged in the
            // work record.
            const int mode = session.Parameters(slot).Elem(param::OutputXoverMode, channel - kFirstOutput);
            if (mode == 1) {
                ok = setup.computeAndSendFir(slot, channel) && ok;
            } else if (mode == 2 || mode == 3) {
                ok = session.WriteChannelFir(slot, channel) == RequestResult::Ok && ok;
            }
        }
        // Sent even when an earlier write failed, and it counts towards `ok`.
        ok = session.SendCommand(slot, kCmdProgramWritten, DeviceParams{}) == RequestResult::Ok && ok;
        for (const Staged& s : staged) {
            setup.clearEqCompare(slot, s.channel);
            // Any failed step marks every output of this device NotTaken; clearEqCompare still
            // runs for each of them.
            if (!ok) {
                items[At(s.tick)].outcome = PresetOutcome::NotTaken;
            }
        }
    }
    return items;
}

} // namespace olvo
