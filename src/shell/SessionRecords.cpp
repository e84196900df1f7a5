#include "shell/SessionRecords.h"

namespace olvo {

namespace {

template <typename Words>
void WriteWords(LeWriter& w, const Words& words)
{
    for (int16_t v : words) {
        w.I16(v);
    }
}

template <typename Words>
void ReadWords(LeReader& r, Words& words)
{
    for (auto& v : words) {
        v = r.I16();
    }
}

template <typename Texts>
void WriteTexts(LeWriter& w, const Texts& texts)
{
    for (const std::string& t : texts) {
        w.Text(t);
    }
}

template <typename Texts>
void ReadTexts(LeReader& r, Texts& texts)
{
    for (auto& t : texts) {
        t = r.Text();
    }
}

// A dynamic array larger than this is not one the program writes.
constexpr int32_t kMaxFloatArray = 1 << 16;

} // namespace

std::vector<int16_t> GroupRecordData::DefaultReserved11()
{
    std::vector<int16_t> v(256 * 12, 0);
    for (int second = 0; second < 4; ++second) {
        for (int first = 0; first < 256; ++first) {
            v[static_cast<size_t>(first + 256 * second)] = 255;
        }
    }
    return v;
}

void WriteDeviceRecord(LeWriter& w, const DeviceRecord& r)
{
    w.Flag(r.Active);
    w.Flag(r.EditorOpen);
    w.I16(r.Rs485Id);
    w.Text(r.IpAddress);
    w.I16(static_cast<int16_t>(r.Link));
    w.I16(r.ModelCode);
    w.Flag(r.Present);
    w.Text(r.Name);
    w.Text(r.UniqueId);
    w.I16(r.TileCell);
    w.I16(r.TileCell2);
    w.I32(r.TileWindow);
    w.I32(r.EditorWindow);
    w.I16(r.ComPort);
    w.I16(r.SpareWord);
}

DeviceRecord ReadDeviceRecord(LeReader& r)
{
    DeviceRecord d;
    d.Active = r.Flag();
    d.EditorOpen = r.Flag();
    d.Rs485Id = r.I16();
    d.IpAddress = r.Text();
    const int16_t link = r.I16();
    d.ModelCode = r.I16();
    d.Present = r.Flag();
    d.Name = r.Text();
    d.UniqueId = r.Text();
    d.TileCell = r.I16();
    d.TileCell2 = r.I16();
    d.TileWindow = r.I32();
    d.EditorWindow = r.I32();
    d.ComPort = r.I16();
    d.SpareWord = r.I16();
    // Values that later index tables must be ones the program can write.
    const auto cellOk = [](int16_t c) { return (c >= 0 && c < 36) || c == kNoSlot; };
    if (link < 0 || link > 2 || d.ModelCode < 0 || d.ModelCode > 36 || !cellOk(d.TileCell) ||
        !cellOk(d.TileCell2) || d.Rs485Id < 0 || d.ComPort < 0) {
        r.Fail();
    }
    d.Link = static_cast<LinkType>(link >= 0 && link <= 2 ? link : 2);
    return d;
}

void WriteWorkRecord(LeWriter& w, const WorkRecordData& d)
{
    WriteWords(w, d.channelLinkFlags);
    WriteWords(w, d.channelCursorWords);
    WriteWords(w, d.inputEqWords);
    w.I16(d.reserved0);
    w.I16(d.adminFlag);
    WriteWords(w, d.reserved1);
    w.I16(d.delayUnitWord);
    WriteTexts(w, d.programSlotNames);
    WriteWords(w, d.programSlotFlags);
    WriteTexts(w, d.firNames);
    WriteTexts(w, d.channelNames);
    for (size_t i = 0; i < 6144; ++i) {
        w.U32(i < d.firTaps.size() ? d.firTaps[i] : 0);
    }
    WriteWords(w, d.channelReloadFlags);
    WriteWords(w, d.outputMarkFlags);
    for (uint8_t b : d.reserved2) {
        w.U8(b);
    }
}

WorkRecordData ReadWorkRecord(LeReader& r)
{
    WorkRecordData d;
    ReadWords(r, d.channelLinkFlags);
    ReadWords(r, d.channelCursorWords);
    ReadWords(r, d.inputEqWords);
    d.reserved0 = r.I16();
    d.adminFlag = r.I16();
    ReadWords(r, d.reserved1);
    d.delayUnitWord = r.I16();
    ReadTexts(r, d.programSlotNames);
    ReadWords(r, d.programSlotFlags);
    ReadTexts(r, d.firNames);
    ReadTexts(r, d.channelNames);
    for (uint32_t& tap : d.firTaps) {
        tap = r.U32();
    }
    ReadWords(r, d.channelReloadFlags);
    ReadWords(r, d.outputMarkFlags);
    for (uint8_t& b : d.reserved2) {
        b = r.U8();
    }
    return d;
}

void WriteExternalResponses(LeWriter& w, const ExternalResponseData& d)
{
    WriteWords(w, d.values);
    WriteTexts(w, d.names);
}

ExternalResponseData ReadExternalResponses(LeReader& r)
{
    ExternalResponseData d;
    ReadWords(r, d.values);
    ReadTexts(r, d.names);
    return d;
}

void WriteFloatArray(LeWriter& w, const std::vector<float>& values)
{
    if (values.empty()) {
        w.I16(0);
        return;
    }
    w.I16(1);
    w.I32(static_cast<int32_t>(values.size()));
    w.I32(0);
    for (float v : values) {
        w.F32(v);
    }
}

std::vector<float> ReadFloatArray(LeReader& r)
{
    const int16_t dims = r.I16();
    if (dims == 0) {
        return {};
    }
    const int32_t count = r.I32();
    const int32_t lower = r.I32();
    if (dims != 1 || count < 0 || count > kMaxFloatArray || lower != 0 || r.Remaining() < 4LL * count) {
        r.Fail();
        return {};
    }
    std::vector<float> values(static_cast<size_t>(count));
    for (float& v : values) {
        v = r.F32();
    }
    return values;
}

void WriteGroupRecord(LeWriter& w, const GroupRecordData& g)
{
    w.Text(g.name);
    w.I16(g.used);
    w.I16(g.windowState);
    w.I32(g.windowHandle);
    w.I32(g.windowSpare);
    for (uint8_t b : g.parameters) {
        w.U8(b);
    }
    WriteWords(w, g.memberTable);
    WriteWords(w, g.members);
    WriteWords(w, g.reserved9);
    w.I16(g.reserved10);
    WriteWords(w, g.reserved11);
    WriteWords(w, g.memberStates);
    w.I16(g.reserved13);
}

GroupRecordData ReadGroupRecord(LeReader& r)
{
    GroupRecordData g;
    g.name = r.Text();
    g.used = r.I16();
    g.windowState = r.I16();
    g.windowHandle = r.I32();
    g.windowSpare = r.I32();
    for (uint8_t& b : g.parameters) {
        b = r.U8();
    }
    ReadWords(r, g.memberTable);
    ReadWords(r, g.members);
    ReadWords(r, g.reserved9);
    g.reserved10 = r.I16();
    ReadWords(r, g.reserved11);
    ReadWords(r, g.memberStates);
    g.reserved13 = r.I16();
    return g;
}

} // namespace olvo
