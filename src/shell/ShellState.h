#pragma once
// The main program's shell state: the busy words that keep the timers and
// the announce handling quiet, the wizard client table, the device status
// table, the pop-up menu owner and the start values the main window's load
// sets. Owned by ProcessorContext.

#include "device/CommonHelpers.h"
#include "device/DeviceTable.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace olvo {

constexpr int kWizardClients = 33;
constexpr uint32_t kEditorOpenColour = 0x00FF00;  // &HBBGGRR


struct ShellState {
    // The busy words that keep the timers and the announce handling quiet
    // are the link hub's (PollHoldFlag, ConnectBusyFlag, DialogBusyFlag).
    bool identifyHeld = false;
    bool wizardLinked = false;
    bool windowsLocked = false;
    bool fatalStart = false;

    // Set by the splash window.
    int screenDpi = 96;
    double screenScale = 1.0;
    QString buildText;
    QString versionText;
    QString aeqFolder;
    QString handOffPath;
    QString wizardProgramPath;

    QString lastPath;
    uint32_t editedTileColour = kEditorOpenColour;
    std::array<int16_t, 8> searchIpRange{192, 168, 0, 1, 192, 168, 0, 253};
    std::array<int16_t, 2> searchIdRange{1, 10};
    int16_t defaultAddLinkType = 2;
    std::array<bool, kDeviceSlots> deviceUsageLocked{};
    std::array<int16_t, kDeviceSlots> latencyViewSide{};

    int wizardServerPort = 0;
    // The device slot and channel the linked wizard serves (0 and 0 when none).
    int16_t wizardDevice = 0;
    int16_t wizardChannel = 0;
    std::array<int16_t, kWizardClients> wizardClientLinked{};
    std::array<double, kWizardClients> wizardClientLastCommand{};

    int16_t menuOwner = 0;
    int16_t plotWindowState = 0;

    StringPairList disconnectedLanIds;
    StringPairList removedLanIds;
};

} // namespace olvo
