/*
 * Builds the wizard's shared state and ties its parts together. The constructor chooses the link
 * transport, hands the client's server signals to the link logic and points the plot and row views
 * at the work state. Each committed hand-off replaces the served device in the session. Device
 * commands and uploads then go through the session and link client, with link.device as the slot.
 */
#include "wizard/state/WizardContext.h"

#include <vector>

namespace olvo::wizard {

// Members are built in their declaration order in the header: programSettings_, client,
// clientTransport and requester exist before linkClient and session take them here.
WizardContext::WizardContext(const WizardPaths& p, const WizardSettings& s, LinkTransport* transport)
    : paths(p),
      settings(s),
      linkClient(transport != nullptr ? *transport : clientTransport, link, *this),
      session(DeviceSessionSetup{.settings = &programSettings_, .requester = &requester})
{
    // The answer timeout is set before any request can reach the client.
    client.SetAnswerTimeout(settings.answerTimeoutMs);
    // Server commands and disconnects that the client receives go on to linkClient, whichever
    // transport it was given.
    QObject::connect(&client, &WizardClient::ServerCommandReceived, &linkClient, &LinkClient::ServerCommandReceived);
    QObject::connect(&client, &WizardClient::ServerDisconnected, &linkClient, &LinkClient::ServerDisconnected);
    // plotShared.rows and rows are both members, so this pointer stays valid for the context's
    // whole life; WireWorkState fills rows next.
    plotShared.rows = &rows;
    // aeqState is the last member declared, so the wiring can only run here in the body, once
    // every member exists.
    WireWorkState();
}

WizardContext::~WizardContext() = default;

void WizardContext::WireWorkState()
{
    WizardContext& c = *this;
    AeqWorkStateOwner& owner = c.aeqState;

    // The measurement plots draw the results' IR, navigate the store's
    // measurement ranges and fit the magnitude to the calculation family's
    // level tables.
    MeasurePlotShared& m = c.measurePlots;
    m.curves = &owner.PlotCurves();
    m.timeSpan = &owner.Store().MisIrTimeRange;
    m.levels = &c.plotShared.levels;
    m.storeRanges = &owner.MeasureViews();

    // The markers' view of the master tables and bands.
    CorrectionRows& r = c.rows;
    r.TargetSegRows = &owner.Rows(AeqRowTable::TargetSeg);
    r.TargetPeqRows = &owner.Rows(AeqRowTable::TargetPeq);
    r.PostEqPeqRows = &owner.Rows(AeqRowTable::PostPeq);
    r.SmoothMagnRows = &owner.Rows(AeqRowTable::SmoothMagn);
    r.SmoothPhaseRows = &owner.Rows(AeqRowTable::SmoothPhase);
    r.CorrMagnRows = &owner.Rows(AeqRowTable::CorrMagn);
    r.AutoCorrMagnRows = &owner.Rows(AeqRowTable::AutoCorrMagn);
    r.CorrPhaseRows = &owner.Rows(AeqRowTable::CorrPhase);
    r.AutoCorrPhaseRows = &owner.Rows(AeqRowTable::AutoCorrPhase);
    r.TargetPeqBands = &owner.PeqBands(0);
    r.PostPeqBands = &owner.PeqBands(1);
    // Copies the AutoPoints flags of the working magnitude and phase corrections into
    // rows.AutoRows; it captures the context by reference, and the connections below belong to
    // owner, a member, so they end with the context.
    const auto mirrorAutoRows = [&c] {
        const aeq::Param& w = c.aeqState.Working();
        c.rows.AutoRows = {w.magnCorr.AutoPoints, w.phaseCorr.AutoPoints};
    };
    // The first copy makes rows correct before any reset or change signal arrives.
    mirrorAutoRows();
    QObject::connect(&owner, &AeqWorkStateOwner::WorkStateReset, &owner, mirrorAutoRows);
    QObject::connect(&owner, &AeqWorkStateOwner::ParamChanged, &owner, [mirrorAutoRows](AeqGroup g) {
        // Only these two groups hold the AutoPoints flags; changes to any other group leave the
        // copy as it is.
        if (g == AeqGroup::MagnCorr || g == AeqGroup::PhaseCorr) {
            mirrorAutoRows();
        }
    });
    // The correction on the screen is no longer known to be the one stored.
    QObject::connect(&owner, &AeqWorkStateOwner::ResultsChanged, &owner,
                     [&c](const AeqPlotFlags&) { c.upload.aeqUploaded = false; });
}

bool WizardContext::ReadHandOff()
{
    // Returns nothing when the file could not be used; the link values and the session then stay
    // untouched.
    const std::optional<HandOffContent> content = ReadHandOffFile(paths.handOff);
    if (!content) {
        return false;
    }
    CommitHandOff(*content);
    return true;
}

void WizardContext::CommitHandOff(const HandOffContent& c)
{
    // The link values go first, so link.device already names the new slot when the session is read
    // afterwards.
    link = LinkValuesOf(c);
    // The session holds the one device the wizard serves, as a file load
    // would put it there; every other slot is empty.
    std::vector<StoredDevice> stored(kMaxDevices);
    // The device number counts from 1, so device 1 fills index 0; vector::at throws
    // std::out_of_range for 0 or any number above kMaxDevices.
    StoredDevice& d = stored.at(static_cast<size_t>(c.device - 1));
    d.record = c.record;
    // Marks the slot as present whatever the handed record says, so the session treats it as
    // occupied.
    d.record.Present = true;
    d.image = c.image;
    d.work = c.work;
    session.ReplaceDevices(stored, GroupBitsOnLoad::Keep);
}

int WizardContext::ForwardDeviceCommand(uint8_t command, const DeviceParams& params, std::span<const uint8_t> payload)
{
    // A payload larger than the request buffer is refused with -1 before anything is sent.
    if (payload.size() > static_cast<size_t>(kPayloadBufferSize)) {
        return -1;
    }
    // An empty payload sends a plain command; any payload sends a long command that carries it,
    // and CodeOf turns the session's result into the return code.
    return CodeOf(payload.empty() ? session.SendCommand(link.device, command, params)
                                  : session.SendLongCommand(link.device, command, payload));
}

UploadSetup WizardContext::Upload(std::function<bool()> confirm)
{
    // Every pointer refers to a member of this context, so the setup must not outlive it.
    return UploadSetup{.link = &linkClient,
                       .session = &session,
                       .values = &link,
                       .flags = &upload,
                       .confirmFirReplace = std::move(confirm)};
}

} // namespace olvo::wizard
