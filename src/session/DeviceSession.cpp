/*
 * Implements the session's construction and the operations that replace whole images or device
 * records. Forwarder passes each request to the current requester and signals a failure; Views
 * gives the work record operations a way into the session's curves. Whole-image operations first
 * copy the program and work records, then change them under a ChangeBatch, emit ImageReplaced and
 * compare with the copies in NoteImageChanges. This way the per-channel signals come once, when
 * the batch ends.
 */
#include "session/DeviceSession.h"

#include "device/DeviceMemory.h"
#include "device/DeviceNames.h"
#include "device/DeviceTransaction.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "device/WorkRecordOps.h"
#include "session/SessionCurves.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace olvo {

// The request interface of the landed operations: every request goes to the
// session's current requester, and a failed one is signalled.
class DeviceSession::Forwarder final : public DeviceRequester {
public:
    explicit Forwarder(DeviceSession& session) : session_(session) {}
    // Forwards unchanged and emits RequestFailed before returning, so a caller's own change signal
    // always follows the failure signal.
    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override
    {
        const int result = session_.requester_->DeviceTransaction(slot, command, params);
        if (result == -1) {
            emit session_.RequestFailed(slot, command, result);
        }
        return result;
    }
    PayloadBuffer& Payload() override { return session_.requester_->Payload(); }
    const ReplyBuffer& Reply() const override { return session_.requester_->Reply(); }
    bool Refuses(int slot) const override { return session_.requester_->Refuses(slot); }
    bool SendSuspended() const override { return session_.requester_->SendSuspended(); }

private:
    DeviceSession& session_;
};

// What the work record operations change outside the records: the session's
// curves, and the windows through the session's image signals.
class DeviceSession::Views final : public DeviceViews {
public:
    explicit Views(DeviceSession& session) : session_(session) {}
    void UpdateChannelFirResponse(int slot, int channel) override { session_.RecomputeFirResponse(slot, channel); }
    void ClearFirResponseCurves(int slot, int channel) override
    {
        ResponseCurves& curves = session_.curves_->Curves();
        // A channel out of range, or one whose curves are not sized for the plot, is left alone;
        // assign then never creates curves for a channel that holds none.
        if (channel < 0 || channel >= kCurveChannels || !curves.IsChannelSized(slot, channel)) {
            return;
        }
        DeviceCurves& dc = curves.Device(slot);
        dc.FirMagnitude[static_cast<size_t>(channel)].assign(kCurvePoints, 0.0f);
        dc.FirPhase[static_cast<size_t>(channel)].assign(kCurvePoints, 0.0f);
    }

private:
    DeviceSession& session_;
};

// link_ is built from devices_ and hub_, which are declared before it and so already exist.
// requester_ falls back to link_ when the setup gives none. The curve lambdas capture this, so
// they must not outlive the session.
DeviceSession::DeviceSession(const DeviceSessionSetup& setup, QObject* parent)
    : QObject(parent), settings_(*setup.settings), passwords_(setup.passwords), hub_(*setup.settings),
      link_(std::make_unique<DeviceLink>(devices_, hub_)),
      requester_(setup.requester ? setup.requester : link_.get()), curves_(std::make_unique<SessionCurves>(
          images_, [this](int slot) { return Locks(slot); },
          [this](int slot, int channel) { emit ChannelCurvesChanged(slot, channel); }))
{
    // Without a project's table the session owns one, and membership points into it for the
    // session's lifetime.
    GroupTable* table = setup.groups;
    if (!table) {
        ownGroups_ = std::make_unique<GroupTable>();
        table = ownGroups_.get();
    }
    groups_ = std::make_unique<GroupMembership>(*table);
    groups_->membersChanged = [this](int group, int slot) { emit GroupMembersChanged(group, slot); };
    // ops_ takes views_, forwarder_ and groups_ by reference or pointer, so it is made last. Being
    // declared after them, it is also destroyed before them.
    views_ = std::make_unique<Views>(*this);
    forwarder_ = std::make_unique<Forwarder>(*this);
    ops_ = std::make_unique<WorkRecordOps>(*forwarder_, devices_, hub_, images_, settings_, views_.get(), groups_.get());
    // Same-thread direct connections: the session's own handlers run inside each emit, before any
    // later listener. The lambda drops the source argument.
    connect(this, &DeviceSession::ParameterFieldChanged, this, &DeviceSession::OnParameterFieldChanged);
    connect(this, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int) { OnImageReplaced(slot, kinds); });
}

DeviceSession::~DeviceSession() = default;

DeviceRequester& DeviceSession::Requester() { return *forwarder_; }

const ReplyBuffer& DeviceSession::LastReply() const { return requester_->Reply(); }

bool DeviceSession::Refuses(int slot) const { return requester_->Refuses(slot); }

ImageBlock DeviceSession::PackImageBlock(int slot) { return images_.PackImageBlock(slot, kOwnRecord); }

DeviceMemory DeviceSession::Memory() { return DeviceMemory(*forwarder_, devices_, hub_, images_); }

WorkRecordOps& DeviceSession::Ops() { return *ops_; }

RequestResult DeviceSession::Record(RequestResult result)
{
    // The link's status word keeps the routine's own convention.
    hub_.LastRequestStatus = static_cast<int16_t>(CodeOf(result));
    lastResult_ = result;
    return result;
}

uint8_t DeviceSession::ParameterCell(int slot, int field, int row, int col) const
{
    return images_.Parameters(slot).Cell(kParameterFields.at(static_cast<size_t>(field)), row, col);
}

uint8_t DeviceSession::SettingsByte(int slot, SettingsFieldId field, int k) const
{
    return images_.Settings(slot).At(field, k);
}

// Bit n is set when function n is locked; for example, functions 0 and 3 locked give a mask of
// 0x0009.
FunctionLocks DeviceSession::Locks(int slot) const
{
    FunctionLocks locks;
    for (int n = 0; n < 16; ++n) {
        if (IsFunctionLocked(images_, slot, n) == 1) {
            locks.lockedMask = static_cast<uint16_t>(locks.lockedMask | (1u << n));
        }
    }
    // With no passwords supplied, admin access is judged against an empty set.
    static const EnteredPasswords kNone{};
    locks.adminAccess = HasAdminAccess(images_, passwords_ ? *passwords_ : kNone, slot) == 1;
    return locks;
}

// ---- Whole images and devices ----

void DeviceSession::ReplaceImages(int slot, ImageSource source, ImageSet images)
{
    images_.Settings(slot);  // an invalid slot throws before anything changes
    // The batch holds back the per-channel signals until this function returns, after
    // NoteImageChanges has noted them.
    const ChangeBatch batch(*this);
    // Copies, not references: NoteImageChanges compares the new records against these.
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    // kinds collects the records given; settings and work alone give 1 | 4 = 5.
    int kinds = 0;
    if (images.settings) {
        images_.Settings(slot) = *images.settings;
        kinds |= kImageSettings;
    }
    if (images.parameters) {
        images_.Parameters(slot) = *images.parameters;
        kinds |= kImageParameters;
    }
    if (images.work) {
        images_.Work(slot) = std::move(*images.work);
        kinds |= kImageWork;
    }
    emit ImageReplaced(slot, kinds, source);
    NoteImageChanges(slot, before, workBefore);
}

bool DeviceSession::ReadDeviceImages(int slot)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    // The signals are emitted even when the sync failed, since part of the image may already have
    // changed.
    const bool ok = Ops().SyncDeviceAfterConnect(slot);
    emit ImageReplaced(slot, kImageAll, kFromConnect);
    NoteImageChanges(slot, before, workBefore);
    return ok;
}

void DeviceSession::ResetDeviceToFactory(int slot)
{
    const ChangeBatch batch(*this);
    const ParameterRecord before = images_.Parameters(slot);
    const DeviceWorkRecord workBefore = images_.Work(slot);
    Ops().ResetDeviceToFactory(slot);
    emit ImageReplaced(slot, kImageAll, kFromFactory);
    NoteImageChanges(slot, before, workBefore);
}

void DeviceSession::ReplaceDevices(std::span<const StoredDevice> stored, GroupBitsOnLoad groupBits)
{
    // Checked before the batch and before any write, so a wrong count leaves everything as it was.
    if (stored.size() != static_cast<size_t>(kMaxDevices)) {
        throw std::invalid_argument("stored devices");
    }
    const ChangeBatch batch(*this);
    // Indexed by slot number, so entry 0 stays unused; before likewise holds records only for
    // present slots.
    std::array<bool, kDeviceSlots> wasActive{};
    std::vector<std::pair<ParameterRecord, DeviceWorkRecord>> before(kDeviceSlots);
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const StoredDevice& d = stored[static_cast<size_t>(slot - 1)];
        wasActive[static_cast<size_t>(slot)] = devices_[slot].Active;
        // Every slot's record is replaced, present or not; only present slots get images and
        // curves.
        devices_[slot] = d.record;
        if (d.record.Present) {
            before[static_cast<size_t>(slot)] = {images_.Parameters(slot), images_.Work(slot)};
            images_.UnpackImageBlock(d.image, slot, kOwnRecord);
            images_.Work(slot) = d.work;
            // A file never brings an admin session along: both the settings byte and the work flag
            // are zeroed.
            images_.Settings(slot).At(SettingsFieldId::AdminSessionByte) = 0;
            images_.Work(slot).AdminFlag = 0;
            DeviceCurves& curves = curves_->Curves().Device(slot);
            // A curve of another length than the plot's counts as none, and so
            // does one of zeros only, which older files hold for every channel.
            const auto take = [](std::vector<float>& to, const std::vector<float>& from) {
                if (CarriesData(from)) {
                    to = from;
                } else {
                    // Swapping with an empty vector frees the storage as well, leaving the curve
                    // empty as a curve carrying no data.
                    std::vector<float>().swap(to);
                }
            };
            for (size_t c = 0; c < static_cast<size_t>(kCurveChannels); ++c) {
                curves.ExtIrOn[c] = d.responseShown[c];
                take(curves.ExtIrMagnitude[c], d.responseMagnitude[c]);
                take(curves.ExtIrPhase[c], d.responsePhase[c]);
            }
        }
        // Applies to every slot, including those without a present device.
        if (groupBits == GroupBitsOnLoad::Clear) {
            images_.Settings(slot).At(SettingsFieldId::GroupBits) = 0;
        }
    }
    // Every image is complete before the first listener hears of one.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        // wasActive was taken before the record was replaced, so only real changes are signalled.
        if (devices_[slot].Active != wasActive[static_cast<size_t>(slot)]) {
            emit ConnectionChanged(slot, devices_[slot].Active);
        }
        if (devices_[slot].Present) {
            emit ImageReplaced(slot, kImageAll, kFromFile);
            // Filled in the first loop for exactly these slots, since Present there came from the
            // same record.
            const auto& [params, work] = before[static_cast<size_t>(slot)];
            NoteImageChanges(slot, params, work);
        }
    }
}

void DeviceSession::ClearDevice(int slot)
{
    // No batch here: the only signal is DeviceRecordChanged, emitted after the imported responses
    // are dropped.
    devices_.ClearDeviceRecord(slot);
    curves_->Curves().ClearImported(slot);
    emit DeviceRecordChanged(slot);
}

void DeviceSession::SetDeviceRecord(int slot, const DeviceRecord& record)
{
    devices_[slot] = record;
    emit DeviceRecordChanged(slot);
}


void DeviceSession::ForgetFirmwareVersion(int slot)
{
    // at() throws for an out-of-range slot before anything is signalled.
    hub_.FirmwareVersionText.at(static_cast<size_t>(slot)).assign(1, '?');
    emit DeviceRecordChanged(slot);
}

DeviceTransfer DeviceSession::BeginTransfer(int slot, ImageSource source)
{
    images_.Settings(slot);  // an invalid slot throws before anything starts
    // Returned by value even though moves are deleted; C++17 guaranteed copy elision builds it
    // straight in the caller.
    return DeviceTransfer(*this, slot, source);
}

} // namespace olvo
