#pragma once
// The wizard's state, made once in main() and handed to its window and to
// every later part of the wizard (a test makes a fresh one in a few lines):
//
// - paths and the link values of the hand-off file;
// - the device image of the served device, through a DeviceSession for its
//   slot whose request routine goes through the main program (read through
//   it, write through it, listen to its signals; keep no copy);
// - the link: the client object, the link requests and notifications;
// - settings, the language table and the window texts built from it;
// - the upload's flags;
// - the correction page's work state (the engine's owner) and the trace
//   colours;
// - the steps that the parts made after the window add to the plots'
//   reset, the closing's save and the plot traces (WizardHooks; WireWizard
//   makes the parts that fill them).
//
// Each hand-off read, at start and after every accepted notification,
// replaces the served device's record and images in one go
// (ImageReplaced); a read that fails changes nothing.

#include "device/ProgramSettings.h"
#include "language/LanguageTable.h"
#include "platform/WizardClient.h"
#include "session/DeviceSession.h"
#include "wizard/state/AeqWorkStateOwner.h"
#include "wizard/state/CorrectionUpload.h"
#include "wizard/state/LinkClient.h"
#include "wizard/formats/SessionFolders.h"
#include "wizard/state/WizardHooks.h"
#include "wizard/state/WizardLinkRequester.h"
#include "wizard/formats/WizardSettings.h"
#include "wizard/formats/WizardStartup.h"
#include "wizard/state/WizardTexts.h"
#include "wizard/state/WizardTraceColors.h"
#include "wizard/plots/CalcPlotHost.h"
#include "wizard/plots/UCPlotMisure.h"

#include <QPointer>

#include <array>
#include <memory>
#include <span>

namespace olvo {
class UCPlotCalcolate;
}

namespace olvo::wizard {

// The link client object as the link logic uses it.
class ClientTransport final : public LinkTransport {
public:
    explicit ClientTransport(WizardClient& client) : client_(client) {}
    int Connect(int port, int device, int timeoutMs) override { return client_.Connect(port, device, timeoutMs); }
    void Disconnect() override { client_.Disconnect(); }
    int Send(const QByteArray& frame) override { return client_.Send(frame); }
    int Receive(QByteArray& answer, int length) override { return client_.Receive(answer, length); }
    int Answer(const QByteArray& bytes) override { return client_.Answer(bytes); }

private:
    WizardClient& client_;
};

class WizardContext final : public HandOffReader {
public:
    // `transport`: the client object's operations; the context's own client
    // when none is given (tests give a fake).
    WizardContext(const WizardPaths& paths, const WizardSettings& settings, LinkTransport* transport = nullptr);
    ~WizardContext();
    WizardContext(const WizardContext&) = delete;
    WizardContext& operator=(const WizardContext&) = delete;

    const WizardPaths paths;
    const WizardSettings settings;
    LinkValues link;

    // The served device through the session (slot = link.device).
    const DeviceRecord& Device() const { return session.Device(link.device); }
    const ParameterRecord& Parameters() const { return session.Parameters(link.device); }
    int ModelCode() const { return Device().ModelCode; }

    // ReadHandOffFile: reads and deletes the hand-off file and commits it;
    // false, nothing changed, when it could not be used.
    bool ReadHandOff() override;
    // Commits a hand-off content: link values and the device image.
    void CommitHandOff(const HandOffContent& content);

    // ForwardDeviceCommand: a device command through the main program (a
    // long command with its payload: the compressor's command 10); -1 when
    // it failed, else 0.
    int ForwardDeviceCommand(uint8_t command, const DeviceParams& params, std::span<const uint8_t> payload = {});

    // The upload with the window's confirmation box.
    UploadSetup Upload(std::function<bool()> confirm);

private:
    ProgramSettings programSettings_;

public:
    WizardClient client;
    ClientTransport clientTransport{client};
    LinkClient linkClient;
    WizardLinkRequester requester{linkClient};
    // Every request of the session goes through the main program.
    DeviceSession session;
    LanguageTable language{kWizardLanguageFile};
    WizardTexts texts;
    UploadFlags upload;
    SessionList sessions;
    WizardHooks hooks;
    TraceColorState traceColors;
    // The correction page's master row tables, and what the calculation
    // plots share with the window (their markers read the tables).
    CorrectionRows rows;
    CalcPlotShared plotShared;
    // What the measurement plots share (their view ranges are the work
    // state's; the owner points them there).
    MeasurePlotShared measurePlots;
    // The window's calculation plots (MakeWizardPlot registers them; none
    // where a slot holds a stand-in or the window is gone).
    std::array<QPointer<UCPlotCalcolate>, 3> calcPlots;
    // The correction page's work state with its engine (it fills the
    // engine's hooks and feeds the calculation plots' data).
    AeqWorkStateOwner aeqState{paths.aeq, plotShared};

private:
    // Points the measurement plots' shared data and the row view (rows) at
    // the work state's results, tables and band lists, keeps the
    // automatic-rows flags in step with the correction objects, and clears
    // the "stored in the device" mark at each plot refresh.
    void WireWorkState();
};

} // namespace olvo::wizard
