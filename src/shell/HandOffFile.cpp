#include "shell/HandOffFile.h"

#include "common/AtomicFile.h"
#include "device/ParameterRecord.h"
#include "device/RecordStream.h"
#include "session/DeviceSession.h"
#include "shell/SessionFile.h"
#include "shell/SessionRecords.h"

#include <algorithm>

namespace olvo {

namespace {

constexpr int16_t kHandOffSizeMark = kImageBlockSize - 1;
// The wizard refuses channels above this one.
constexpr int kHandOffMaxChannel = 15;

void ZeroBytes(ImageBlock& block, int at, int count)
{
    std::fill_n(block.begin() + at, count, uint8_t{0});
}

} // namespace

QByteArray EncodeHandOffFile(const HandOffContent& c)
{
    RecordWriter w;
    w.I16(c.device);
    w.I16(c.channel);
    w.U8(c.mark);
    w.I32(c.port);
    w.I32(c.windowHandle);
    WriteDeviceRecord(c.record, w);
    WriteEncodedBlock(w, QByteArray(reinterpret_cast<const char*>(c.image.data()), kImageBlockSize), kHandOffSizeMark);
    WriteWorkRecord(c.work, w);
    w.I16(c.language);
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

std::optional<HandOffContent> DecodeHandOffFile(const QByteArray& bytes)
{
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    HandOffContent c;
    r.I16(c.device);
    r.I16(c.channel);
    r.U8(c.mark);
    r.I32(c.port);
    r.I32(c.windowHandle);
    if (!r.Ok() || c.device < 1 || c.device > kMaxDevices || c.channel < 0 || c.channel > kHandOffMaxChannel ||
        c.mark != 0x90) {
        return std::nullopt;
    }
    std::optional<DeviceRecord> record = ReadDeviceRecord(r);
    if (!record || !DeviceRecordFitsTables(*record)) {
        return std::nullopt;
    }
    c.record = std::move(*record);
    const std::optional<QByteArray> image = ReadEncodedBlock(r, kHandOffSizeMark);
    if (!image) {
        return std::nullopt;
    }
    std::copy(image->begin(), image->end(), c.image.begin());
    std::optional<DeviceWorkRecord> work = ReadWorkRecord(r);
    if (!work) {
        return std::nullopt;
    }
    c.work = std::move(*work);
    if (!r.I16(c.language)) {
        return std::nullopt;
    }
    return c;
}

HandOffContent CollectHandOff(const DeviceSession& session, int slot, int channel, int port, int32_t windowHandle,
                              int16_t language)
{
    HandOffContent c;
    c.device = static_cast<int16_t>(slot);
    c.channel = static_cast<int16_t>(channel);
    c.port = port;
    c.windowHandle = windowHandle;
    c.record = session.Device(slot);
    const DeviceSettings& settings = session.Settings(slot);
    std::copy(settings.bytes.begin(), settings.bytes.end(), c.image.begin());
    PackParameterImage(session.Parameters(slot), c.image.data() + kImageBlockParameterStart);
    // The wizard has no use for passwords; they stay in this program.
    ZeroBytes(c.image, SettingsOffset(SettingsFieldId::AdminPassword), SettingsWidth(SettingsFieldId::AdminPassword));
    ZeroBytes(c.image, SettingsOffset(SettingsFieldId::UserPassword), SettingsWidth(SettingsFieldId::UserPassword));
    ZeroBytes(c.image, kImageBlockParameterStart + param::ProgramPassword.image, param::ProgramPassword.cols);
    c.work = session.Work(slot);
    c.language = language;
    return c;
}

bool WriteHandOffFile(const QString& path, const HandOffContent& content)
{
    return WriteFileAtomically(path, EncodeHandOffFile(content));
}

} // namespace olvo
