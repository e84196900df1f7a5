#pragma once
// Taking up the link with one device and transferring it whole: open the
// link, identify, check model and identity, then write the program's image
// into the device or read the device into the image. The connect dialog
// drives it; it runs without windows (questions go through the message
// boxes). Everything goes through the device session, which tells the
// windows: a connected device's images as replaced, its connection as
// changed.
//
// A transfer counts as done only when every exchange of it went through; a
// failed read leaves the device's image as it was before the connect.

#include "device/DeviceSettings.h"
#include "device/ParameterRecord.h"

#include <QString>

#include <array>
#include <cstdint>

namespace olvo {

class ProcessorContext;

enum class ConnectDirection { WriteImage = 0, ReadDevice = 1 };

// ConnectResult codes.
enum class ConnectCode : int {
    Ok = 0,
    UsbInUse = 1,
    NotFoundSerial = 2,
    LanOpenFailed = 3,
    ModelMismatch = 4,
    Declined = 5,
    TransferFailed = 6,  // an exchange of the whole-device transfer failed
};

// The message key of a code in single-device mode; empty for none.
QString ConnectMessageKey(ConnectCode code);

constexpr int kLanConnectTimeoutMs = 200;

// Settings bytes the whole-device write takes from the image; the others
// stay as the device holds them.
void MergeImageSettings(const DeviceSettings& image, DeviceSettings& device);
// The recall-mode bits of the image decide which program bytes the device keeps.
void ApplyRecallMode(uint8_t recallBits, const ParameterRecord& device, ParameterRecord& image);

class DeviceConnector {
public:
    explicit DeviceConnector(ProcessorContext& context);

    // True when the device is connected and transferred (or was active already).
    bool SendConnectDevice(int slot, ConnectDirection direction);
    ConnectCode Result() const { return result_; }

    // The whole-device write; true only when every exchange went through.
    bool writeAllParameter(int slot);
    void StoreParameterOfTheGroup(int slot);
    // The device's values of every locked function group into the image
    // (from what the last read of the device's program left in readParameters).
    void LoadLockedParamFromDevice(int slot);
    // The link handshake, then the link is let go; the device is inactive.
    void ReleaseLink(int slot);

    DeviceSettings readSettings;
    ParameterRecord readParameters;

private:
    bool OpenLink(int slot);
    bool WritePath(int slot);
    bool ReadPath(int slot);
    int Transact(int slot, uint8_t command, const std::array<uint8_t, 8>& params);

    ProcessorContext& context_;
    ConnectCode result_ = ConnectCode::Ok;
};

} // namespace olvo
