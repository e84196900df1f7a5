#pragma once
// The program's configurable values with their defaults, read from
// "Settings.ini" in the program folder when it exists. A missing, unknown or
// malformed value keeps its default.

#include <QMap>
#include <QString>

#include <cstdint>
#include <string>

namespace olvo {

struct ProgramSettings {
    // The passwords a device gets with its factory settings: six ASCII digits.
    std::string factoryAdminPassword = kDefaultFactoryAdminPassword;
    std::string factoryUserPassword = kDefaultFactoryUserPassword;

    // The devices' TCP port on the LAN.
    uint16_t deviceTcpPort = kDefaultDeviceTcpPort;
    // n of "COMn" -> the system's serial port ("/dev/ttyUSB0"); empty: the
    // system's serial ports in order, COM1 the first.
    QMap<int, QString> serialPorts;

    // LAN discovery: where the broadcast goes (address and the devices'
    // port) and the port announcements arrive on (0: any free port).
    QString discoveryBroadcastAddress = QStringLiteral("255.255.255.255");
    uint16_t discoveryDevicePort = kDefaultDeviceTcpPort;
    uint16_t discoveryListenPort = 0;

    // [Audio] LoopbackDevice=1: the wizard lists its loopback test device
    // (a loudspeaker and room it simulates) among the sound cards.
    bool audioLoopbackDevice = false;

    static constexpr uint16_t kDefaultDeviceTcpPort = 1001;
    static constexpr const char* kDefaultFactoryAdminPassword = "111111";
    static constexpr const char* kDefaultFactoryUserPassword = "000000";
};

constexpr const char* kProgramSettingsFile = "Settings.ini";

// Reads programFolder/Settings.ini; the defaults when there is none.
ProgramSettings LoadProgramSettings(const QString& programFolder);
// Six ASCII digits, as a device stores a password.
bool IsValidFactoryPassword(const QString& text);

} // namespace olvo
