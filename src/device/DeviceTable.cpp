/*
 * Keeps one DeviceRecord per slot, writes and reads records field by field for the project's
 * files, maps model codes to input and output counts, and answers the table queries for free
 * slots, used bus ids, open ports and active RS-485 devices. Records are reached through
 * operator[], whose at() throws for slots outside 0..32; the query loops differ in whether they
 * include slot 0 and whether they require Active.
 */
#include "device/DeviceTable.h"

#include "device/RecordStream.h"

namespace olvo {

namespace {
struct ModelCapability {
    int inputs;
    int outputs;
};

// Codes 0..4 and their twins 32..36.
constexpr ModelCapability kModels[] = {{2, 4}, {4, 4}, {2, 6}, {3, 6}, {4, 8}};

// Code 33 is the twin of code 1 and gives 4 inputs and 4 outputs; codes 5..31 and above 36 give
// nullptr, which the count functions turn into 0.
const ModelCapability* FindModel(int code)
{
    if (code >= 0 && code <= 4) {
        return &kModels[code];
    }
    if (code >= 32 && code <= 36) {
        return &kModels[code - 32];
    }
    return nullptr;
}
} // namespace

namespace {
// True goes out as -1, the files' flag form.
int16_t Flag(bool on) { return on ? -1 : 0; }

// Any nonzero value reads as true; when the read fails v stays 0, so the flag is false and the
// result reports the failure.
bool ReadFlag(RecordReader& in, bool& flag)
{
    int16_t v = 0;
    const bool ok = in.I16(v);
    flag = v != 0;
    return ok;
}
} // namespace

// The member order here must match ReadDeviceRecord step for step, or every later field of a file
// is read from the wrong bytes.
void WriteDeviceRecord(const DeviceRecord& r, RecordWriter& out)
{
    out.I16(Flag(r.Active));
    out.I16(Flag(r.EditorOpen));
    out.I16(r.Rs485Id);
    out.Text(r.IpAddress);
    out.I16(static_cast<int16_t>(r.Link));
    out.I16(r.ModelCode);
    out.I16(Flag(r.Present));
    out.Text(r.Name);
    out.Text(r.UniqueId);
    out.I16(r.TileCell);
    out.I16(r.TileCell2);
    out.I32(r.TileWindow);
    out.I32(r.EditorWindow);
    out.I16(r.ComPort);
    out.I16(r.SpareWord);
}

std::optional<DeviceRecord> ReadDeviceRecord(RecordReader& in)
{
    // Each read runs even after an earlier one failed; the single Ok() check at the end decides.
    DeviceRecord r;
    int16_t link = 0;
    ReadFlag(in, r.Active);
    ReadFlag(in, r.EditorOpen);
    in.I16(r.Rs485Id);
    in.Text(r.IpAddress);
    in.I16(link);
    // The stored number is cast as is; TitleLinkText gives empty text for a value outside the
    // three links.
    r.Link = static_cast<LinkType>(link);
    in.I16(r.ModelCode);
    ReadFlag(in, r.Present);
    in.Text(r.Name);
    in.Text(r.UniqueId);
    in.I16(r.TileCell);
    in.I16(r.TileCell2);
    in.I32(r.TileWindow);
    in.I32(r.EditorWindow);
    in.I16(r.ComPort);
    in.I16(r.SpareWord);
    if (!in.Ok()) {
        return std::nullopt;
    }
    return r;
}

std::string TitleLinkText(const DeviceRecord& record)
{
    switch (record.Link) {
    case LinkType::Usb: return "USB";
    case LinkType::Rs485: return record.IpAddress;
    case LinkType::Lan: return "IP:" + record.IpAddress;
    }
    return {};
}

int InputCountForModel(int modelCode)
{
    const ModelCapability* m = FindModel(modelCode);
    return m ? m->inputs : 0;
}

int OutputCountForModel(int modelCode)
{
    const ModelCapability* m = FindModel(modelCode);
    return m ? m->outputs : 0;
}

DeviceTable::DeviceTable()
{
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        ClearDeviceRecord(slot);
    }
}

int DeviceTable::GetInputCount(int slot) const { return InputCountForModel((*this)[slot].ModelCode); }
int DeviceTable::GetOutputCount(int slot) const { return OutputCountForModel((*this)[slot].ModelCode); }

void DeviceTable::ClearDeviceRecord(int slot)
{
    DeviceRecord& r = (*this)[slot];
    // Only SpareWord survives the reset; every other member returns to DeviceRecord's defaults.
    const int16_t spare = r.SpareWord;
    r = DeviceRecord{};
    r.SpareWord = spare;
}

int DeviceTable::FirstFreeDeviceSlot() const
{
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (!(*this)[slot].Present) {
            return slot;
        }
    }
    return kNoSlot;
}

bool DeviceTable::IsRs485IdUsed(int id) const
{
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const DeviceRecord& r = (*this)[slot];
        // Unlike CountRs485Devices, a present but inactive device still holds its id.
        if (r.Present && r.Link == LinkType::Rs485 && r.Rs485Id == id) {
            return true;
        }
    }
    return false;
}

int DeviceTable::PortOfLink(LinkType link) const
{
    // Slot 0 is scanned too, and a later matching slot overwrites an earlier port.
    int port = 0;
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        const DeviceRecord& r = (*this)[slot];
        if (r.Present && r.Active && r.Link == link) {
            port = r.ComPort;
        }
    }
    return port;
}

int DeviceTable::GetRs485Port() const { return PortOfLink(LinkType::Rs485); }
int DeviceTable::GetUsbPort() const { return PortOfLink(LinkType::Usb); }

int DeviceTable::CountRs485Devices() const
{
    int count = 0;
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const DeviceRecord& r = (*this)[slot];
        if (r.Present && r.Active && r.Link == LinkType::Rs485) {
            ++count;
        }
    }
    return count;
}

} // namespace olvo
