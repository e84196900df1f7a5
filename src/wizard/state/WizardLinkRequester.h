#pragma once
// The request routine of the wizard's device session: the wizard never
// reaches a device itself, so every device command goes through the main
// program, wrapped in link request 13. A command counts as done when the
// main program answered it; the device's own answer (bytes 8.. of the link
// answer) becomes the reply.

#include "device/DeviceRequester.h"

namespace olvo::wizard {

class LinkClient;

class WizardLinkRequester final : public DeviceRequester {
public:
    explicit WizardLinkRequester(LinkClient& link) : link_(link) {}

    int DeviceTransaction(int slot, uint8_t command, const DeviceParams& params) override;
    PayloadBuffer& Payload() override { return payload_; }
    const ReplyBuffer& Reply() const override { return reply_; }

private:
    LinkClient& link_;
    PayloadBuffer payload_{};
    ReplyBuffer reply_{};
};

} // namespace olvo::wizard
