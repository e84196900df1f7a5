#pragma once
// The checks and the record filling of the add-device dialog, without the
// dialog: which models can be added by hand, the first free RS-485 id, the
// per-link duplicate checks and the address text of the new device.

#include "device/DeviceTable.h"

#include <QString>

#include <array>
#include <optional>
#include <string>

namespace olvo {

// Only these two models can be entered by hand.
constexpr int kAddableModels[] = {2, 4};
// The model that has no USB port.
constexpr int kModelWithoutUsb = 2;

// Lowest id 1..32 no present RS-485 device uses; 0 when all are used.
int FirstFreeRs485Id(const DeviceTable& devices);
// "ID = 05", or "NONE" for id 0.
QString Rs485IdCaption(int id);

struct AddDeviceRequest {
    int model = 0;
    LinkType link = LinkType::Usb;
    int rs485Id = 0;
    std::array<QString, 4> ipBoxes;
};

struct AddDeviceCheck {
    // Empty when the device may be added; otherwise the language key of the
    // refusal and, for a refused address, text to append to it.
    QString refusalKey;
    QString refusalSuffix;
    // The boxes rewritten as their numbers ("010" -> "10") up to the first bad one.
    std::array<QString, 4> ipBoxes;
    std::string addressText;
    int16_t rs485Id = 0;

    bool Accepted() const { return refusalKey.isEmpty(); }
};

AddDeviceCheck CheckAddDevice(const DeviceTable& devices, const AddDeviceRequest& request);

// The slot gets a hand-entered device: present, not connected, no unique id,
// no cell yet, the model's name.
void FillAddedDevice(DeviceTable& devices, int slot, const AddDeviceRequest& request, const AddDeviceCheck& check);

} // namespace olvo
