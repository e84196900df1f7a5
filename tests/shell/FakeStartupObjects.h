/*
 * Stands in for the start-up objects. Each override appends one short word to a log that the test
 * owns, so a test can compare the exact order of start-up steps. The wizard server, the LAN link
 * and the system data load return the port or result the test set beforehand. The log is held by
 * reference, so it must outlive the fake.
 */
#pragma once
// Start-up objects that log each step and fail where a test says.

#include "shell/StartupObjects.h"

#include <string>
#include <vector>

namespace olvo::test {

class FakeStartupObjects : public StartupObjects {
public:
    explicit FakeStartupObjects(std::vector<std::string>& log) : log_(log) {}
    int port = 40123;
    int lanResult = 0;
    int systemDataResult = 0;
    QString systemDataPath;

    int StartWizardServer(int clients) override
    {
        log_.push_back("server " + std::to_string(clients));
        return port;
    }
    void CreateAnalysisObjects() override { log_.push_back("analysis"); }
    void CreateSerialLinks() override { log_.push_back("serial"); }
    int InitLanLink(int slotCount) override
    {
        log_.push_back("lan " + std::to_string(slotCount));
        return lanResult;
    }
    int LoadSystemData(const QString& path) override
    {
        // Keeps the path it was given so a test can check where system data was looked for.
        systemDataPath = path;
        log_.push_back("sysdata");
        return systemDataResult;
    }
    void InitMaths() override { log_.push_back("maths"); }
    void CreateDiscovery() override { log_.push_back("discovery"); }
    void SendDiscoveryBroadcast() override { log_.push_back("broadcast"); }
    void StopDiscovery() override { log_.push_back("stop discovery"); }

private:
    std::vector<std::string>& log_;
};

} // namespace olvo::test
