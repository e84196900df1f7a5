#include "wizard/state/WizardContext.h"

#include <vector>

namespace olvo::wizard {

WizardContext::WizardContext(const WizardPaths& p, const WizardSettings& s, LinkTransport* transport)
    : paths(p),
      settings(s),
      linkClient(transport != nullptr ? *transport : clientTransport, link),
      session(DeviceSessionSetup{.settings = &programSettings_, .requester = &requester})
{
    client.SetAnswerTimeout(settings.answerTimeoutMs);
    QObject::connect(&client, &WizardClient::ServerCommandReceived, &linkClient, &LinkClient::ServerCommandReceived);
    QObject::connect(&client, &WizardClient::ServerDisconnected, &linkClient, &LinkClient::ServerDisconnected);
    linkClient.readHandOffFile = [this] { return ReadHandOff(); };
    plotShared.rows = &rows;
    WireAeqWorkState(*this);
}

WizardContext::~WizardContext() = default;

bool WizardContext::ReadHandOff()
{
    const std::optional<HandOffContent> content = ReadHandOffFile(paths.handOff);
    if (!content) {
        return false;
    }
    CommitHandOff(*content);
    return true;
}

void WizardContext::CommitHandOff(const HandOffContent& c)
{
    link = LinkValuesOf(c);
    // The session holds the one device the wizard serves, as a file load
    // would put it there; every other slot is empty.
    std::vector<StoredDevice> stored(kMaxDevices);
    StoredDevice& d = stored.at(static_cast<size_t>(c.device - 1));
    d.record = c.record;
    d.record.Present = true;
    d.image = c.image;
    d.work = c.work;
    session.ReplaceDevices(stored, GroupBitsOnLoad::Keep);
}

int WizardContext::ForwardDeviceCommand(uint8_t command, const DeviceParams& params, std::span<const uint8_t> payload)
{
    if (payload.size() > static_cast<size_t>(kPayloadBufferSize)) {
        return -1;
    }
    return CodeOf(payload.empty() ? session.SendCommand(link.device, command, params)
                                  : session.SendLongCommand(link.device, command, payload));
}

UploadSetup WizardContext::Upload(std::function<bool()> confirm)
{
    return UploadSetup{.link = &linkClient,
                       .session = &session,
                       .values = &link,
                       .flags = &upload,
                       .confirmFirReplace = std::move(confirm)};
}

} // namespace olvo::wizard
