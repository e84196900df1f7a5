#pragma once
// The request routine as it stands while no device link is built into the
// program: a request to an inactive device is refused (0) as the real routine
// refuses it, any other request fails and takes the device off line.

#include "device/DeviceRequester.h"
#include "device/DeviceTable.h"

namespace olvo {

class UnlinkedRequester : public DeviceRequester {
public:
    explicit UnlinkedRequester(DeviceTable& devices) : devices_(devices) {}

    int DeviceTransaction(int slot, uint8_t /*command*/, const DeviceParams& /*params*/) override
    {
        if (slot < 1 || slot > kMaxDevices || !devices_[slot].Active) {
            return 0;
        }
        devices_[slot].Active = false;
        return -1;
    }
    PayloadBuffer& Payload() override { return payload_; }
    const ReplyBuffer& Reply() const override { return reply_; }

private:
    DeviceTable& devices_;
    PayloadBuffer payload_{};
    ReplyBuffer reply_{};
};

} // namespace olvo
