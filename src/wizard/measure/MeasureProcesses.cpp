/*
 * Builds the device commands that switch a measured channel's dynamics, EQ and FIR off or put back
 * the image's bytes, and guards them with a crash record. SwitchMeasureProcesses yields a
 * switch-off list and a restore list that pair up index by index. ProcessProtection::SwitchOff
 * writes the restore list to the record before the first command and then grows pending_ one
 * restore per command sent. Restore and the destructor resend pending_ through RestoreWithRetries
 * and delete the record only when nothing is left. At the next start, RestoreAfterCrash decodes
 * the record, checks that it names this device, and replays it through the same retry loop.
 */
#include "wizard/measure/MeasureProcesses.h"

#include "common/AtomicFile.h"
#include "common/Services.h"
#include "device/RecordStream.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/formats/WizardStartup.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace olvo::wizard {

namespace {

// The bypass flag (bit 7) with the value 5, and with the value 100.
constexpr uint8_t kBypassed5 = 133;
constexpr uint8_t kBypassed100 = 228;
// Length of the compressor payload: CommandFits requires exactly this many bytes for a compressor
// command, and DecodeCrashRecord rejects a larger length byte before it resizes the payload.
constexpr int kCompressorBytes = 9;
// More than any device has: 4 inputs x 3 + 8 outputs x 2 + EQ + FIR.
constexpr int32_t kMaxRecordCommands = 64;

// Only channel mode bytes 2 and 3 use a FIR, so only they get the FIR option and the FIR command.
bool UsesFir(int mode) { return mode == 2 || mode == 3; }

// An n outside 0..7 reads as cleared instead of shifting out of range, so a channel past the
// mask's eight bits reports off.
bool Bit(uint8_t byte, int n) { return n >= 0 && n < 8 && ((byte >> n) & 1) != 0; }

uint8_t Flag(bool set) { return set ? 1 : 0; }

// Every command but the compressor's is built here and carries its bytes in params, with an empty
// payload.
ProcessCommand Make(MeasureProcess process, int channel, uint8_t command, DeviceParams params)
{
    return ProcessCommand{process, channel, command, params, {}};
}

// Holds a decoded command to the shape a switch-off produces for its process: the matching command
// code, a channel in 0..kWizardChannels-1, and a payload of nine bytes for the compressor and none
// for the rest.
bool CommandFits(const ProcessCommand& c)
{
    if (c.channel < 0 || c.channel >= kWizardChannels)
        return false;
    switch (c.process) {
    case MeasureProcess::NoiseGate: return c.command == kCmdNoiseGate && c.payload.empty();
    case MeasureProcess::Loudness: return c.command == kCmdLoudness && c.payload.empty();
    case MeasureProcess::Compressor: return c.command == kCmdCompressor && c.payload.size() == kCompressorBytes;
    case MeasureProcess::Limiter: return c.command == kCmdLimiter && c.payload.empty();
    case MeasureProcess::Eq: return c.command == kCmdEqBypass && c.payload.empty();
    case MeasureProcess::Fir: return c.command == kCmdFirBypass && c.payload.empty();
    }
    // Reached only for a process value outside the enum.
    return false;
}

QByteArray Bytes(const RecordWriter& w)
{
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

// Sends each command, checked; what the device did not take is returned.
std::vector<ProcessCommand> SendAll(const std::vector<ProcessCommand>& commands,
                                    const std::function<bool(const ProcessCommand&)>& send)
{
    // Every command is tried even after one fails, so a refusal leaves no later command unsent;
    // the failures keep their input order.
    std::vector<ProcessCommand> failed;
    for (const ProcessCommand& c : commands) {
        if (!send(c))
            failed.push_back(c);
    }
    return failed;
}

// Restores `pending` until nothing is left or the user stops; `left`
// receives what is still switched off.
void RestoreWithRetries(std::vector<ProcessCommand>& pending, const std::function<bool(const ProcessCommand&)>& send,
                        const std::function<bool()>& canRetry,
                        const std::function<bool(const QString&, bool)>& report)
{
    // Each round resends only what the previous round failed. For example, three pending with one
    // refused leaves one; if the user declines, or canRetry is false, that one stays in `pending`.
    while (!pending.empty()) {
        pending = SendAll(pending, send);
        if (pending.empty())
            return;
        // canRetry is asked first, so a retry is offered only while the link is there; report
        // still runs without the offer, to name what is left.
        const bool offer = canRetry();
        const bool again = report(DescribeProcesses(pending), offer);
        if (!offer || !again)
            return;
    }
}

} // namespace

// Option 0 is always ticked and option 1 only in measure mode. Mode byte 0 or 1 hides and clears
// option 2; mode 2 or 3 shows and ticks it only in measure mode, so in verify mode it is hidden
// and clear. A missing or other mode leaves it shown and unticked.
MeasureOptions DefaultMeasureOptions(int measureMode, int channel, const ParameterRecord& r)
{
    MeasureOptions o;
    const bool measure = measureMode == kMeasureModeMeasure;
    o.ticked[0] = true;
    o.ticked[1] = measure;
    const std::optional<int> mode = ChannelModeByte(r, channel);
    if (mode && (*mode == 0 || *mode == 1)) {
        o.ticked[2] = false;
        o.shown[2] = false;
    } else if (mode && UsesFir(*mode)) {
        o.ticked[2] = measure;
        o.shown[2] = measure;
    }
    return o;
}

// The payload's first byte is 0 for an input and 1 for an output, the second the index within that
// side. The switch-off differs from the restore only in the fourth byte, which becomes kBypassed5.
// An output sends 0 where an input sends InputLoudnessAux.
std::optional<ProcessCommand> CompressorCommand(int channel, bool restore, const ParameterRecord& r)
{
    if (channel < 0 || channel >= kWizardChannels)
        return std::nullopt;
    ProcessCommand c{MeasureProcess::Compressor, channel, kCmdCompressor, {}, std::vector<uint8_t>(kCompressorBytes)};
    std::vector<uint8_t>& b = c.payload;
    if (channel < kFirstWizardOutput) {
        const int i = channel;
        b = {0,
             static_cast<uint8_t>(i),
             r.Elem(param::InputCompRatio, i),
             restore ? r.Elem(param::InputCompAttack, i) : kBypassed5,
             r.Elem(param::InputCompThreshold, i),
             r.Elem(param::InputCompRelease, i),
             r.Elem(param::InputCompByte5, i),
             r.Elem(param::InputCompMakeup, i),
             r.Elem(param::InputLoudnessAux, i)};
    } else {
        const int o = channel - kFirstWizardOutput;
        b = {1,
             static_cast<uint8_t>(o),
             r.Elem(param::OutputCompRatio, o),
             restore ? r.Elem(param::OutputCompAttack, o) : kBypassed5,
             r.Elem(param::OutputCompThreshold, o),
             r.Elem(param::OutputCompRelease, o),
             r.Elem(param::OutputCompByte5, o),
             r.Elem(param::OutputCompMakeup, o),
             0};
    }
    return c;
}

// The order is gate, loudness and compressor of each input, then limiter and compressor of each
// output, then the EQ, then the FIR. In each dynamics command only one byte is replaced by a
// bypass constant, so both lists have the same length and order.
std::vector<ProcessCommand> SwitchMeasureProcesses(const ProcessScope& s, bool restore, const ParameterRecord& r)
{
    std::vector<ProcessCommand> out;
    if (s.options[0]) {
        for (int i = 0; i < std::min(s.inputs, kFirstWizardOutput); ++i) {
            const auto n = static_cast<uint8_t>(i);
            out.push_back(Make(MeasureProcess::NoiseGate, i, kCmdNoiseGate,
                               {n, r.Elem(param::InputGateTimeA, i),
                                restore ? r.Elem(param::InputGateTimeB, i) : kBypassed5,
                                r.Elem(param::InputGateThreshold, i), 0, 0, 0, 0}));
            out.push_back(Make(MeasureProcess::Loudness, i, kCmdLoudness,
                               {n, restore ? r.Elem(param::InputLoudness1, i) : kBypassed100,
                                r.Elem(param::InputLoudness2, i), r.Elem(param::InputLoudness3, i),
                                r.Elem(param::InputLoudness4, i), 0, 0, 0}));
            out.push_back(*CompressorCommand(i, restore, r));
        }
        // Both loops are clamped to the wizard's channel count on their side, whatever `s.inputs`
        // and `s.outputs` say.
        for (int o = 0; o < std::min(s.outputs, kWizardChannels - kFirstWizardOutput); ++o) {
            const auto n = static_cast<uint8_t>(o);
            out.push_back(Make(MeasureProcess::Limiter, kFirstWizardOutput + o, kCmdLimiter,
                               {n, r.Elem(param::OutputLimAttack, o),
                                restore ? r.Elem(param::OutputLimRelease, o) : kBypassed5,
                                r.Elem(param::OutputLimThreshold, o), 0, 0, 0, 0}));
            out.push_back(*CompressorCommand(kFirstWizardOutput + o, restore, r));
        }
    }
    const int c = s.channel;
    const std::optional<int> mode = ChannelModeByte(r, c);
    // A channel without a mode byte gets only the dynamics commands.
    if (!mode)
        return out;
    const bool input = c < kFirstWizardOutput;
    // The flag is 1 in measure mode and 0 in verify mode; a restore takes the channel's bit from
    // the matching on-mask instead.
    const uint8_t offFlag = Flag(s.measureMode == kMeasureModeMeasure);
    if (s.options[1]) {
        // An input whose mode lies outside 0..3 gets no EQ command.
        if (input && *mode >= 0 && *mode <= 3) {
            // An input in EQ mode 1 or 3 keeps its EQ in the second bank.
            const int k = (*mode == 0 || *mode == 2) ? c : c + 4;
            // For example, input 2 in mode 3 reads bit 6 of InputEqOnMask and sends index 6.
            const uint8_t flag = restore ? Flag(Bit(r.Elem(param::InputEqOnMask, 0), k)) : offFlag;
            out.push_back(Make(MeasureProcess::Eq, c, kCmdEqBypass,
                               {0, static_cast<uint8_t>(k), flag, 0, 0, 0, 0, 0}));
        } else if (!input) {
            const int o = c - kFirstWizardOutput;
            const uint8_t flag = restore ? Flag(Bit(r.Elem(param::OutputEqOnMask, 0), o)) : offFlag;
            out.push_back(Make(MeasureProcess::Eq, c, kCmdEqBypass,
                               {1, static_cast<uint8_t>(o), flag, 0, 0, 0, 0, 0}));
        }
    }
    if (s.options[2] && UsesFir(*mode)) {
        // n is the index within its side; the first params byte tells the device input (0) or
        // output (1).
        const int n = input ? c : c - kFirstWizardOutput;
        const uint8_t mask = input ? r.Elem(param::InputFirOnMask, 0) : r.Elem(param::OutputFirOnMask, 0);
        const uint8_t flag = restore ? Flag(Bit(mask, n)) : offFlag;
        out.push_back(Make(MeasureProcess::Fir, c, kCmdFirBypass,
                           {static_cast<uint8_t>(input ? 0 : 1), static_cast<uint8_t>(n), flag, 0, 0, 0, 0, 0}));
    }
    return out;
}

QString ProcessChannelName(int channel)
{
    return (channel < kFirstWizardOutput ? QStringLiteral("Inp CH-") : QStringLiteral("Out CH-")) +
           ChannelName(channel);
}

// The std::map orders the lines by channel number. A process named twice on one channel, such as a
// compressor sent in two rounds, is listed once. Names come from the language texts keyed by the
// enum's value.
QString DescribeProcesses(const std::vector<ProcessCommand>& commands)
{
    std::map<int, QStringList> byChannel;
    for (const ProcessCommand& c : commands) {
        const QString name =
            GetLanguageText(QStringLiteral("StrMeasProc_%1").arg(static_cast<int>(c.process)));
        QStringList& names = byChannel[c.channel];
        if (!names.contains(name))
            names << name;
    }
    QStringList lines;
    for (const auto& [channel, names] : byChannel)
        lines << ProcessChannelName(channel) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
    return lines.join(QLatin1Char('\n'));
}

// ---- crash record ---------------------------------------------------------------------

QString CrashRecordPath(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Tmp/MeasureRestore.tmp"); }

// Layout: check, slot, id, name and channel, then the count, then for each command its process
// byte, channel, command byte, the whole fixed-size params, and the payload with a length byte in
// front. Slot and channel are stored as 16-bit values.
QByteArray EncodeCrashRecord(const CrashRecord& record)
{
    RecordWriter w;
    w.I16(kCrashRecordCheck);
    w.I16(static_cast<int16_t>(record.slot));
    w.Text(record.uniqueId);
    w.Text(record.deviceName);
    w.I16(static_cast<int16_t>(record.channel));
    w.I32(static_cast<int32_t>(record.restore.size()));
    for (const ProcessCommand& c : record.restore) {
        w.U8(static_cast<uint8_t>(c.process));
        w.I16(static_cast<int16_t>(c.channel));
        w.U8(c.command);
        w.Bytes(c.params.data(), c.params.size());
        w.U8(static_cast<uint8_t>(c.payload.size()));
        w.Bytes(c.payload.data(), c.payload.size());
    }
    return Bytes(w);
}

// Mirrors EncodeCrashRecord step by step. Any fault rejects the whole record: a wrong check value,
// a count outside 0..kMaxRecordCommands, an unknown process, an oversized payload, a command that
// fails CommandFits, or trailing bytes.
std::optional<CrashRecord> DecodeCrashRecord(const QByteArray& bytes)
{
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    int16_t check = 0, slot = 0, channel = 0;
    int32_t count = 0;
    CrashRecord record;
    if (!r.I16(check) || check != kCrashRecordCheck || !r.I16(slot) || !r.Text(record.uniqueId) ||
        !r.Text(record.deviceName) || !r.I16(channel) || !r.I32(count) || count < 0 || count > kMaxRecordCommands)
        return std::nullopt;
    record.slot = slot;
    record.channel = channel;
    for (int32_t i = 0; i < count; ++i) {
        ProcessCommand c;
        uint8_t process = 0, length = 0;
        int16_t ch = 0;
        if (!r.U8(process) || process >= kMeasureProcessKinds || !r.I16(ch) || !r.U8(c.command) ||
            !r.Bytes(c.params.data(), c.params.size()) || !r.U8(length) || length > kCompressorBytes)
            return std::nullopt;
        c.process = static_cast<MeasureProcess>(process);
        c.channel = ch;
        // The length was already limited to kCompressorBytes, so this resize is bounded.
        c.payload.resize(length);
        if (!r.Bytes(c.payload.data(), length) || !CommandFits(c))
            return std::nullopt;
        record.restore.push_back(std::move(c));
    }
    if (r.Remaining() != 0)
        return std::nullopt;
    return record;
}

// ---- protection -----------------------------------------------------------------------

ProcessProtection::ProcessProtection(ProtectionSetup setup) : setup_(std::move(setup)) {}

// Leaving with restores due sends them; only Abandon, by emptying pending_, skips this.
ProcessProtection::~ProcessProtection()
{
    if (Active())
        Restore();
}

// The record holds the identity plus pending_ as it stands at the call, written atomically.
bool ProcessProtection::WriteRecord()
{
    CrashRecord record = setup_.identity;
    record.restore = pending_;
    return WriteFileAtomically(setup_.recordPath, EncodeCrashRecord(record));
}

void ProcessProtection::ClearRecord()
{
    QFile::remove(setup_.recordPath);
}

ProcessProtection::SwitchOffResult ProcessProtection::SwitchOff(const std::vector<ProcessCommand>& off,
                                                                const std::vector<ProcessCommand>& restore)
{
    // failed_ is cleared so that FailedCommand speaks only of this call. Lists of unequal length
    // send nothing.
    failed_.reset();
    if (off.size() != restore.size())
        return SwitchOffResult::RecordNotWritten;
    // The record notes every restore this run may need (and whatever an
    // earlier run left) before the first command leaves.
    const std::vector<ProcessCommand> earlier = pending_;
    pending_.insert(pending_.end(), restore.begin(), restore.end());
    const bool noted = WriteRecord();
    // pending_ then grows only with commands that actually left, while the record on disk already
    // covers them all.
    pending_ = earlier;
    if (!noted)
        return SwitchOffResult::RecordNotWritten;
    for (size_t i = 0; i < off.size(); ++i) {
        // The restore is due from the moment the command leaves: a command
        // that failed on the way may still have reached the device.
        pending_.push_back(restore[i]);
        if (!setup_.send(off[i])) {
            failed_ = off[i];
            // Restore sends every restore due, the refused command's own and those of earlier
            // calls included.
            Restore();
            return SwitchOffResult::Refused;
        }
        // switched_ only receives commands the device accepted.
        switched_.push_back(off[i]);
    }
    return SwitchOffResult::Done;
}

bool ProcessProtection::Restore()
{
    // With nothing due, the record and switched_ are still cleared, so a stale record does not
    // outlive a clean finish.
    if (pending_.empty()) {
        switched_.clear();
        ClearRecord();
        return true;
    }
    RestoreWithRetries(pending_, setup_.send, setup_.canRetry, setup_.reportRestoreFailure);
    if (pending_.empty()) {
        switched_.clear();
        ClearRecord();
        return true;
    }
    // What is left stays noted for the next start.
    WriteRecord();
    // pending_ stays non-empty, so Active remains true and the destructor tries again unless
    // Abandon is called.
    return false;
}

// No file means nothing to do. A file that cannot be opened is reported and kept; an undecodable
// one is reported and deleted; an empty one is deleted silently. A record for another device is
// reported and kept, and a partial restore rewrites it with what is left.
bool RestoreAfterCrash(const CrashRestoreSetup& setup)
{
    QFile file(setup.recordPath);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        setup.inform(GetLanguageText(QStringLiteral("StrMeasCrashUnread")));
        return false;
    }
    // At most 64 KiB are read, and only those bytes are decoded.
    const std::optional<CrashRecord> record = DecodeCrashRecord(file.read(64 * 1024));
    file.close();
    if (!record) {
        // Nothing in it can be trusted as a device command.
        setup.inform(GetLanguageText(QStringLiteral("StrMeasCrashUnread")));
        QFile::remove(setup.recordPath);
        return false;
    }
    if (record->restore.empty()) {
        QFile::remove(setup.recordPath);
        return true;
    }
    const QString list = DescribeProcesses(record->restore);
    // The device is matched by slot and unique id; deviceName serves only to tell the user which
    // device the record is for.
    if (record->slot != setup.slot || record->uniqueId != setup.uniqueId) {
        setup.inform(GetLanguageText(QStringLiteral("StrMeasCrashOther"))
                         .arg(QString::fromStdString(record->deviceName)) +
                     QStringLiteral("\n\n") + list);
        return false;
    }
    std::vector<ProcessCommand> pending = record->restore;
    RestoreWithRetries(pending, setup.send, setup.canRetry, setup.reportRestoreFailure);
    if (!pending.empty()) {
        CrashRecord left = *record;
        left.restore = pending;
        // The same identity is kept, so the next start again tries only what is still switched
        // off.
        WriteFileAtomically(setup.recordPath, EncodeCrashRecord(left));
        return false;
    }
    QFile::remove(setup.recordPath);
    setup.inform(GetLanguageText(QStringLiteral("StrMeasCrashRestored")) + QStringLiteral("\n\n") + list);
    return true;
}

} // namespace olvo::wizard
