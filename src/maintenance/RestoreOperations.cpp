/*
 * Runs each restore as one sequence. OpenFile loads and checks the backup and starts progress. The
 * operation then reads the device's own settings where it needs them, merges, writes blocks
 * through a DeviceTransfer, and only then replaces the session's images with what was written.
 * Every failed step goes through Fail, which ends the open transfer, names the step and closes
 * progress; the other exits close progress through Finish or OpenFile. CloneDevice writes
 * settings, the current program and FIRs, then hands its step count to WriteStoredPrograms, which
 * the all-programs restore also uses from step 0.
 */
#include "maintenance/RestoreOperations.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "device/CommonHelpers.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace olvo {

namespace {

// The totals given to run.hooks.progress. Each operation reports its own numbered steps up to
// these.
constexpr int kCloneSteps = 38;
constexpr int kSystemSteps = 2;
constexpr int kCurrentSteps = 4;
constexpr int kAllProgramsSteps = 38;
constexpr int kNetworkSteps = 2;

using SettingsBytes = std::array<uint8_t, kSettingsSize>;
using ByteRange = std::pair<int, int>;  // first and last byte

// What the device keeps of its own settings: its identity and firmware, its
// network, its program number and group bits, the bytes it uses itself;
// a system-data restore also its passwords and GUI lock, and byte 59.
constexpr ByteRange kSystemKeeps[] = {{0, 2}, {19, 37}, {39, 45}, {49, 55}, {59, 59}, {91, 91}, {95, 98}};
// Unlike the system restore, a clone takes bytes 40..45, 49..55 and 59 from the file. Passwords
// the file leaves all zero are put back afterwards by KeepOwnPasswordsLeftOut.
constexpr ByteRange kCloneKeeps[] = {{0, 2}, {19, 37}, {39, 39}, {91, 91}, {95, 98}};

const char* const kTitle = "StrRESTORE";
const char* const kStopped = "StrRestoreStoppedAt";

// Progress starts at 0 of `steps`, except when steps is 0, as for the protected-program scan. The
// file is checked against the slot's model code. On a read error the error's message is shown,
// progress is closed and null is returned. Only the current program's protected mark is taken
// here; the stored programs' marks wait for TakeProgramMarks.
std::unique_ptr<BackupFile> OpenFile(RestoreRun& run, int steps)
{
    if (steps > 0) {
        run.hooks.progress(0, steps);
    }
    BackupReadResult read = LoadBackupFile(run.path, run.session->Device(run.slot).ModelCode);
    if (!read.file) {
        ShowMessage(Text(BackupReadErrorKey(read.error)), Text(kTitle), MessageIcon::Exclamation);
        run.hooks.progressDone();
        return nullptr;
    }
    run.fileProtected.current = read.file->currentProtected;
    return std::move(read.file);
}

void TakeProgramMarks(RestoreRun& run, const BackupFile& file)
{
    for (int s = 0; s < kBackupPrograms; ++s) {
        run.fileProtected.stored[static_cast<size_t>(s)] = file.programs[static_cast<size_t>(s)].protectedMark;
    }
}

// `transfer` is null when the failing step ran outside a transfer, as for a designed output FIR.
RestoreResult Fail(RestoreRun& run, DeviceTransfer* transfer, const QString& step)
{
    if (transfer) {
        transfer->End();
    }
    ShowStepFailure(kStopped, step, kTitle);
    run.hooks.progressDone();
    return RestoreResult::Failed;
}

RestoreResult Finish(RestoreRun& run, RestoreResult result)
{
    run.hooks.progressDone();
    return result;
}

// Copies every FIR tap of one channel from the file's work record into the record that will be
// written and put into the image.
void CopyTaps(const DeviceWorkRecord& from, DeviceWorkRecord& to, int channel)
{
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        to.FirTap(t, channel) = from.FirTap(t, channel);
    }
}

// The file's settings with the device's own bytes put back where it keeps them.
DeviceSettings Merge(const DeviceSettings& file, const SettingsBytes& own, std::span<const ByteRange> keeps)
{
    // `last` is inclusive, hence the +1. With the range {19, 37}, the device's bytes 19..37
    // replace the file's; every byte outside the ranges comes from the file.
    DeviceSettings merged = file;
    for (const auto& [first, last] : keeps) {
        std::copy(own.begin() + first, own.begin() + last + 1, merged.bytes.begin() + first);
    }
    return merged;
}

// The file's RS-485 id stays out when it would cut the device's own bus
// link, or clash with another device of the project on the bus.
void KeepOwnBusId(RestoreRun& run, DeviceSettings& merged, const SettingsBytes& own)
{
    const int at = SettingsOffset(SettingsFieldId::BusId);
    const DeviceSession& session = *run.session;
    // Equal ids need no check. Otherwise the device's id is put back when the device itself is
    // linked over RS-485 or the project already uses the file's id, and that is listed in skipped.
    if (merged[at] == own[static_cast<size_t>(at)]) {
        return;
    }
    if (session.Device(run.slot).Link == LinkType::Rs485 || session.Devices().IsRs485IdUsed(merged[at])) {
        merged[at] = own[static_cast<size_t>(at)];
        run.skipped << Text("StrRs485IdKept");
    }
}

// A password the file leaves out (a backup made without the administrator)
// does not wipe the device's own.
void KeepOwnPasswordsLeftOut(DeviceSettings& merged, const SettingsBytes& own)
{
    for (SettingsFieldId id : {SettingsFieldId::AdminPassword, SettingsFieldId::UserPassword}) {
        const int at = SettingsOffset(id);
        const auto first = merged.bytes.begin() + at;
        // A password counts as left out only when every byte of it is zero; one that is partly
        // filled is taken from the file as it stands.
        if (std::all_of(first, first + SettingsWidth(id), [](uint8_t b) { return b == 0; })) {
            std::copy_n(own.begin() + at, SettingsWidth(id), first);
        }
    }
}

// The settings as the image keeps them (the device's own byte stays out).
DeviceSettings ImageSettings(DeviceSettings settings)
{
    // The byte is zeroed only in the copy kept as the image; the merged bytes sent to the device
    // keep the value they had.
    settings[kSettingsForcedByte] = 0;
    return settings;
}

// Writes the parameter image, then each FIR channel's taps, then the used mark at the slot's
// start, so the mark follows the data. The first block the device refuses returns false.
bool WriteStoredProgram(DeviceTransfer& transfer, int s, const BackupProgram& program, const std::vector<int>& channels)
{
    if (!transfer.WriteBlock(ProgramSlotAddress(s), program.image)) {
        return false;
    }
    for (int c : channels) {
        if (!transfer.WriteBlock(ProgramSlotFirAddress(s, c), ChannelFirBytes(program.work, c))) {
            return false;
        }
    }
    const uint8_t used[] = {kProgramSlotUsed};
    // The name and flag come back from the device, so the list shows what it holds.
    return transfer.WriteBlock(ProgramSlotStart(s), used) && transfer.ReadProgramSlotName(s);
}

enum class SlotRule { All, UnlockedUnlessAdmin };

// Stored programs 0..31 from the file, progress from `firstStep` on.
RestoreResult WriteStoredPrograms(RestoreRun& run, const BackupFile& file, SlotRule rule, int firstStep, int steps)
{
    DeviceSession& session = *run.session;
    const std::vector<int> channels = FirChannels(session, run.slot);
    DeviceTransfer transfer = session.BeginTransfer(run.slot, kFromFile);
    for (int s = 0; s < kBackupPrograms; ++s) {
        const BackupProgram& program = file.programs[static_cast<size_t>(s)];
        // A slot counts as locked only under UnlockedUnlessAdmin, when the device flags it 1 and
        // the admin flag is 0. A clone (SlotRule::All) writes such slots too.
        const bool locked = rule == SlotRule::UnlockedUnlessAdmin &&
                            session.Work(run.slot).ProgramSlotFlags[static_cast<size_t>(s)] == 1 &&
                            session.Work(run.slot).AdminFlag == 0;
        // The protected mark is tested first, so a slot that is both protected and locked is
        // listed once, without the locked note.
        if (program.protectedMark) {
            run.skipped << StoredProgramLabel(s);
        } else if (locked) {
            run.skipped << StoredProgramLabel(s) + QStringLiteral(" (") + Text("StrLockedProgram") + QStringLiteral(")");
        } else if (!WriteStoredProgram(transfer, s, program, channels)) {
            return Fail(run, &transfer, StoredProgramStep(s));
        }
        // A protected program of the all-programs restore counts no step.
        if (!program.protectedMark || rule == SlotRule::All) {
            // In a clone that did its five steps first, slot 0 is reported as step 6.
            run.hooks.progress(firstStep + s + 1, steps);
        }
        // An abort is checked after every slot. It ends the transfer and returns Aborted; slots
        // already written stay on the device.
        if (!run.hooks.keepGoing()) {
            transfer.End();
            return Finish(run, RestoreResult::Aborted);
        }
    }
    transfer.End();
    return Finish(run, RestoreResult::Done);
}

} // namespace

NetworkSettings NetworkOf(const DeviceSettings& settings)
{
    NetworkSettings network{};
    // Copies settings bytes 25..37 into the 13-byte network array, so index 0 is the LAN mode.
    std::copy_n(settings.bytes.begin() + kNetworkFirst, kNetworkBytes, network.begin());
    return network;
}

bool NetworkSettingsValid(const NetworkSettings& network)
{
    const uint8_t mode = network[0];
    if (mode > 1) {
        return false;
    }
    if (mode == 1) {
        return true;  // DHCP: the static address is kept but not used
    }
    const auto hostAddress = [&network](int first) {
        const uint8_t a = network[static_cast<size_t>(first)];
        const uint8_t d = network[static_cast<size_t>(first + 3)];
        return a >= 1 && a <= 223 && d >= 1 && d <= 254;
    };
    return hostAddress(1) && hostAddress(9);
}

RequestResult SendNetworkSettings(DeviceSession& session, int slot, const NetworkSettings& network, bool maskAndGateway,
                                  bool withAddress)
{
    // Both map a settings field to its place in the network array by subtracting kNetworkFirst
    // from the field's settings offset.
    const auto at = [&network](SettingsFieldId id, int k) {
        return network[static_cast<size_t>(SettingsOffset(id) - kNetworkFirst + k)];
    };
    const auto part = [&](SettingsFieldId id) {
        return std::span<const uint8_t>(network.data() + SettingsOffset(id) - kNetworkFirst,
                                        static_cast<size_t>(SettingsWidth(id)));
    };
    struct Send {
        uint8_t command;
        DeviceParams params;
        std::vector<SettingsFieldId> fields;
    };
    std::vector<Send> sends;
    // Mask and gateway go before the address. The address command carries the LAN mode as its
    // fifth parameter, so those two fields enter the image together.
    if (maskAndGateway) {
        const auto four = [&](SettingsFieldId id) {
            return DeviceParams{at(id, 0), at(id, 1), at(id, 2), at(id, 3), 0, 0, 0, 0};
        };
        sends.push_back({kCmdSetSubnetMask, four(SettingsFieldId::SubnetMask), {SettingsFieldId::SubnetMask}});
        sends.push_back({kCmdSetGateway, four(SettingsFieldId::Gateway), {SettingsFieldId::Gateway}});
    }
    if (withAddress) {
        const SettingsFieldId ip = SettingsFieldId::IpAddress;
        sends.push_back({kCmdSetIpAddress,
                         DeviceParams{at(ip, 0), at(ip, 1), at(ip, 2), at(ip, 3), at(SettingsFieldId::LanMode, 0), 0, 0, 0},
                         {SettingsFieldId::IpAddress, SettingsFieldId::LanMode}});
    }
    // Each command gets its own transfer, ended before the result is checked. A part goes into the
    // image (ImageOnly) only after the device took it, so a failure leaves the later parts both
    // unsent and out of the image.
    for (const Send& send : sends) {
        DeviceTransfer transfer = session.BeginTransfer(slot);
        const bool sent = transfer.Command(send.command, send.params);
        transfer.End();
        if (!sent) {
            ShowStepFailure(kStopped, NetworkStep(), kTitle);
            return RequestResult::Failed;
        }
        for (SettingsFieldId id : send.fields) {
            session.SetSettingsField(slot, id, 0, part(id), WriteMode::ImageOnly);
        }
    }
    return RequestResult::Ok;
}

bool CheckBackupPrograms(RestoreRun& run)
{
    // Zero steps: the scan starts no progress. It fails when the file is unreadable or the user
    // declines to leave its protected programs out.
    const std::unique_ptr<BackupFile> file = OpenFile(run, 0);
    if (!file) {
        return false;
    }
    TakeProgramMarks(run, *file);
    return AskAboutProtectedPrograms(run.fileProtected, "Strcantberestored", kTitle);
}

RestoreResult RestoreSystemData(RestoreRun& run)
{
    const std::unique_ptr<BackupFile> file = OpenFile(run, kSystemSteps);
    if (!file) {
        return RestoreResult::Refused;
    }
    DeviceSession& session = *run.session;
    DeviceTransfer transfer = session.BeginTransfer(run.slot, kFromFile);
    SettingsBytes own{};
    // The device's settings are read from the device itself, so the kept ranges hold what it has
    // now.
    if (!transfer.ReadBlock(kSettingsAddress, own)) {
        return Fail(run, &transfer, SettingsStep());
    }
    DeviceSettings merged = Merge(file->Settings(), own, kSystemKeeps);
    KeepOwnBusId(run, merged, own);
    run.hooks.progress(1, kSystemSteps);
    if (!transfer.WriteBlock(kSettingsAddress, merged.bytes)) {
        return Fail(run, &transfer, SettingsStep());
    }
    transfer.End();
    // The image takes the merged settings only after the device took them, with the forced byte
    // zeroed.
    session.ReplaceImages(run.slot, kFromFile, ImageSet{.settings = ImageSettings(merged)});
    run.hooks.progress(2, kSystemSteps);
    return Finish(run, run.hooks.keepGoing() ? RestoreResult::Done : RestoreResult::Aborted);
}

RestoreResult RestoreActualProgram(RestoreRun& run)
{
    const std::unique_ptr<BackupFile> file = OpenFile(run, kCurrentSteps);
    if (!file) {
        return RestoreResult::Refused;
    }
    // A protected current program is listed as skipped and nothing is sent; the run still counts
    // as Done.
    if (file->currentProtected) {
        run.skipped << CurrentProgramLabel();
        return Finish(run, RestoreResult::Done);
    }
    DeviceSession& session = *run.session;
    const int slot = run.slot;
    const ParameterImage image = file->CurrentProgram();
    ParameterRecord record = session.Parameters(slot);
    // The file's program is unpacked into a copy of the session's record, so the crossover modes
    // tested below are the file's.
    UnpackParameterImage(image.data(), record);
    // The session's own work record is changed only by ReplaceImages, after every block was
    // written.
    auto work = std::make_unique<DeviceWorkRecord>(session.Work(slot));
    const std::vector<int> channels = FirChannels(session, slot);
    for (int c : channels) {
        CopyTaps(file->work, *work, c);
    }

    DeviceTransfer transfer = session.BeginTransfer(slot, kFromFile);
    if (!transfer.WriteBlock(kProgramAddress, image)) {
        return Fail(run, &transfer, CurrentProgramStep());
    }
    run.hooks.progress(1, kCurrentSteps);
    // An output in crossover mode 1 has its FIR built from its parameters;
    // every other channel takes the file's taps.
    std::vector<int> designed;
    for (int c : channels) {
        if (IsOutput(c) && record.Elem(param::OutputXoverMode, c - kFirstOutputChannel) == 1) {
            designed.push_back(c);
        } else if (!transfer.WriteBlock(ChannelFirAddress(c), ChannelFirBytes(*work, c))) {
            return Fail(run, &transfer, ChannelFirStep(c));
        }
        // Step 2 is reported once the channel numbered input count minus one is handled.
        if (c == session.Devices().GetInputCount(slot) - 1) {
            run.hooks.progress(2, kCurrentSteps);
        }
    }
    transfer.End();
    // The images are replaced before the designed outputs are handled, so the session already
    // holds the file's parameters and taps when the design step runs.
    session.ReplaceImages(slot, kFromFile, ImageSet{.parameters = record, .work = std::move(*work)});
    for (int c : designed) {
        const FirUploadResult built = session.DesignOutputFir(slot, c, OutputFirKind::Zul, run.designers);
        // A failed design still counts as sent when writing the channel's FIR from the session
        // succeeds. Any other result stops the restore with no transfer open.
        const bool sent = built == FirUploadResult::Sent ||
                          (built == FirUploadResult::DesignFailed && session.WriteChannelFir(slot, c) == RequestResult::Ok);
        if (!sent) {
            return Fail(run, nullptr, ChannelFirStep(c));
        }
    }
    run.hooks.progress(3, kCurrentSteps);
    DeviceTransfer written = session.BeginTransfer(slot, kFromFile);
    // The program-written command is sent in a new transfer, after every designed FIR.
    if (!written.Command(kCmdProgramWritten)) {
        return Fail(run, &written, CurrentProgramStep());
    }
    written.End();
    run.hooks.progress(4, kCurrentSteps);
    return Finish(run, RestoreResult::Done);
}

RestoreResult RestoreAllPrograms(RestoreRun& run)
{
    const std::unique_ptr<BackupFile> file = OpenFile(run, kAllProgramsSteps);
    if (!file) {
        return RestoreResult::Refused;
    }
    TakeProgramMarks(run, *file);
    return WriteStoredPrograms(run, *file, SlotRule::UnlockedUnlessAdmin, 0, kAllProgramsSteps);
}

RestoreResult RestoreNetworkData(RestoreRun& run)
{
    const std::unique_ptr<BackupFile> file = OpenFile(run, kNetworkSteps);
    if (!file) {
        return RestoreResult::Refused;
    }
    // Only the file's network bytes are used, and nothing is sent unless they pass the check.
    const NetworkSettings network = NetworkOf(file->Settings());
    if (!NetworkSettingsValid(network)) {
        ShowMessage(Text("StrBackupNetworkInvalid"), Text(kTitle), MessageIcon::Exclamation);
        return Finish(run, RestoreResult::Refused);
    }
    // Both the mask and gateway and the address with mode are sent; a failure was already shown to
    // the user by SendNetworkSettings.
    if (SendNetworkSettings(*run.session, run.slot, network, true, true) != RequestResult::Ok) {
        return Finish(run, RestoreResult::Failed);
    }
    run.hooks.progress(1, kNetworkSteps);
    return Finish(run, run.hooks.keepGoing() ? RestoreResult::Done : RestoreResult::Aborted);
}

RestoreResult CloneDevice(RestoreRun& run)
{
    const std::unique_ptr<BackupFile> file = OpenFile(run, kCloneSteps);
    if (!file) {
        return RestoreResult::Refused;
    }
    TakeProgramMarks(run, *file);
    DeviceSession& session = *run.session;
    const int slot = run.slot;
    int step = 0;
    // Here step stays 0, so the stored programs are counted from the first step.
    if (file->currentProtected) {
        // Neither the settings nor the current program of such a file are written.
        run.skipped << CurrentProgramLabel();
    } else {
        DeviceTransfer transfer = session.BeginTransfer(slot, kFromFile);
        SettingsBytes own{};
        if (!transfer.ReadBlock(kSettingsAddress, own)) {
            return Fail(run, &transfer, SettingsStep());
        }
        DeviceSettings merged = Merge(file->Settings(), own, kCloneKeeps);
        KeepOwnPasswordsLeftOut(merged, own);
        KeepOwnBusId(run, merged, own);
        if (!transfer.WriteBlock(kSettingsAddress, merged.bytes)) {
            return Fail(run, &transfer, SettingsStep());
        }
        run.hooks.progress(++step, kCloneSteps);

        const ParameterImage image = file->CurrentProgram();
        ParameterRecord record = session.Parameters(slot);
        UnpackParameterImage(image.data(), record);
        if (!transfer.WriteBlock(kProgramAddress, image)) {
            return Fail(run, &transfer, CurrentProgramStep());
        }
        run.hooks.progress(++step, kCloneSteps);
        auto work = std::make_unique<DeviceWorkRecord>(session.Work(slot));
        bool inputsDone = false;
        // Step 3 is reported at the first output channel, which marks the inputs done. With no
        // output channel it is never reported.
        for (int c : FirChannels(session, slot)) {
            if (IsOutput(c) && !inputsDone) {
                inputsDone = true;
                run.hooks.progress(++step, kCloneSteps);
            }
            // Unlike RestoreActualProgram, a clone writes the file's taps for every channel,
            // outputs in crossover mode 1 included.
            CopyTaps(file->work, *work, c);
            if (!transfer.WriteBlock(ChannelFirAddress(c), ChannelFirBytes(*work, c))) {
                return Fail(run, &transfer, ChannelFirStep(c));
            }
        }
        run.hooks.progress(++step, kCloneSteps);
        if (!transfer.Command(kCmdProgramWritten)) {
            return Fail(run, &transfer, CurrentProgramStep());
        }
        run.hooks.progress(++step, kCloneSteps);
        transfer.End();
        session.ReplaceImages(slot, kFromFile,
                              ImageSet{.settings = ImageSettings(merged), .parameters = record, .work = std::move(*work)});
        // The file's network is only kept for the caller. The settings write kept the device's own
        // bytes 19..37, and the network bytes 25..37 lie within them.
        run.clonedNetwork = NetworkOf(file->Settings());
    }
    // SlotRule::All: locked slots are written too, and protected ones are left out but still
    // counted as steps.
    return WriteStoredPrograms(run, *file, SlotRule::All, step, kCloneSteps);
}

} // namespace olvo
