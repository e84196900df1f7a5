#pragma once
// Keeping a device's work record in step with its program record (FIR and
// channel names, the flat FIR), resetting a device's whole image to factory
// values, reading a stored program's FIR, and reading a device completely when
// it has been connected, with its group membership brought in step with the
// program's groups.

#include "device/CommonHelpers.h"
#include "device/DeviceImages.h"
#include "device/DeviceMemory.h"

#include <cstdint>
#include <string>

namespace olvo {

class DeviceRequester;
class LinkHub;
struct ProgramSettings;

constexpr int32_t kUnitFirTap = 2097152;  // 2^21: a flat FIR's first tap
constexpr int kFactoryPresetSlots = 32;

// What the operations change outside the device records: curves, overlays,
// the overview and the editor's FIR-name labels. Only the device session
// implements it (windows listen to the session's signals instead); every
// member does nothing by default.
class DeviceViews : public FirResponseSink {
public:
    void UpdateChannelFirResponse(int, int) override {}
    // Both FIR response curves of the channel to 0.
    virtual void ClearFirResponseCurves(int /*slot*/, int /*channel*/) {}
    // The channel's overlay words and text, and its two imported-measurement curves.
    virtual void ClearResponseOverlay(int /*slot*/, int /*channel*/) {}
    virtual void ClearOverviewRecord(int /*slot*/) {}
};

// The program's groups as the connect-time synchronisation reads and writes
// them; member index m = slot * 4 + input. Only GroupMembership implements
// it, and the device session owns that one and signals what it changes.
class GroupSyncState {
public:
    virtual ~GroupSyncState() = default;
    virtual bool GroupInUse(int group) const = 0;
    virtual bool IsMember(int group, int member) const = 0;
    virtual uint8_t GainHigh(int group) const = 0;
    virtual uint8_t GainLow(int group) const = 0;
    // The member has been brought in step with the device.
    virtual void ClearPending(int group, int member) = 0;
    // GroupMemberFlag: the input's membership is established.
    virtual bool MembershipEstablished(int member) const = 0;
    virtual void SetMembershipEstablished(int member, bool established) = 0;
    // DeviceGroupBitKept: the device had the input's group bit before.
    virtual void SetGroupBitKept(int member, bool kept) = 0;
    // The group's window (created when missing) rebuilds its strips for the device.
    virtual void RefreshListFrmGroup(int group, int slot) = 0;
};

class WorkRecordOps {
public:
    WorkRecordOps(DeviceRequester& requester, DeviceTable& devices, LinkHub& hub, DeviceImages& images,
                  const ProgramSettings& settings, DeviceViews* views = nullptr, GroupSyncState* groups = nullptr);

    // The channel gets the flat FIR. Nothing is sent.
    void ResetChannelEq(int slot, int channel);
    // Every record of the device to factory values. Nothing is sent.
    void ResetDeviceToFactory(int slot);
    // Reads settings, program, stored-program names and every FIR of the
    // device, sets its firmware text and synchronises its groups. False when a
    // FIR read failed (the version text and groups are then left).
    bool SyncDeviceAfterConnect(int slot);
    // Sets each member input's group bit and group gain on the device.
    void SyncDeviceGroups(int slot);

private:
    DeviceRequester& link_;
    DeviceTable& devices_;
    LinkHub& hub_;
    DeviceImages& images_;
    const ProgramSettings& settings_;
    DeviceViews* views_;
    GroupSyncState* groups_;
    DeviceMemory memory_;
};

} // namespace olvo
