#include "wizard/state/WizardLinkRequester.h"

#include "wizard/state/LinkClient.h"

#include <algorithm>

namespace olvo::wizard {

namespace {
constexpr int kDeviceAnswerStart = 8;
}

int WizardLinkRequester::DeviceTransaction(int /*slot*/, uint8_t command, const DeviceParams& params)
{
    // The main program serves only the device the wizard was started for.
    if (link_.ForwardDeviceCommand(command, params, payload_) != 0) {
        return -1;
    }
    const QByteArray& answer = link_.LinkReply();
    const qsizetype n = std::min<qsizetype>(answer.size() - kDeviceAnswerStart, kReplyBufferSize);
    for (qsizetype i = 0; i < n; ++i) {
        reply_[static_cast<size_t>(i)] = static_cast<uint8_t>(answer[kDeviceAnswerStart + i]);
    }
    return 0;
}

} // namespace olvo::wizard
