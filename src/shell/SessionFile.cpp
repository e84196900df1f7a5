#include "shell/SessionFile.h"

#include "platform/BlockCodecObject.h"

namespace olvo {

namespace {

void WriteEncodedBlock(LeWriter& w, const QByteArray& block, int16_t sizeMark)
{
    const QByteArray encoded = BlockCodecObject::Encode(block);
    w.I16(static_cast<int16_t>(encoded.size() - 1));
    w.I16(sizeMark);
    w.Bytes(encoded);
}

// The block must hold exactly sizeMark + 1 bytes once decoded.
QByteArray ReadEncodedBlock(LeReader& r, int16_t sizeMark)
{
    const int16_t highest = r.I16();
    const int16_t mark = r.I16();
    if (!r.Ok() || mark != sizeMark || highest != sizeMark) {
        r.Fail();
        return {};
    }
    const QByteArray decoded = BlockCodecObject::Decode(r.Bytes(highest + 1));
    if (decoded.size() != sizeMark + 1) {
        r.Fail();
        return {};
    }
    return decoded;
}

} // namespace

QByteArray WriteSessionContent(const SessionContent& content)
{
    LeWriter w;
    w.I16(kSessionFormat);
    for (const SessionDeviceBlock& d : content.devices) {
        WriteDeviceRecord(w, d.record);
        QByteArray image = d.image.left(kImageBlockSize);
        image.append(QByteArray(kImageBlockSize - image.size(), '\0'));
        WriteEncodedBlock(w, image, kImageSizeMark);
        WriteWorkRecord(w, d.work);
        WriteExternalResponses(w, d.external);
        for (const std::vector<float>& curve : d.curves) {
            WriteFloatArray(w, curve);
        }
    }
    for (const SessionGroupBlock& g : content.groups) {
        WriteGroupRecord(w, g.record);
        w.I32(g.windowTop);
        w.I32(g.windowLeft);
    }
    const QByteArray reserved(kReservedBlockSize, '\0');
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        WriteEncodedBlock(w, reserved, kReservedSizeMark);
    }
    return w.Data();
}

bool HasSessionFormat(const QByteArray& bytes)
{
    LeReader r(bytes);
    return r.I16() == kSessionFormat && r.Ok();
}

SessionRead ReadSessionContent(const QByteArray& bytes)
{
    if (!HasSessionFormat(bytes)) {
        return {std::nullopt, SessionReadError::WrongFormat};
    }
    LeReader r(bytes);
    r.I16();
    SessionContent content;
    for (SessionDeviceBlock& d : content.devices) {
        d.record = ReadDeviceRecord(r);
        d.image = ReadEncodedBlock(r, kImageSizeMark);
        d.work = ReadWorkRecord(r);
        d.external = ReadExternalResponses(r);
        for (std::vector<float>& curve : d.curves) {
            curve = ReadFloatArray(r);
        }
        if (!r.Ok()) {
            return {std::nullopt, SessionReadError::Damaged};
        }
    }
    for (SessionGroupBlock& g : content.groups) {
        g.record = ReadGroupRecord(r);
        g.windowTop = r.I32();
        g.windowLeft = r.I32();
    }
    for (int slot = 1; slot <= kMaxDevices && r.Ok(); ++slot) {
        ReadEncodedBlock(r, kReservedSizeMark);
    }
    if (!r.Ok()) {
        return {std::nullopt, SessionReadError::Damaged};
    }
    return {std::move(content), SessionReadError::None};
}

QByteArray WriteLanguageIndex(int16_t languageIndex)
{
    LeWriter w;
    w.I16(languageIndex);
    return w.Data();
}

int16_t ReadLanguageIndex(const QByteArray& bytes)
{
    LeReader r(bytes);
    const int16_t v = r.I16();
    return r.Ok() ? v : 0;
}

QByteArray WriteViewFile(const std::array<OverviewViewState, kDeviceSlots>& views)
{
    LeWriter w;
    for (const OverviewViewState& v : views) {
        for (int16_t word : v) {
            w.I16(word);
        }
    }
    return w.Data();
}

std::optional<std::array<OverviewViewState, kDeviceSlots>> ReadViewFile(const QByteArray& bytes)
{
    LeReader r(bytes);
    std::array<OverviewViewState, kDeviceSlots> views{};
    for (OverviewViewState& v : views) {
        for (int16_t& word : v) {
            word = r.I16();
        }
    }
    if (!r.Ok()) {
        return std::nullopt;
    }
    return views;
}

} // namespace olvo
