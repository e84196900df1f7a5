#pragma once
// What a test may do to a device session that no window may: reach its
// owners to arrange a state (a device present, an image byte, a link flag)
// without a request or a signal, and reach its request routine and
// transfers directly. Only tests and benchmarks include this.

#include "device/DeviceMemory.h"
#include "device/DeviceTransaction.h"
#include "session/DeviceSession.h"
#include "support/FakeRequester.h"

namespace olvo::test {

class SessionTestAccess {
public:
    explicit SessionTestAccess(DeviceSession& session) : session_(session) {}

    DeviceTable& Devices() const { return session_.devices_; }
    DeviceImages& Images() const { return session_.images_; }
    LinkHub& Links() const { return session_.hub_; }
    ResponseCurves& Curves() const { return session_.curves_->Curves(); }
    StatusColumn& Status(int slot) const { return session_.status_.at(static_cast<size_t>(slot)); }
    // The session's own request routine over its links.
    DeviceLink& Link() const { return *session_.link_; }
    GroupMembership& Groups() const { return *session_.groups_; }
    // The routine the session sends through, failures signalled.
    DeviceRequester& Requester() const { return session_.Requester(); }
    DeviceMemory Memory() const { return DeviceMemory(session_.Requester(), session_.devices_, session_.hub_, session_.images_); }
    void RecordResult(RequestResult result) const { session_.Record(result); }

private:
    DeviceSession& session_;
};

inline SessionTestAccess Access(DeviceSession& session) { return SessionTestAccess(session); }

// The fake follows the session's device table (its Active flags).
inline void Attach(FakeRequester& fake, DeviceSession& session) { fake.Attach(Access(session).Devices()); }

} // namespace olvo::test
