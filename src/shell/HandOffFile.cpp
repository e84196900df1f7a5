/*
 * Builds the hand-off content for one device channel from the session's record, settings bytes,
 * packed parameters and work data, and writes it with the private atomic file writer.
 */
#include "shell/HandOffFile.h"

#include "common/AtomicFile.h"
#include "device/ParameterRecord.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace olvo {

namespace {

void ZeroBytes(ImageBlock& block, int at, int count)
{
    std::fill_n(block.begin() + at, count, uint8_t{0});
}

} // namespace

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
    // The settings bytes fill the start of the block and the parameters go at
    // kImageBlockParameterStart, so the zeroing below must follow both copies or they would put
    // the passwords back.
    std::copy(settings.bytes.begin(), settings.bytes.end(), c.image.begin());
    PackParameterImage(session.Parameters(slot), c.image.data() + kImageBlockParameterStart);
    // The wizard has no use for passwords; they stay in this program.
    ZeroBytes(c.image, SettingsOffset(SettingsFieldId::AdminPassword), SettingsWidth(SettingsFieldId::AdminPassword));
    ZeroBytes(c.image, SettingsOffset(SettingsFieldId::UserPassword), SettingsWidth(SettingsFieldId::UserPassword));
    // The program password lies in the parameter part, at the parameter start plus its image
    // offset.
    ZeroBytes(c.image, kImageBlockParameterStart + param::ProgramPassword.image, param::ProgramPassword.cols);
    c.work = session.Work(slot);
    c.language = language;
    return c;
}

bool WriteHandOffFile(const QString& path, const HandOffContent& content)
{
    return WritePrivateFileAtomically(path, EncodeHandOffFile(content));
}

} // namespace olvo
