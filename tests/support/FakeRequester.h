#pragma once
// The one fake request routine of the logic tests: records every request and
// answers as the test says. A failing slot is taken off line as the real
// routine does, every other active slot gets the reply set for it; an
// inactive slot is refused without sending, as the real routine does.

#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"

#include <map>
#include <set>
#include <vector>

namespace olvo::test {

struct Request {
    int slot;
    uint8_t command;
    DeviceParams params;
    uint8_t payload0;
};

class FakeRequester : public DeviceRequester {
public:
    explicit FakeRequester(DeviceTable& devices) : devices_(&devices) {}
    // For a session that is given the fake at its construction: the table
    // follows with Attach (support/SessionTestAccess.h).
    FakeRequester() = default;
    void Attach(DeviceTable& devices) { devices_ = &devices; }

    std::vector<Request> requests;
    std::set<int> failing;
    std::map<int, ReplyBuffer> replies;
    bool suspended = false;  // as the suspend flags: everything refused

    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override
    {
        if (suspended || !(*devices_)[slot].Active) {
            return 0;  // refused without sending; the reply buffer keeps the last reply
        }
        requests.push_back({slot, command, params, payload_[0]});
        if (failing.count(slot) != 0) {
            (*devices_)[slot].Active = false;
            return -1;
        }
        const auto it = replies.find(slot);
        reply_ = it != replies.end() ? it->second : ReplyBuffer{};
        return 0;
    }
    PayloadBuffer& Payload() override { return payload_; }
    const ReplyBuffer& Reply() const override { return reply_; }
    bool Refuses(int slot) const override { return suspended || !(*devices_)[slot].Active; }
    bool SendSuspended() const override { return suspended; }
    // A probe: the reply set for the slot, of probeLength bytes (the whole
    // reply, or a device's short acknowledgement); a failing slot answers
    // nothing and stays on line.
    int probeLength = 5;
    int ProbeTransaction(int slot, uint8_t command, const DeviceParams& params) override
    {
        if (Refuses(slot)) {
            return 0;
        }
        requests.push_back({slot, command, params, payload_[0]});
        if (failing.count(slot) != 0) {
            return -1;
        }
        const auto it = replies.find(slot);
        reply_ = it != replies.end() ? it->second : ReplyBuffer{};
        return probeLength;
    }

    std::vector<int> SlotsSent(uint8_t command) const
    {
        std::vector<int> sent;
        for (const Request& r : requests) {
            if (r.command == command) {
                sent.push_back(r.slot);
            }
        }
        return sent;
    }

private:
    DeviceTable* devices_ = nullptr;
    PayloadBuffer payload_{};
    ReplyBuffer reply_{};
};

} // namespace olvo::test
