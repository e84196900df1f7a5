#pragma once
// The communication and analysis objects that the main window's load creates,
// behind one interface so that a test can force each failure.

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

namespace olvo {

class WizardServer;
class DiscoveryObject;
class DspToolObject;
class DeviceSession;

class StartupObjects {
public:
    virtual ~StartupObjects() = default;
    // The listening port for `clients` wizard clients; 0 when it did not start.
    virtual int StartWizardServer(int clients) = 0;
    // The started server, whose events the wizard link takes; none in tests
    // that only watch the start-up.
    virtual WizardServer* StartedWizardServer() const { return nullptr; }
    // The FFT object and the crossover FIR designer (48000 Hz).
    virtual void CreateAnalysisObjects() = 0;
    virtual void CreateSerialLinks() = 0;
    // 0 when the LAN link is ready for `slotCount` device slots.
    virtual int InitLanLink(int slotCount) = 0;
    // Creates the FIR designer (48000 Hz) that loads the system data file;
    // 0 when loaded.
    virtual int LoadSystemData(const QString& path) = 0;
    virtual void InitMaths() = 0;
    virtual void CreateDiscovery() = 0;
    virtual void SendDiscoveryBroadcast() = 0;
    virtual void StopDiscovery() = 0;
};

// The program's own objects.
class PlatformStartupObjects : public StartupObjects {
public:
    // The session's LAN link is made ready by InitLanLink.
    PlatformStartupObjects(QObject* owner, DeviceSession& session);
    // Where the discovery broadcast goes and announcements arrive; read
    // when the discovery object is created.
    void SetDiscoveryTarget(const QString& broadcastAddress, uint16_t devicePort, uint16_t listenPort);
    ~PlatformStartupObjects() override;
    int StartWizardServer(int clients) override;
    WizardServer* StartedWizardServer() const override { return server_; }
    void CreateAnalysisObjects() override;
    void CreateSerialLinks() override {}
    int InitLanLink(int slotCount) override;
    int LoadSystemData(const QString& path) override;
    void InitMaths() override {}
    void CreateDiscovery() override;
    void SendDiscoveryBroadcast() override;
    void StopDiscovery() override;

    WizardServer* Server() const { return server_; }
    // The analysis objects once created: the FFT, the crossover FIR designer
    // and the channel FIR designer (with the system data file's tables).
    DspToolObject* FftAnalyzer() const { return fftAnalyzer_.get(); }
    DspToolObject* XoverFirDesigner() const { return xoverFirDesigner_.get(); }
    DspToolObject* ChannelFirDesigner() const { return sysDataFirDesigner_.get(); }
    DiscoveryObject* Discovery() const { return discovery_; }

private:
    QObject* owner_;
    DeviceSession& session_;
    std::unique_ptr<DspToolObject> fftAnalyzer_;
    std::unique_ptr<DspToolObject> xoverFirDesigner_;
    std::unique_ptr<DspToolObject> sysDataFirDesigner_;
    WizardServer* server_ = nullptr;
    DiscoveryObject* discovery_ = nullptr;
    QString broadcastAddress_ = QStringLiteral("255.255.255.255");
    uint16_t discoveryDevicePort_ = 1001;
    uint16_t discoveryListenPort_ = 0;
};

} // namespace olvo
