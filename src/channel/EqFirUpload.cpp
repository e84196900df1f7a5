#include "channel/EqFirUpload.h"

#include "session/DeviceSession.h"

namespace olvo {

namespace {

bool Run(DeviceSession& session, const EqFirToolSource& source, int slot, int channel, OutputFirKind kind)
{
    const EqFirTools tools = source ? source() : EqFirTools{};
    // One session call: the design stores and sends the FIR, then the session
    // tells everyone what changed (the channel's curves are built anew).
    const FirDesigners designers{tools.fft, tools.channelDesigner, tools.xoverDesigner};
    return session.DesignOutputFir(slot, channel, kind, designers) == FirUploadResult::Sent;
}

} // namespace

void UseFirUpload(EqCommandsSetup& setup, EqFirToolSource tools)
{
    DeviceSession* session = setup.session;
    setup.computeAndSendFir = [session, tools](int slot, int channel) {
        return Run(*session, tools, slot, channel, OutputFirKind::Zul);
    };
    setup.designXoverFir = [session, tools](int slot, int channel) {
        return Run(*session, tools, slot, channel, OutputFirKind::Xover);
    };
}

} // namespace olvo
