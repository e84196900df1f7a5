/*
 * Creates the program's own start-up objects and opens the session's LAN link. It makes three DSP
 * tool objects: the FFT and crossover FIR designer, and a third designer filled from the system
 * data file. The wizard server and discovery object are made with the owner passed to their
 * constructors and kept as plain pointers. SetDiscoveryTarget must run before CreateDiscovery,
 * which reads the target once.
 */
#include "shell/StartupObjects.h"

#include "platform/DiscoveryObject.h"
#include "platform/DspToolObject.h"
#include "platform/LanLink.h"
#include "session/DeviceSession.h"
#include "platform/SystemDataFile.h"
#include "platform/WizardServer.h"

namespace olvo {

constexpr double kDesignerRate = 48000.0;

PlatformStartupObjects::PlatformStartupObjects(QObject* owner, DeviceSession& session)
    : owner_(owner), session_(session)
{
}

PlatformStartupObjects::~PlatformStartupObjects() = default;

void PlatformStartupObjects::CreateAnalysisObjects()
{
    fftAnalyzer_ = std::make_unique<DspToolObject>();
    xoverFirDesigner_ = std::make_unique<DspToolObject>();
    xoverFirDesigner_->SetSampleRateHz(kDesignerRate);
}

int PlatformStartupObjects::StartWizardServer(int clients)
{
    server_ = new WizardServer(owner_);
    return server_->Start(clients);
}

int PlatformStartupObjects::InitLanLink(int slotCount)
{
    return session_.OpenLanLink(slotCount);
}

int PlatformStartupObjects::LoadSystemData(const QString& path)
{
    // The designer is made before the file is read, so ChannelFirDesigner returns an object even
    // when loading then fails with -1.
    sysDataFirDesigner_ = std::make_unique<DspToolObject>();
    sysDataFirDesigner_->SetSampleRateHz(kDesignerRate);
    const SystemDataLoad load = LoadSystemDataFile(path);
    // A file that could not be read yields -1 without touching the designer's tables.
    if (!load.data)
        return -1;
    const QByteArray& payload = load.data->payload;
    // The payload's bytes are passed as a span over the QByteArray; the result is 0 only when the
    // designer accepted them as tables.
    return sysDataFirDesigner_->LoadDesignerTables(std::span(reinterpret_cast<const uint8_t*>(payload.constData()),
                                                             static_cast<size_t>(payload.size())))
               ? 0
               : -1;
}

void PlatformStartupObjects::SetDiscoveryTarget(const QString& broadcastAddress, uint16_t devicePort,
                                                uint16_t listenPort)
{
    broadcastAddress_ = broadcastAddress;
    discoveryDevicePort_ = devicePort;
    discoveryListenPort_ = listenPort;
}

void PlatformStartupObjects::CreateDiscovery()
{
    discovery_ = new DiscoveryObject(owner_, {broadcastAddress_, discoveryDevicePort_, discoveryListenPort_});
    discovery_->Listen();
}

void PlatformStartupObjects::SendDiscoveryBroadcast()
{
    // Before CreateDiscovery there is no object, so a broadcast or stop does nothing.
    if (discovery_ != nullptr) {
        discovery_->Broadcast();
    }
}

void PlatformStartupObjects::StopDiscovery()
{
    if (discovery_ != nullptr) {
        discovery_->Stop();
    }
}

} // namespace olvo
