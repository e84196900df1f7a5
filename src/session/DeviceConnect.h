#pragma once
// Taking up the link with one device and transferring it whole: open the
// link, identify, check model and identity, then write the program's image
// into the device or read the device into the image. It runs without
// windows: the two questions it may have to ask go to the caller's answers.
// The windows hear of a connected device through the session: its images as
// replaced, its connection as changed.
//
// A transfer counts as done only when every exchange of it went through; a
// failed read leaves the device's image as it was before the connect, and a
// failed connect leaves the device off line.

#include "common/Hook.h"
#include "device/DeviceSettings.h"
#include "device/ParameterRecord.h"

#include <array>
#include <cstdint>
#include <functional>

namespace olvo {

class DeviceSession;

enum class ConnectDirection { WriteImage = 0, ReadDevice = 1 };

// What a connect came to.
enum class ConnectCode : int {
    Ok = 0,
    UsbInUse = 1,
    NotFoundSerial = 2,
    LanOpenFailed = 3,
    ModelMismatch = 4,
    Declined = 5,
    TransferFailed = 6,  // an exchange of the whole-device transfer failed
};

constexpr int kLanConnectTimeoutMs = 200;

// Settings bytes the whole-device write takes from the image; the others
// stay as the device holds them.
void MergeImageSettings(const DeviceSettings& image, DeviceSettings& device);
// The recall-mode bits of the image decide which program bytes the device keeps.
void ApplyRecallMode(uint8_t recallBits, const ParameterRecord& device, ParameterRecord& image);

// The caller's answers to the connect's questions.
struct ConnectQuestions {
    // The device that answered has another unique id than the one the table
    // knows (its USB port already let go): go on with it?
    std::function<bool(int slot)> continueWithOtherDevice = Unwired{"ConnectQuestions::continueWithOtherDevice"};
    // The device's settings are locked and cannot take the image: read the
    // device instead?
    std::function<bool(int slot)> readLockedDevice = Unwired{"ConnectQuestions::readLockedDevice"};
};

struct ConnectOutcome {
    bool connected = false;    // connected now (or on line already)
    bool transferred = false;  // a connect took place (false: the device was on line already)
    ConnectCode code = ConnectCode::Ok;
    bool readFailed = false;   // the read of the device failed; its image was put back
};

class DeviceConnect {
public:
    explicit DeviceConnect(DeviceSession& session) : session_(session) {}

    // Connects a present device that is off line and transfers it whole. A
    // device not present, or on line already, is left as it is (connected).
    ConnectOutcome Connect(int slot, ConnectDirection direction, const ConnectQuestions& questions);

private:
    bool OpenLink(int slot, ConnectOutcome& outcome);
    bool WritePath(int slot, const ConnectQuestions& questions, ConnectOutcome& outcome);
    bool ReadPath(int slot, ConnectOutcome& outcome);
    // The whole-device write; true only when every exchange went through.
    bool WriteWholeDevice(int slot);
    // The link handshake, then the link is let go; the device is inactive.
    void ReleaseLink(int slot);

    DeviceSession& session_;
};

} // namespace olvo
