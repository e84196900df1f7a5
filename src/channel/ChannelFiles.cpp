/*
 * Carries out the editor's save and load commands for EQ groups, FIR coefficients, output channel
 * presets and whole programs of one device slot. A command checks the slot and channel, has Choose
 * get a path through the injected chooser (which also vets the name), reads the file under a size
 * cap and parses it with the ChannelFileFormats readers. A load edits a copy of the session's
 * parameter and work records and hands that copy over with ReplaceImages. Only afterwards does it
 * send bands, the record, FIRs and the program-written command. Loads hold a ChangeBatch for their
 * whole run. Saves write atomically; among them only SaveChannelPreset changes the session, and
 * only after its file is written.
 */
#include "channel/ChannelFiles.h"

#include "channel/EqCommands.h"
#include "common/AtomicFile.h"
#include "common/Services.h"
#include "common/WholeFile.h"
#include "device/BitPacking.h"
#include "device/DeviceRequester.h"
#include "device/StartupTables.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "common/ChannelLabels.h"

#include <QFileInfo>

namespace olvo {

namespace {

// 158 is 0x80 | 30, so ActiveBand counts it as inactive.
constexpr uint8_t kBandOffFlat = 158;   // band off, gain code 30 (0 dB)
constexpr int kTargetBands = 7;
// 7 header bytes plus 5 per band; at 31 bands the cap is 162 bytes.
constexpr qint64 kMaxEqFile = 7 + 5 * kEqFileMaxBands;
constexpr qint64 kMaxSmallFile = 64 * 1024;
constexpr qint64 kMaxProgramFile = 4 * 1024 * 1024;

size_t At(int i) { return static_cast<size_t>(i); }
// Slot 0 is never accepted; valid slots are 1..kDeviceSlots-1.
bool ValidSlot(int slot) { return slot >= 1 && slot < kDeviceSlots; }


void WrongFileFormat()
{
    ShowMessage(Text("StrWrongFileFormat"), Text("StrCantloadFile"), MessageIcon::Exclamation);
}

void FileNotFound() { ShowMessage(QStringLiteral(" File not found. Try again."), Text("StrERROR"), MessageIcon::Exclamation); }

void CannotWrite()
{
    ShowMessage(Text("StrFileNotWritten"), Text("StrCantSaveFile"), MessageIcon::Exclamation);
}

// Reads a file the user chose to load; tells the user when it is missing or
// far too large for its kind.
std::optional<QByteArray> ReadChosen(const QString& path, qint64 maxSize)
{
    FileReadError error = FileReadError::None;
    std::optional<QByteArray> bytes = ReadWholeFile(path, maxSize, &error);
    // A missing file gets its own message; any other failure, a file over the cap included, is
    // reported as a wrong format. Either way nothing is returned.
    if (error == FileReadError::NotFound) {
        FileNotFound();
    } else if (!bytes) {
        WrongFileFormat();
    }
    return bytes;
}

// ---- EQ groups ----

struct EqGroup {
    int first = 0;
    int count = 0;
    int maskOffset = 0;   // record offset of the bypass mask
    int bit = 0;
    int section = 0;      // bypass section the apply sends
    bool target = false;
};

// Outputs map to row channel - 4 and get 8 bands in crossover modes below 3, otherwise 4. An input
// in mode 0..3 gets either its 7-band target section (kind 1) or its PEQ. In split modes the PEQ
// starts at band 7 and uses bit channel + 4: input 2 in mode 1 gets bands 7..30 with bit 6. Any
// other channel or mode gives nothing.
std::optional<EqGroup> GroupOf(const ParameterRecord& r, int channel, int kind)
{
    if (IsOutput(channel)) {
        const int o = channel - 4;
        return EqGroup{0, r.Elem(param::OutputXoverMode, o) < 3 ? 8 : 4, param::OutputEqOnMask.record, o, 0, false};
    }
    if (!IsInput(channel)) {
        return std::nullopt;
    }
    const int mode = r.Elem(param::InputEqMode, channel);
    if (mode < 0 || mode > 3) {
        return std::nullopt;
    }
    const bool split = mode == 1 || mode == 3;
    if (kind == 1) {
        // In the modes without a separate target section its bit is the PEQ's.
        return EqGroup{0, kTargetBands, param::InputEqOnMask.record, channel, split ? 1 : 0, true};
    }
    static constexpr int kCounts[] = {31, 24, 13, 6};
    return EqGroup{split ? 7 : 0, kCounts[mode], param::InputEqOnMask.record, split ? channel + 4 : channel, 0, false};
}

struct BandFieldSet {
    // The five fields in the same order as EqBandRecord's bytes.
    const ParamField* f[5];
};
constexpr BandFieldSet kInputBand{{&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                   &param::InputPeqQ, &param::InputPeqGain}};
constexpr BandFieldSet kOutputBand{{&param::OutputPeqType, &param::OutputPeqFreqHigh, &param::OutputPeqFreqLow,
                                    &param::OutputPeqQ, &param::OutputPeqGain}};

const BandFieldSet& BandFields(int channel) { return IsInput(channel) ? kInputBand : kOutputBand; }
// Inputs use their channel number as the row; outputs use channel - 4.
int Row(int channel) { return IsInput(channel) ? channel : channel - 4; }

// Gathers one band's five cells in the order that the EQ file stores them.
EqBandRecord ReadBand(const ParameterRecord& r, int channel, int band)
{
    EqBandRecord b{};
    for (size_t k = 0; k < b.size(); ++k) {
        b[k] = r.Cell(*BandFields(channel).f[k], Row(channel), band);
    }
    return b;
}

// Writes a file band record back into the same five cells that ReadBand takes them from.
void PutBand(ParameterRecord& r, int channel, int band, const EqBandRecord& b)
{
    for (size_t k = 0; k < b.size(); ++k) {
        r.Cell(*BandFields(channel).f[k], Row(channel), band) = b[k];
    }
}

QString FilterOfEq(int kind)
{
    // Kind 1 (the target section) takes the second filter; every other kind takes the first.
    const std::string_view filter = kEqFileFilters[kind == 1 ? 1 : 0];
    return QStringLiteral("file Equalizer ") + QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size()));
}

// Only these five type codes are accepted in the target section.
bool TargetType(uint8_t type) { return type == 0 || type == 3 || type == 6 || type == 9 || type == 12; }

// Active means bit 7 of the gain byte is clear and its gain code is not 30; for example, 158 and
// 30 are inactive and 35 is active.
bool ActiveBand(const EqBandRecord& b) { return (b[4] & 0x80) == 0 && (b[4] & 0x7F) != 30; }

// For a channel of 13 bands and a file of 6, the `fewer` text asks about bands 7 to 13; the other
// text asks about dropping the file's extra bands. Returns true only on Yes.
bool AskBandCount(int inChannel, int inFile, bool fewer)
{
    const QString bands = Text("StrMsgLoadPEQ_1");
    const QString crlf = QStringLiteral("\r\n");
    QString text = Text("StrMsgLoadPEQ_0") + " " + QString::number(inChannel) + " " + bands + crlf + Text("StrMsgLoadPEQ_2") +
                   " " + QString::number(inFile) + " " + bands + crlf;
    if (fewer) {
        text += Text("StrMsgLoadPEQ_4") + " " + QString::number(inFile + 1) + " " + Text("StrMsgLoadPEQ_5") + " " +
                QString::number(inChannel) + " ?";
    } else {
        text += Text("StrMsgLoadPEQ_3") + " " + QString::number(inChannel) + " " + bands + "?";
    }
    return ShowMessage(text, Text("StrLoadlc"), MessageIcon::None, MessageButtons::YesNo) == kMessageYes;
}

// ---- Names ----

// The first 16 characters, non-ASCII ones as blanks, padded with blanks.
std::array<uint8_t, 16> NameBytes(const QString& name)
{
    std::array<uint8_t, 16> out{};
    out.fill(' ');
    for (int k = 0; k < 16 && k < name.size(); ++k) {
        const char16_t c = name[k].unicode();
        out[At(k)] = c < 128 ? static_cast<uint8_t>(c) : ' ';
    }
    return out;
}

void CopyBit(const ParameterRecord& from, int s, ParameterRecord& to, int t, int offset)
{
    // Copies bit s of from[offset] into bit t of to[offset] and leaves the other bits of the byte
    // as they are; these masks hold one bit per output.
    uint8_t byte = to[offset];
    SetBit(t, GetBit(s, from[offset]), byte);
    to[offset] = byte;
}

void CopyOutputTaps(DeviceWorkRecord& work, int channel, const std::array<int32_t, kFirTapsPerChannel>& taps)
{
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        work.FirTap(t, channel) = taps[At(t)];
    }
}

} // namespace

// Any character below 32 or above 127 refuses the name after a message titled for loading (mode 0)
// or saving; an empty name passes.
bool CheckFileNameChars(const QString& name, int mode)
{
    for (const QChar c : name) {
        if (c.unicode() < 32 || c.unicode() > 127) {
            ShowMessage(QStringLiteral("Didn\u2019t support the character of the file name.\r\nPlease change the file name."),
                        mode == 0 ? QStringLiteral("Can't load the file.") : QStringLiteral("Can't save the file."),
                        MessageIcon::Exclamation);
            return false;
        }
    }
    return true;
}

// Copies one output's settings from row `source` - 4 of the staged record to row `target` - 4 of
// the device record. Per-output bytes sit at base + index and mask bits at the output's bit.
// Nothing happens unless both channels are outputs.
void CopyPresetOutputChannel(const ParameterRecord& staged, int source, ParameterRecord& device, int target,
                             uint8_t recallOptions)
{
    if (!IsOutput(source) || !IsOutput(target)) {
        return;
    }
    const int s = source - 4;
    const int t = target - 4;
    auto bytes = [&](int base) { device[base + t] = staged[base + s]; };
    auto bit = [&](int offset) { CopyBit(staged, s, device, t, offset); };
    // Six name rows, eight bytes apart.
    for (int r = 0; r < 6; ++r) {
        bytes(param::OutputNames.record + 8 * r);
    }
    const int mute = param::OutputMuteMask.record;
    // Recall bit 0x08 forces the target muted, 0x04 keeps the device's own mute bit, and otherwise
    // the preset's mute bit is copied.
    if ((recallOptions & 0x08) != 0) {
        uint8_t b = device[mute];
        SetBit(t, 1, b);
        device[mute] = b;
    } else if ((recallOptions & 0x04) == 0) {
        bit(mute);
    }
    for (const ParamField* f : {&param::OutputGainHigh, &param::OutputGainLow, &param::OutputDelayHigh,
                                &param::OutputDelayLow, &param::OutputDelayFine}) {
        bytes(f->record);
    }
    bit(param::OutputPolarityMask.record);
    bytes(param::OutputXoverMode.record);
    bit(param::OutputEqOnMask.record);
    // Five band fields for each of 8 bands.
    for (const ParamField* f : kOutputBand.f) {
        for (int b = 0; b < 8; ++b) {
            bytes(f->record + 8 * b);
        }
    }
    // Copies every 8-byte row from the high-pass slope through the latency flag, so this range
    // must stay contiguous in the record.
    for (int base = param::OutputHpSlope.record; base <= param::OutputLatency40Flag.record; base += 8) {
        bytes(base);
    }
    bit(param::OutputLowLatencyMask.record);
    bit(param::OutputFirOnMask.record);
    bytes(param::OutputFirTapsHigh.record);
    bytes(param::OutputFirTapsLow.record);
    for (int r = 0; r < 16; ++r) {
        bytes(param::OutputFirNames.record + 8 * r);
    }
    bytes(param::OutputFirLatencyHigh.record);
    bytes(param::OutputFirLatencyLow.record);
    bit(param::OutputFirStateMask.record);
    for (int base = param::OutputFirXoverKind.record; base <= param::OutputHardLimit.record; base += 8) {
        bytes(base);
    }
    bytes(param::OutputHardLimitText.record);
    bytes(param::OutputDynByteB.record);
    // The FIR-origin flag is only ever raised here, never cleared.
    if (staged[param::FirOriginFlag.record] == 1) {
        device[param::FirOriginFlag.record] = 1;
    }
    bytes(param::LatencyBytesC.record);
    bytes(param::LatencyBytesD.record);
    bit(param::LatencyLinkMask.record);
    // Label row 0 is set to 1 and the 16 name bytes follow, the same shape that SaveChannelPreset
    // builds.
    device.Cell(param::OutputLabels, t, 0) = 1;
    for (int r = 1; r <= 16; ++r) {
        device.Cell(param::OutputLabels, t, r) = staged.Cell(param::OutputLabels, s, r);
    }
}

struct ChannelFiles::Chosen {
    QString path;
    QString title;   // the file name without its last four characters
    QString fileName;
};

// The setup's session, eq and names pointers are dereferenced here, so they must not be null.
ChannelFiles::ChannelFiles(const ChannelFilesSetup& setup, EqCompareMemories& compare)
    : session_(*setup.session), eq_(*setup.eq), names_(*setup.names), programFolder_(setup.programFolder),
      chooseFile_(setup.chooseFile), computeAndSendFir_(setup.computeAndSendFir),
      compare_(compare), setBusyPointer_(setup.setBusyPointer)
{
}

std::optional<ChannelFiles::Chosen> ChannelFiles::Choose(ChannelFileKind kind, bool save, const QString& folder,
                                                         const QString& filter)
{
    const QString path = chooseFile_(kind, save, programFolder_ + folder, filter);
    // An empty path means the user cancelled.
    if (path.isEmpty()) {
        return std::nullopt;
    }
    Chosen chosen{path, QString(), QFileInfo(path).fileName()};
    // Drops the last four characters, normally the extension; names shorter than four give an
    // empty title. Only the title is vetted, not the folder.
    chosen.title = chosen.fileName.left(std::max<qsizetype>(0, chosen.fileName.size() - 4));
    if (!CheckFileNameChars(chosen.title, save ? 1 : 0)) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<std::pair<ChannelFiles::Chosen, QByteArray>> ChannelFiles::ChooseFileToLoad(ChannelFileKind kind,
                                                                                         const QString& folder,
                                                                                         const QString& filter,
                                                                                         qint64 maxSize)
{
    std::optional<Chosen> chosen = Choose(kind, false, folder, filter);
    if (!chosen) {
        return std::nullopt;
    }
    // ReadChosen has already told the user why a read failed.
    std::optional<QByteArray> bytes = ReadChosen(chosen->path, maxSize);
    if (!bytes) {
        return std::nullopt;
    }
    return std::make_pair(std::move(*chosen), std::move(*bytes));
}

QString ChannelFiles::ProgramFileFilter(int model)
{
    // A model outside the table gets a single blank as its filter.
    if (model < 0 || model >= static_cast<int>(kProgramFileFilters.size())) {
        return QStringLiteral(" ");
    }
    const std::string_view filter = kProgramFileFilters[static_cast<size_t>(model)];
    return QString::fromLatin1(filter.data(), static_cast<qsizetype>(filter.size()));
}

// ---- EQ files ----

bool ChannelFiles::SaveEqFile(int slot, int channel, int kind)
{
    if (!ValidSlot(slot)) {
        return false;
    }
    // The group is checked before the dialog, so a channel without an EQ group never asks for a
    // path.
    const std::optional<EqGroup> group = GroupOf(session_.Parameters(slot), channel, kind);
    if (!group) {
        return false;
    }
    const std::optional<Chosen> chosen = Choose(ChannelFileKind::EqFile, true, QStringLiteral("/Preset"), FilterOfEq(kind));
    if (!chosen) {
        return false;
    }
    const ParameterRecord& r = session_.Parameters(slot);
    EqFileData data;
    data.firOrigin = r[param::FirOriginFlag.record];
    // The bypass byte is the group's mask bit, 0 or 1.
    data.bypass = static_cast<uint8_t>(GetBit(group->bit, r[group->maskOffset]));
    for (int b = 0; b < group->count; ++b) {
        data.bands.push_back(ReadBand(r, channel, group->first + b));
    }
    if (!WriteFileAtomically(chosen->path, WriteEqFile(data))) {
        CannotWrite();
        return false;
    }
    return true;
}

bool ChannelFiles::LoadEqFile(int slot, int channel, int kind)
{
    // What the load changes is heard once per channel, when it is all in.
    const ChangeBatch batch = session_.BatchChanges();
    // Checked before the dialog as well, and taken again after the questions below.
    if (!ValidSlot(slot) || !GroupOf(session_.Parameters(slot), channel, kind)) {
        return false;
    }
    const auto chosen = ChooseFileToLoad(ChannelFileKind::EqFile, QStringLiteral("/Preset"), FilterOfEq(kind), kMaxEqFile);
    if (!chosen) {
        return false;
    }
    const std::optional<EqFileData> file = ReadEqFile(chosen->second);
    if (!file) {
        WrongFileFormat();
        return false;
    }
    // The channel's layout as it is now; the questions below may let the
    // event loop run, so the group is taken again before anything changes.
    const std::optional<EqGroup> group = GroupOf(session_.Parameters(slot), channel, kind);
    if (!group) {
        return false;
    }
    const int n = static_cast<int>(file->bands.size());
    const int first = group->first;
    const int count = group->count;
    int loaded = n;
    bool switchOffRest = false;
    // A target section refuses files of more than 7 bands or with any other band type before
    // anything changes.
    if (group->target) {
        if (n > kTargetBands) {
            ShowMessage(Text("StrWrongdatamismatchnumberoffilters"), Text("StrCantloadFile"), MessageIcon::Exclamation);
            return false;
        }
        for (const EqBandRecord& b : file->bands) {
            if (!TargetType(b[0])) {
                ShowMessage(Text("StrWrongdatamismatchtypeoffilters"), Text("StrCantloadFile"), MessageIcon::Exclamation);
                return false;
            }
        }
    } else if (n > count) {
        bool active = false;
        for (int k = count; k < n; ++k) {
            active = active || ActiveBand(file->bands[At(k)]);
        }
        if (active && !AskBandCount(count, n, false)) {
            return false;
        }
        loaded = count;
    } else if (n < count) {
        switchOffRest = AskBandCount(count, n, true);
    }
    // A vanished group gives count 0, which never equals a real group's count, so it aborts too.
    if (GroupOf(session_.Parameters(slot), channel, kind).value_or(EqGroup{}).count != count) {
        return false;   // the channel's EQ mode changed while the question was up
    }

    // Only a file that passed every check reaches the device's record.
    int applied = loaded;
    {
        ParameterRecord r = session_.Parameters(slot);
        // The flag is only raised by a file, never cleared.
        if (file->firOrigin == 1) {
            r[param::FirOriginFlag.record] = 1;
        }
        for (int k = 0; k < loaded; ++k) {
            PutBand(r, channel, first + k, file->bands[At(k)]);
        }
        const int row = Row(channel);
        const BandFieldSet& f = BandFields(channel);
        if (group->target) {
            // Bands beyond the file are switched off flat; their frequency and Q stay.
            for (int b = n; b < kTargetBands; ++b) {
                r.Cell(*f.f[0], row, b) = 0;
                r.Cell(*f.f[4], row, b) = kBandOffFlat;
            }
            applied = kTargetBands;
        } else if (switchOffRest) {
            // Only the gain byte changes, so the switched-off bands keep their type, frequency and
            // Q.
            for (int b = first + n; b < first + count; ++b) {
                r.Cell(*f.f[4], row, b) = kBandOffFlat;
            }
            applied = count;
        }
        uint8_t mask = r[group->maskOffset];
        // Any bypass value other than 1 clears the bit.
        SetBit(group->bit, file->bypass == 1 ? 1 : 0, mask);
        r[group->maskOffset] = mask;
        // The edited record is handed over before any band is sent; the apply calls below get only
        // indexes.
        session_.ReplaceImages(slot, kFromFile, ImageSet{.parameters = r});
    }
    // Switched-off bands are sent too, since `applied` covers them.
    for (int k = 0; k < applied; ++k) {
        eq_.ApplyPeqBand(slot, channel, first + k);
    }
    // The bypass of an input is sent by its section; an output is also marked changed.
    if (IsInput(channel)) {
        eq_.ApplyInputEqBypass(slot, channel, group->section);
    } else {
        eq_.ApplyOutputEqBypass(slot, channel);
        session_.MarkOutputChanged(slot, channel - 4);
    }
    session_.RecomputeChannelCurves(slot, channel);
    return true;
}

// ---- FIR file ----

bool ChannelFiles::SaveFirFile(int slot, int channel)
{
    if (!ValidSlot(slot) || (!IsInput(channel) && !IsOutput(channel))) {
        return false;
    }
    const std::optional<Chosen> chosen =
        Choose(ChannelFileKind::FirFile, true, QStringLiteral("/FIR"), QStringLiteral("FIR (*.Saf)|*.saf"));
    if (!chosen) {
        return false;
    }
    const QString title = QStringLiteral("Save FIR");
    const ParameterRecord& r = session_.Parameters(slot);
    // The tap count is high × 256 + low: high 2 and low 0 give 512, and low 1 would give 513,
    // which is refused.
    const int high = IsInput(channel) ? r.Elem(param::InputFirTapsHigh, channel) : r.Elem(param::OutputFirTapsHigh, channel - 4);
    const int low = IsInput(channel) ? r.Elem(param::InputFirTapsLow, channel) : r.Elem(param::OutputFirTapsLow, channel - 4);
    if (high >= 128) {
        ShowMessage(QStringLiteral("Can't save file, wrong number of Taps"), title, MessageIcon::Exclamation);
        return false;
    }
    const int taps = high * 256 + low;
    if (taps > kSafMaxTaps) {
        ShowMessage(QStringLiteral("Can't save file, wrong FIR Coefficients"), title, MessageIcon::Exclamation);
        return false;
    }
    SafFirData data;
    // The marker is 'A' exactly when the FIR-origin flag is 1.
    data.marker = r[param::FirOriginFlag.record] == 1 ? 'A' : 'S';
    for (int t = 0; t < taps; ++t) {
        // The coefficients come from the work record, not from the parameter record.
        data.taps.push_back(session_.Work(slot).FirTap(t, channel));
    }
    const std::optional<QByteArray> bytes = WriteSafFirFile(data);
    if (!bytes) {
        ShowMessage(QStringLiteral("Can't save file, wrong FIR Coefficients"), title, MessageIcon::Exclamation);
        return false;
    }
    if (!WriteFileAtomically(chosen->path, *bytes)) {
        ShowMessage(QStringLiteral("Can't save file"), title, MessageIcon::Exclamation);
        return false;
    }
    return true;
}

// ---- Channel presets ----

bool ChannelFiles::SaveChannelPreset(int slot, int channel)
{
    if (!ValidSlot(slot) || !IsOutput(channel)) {
        return false;
    }
    const std::optional<Chosen> chosen = Choose(ChannelFileKind::ChannelPreset, true, QStringLiteral("/Preset"),
                                                QStringLiteral("file channel preset (*.chn)|*.chn"));
    if (!chosen) {
        return false;
    }
    const int o = channel - 4;
    const QStringList& suffixes = names_.outputXoverModeSuffixes;
    // The file gets the suffix of the output's crossover mode in place of any
    // mode suffix the chosen name had. Only the file name is cut: a folder
    // whose name holds ".chn" stays the folder the user chose.
    const QString folder = chosen->path.left(chosen->path.size() - chosen->fileName.size());
    QString path = chosen->fileName;
    qsizetype cut = -1;
    // The first suffix in list order that directly precedes ".chn" wins, otherwise plain ".chn". A
    // name without ".chn" ends the save with no message and nothing written.
    for (const QString& suffix : suffixes) {
        cut = path.indexOf(suffix + QStringLiteral(".chn"));
        if (cut >= 0) {
            break;
        }
    }
    if (cut < 0) {
        cut = path.indexOf(QStringLiteral(".chn"));
    }
    if (cut < 0) {
        return false;
    }
    const int mode = session_.Parameters(slot).Elem(param::OutputXoverMode, o);
    // The name part is kept and the current mode's suffix is put before ".chn": a name ending in
    // suffix 1 plus ".chn", saved in mode 2, ends in suffix 2 plus ".chn". An out-of-range mode
    // gets no suffix.
    path = folder + path.left(cut) + (mode >= 0 && mode < suffixes.size() ? suffixes[mode] : QString()) +
           QStringLiteral(".chn");
    QString name = chosen->title;
    // The label is the title cut at the first suffix found anywhere in it.
    for (const QString& suffix : suffixes) {
        const qsizetype at = name.indexOf(suffix);
        if (at >= 0) {
            name = name.left(at);
            break;
        }
    }
    // Flag byte 1, then the 16 name bytes.
    std::array<uint8_t, 17> row{};
    row[0] = 1;
    const std::array<uint8_t, 16> nameBytes = NameBytes(name);
    std::copy(nameBytes.begin(), nameBytes.end(), row.begin() + 1);

    // The file carries the new name; the device is told only once it is written.
    ParameterRecord named = session_.Parameters(slot);
    for (int k = 0; k < 17; ++k) {
        named.Cell(param::OutputLabels, o, k) = row[At(k)];
    }
    std::array<int32_t, kFirTapsPerChannel> taps{};
    // All of the output's taps are stored, whatever its tap count.
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        taps[At(t)] = session_.Work(slot).FirTap(t, channel);
    }
    ChannelPresetData data;
    data.channel = static_cast<int16_t>(channel);
    // The file carries the settings without the passwords.
    data.block = BuildPresetBlock(SettingsForFile(session_.Settings(slot)), named, taps);
    if (!WriteFileAtomically(path, WriteChannelPresetFile(data))) {
        CannotWrite();
        return false;
    }
    // Only after the write succeeds are the output's mark word cleared and its label row stored
    // through the session.
    session_.SetWorkWord(slot, WorkWord::OutputMark, o, 0);
    session_.SetParameterRow(slot, param::OutputLabels, o, row);
    return true;
}

void ChannelFiles::SendFirs(int slot, const std::vector<int>& channels)
{
    for (int c : channels) {
        // Inputs are always treated as mode 2. Mode 1 computes the FIR through the callback, modes
        // 2 and 3 send the stored taps and recompute the response, and other modes send nothing.
        const int mode = IsOutput(c) ? session_.Parameters(slot).Elem(param::OutputXoverMode, c - 4) : 2;
        if (mode == 1) {
            computeAndSendFir_(slot, c);
        } else if (mode == 2 || mode == 3) {
            session_.WriteChannelFir(slot, c);
            session_.RecomputeFirResponse(slot, c);
        }
    }
}

bool ChannelFiles::LoadChannelPreset(int slot, int channel)
{
    // What the load changes is heard once per channel, when it is all in.
    const ChangeBatch batch = session_.BatchChanges();
    if (!ValidSlot(slot) || !IsOutput(channel)) {
        return false;
    }
    const auto chosen = ChooseFileToLoad(ChannelFileKind::ChannelPreset, QStringLiteral("/Preset"),
                                         QStringLiteral("file channel preset (*.chn)|*.chn"), kMaxSmallFile);
    if (!chosen) {
        return false;
    }
    const std::optional<ChannelPresetData> file = ReadChannelPresetFile(chosen->second);
    if (!file) {
        WrongFileFormat();
        return false;
    }
    // This load's own staging: the file's program over a copy of this device's record.
    ParameterRecord staged = session_.Parameters(slot);
    // Only the parameter image of the block is used; the settings part of the file is ignored.
    UnpackParameterImage(file->block.data() + kImageBlockParameterStart, staged);
    const std::array<int32_t, kFirTapsPerChannel> taps = PresetBlockTaps(file->block);
    // Recall options come from the device's own settings, not from the file.
    const uint8_t recall = session_.Settings(slot)[SettingsOffset(SettingsFieldId::RecallMode)];

    std::vector<int> targets{channel};
    const DeviceWorkRecord& work = session_.Work(slot);
    // When the chosen output is linked, every other linked output among 4..11 receives the preset
    // too.
    if (work.ChannelLinkFlags[At(channel)] == 1) {
        for (int k = 4; k < 12; ++k) {
            if (k != channel && work.ChannelLinkFlags[At(k)] == 1) {
                targets.push_back(k);
            }
        }
    }
    // No early return follows, so the busy pointer is always turned off again.
    setBusyPointer_(true);
    {
        // The loop edits copies of both records; the session's records change only at
        // ReplaceImages.
        ImageSet images{.parameters = session_.Parameters(slot), .work = session_.Work(slot)};
        ParameterRecord& r = *images.parameters;
        DeviceWorkRecord& w = *images.work;
        for (int t : targets) {
            // The source row is the channel that the preset was saved from, not the target.
            CopyPresetOutputChannel(staged, file->channel, r, t, recall);
            w.OutputMarkFlags[At(t - 4)] = 0;
            // The mode is read after the copy, so it is the preset's crossover mode; taps are
            // copied only for modes 2 and 3.
            const int mode = r.Elem(param::OutputXoverMode, t - 4);
            if (mode == 2 || mode == 3) {
                CopyOutputTaps(w, t, taps);
            }
        }
        session_.ReplaceImages(slot, kFromFile, std::move(images));
    }
    // Order: the parameter record first, then the FIRs, then the program-written command.
    session_.WriteParameterRecord(slot);
    SendFirs(slot, targets);
    session_.SendCommand(slot, kCmdProgramWritten, DeviceParams{});
    // The session rebuilt the device's curves when the images were replaced.
    for (int t : targets) {
        // The compare memories of every output that changed are cleared.
        compare_.ClearEqCompare(slot, t);
    }
    setBusyPointer_(false);
    return true;
}

// ---- Program files ----

void KeepOnRecall(const ParameterRecord& current, ParameterRecord& staged, uint8_t recallOptions)
{
    // Recall bits: 0x01 keeps input mutes, 0x08 mutes every output (255), 0x04 keeps output mutes
    // and 0x10 keeps the whole block of link bytes. 0x08 wins over 0x04.
    if ((recallOptions & 0x01) != 0) {
        staged[param::InputMuteMask.record] = current[param::InputMuteMask.record];
    }
    if ((recallOptions & 0x08) != 0) {
        staged[param::OutputMuteMask.record] = 255;
    } else if ((recallOptions & 0x04) != 0) {
        staged[param::OutputMuteMask.record] = current[param::OutputMuteMask.record];
    }
    if ((recallOptions & 0x10) != 0) {
        for (int k = param::InputLinkMask.record; k <= param::OutputGainLinkMask.record; ++k) {
            staged[k] = current[k];
        }
    }
}

bool ChannelFiles::SaveProgramFile(int slot, const ProgramExport* exported)
{
    if (!ValidSlot(slot)) {
        return false;
    }
    const DeviceRecord& device = session_.Device(slot);
    const std::optional<Chosen> chosen = Choose(ChannelFileKind::Program, true, QStringLiteral("/Preset"),
                                                QStringLiteral("file program ") + ProgramFileFilter(device.ModelCode));
    if (!chosen) {
        return false;
    }
    // The file's program differs from the device's in name and, for an
    // export, password and locks; the device's own record stays as it is.
    ParameterRecord saved = session_.Parameters(slot);
    const DeviceWorkRecord& work = session_.Work(slot);
    // Export values are used only when the admin flag is 1; otherwise the record's own password
    // and locks are saved.
    if (exported && work.AdminFlag == 1) {
        for (int k = 0; k < 6; ++k) {
            saved.Elem(param::ProgramPassword, k) = exported->password[At(k)];
        }
        saved.Elem(param::ProgramLockMask, 0) = exported->lockMask[0];
        saved.Elem(param::ProgramLockMask, 1) = exported->lockMask[1];
    }
    const QString name = chosen->title.left(16);
    // The title's first 16 characters become the program name only if all of them are ASCII;
    // otherwise the record's name stays.
    if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; })) {
        const std::array<uint8_t, 16> bytes = NameBytes(name);
        for (int k = 0; k < 16; ++k) {
            saved.Elem(param::ProgramName, k) = bytes[At(k)];
        }
    }
    ProgramFileData data;
    data.model = device.ModelCode;
    data.spareWord = device.SpareWord;
    data.images = BuildImageBlock(SettingsForFile(session_.Settings(slot)), saved);
    // The whole work record is saved, taps of every channel included.
    data.work = work;
    if (!WriteFileAtomically(chosen->path, WriteProgramFile(data))) {
        CannotWrite();
        return false;
    }
    return true;
}

bool ChannelFiles::LoadProgramFile(int slot)
{
    // What the load changes is heard once per channel, when it is all in.
    const ChangeBatch batch = session_.BatchChanges();
    if (!ValidSlot(slot)) {
        return false;
    }
    const int model = session_.Device(slot).ModelCode;
    const auto chosen = ChooseFileToLoad(ChannelFileKind::Program, QStringLiteral("/Preset"),
                                         QStringLiteral("file program ") + ProgramFileFilter(model), kMaxProgramFile);
    if (!chosen) {
        return false;
    }
    const QByteArray& bytes = chosen->second;
    // The header is compared first, so a file of another format or model is refused before it is
    // fully parsed and reported as a wrong format.
    const auto header = ReadProgramFileHeader(bytes);
    const std::optional<ProgramFileData> file =
        header && header->first == kProgramFileFormat && header->second == model ? ReadProgramFile(bytes) : std::nullopt;
    if (!file) {
        WrongFileFormat();
        return false;
    }
    // This load's own staging: the file's program over a copy of this device's record.
    const ParameterRecord& current = session_.Parameters(slot);
    ParameterRecord staged = current;
    // Only the parameter image is loaded; the file's settings part is ignored.
    UnpackParameterImage(file->images.data() + kImageBlockParameterStart, staged);
    // Here the title always becomes the name, with any non-ASCII characters as blanks.
    const std::array<uint8_t, 16> name = NameBytes(chosen->first.title);
    for (int k = 0; k < 16; ++k) {
        staged.Elem(param::ProgramName, k) = name[At(k)];
    }
    KeepOnRecall(current, staged, session_.Settings(slot)[SettingsOffset(SettingsFieldId::RecallMode)]);
    // A device whose FIR-origin flag is 1 keeps it after the load.
    if (current[param::FirOriginFlag.record] == 1) {
        staged[param::FirOriginFlag.record] = 1;
    }
    // Inputs are channels 0..inputs-1 and outputs start at channel 4.
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    std::vector<int> firs;
    for (int i = 0; i < inputs; ++i) {
        firs.push_back(i);
    }
    for (int k = 0; k < outputs; ++k) {
        firs.push_back(4 + k);
    }

    setBusyPointer_(true);
    {
        ImageSet images{.parameters = staged, .work = session_.Work(slot)};
        DeviceWorkRecord& w = *images.work;
        for (int c : firs) {
            // Inputs always take the file's taps; outputs take them only when the loaded program
            // puts them in mode 2 or 3.
            const int mode = IsOutput(c) ? staged.Elem(param::OutputXoverMode, c - 4) : 2;
            if (mode == 2 || mode == 3) {
                for (int t = 0; t < kFirTapsPerChannel; ++t) {
                    w.FirTap(t, c) = file->work.FirTap(t, c);
                }
            }
        }
        session_.ReplaceImages(slot, kFromFile, std::move(images));
    }
    session_.WriteParameterRecord(slot);
    SendFirs(slot, firs);
    session_.SendCommand(slot, kCmdProgramWritten, DeviceParams{});
    // The session rebuilt the device's curves when the images were replaced.
    for (int c = 0; c < kWorkChannels; ++c) {
        compare_.ClearEqCompare(slot, c);
    }
    setBusyPointer_(false);
    return true;
}

} // namespace olvo
