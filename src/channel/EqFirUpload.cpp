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
    DeviceMemory memory(session.Requester(), session.Devices(), session.MutableLinks(), session.MutableImages());
    const FirUploadTools upload{session.MutableImages(), memory,  session.MutableCurves(), *tools.fft,
                                *tools.channelDesigner,  *tools.xoverDesigner};
    const FirUploadResult result = work(upload, slot, channel);
    // The upload wrote the image, taps and FIR curves itself: the channel's
    // totals are rebuilt and the plot told.
    session.RecomputeChannelCurves(slot, channel);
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
