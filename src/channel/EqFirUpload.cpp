#include "channel/EqFirUpload.h"

#include "device/DeviceMemory.h"
#include "session/FirUpload.h"
#include "session/DeviceSession.h"

namespace olvo {

namespace {

bool Run(DeviceSession& session, const EqFirToolSource& source, int slot, int channel,
         FirUploadResult (*work)(const FirUploadTools&, int, int))
{
    const EqFirTools tools = source ? source() : EqFirTools{};
    if (!tools.fft || !tools.channelDesigner || !tools.xoverDesigner) {
        return false;
    }
    // A multi-step transfer: the design writes the image, the taps and the
    // FIR curves itself, then the session tells everyone the channel's
    // records are new (its curves are rebuilt on that signal).
    DeviceMemory memory = session.Memory();
    const FirUploadTools upload{session.MutableImages(), memory,  session.MutableCurves(), *tools.fft,
                                *tools.channelDesigner,  *tools.xoverDesigner};
    const FirUploadResult result = work(upload, slot, channel);
    if (result == FirUploadResult::Sent || result == FirUploadResult::WriteFailed) {
        session.NotifyImagesReplaced(slot, kImageParameters | kImageWork, kFromEdit);
    }
    return result == FirUploadResult::Sent;
}

} // namespace

void UseFirUpload(EqCommandsSetup& setup, EqFirToolSource tools)
{
    DeviceSession* session = setup.session;
    setup.computeAndSendFir = [session, tools](int slot, int channel) {
        return Run(*session, tools, slot, channel, &ComputeAndSendFir);
    };
    setup.designXoverFir = [session, tools](int slot, int channel) {
        return Run(*session, tools, slot, channel, &DesignXoverFir);
    };
}

} // namespace olvo
