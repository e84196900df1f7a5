/*
 * Lists stored programs and runs store and recall through the session. Store writes in order the
 * protect flag and the lock bytes (administrator only), then the blank-padded name, then the store
 * command. If any write is not taken, the name, flag, password and mask are put back in the image
 * from a copy taken before the first write. After the command, the slot's name is read back, the
 * program number goes into the ChangeCounter settings byte (image only) and the editor title is
 * shown again. Recall sends its command in one transfer, reads the whole program back in a second,
 * then has the editor apply it.
 */
#include "programs/ProgramSlots.h"

#include "channel/WholeApply.h"
#include "editor/EditorHost.h"
#include "session/DeviceSession.h"

#include <algorithm>
#include <vector>

namespace olvo {

namespace {

// Copies elements 0..cols-1 of the field as Elem returns them, in order; Store uses it to snapshot
// the fields it may have to put back.
std::vector<uint8_t> FieldBytes(const ParameterRecord& record, const ParamField& field)
{
    std::vector<uint8_t> bytes;
    for (int k = 0; k < field.cols; ++k) {
        bytes.push_back(record.Elem(field, k));
    }
    return bytes;
}

// Eight bytes: the six password codes, then the mask high byte first, so mask 0x0103 ends in 0x01,
// 0x03. This is the same order ReadLockSource reads back as element 0 << 8 | element 1.
std::vector<uint8_t> PasswordAndMask(const PasswordCodes& password, uint16_t mask)
{
    std::vector<uint8_t> bytes(password.begin(), password.end());
    bytes.push_back(static_cast<uint8_t>(mask >> 8));
    bytes.push_back(static_cast<uint8_t>(mask & 0xFF));
    return bytes;
}

} // namespace

// `program` is zero-based and shown one-based, zero-padded to two digits: program 0 gives "01: "
// followed by the slot's name bytes as Latin-1. `at` throws for a number past the names held.
QString ProgramEntryText(const DeviceWorkRecord& work, int program)
{
    const std::string& name = work.ProgramSlotNames.at(static_cast<size_t>(program));
    return QStringLiteral("%1: ").arg(program + 1, 2, 10, QLatin1Char('0')) +
           QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Any number of 32 or more opens on P1, slot 0.
int OpenedProgram(const DeviceSettings& settings)
{
    const int current = ProgramNumber(settings);
    return current < kListedPrograms ? current : 0;
}

// The array starts as all blanks, so a short name is padded and a name longer than 16 is cut. The
// cast keeps only the low byte of each UTF-16 code, so U+0141 is stored as 0x41.
std::array<uint8_t, kProgramNameLength> ProgramNameBytes(const QString& name)
{
    std::array<uint8_t, kProgramNameLength> bytes{};
    bytes.fill(' ');
    for (qsizetype k = 0; k < std::min<qsizetype>(name.size(), kProgramNameLength); ++k) {
        bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(name.at(k).unicode());
    }
    return bytes;
}

// The program's password and mask come from the parameter record, and the administrator password
// and user mask from the settings. Both masks are built high byte first.
LockSource ReadLockSource(const DeviceSession& session, int slot)
{
    LockSource source;
    const ParameterRecord& program = session.Parameters(slot);
    const DeviceSettings& settings = session.Settings(slot);
    for (int k = 0; k < kProgramPasswordLength; ++k) {
        source.programPassword[static_cast<size_t>(k)] = program.Elem(param::ProgramPassword, k);
        source.adminPassword[static_cast<size_t>(k)] = settings.At(SettingsFieldId::AdminPassword, k);
    }
    source.programMask =
        static_cast<uint16_t>(program.Elem(param::ProgramLockMask, 0) << 8 | program.Elem(param::ProgramLockMask, 1));
    source.userMask = static_cast<uint16_t>(settings.At(SettingsFieldId::UserLockMask, 0) << 8 |
                                            settings.At(SettingsFieldId::UserLockMask, 1));
    return source;
}

ProgramSlots::ProgramSlots(DeviceSession& session, EditorHost& editors) : session_(session), editors_(editors) {}

void ProgramSlots::ShowTitle(int slot)
{
    if (FrmEditDevice* editor = editors_.EditorFor(slot)) {
        editor->ShowProgramTitle(slot);
    }
}

ProgramTransfer ProgramSlots::Store(int slot, int program, const QString& name, const std::optional<AdminStore>& admin)
{
    // An off-line device is refused before anything is sent or snapshotted.
    if (session_.Refuses(slot)) {
        return ProgramTransfer::Refused;
    }
    // A request the device did not take: failed, or refused because the
    // device went off line on the way.
    const auto taken = [this, slot](RequestResult result) {
        return result == RequestResult::Ok && session_.Device(slot).Active;
    };
    // A copy, not a reference, so it still holds the old values after the writes below change the
    // image.
    const ParameterRecord before = session_.Parameters(slot);
    // Writes back image only, so nothing is sent: the name, the flag, then password and mask as
    // one span. It returns Failed so each failing step can simply `return restore()`.
    const auto restore = [this, slot, &before] {
        // What the device did not take is not kept either.
        std::vector<uint8_t> lockBytes = FieldBytes(before, param::ProgramPassword);
        for (uint8_t b : FieldBytes(before, param::ProgramLockMask)) {
            lockBytes.push_back(b);
        }
        session_.SetParameterField(slot, param::ProgramName, 0, 0, FieldBytes(before, param::ProgramName),
                                   WriteMode::ImageOnly);
        session_.SetParameterCell(slot, param::ProgramFlag, 0, 0, before.Elem(param::ProgramFlag, 0),
                                  WriteMode::ImageOnly);
        session_.SetParameterSpan(slot, param::ProgramPassword, param::ProgramLockMask, lockBytes, WriteMode::ImageOnly);
        return ProgramTransfer::Failed;
    };

    if (admin) {
        if (!taken(session_.SetParameterCell(slot, param::ProgramFlag, 0, 0, admin->protect))) {
            return restore();
        }
        const std::vector<uint8_t> bytes = PasswordAndMask(admin->locks.password, admin->locks.mask);
        RequestResult written = RequestResult::Ok;
        // With LockWrite::None nothing is sent and `written` stays Ok, so only the protect flag is
        // stored.
        if (admin->locks.write == LockWrite::PasswordAndMask) {
            written = session_.SetParameterSpan(slot, param::ProgramPassword, param::ProgramLockMask, bytes);
        } else if (admin->locks.write == LockWrite::MaskOnly) {
            // Skips the six password bytes, leaving just the two mask bytes.
            written = session_.SetParameterField(slot, param::ProgramLockMask, 0, 0,
                                                 std::span<const uint8_t>(bytes).subspan(kProgramPasswordLength));
        }
        if (!taken(written)) {
            return restore();
        }
    }
    const std::array<uint8_t, kProgramNameLength> padded = ProgramNameBytes(name);
    if (!taken(session_.SetParameterField(slot, param::ProgramName, 0, 0, padded))) {
        return restore();
    }
    DeviceParams params{};
    params[0] = static_cast<uint8_t>(program);
    // The target slot travels in the first command parameter; the name was written to the current
    // program first, so the device copies it along.
    if (!taken(session_.SendCommand(slot, kCmdStoreProgram, params))) {
        // The device's current program has the new name: it keeps it here too.
        return ProgramTransfer::Failed;
    }
    {
        // The slot's name and flag as the device now holds them.
        DeviceTransfer readBack = session_.BeginTransfer(slot);
        // The read-back runs in its own transfer confined to this block, and no result of it is
        // checked.
        readBack.ReadProgramSlotName(program);
    }
    // Image only: the program number is recorded locally and not sent.
    session_.SetSettingsByte(slot, SettingsFieldId::ChangeCounter, 0, static_cast<uint8_t>(program),
                             WriteMode::ImageOnly);
    ShowTitle(slot);
    return ProgramTransfer::Done;
}

ProgramTransfer ProgramSlots::Recall(int slot, int program)
{
    if (session_.Refuses(slot)) {
        return ProgramTransfer::Refused;
    }
    {
        // The recall must end Ok before anything is read; on failure the counter and the title
        // stay as they were.
        DeviceTransfer recall = session_.BeginTransfer(slot);
        DeviceParams params{};
        params[0] = static_cast<uint8_t>(program);
        recall.Command(kCmdRecallProgram, params);
        if (recall.End() != RequestResult::Ok) {
            return ProgramTransfer::Failed;
        }
    }
    // The device runs the program now: what it holds is read back.
    RequestResult read = RequestResult::Ok;
    {
        // Reads the record, then the FIR of each input and each output. Outputs are addressed from
        // kFirstOutputChannel.
        DeviceTransfer transfer = session_.BeginTransfer(slot, kFromRecall);
        transfer.ReadParameterRecord();
        for (int i = 0; i < session_.Devices().GetInputCount(slot); ++i) {
            transfer.ReadChannelFir(i);
        }
        for (int o = 0; o < session_.Devices().GetOutputCount(slot); ++o) {
            transfer.ReadChannelFir(kFirstOutputChannel + o);
        }
        read = transfer.End();
    }
    // The counter, the editor apply and the title follow even when the read-back failed; the read
    // result only chooses Done or Failed.
    session_.SetSettingsByte(slot, SettingsFieldId::ChangeCounter, 0, static_cast<uint8_t>(program),
                             WriteMode::ImageOnly);
    editors_.Apply().ApplyRecalledProgram(slot);
    ShowTitle(slot);
    return read == RequestResult::Ok ? ProgramTransfer::Done : ProgramTransfer::Failed;
}

} // namespace olvo
