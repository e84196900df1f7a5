#pragma once
// The project's devices: one record per slot 1..32 (slot 0 never holds a
// device but is a valid index), with the model capabilities and the small
// queries over the table that the request routine and the search rely on.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace olvo {

class RecordReader;
class RecordWriter;

constexpr int kMaxDevices = 32;
constexpr int kDeviceSlots = kMaxDevices + 1;
constexpr int kNoSlot = 255;          // "none" as the callers and files expect it
constexpr int kNoHandle = 255;
constexpr int kNoEditorChannel = 12;  // the editor shows no channel of the device (session/ViewState.h)
constexpr int kMaxInputs = 4;
constexpr int kMaxOutputs = 8;
constexpr int kMaxChannels = kMaxInputs + kMaxOutputs;
constexpr int kFirstOutputChannel = 4;

enum class LinkType : int16_t { Usb = 0, Rs485 = 1, Lan = 2 };

struct DeviceRecord {
    bool Active = false;
    bool EditorOpen = false;
    int16_t Rs485Id = 0;
    std::string IpAddress;   // the link text of the tile: IP, "USB" or "RS-485 ID=nn"
    LinkType Link = LinkType::Lan;
    int16_t ModelCode = 0;
    bool Present = false;
    std::string Name;
    std::string UniqueId;    // two upper-case hex digits per byte
    int16_t TileCell = kNoSlot;
    int16_t TileCell2 = kNoSlot;
    int32_t TileWindow = kNoHandle;
    int32_t EditorWindow = kNoHandle;
    int16_t ComPort = 0;     // n of "COMn"; 0 = no port
    int16_t SpareWord = 0;   // stored in program files beside the model code
};

// The record as session, project and hand-off files hold it: every member in
// the order above, flags as 16-bit -1/0, texts with their byte count.
void WriteDeviceRecord(const DeviceRecord& record, RecordWriter& out);
// Nothing when the data end early; the reader is then no longer Ok().
std::optional<DeviceRecord> ReadDeviceRecord(RecordReader& in);

// The link as the windows' titles name it: "USB", the RS-485 address text
// as it stands, "IP:" and the address; empty for another link type.
std::string TitleLinkText(const DeviceRecord& record);

// Inputs and outputs of a model code; 0 for codes without capabilities.
int InputCountForModel(int modelCode);
int OutputCountForModel(int modelCode);

class DeviceTable {
public:
    DeviceTable();

    DeviceRecord& operator[](int slot) { return records_.at(static_cast<size_t>(slot)); }
    const DeviceRecord& operator[](int slot) const { return records_.at(static_cast<size_t>(slot)); }

    int GetInputCount(int slot) const;
    int GetOutputCount(int slot) const;

    // Back to the defaults of a free slot; SpareWord keeps its value.
    void ClearDeviceRecord(int slot);
    // Lowest free slot 1..32, or kNoSlot when all are in use.
    int FirstFreeDeviceSlot() const;
    bool IsRs485IdUsed(int id) const;
    // The COM port of a present, active device on that link (slots 0..32, last
    // match wins); 0 when there is none.
    int GetRs485Port() const;
    int GetUsbPort() const;
    // Present, active RS-485 devices in slots 1..32.
    int CountRs485Devices() const;

private:
    int PortOfLink(LinkType link) const;

    std::array<DeviceRecord, kDeviceSlots> records_{};
};

} // namespace olvo
