#pragma once
// The device's processes that a measurement switches off, so that the
// device's dynamics, its EQ or its FIR do not falsify the measured response,
// and the commands that put them back as the device image holds them.
//
// Three options choose them: 0 the dynamics of every input and output (noise
// gate, loudness filter and compressor of each input, limiter and
// compressor of each output), 1 the served channel's EQ, 2 its FIR (only
// where the channel uses its FIR). In verify mode a ticked EQ or FIR option
// switches that filter on for the measurement instead.
//
// The protection keeps the switch-off safe: before the first command it
// writes what it will switch off into a crash record below the work folder,
// checks every command, undoes a partial switch-off, restores on every way
// out (it is a guard: its destructor restores), checks every restore
// command, names what it could not restore and offers to try again, and
// clears the record only after everything was restored. A wizard that died
// with processes switched off finds the record at its next start and
// restores them before anything else.

#include "common/Hook.h"
#include "device/DeviceRequester.h"
#include "device/ParameterRecord.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace olvo::wizard {

enum class MeasureProcess : uint8_t { NoiseGate, Loudness, Compressor, Limiter, Eq, Fir };
constexpr int kMeasureProcessKinds = 6;

// One device command of a switch-off or restore.
struct ProcessCommand {
    MeasureProcess process = MeasureProcess::NoiseGate;
    int channel = 0;                // the wizard's numbering: 0..3 inputs, 4..11 outputs
    uint8_t command = 0;
    DeviceParams params{};
    std::vector<uint8_t> payload;   // the compressor's nine bytes; empty otherwise
    bool operator==(const ProcessCommand&) const = default;
};

// MeasureMode: 0 measure the loudspeaker, 1 verify the corrected system.
constexpr int kMeasureModeMeasure = 0;
constexpr int kMeasureModeVerify = 1;

// The three options as a window opens: whether each is ticked and whether
// it is shown.
struct MeasureOptions {
    std::array<bool, 3> ticked{};
    std::array<bool, 3> shown{true, true, true};
};
MeasureOptions DefaultMeasureOptions(int measureMode, int channel, const ParameterRecord& r);

struct ProcessScope {
    std::array<bool, 3> options{};
    int measureMode = kMeasureModeMeasure;
    int channel = 0;
    int inputs = 0;
    int outputs = 0;
};

// SwitchMeasureProcesses: the commands in the order they are sent; `restore`
// gives the record's bytes as they stand, else the switch-off. The two lists
// of one scope pair up index by index.
std::vector<ProcessCommand> SwitchMeasureProcesses(const ProcessScope& scope, bool restore, const ParameterRecord& r);
// SendCmpRmsMis: the compressor of one channel (command 10); nothing for a
// channel outside 0..11.
std::optional<ProcessCommand> CompressorCommand(int channel, bool restore, const ParameterRecord& r);

// "Inp CH-A", "Out CH-2".
QString ProcessChannelName(int channel);
// The commands' channels and processes, one line per channel, in the
// current language: "Out CH-2: Limiter, Compressor".
QString DescribeProcesses(const std::vector<ProcessCommand>& commands);

// The crash record: what an interrupted measurement left switched off on
// which device.
struct CrashRecord {
    int slot = 0;
    std::string uniqueId;
    std::string deviceName;
    int channel = 0;
    std::vector<ProcessCommand> restore;
    bool operator==(const CrashRecord&) const = default;
};
constexpr int16_t kCrashRecordCheck = 31;
QString CrashRecordPath(const QString& aeqFolder);
QByteArray EncodeCrashRecord(const CrashRecord& record);
// Nothing for a damaged record, one of another kind, or one that asks for
// a command that no switch-off sends.
std::optional<CrashRecord> DecodeCrashRecord(const QByteArray& bytes);

// What the protection needs of the world.
struct ProtectionSetup {
    // One command to the device; true when the device took it.
    std::function<bool(const ProcessCommand&)> send = Unwired{"ProtectionSetup::send"};
    // Where the crash record lies, and who it is for.
    QString recordPath;
    CrashRecord identity;
    // Whether asking to try again makes sense (the link is still there).
    std::function<bool()> canRetry = Unwired{"ProtectionSetup::canRetry"};
    // Shows what could not be restored; true: try again.
    std::function<bool(const QString& failed, bool offerRetry)> reportRestoreFailure =
        Unwired{"ProtectionSetup::reportRestoreFailure"};
};

class ProcessProtection {
public:
    explicit ProcessProtection(ProtectionSetup setup);
    // Restores what is still switched off.
    ~ProcessProtection();
    ProcessProtection(const ProcessProtection&) = delete;
    ProcessProtection& operator=(const ProcessProtection&) = delete;

    enum class SwitchOffResult { Done, RecordNotWritten, Refused };
    // Notes `restore` in the crash record, then sends `off` command by
    // command. When the record cannot be written nothing is sent; when a
    // command is refused, what was sent (the refused one too) is restored
    // and FailedCommand() names it.
    SwitchOffResult SwitchOff(const std::vector<ProcessCommand>& off, const std::vector<ProcessCommand>& restore);
    const std::optional<ProcessCommand>& FailedCommand() const { return failed_; }

    // Sends every restore command still due, each checked; what failed is
    // reported with the offer to try again, as long as the user asks to. The
    // crash record goes once everything is back, and is rewritten with what
    // is left otherwise. True when nothing is left switched off.
    bool Restore();
    // Commands still to restore.
    const std::vector<ProcessCommand>& Pending() const { return pending_; }
    // The switch-off commands the device took, until everything is restored:
    // what the device does now beyond what its image says.
    const std::vector<ProcessCommand>& Switched() const { return switched_; }
    // Forgets what is left without sending anything: the crash record keeps
    // it for the next start (after a restore the user gave up on).
    void Abandon() { pending_.clear(); }
    bool Active() const { return !pending_.empty(); }

private:
    bool WriteRecord();
    void ClearRecord();

    ProtectionSetup setup_;
    std::vector<ProcessCommand> pending_;
    std::vector<ProcessCommand> switched_;
    std::optional<ProcessCommand> failed_;
};

// The restore of a crash record at the start, before anything else: the
// record's commands go to the device when it is the one the record names
// (with the user told, and offered to try again what fails); a record of
// another device is kept and the user told where to restore it. False when
// something is left switched off.
struct CrashRestoreSetup {
    QString recordPath;
    int slot = 0;
    std::string uniqueId;
    std::function<bool(const ProcessCommand&)> send = Unwired{"CrashRestoreSetup::send"};
    std::function<bool()> canRetry = Unwired{"CrashRestoreSetup::canRetry"};
    // Tells the user (information, or the failure with its question).
    std::function<void(const QString& text)> inform = Unwired{"CrashRestoreSetup::inform"};
    std::function<bool(const QString& failed, bool offerRetry)> reportRestoreFailure =
        Unwired{"CrashRestoreSetup::reportRestoreFailure"};
};
bool RestoreAfterCrash(const CrashRestoreSetup& setup);

} // namespace olvo::wizard
