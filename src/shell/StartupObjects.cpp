#include "shell/StartupObjects.h"

#include "platform/DiscoveryObject.h"
#include "platform/LanLink.h"
#include "platform/SystemDataFile.h"
#include "platform/WizardServer.h"

namespace olvo {

PlatformStartupObjects::PlatformStartupObjects(QObject* owner, LanLink& lan) : owner_(owner), lan_(lan) {}

int PlatformStartupObjects::StartWizardServer(int clients)
{
    server_ = new WizardServer(owner_);
    return server_->Start(clients);
}

int PlatformStartupObjects::InitLanLink(int slotCount)
{
    return lan_.Initialize(slotCount);
}

int PlatformStartupObjects::LoadSystemData(const QString& path)
{
    return LoadSystemDataFile(path).data ? 0 : -1;
}

void PlatformStartupObjects::CreateDiscovery()
{
    discovery_ = new DiscoveryObject(owner_);
}

void PlatformStartupObjects::StopDiscovery()
{
    if (discovery_ != nullptr) {
        discovery_->Stop();
    }
}

} // namespace olvo
