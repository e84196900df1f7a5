/*
 * Runs one batch of device reads, writes and commands for a single slot and publishes the combined
 * outcome once, at the end. Each operation goes through Step, which folds its success into ok_.
 * Once one step fails, every later call returns false without contacting the device. The read
 * methods snapshot the slot's parameter or work record before their first read and set flags for
 * each kind of data fetched. End, called directly or by the destructor, records the result and
 * raises notifications from those snapshots and flags.
 */
#include "session/DeviceSession.h"

#include "device/DeviceMemory.h"

#include <algorithm>

namespace olvo {

DeviceTransfer::DeviceTransfer(DeviceSession& session, int slot, ImageSource source)
    : session_(&session), slot_(slot), source_(source)
{
}

DeviceTransfer::~DeviceTransfer()
{
    // End runs only once here, so a transfer the caller never ended still gets its result
    // recorded.
    if (!ended_) {
        End();
    }
}

bool DeviceTransfer::Step(bool done)
{
    // ok_ stays false once any step fails, while done is returned unchanged so the caller still
    // sees this step's own outcome.
    ok_ = ok_ && done;
    return done;
}

bool DeviceTransfer::ReadBlock(uint32_t address, std::span<uint8_t> out)
{
    return ok_ && Step(session_->Memory().ReadDeviceBlock(slot_, address, out));
}

bool DeviceTransfer::WriteBlock(uint32_t address, std::span<const uint8_t> data)
{
    if (!ok_) {
        return false;
    }
    // lastCommand_ is set before the write, so End reports the write command even when the write
    // fails.
    lastCommand_ = kCmdWriteMemory;
    return Step(session_->Memory().WriteDeviceBlock(slot_, address, data));
}

bool DeviceTransfer::ReadParameterRecord()
{
    if (!ok_) {
        return false;
    }
    // The snapshot is taken only before the first parameter read, so End compares against the
    // record as it stood before the whole transfer, not before the latest read.
    if (!parametersBefore_) {
        parametersBefore_ = session_->Parameters(slot_);
    }
    if (!Step(session_->Memory().ReadParameterRecord(slot_, kOwnRecord))) {
        return false;
    }
    kinds_ |= kImageParameters;
    return true;
}

bool DeviceTransfer::ReadChannelFir(int channel)
{
    if (!ok_) {
        return false;
    }
    if (!workBefore_) {
        workBefore_ = session_->Work(slot_);
    }
    if (!Step(session_->Memory().ReadChannelFir(slot_, channel))) {
        return false;
    }
    // One bit per channel, e.g. channel 5 sets 0x20; workBefore_ was filled just above, which the
    // FIR loop in End relies on.
    firsRead_ = static_cast<uint16_t>(firsRead_ | (1u << channel));
    return true;
}

bool DeviceTransfer::ReadProgramSlotName(int program)
{
    if (!ok_ || !Step(session_->Memory().ReadProgramSlotName(slot_, program))) {
        return false;
    }
    slotNamesRead_ = true;
    return true;
}

std::optional<ParameterRecord> DeviceTransfer::ReadProgramSlot(int program)
{
    if (!ok_ || !Step(session_->Memory().ReadProgramSlot(slot_, program))) {
        return std::nullopt;
    }
    return session_->images_.SpareParameters();
}

std::optional<std::array<uint8_t, 8>> DeviceTransfer::ReadProgramSlotLock(int program)
{
    if (!ok_ || !Step(session_->Memory().ReadProgramSlotLock(slot_, program))) {
        return std::nullopt;
    }
    const LinkHub& hub = session_->hub_;
    std::array<uint8_t, 8> lock{};
    std::copy(hub.SlotPasswordRead.begin(), hub.SlotPasswordRead.end(), lock.begin());
    // Password bytes fill from index 0 and mask bytes from index 6; any bytes neither copy reaches
    // stay zero.
    std::copy(hub.SlotLockMaskRead.begin(), hub.SlotLockMaskRead.end(), lock.begin() + 6);
    return lock;
}

bool DeviceTransfer::Command(uint8_t command, const DeviceParams& params)
{
    if (!ok_) {
        return false;
    }
    lastCommand_ = command;
    // Succeeds only when the transaction returns 0 and the device is still marked Active
    // afterwards.
    return Step(session_->Requester().DeviceTransaction(slot_, command, params) == 0 &&
                session_->Device(slot_).Active);
}

RequestResult DeviceTransfer::End()
{
    // A second End neither records nor notifies again; it only reports the stored outcome.
    if (ended_) {
        return ok_ ? RequestResult::Ok : RequestResult::Failed;
    }
    ended_ = true;
    DeviceSession& session = *session_;
    // batch lives until End returns, spanning every notification below.
    const ChangeBatch batch(session);
    const RequestResult result = session.Record(ok_ ? RequestResult::Ok : RequestResult::Failed);
    if (kinds_ != 0) {
        emit session.ImageReplaced(slot_, kinds_, source_);
    }
    if (parametersBefore_ || workBefore_) {
        session.NoteImageChanges(slot_, parametersBefore_ ? *parametersBefore_ : session.Parameters(slot_),
                                 workBefore_ ? *workBefore_ : session.Work(slot_));
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        if (((firsRead_ >> c) & 1u) == 0) {
            continue;
        }
        // A FIR read back as the work record held it changed nothing (a
        // recall between programs that share their FIRs): no new response.
        bool changed = false;
        for (int t = 0; t < kFirTapsPerChannel && !changed; ++t) {
            // workBefore_ is always set here, because a bit in firsRead_ is only set after
            // ReadChannelFir has taken that snapshot.
            changed = session.Work(slot_).FirTap(t, c) != workBefore_->FirTap(t, c);
        }
        if (changed) {
            session.RecomputeFirResponse(slot_, c);
            session.NoteChannel(slot_, c, kChannelFir | kChannelEq);
        }
    }
    if (slotNamesRead_) {
        emit session.ProgramSlotsChanged(slot_);
    }
    // Within this code, lastCommand_ is set only by WriteBlock and Command; the emitted code comes
    // from the recorded result.
    if (lastCommand_ >= 0) {
        emit session.CommandSent(slot_, lastCommand_, CodeOf(result));
    }
    return result;
}

} // namespace olvo
