#pragma once
// The program's configurable values with their defaults, read from
// "Settings.ini" in the program folder when it exists. A missing, unknown or
// malformed value keeps its default.

#include <QString>

#include <string>

namespace olvo {

struct ProgramSettings {
    // The passwords a device gets with its factory settings: six ASCII digits.
    std::string factoryAdminPassword = kDefaultFactoryAdminPassword;
    std::string factoryUserPassword = kDefaultFactoryUserPassword;

    static constexpr const char* kDefaultFactoryAdminPassword = "111111";
    static constexpr const char* kDefaultFactoryUserPassword = "000000";
};

constexpr const char* kProgramSettingsFile = "Settings.ini";

// Reads programFolder/Settings.ini; the defaults when there is none.
ProgramSettings LoadProgramSettings(const QString& programFolder);
// Six ASCII digits, as a device stores a password.
bool IsValidFactoryPassword(const QString& text);

} // namespace olvo
