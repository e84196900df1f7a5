#pragma once
// The upload of a finished correction into the served channel: the FIR as
// link request 34 (512 taps of three bytes, scaled down when a tap exceeds
// 4.0) and the PEQ bands as link request 33 (five bytes a band, from the
// first band of the channel's mode on), after a lock query (request 36) and,
// before the FIR of an output in the FIR crossover mode is replaced, the
// user's confirmation.
//
// Every answer counts: the store message, the channel's imported-FIR flag
// and the caller's "uploaded" mark follow only when every request went
// through; otherwise the user is told which part was not stored and the
// upload counts as cancelled. A lock query that fails or does not echo
// counts as locked. A FIR for a channel without FIR is refused with a
// message, and the PEQ part never writes more bands than the channel's mode
// has. The device image takes the bands only once the main program took
// them.

#include "common/Hook.h"
#include "device/ParameterRecord.h"
#include "link/WizardDevices.h"
#include "link/WizardLinkFrames.h"
#include "wizard/formats/CorrectionSource.h"
#include "wizard/state/ChannelCapabilities.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace olvo {
class DeviceSession;
}

namespace olvo::wizard {

class LinkClient;
struct LinkValues;

// The 1,536 data bytes of request 34; nothing for more than 512 taps.
std::optional<QByteArray> FirUploadData(const std::vector<double>& taps);

// The channel's PEQ bands first..last that a correction may use.
struct PeqBandRange {
    int first = 0;
    int last = 0;
};
PeqBandRange PeqBandRangeFor(WizardDeviceGroup group, bool input, int modeByte);

// What the PEQ part writes: the bands from the range's first on, each with
// its five bytes (type, frequency high, frequency low, Q index, gain code),
// and the data of request 33. Designed bands beyond the range are left out;
// with `resetUnused` the range's other bands follow with their off flag
// (gain bit 7) set. Nothing when a band value does not fit its byte.
struct PeqUploadPlan {
    int first = 0;
    std::vector<PeqBandRecord> bands;
    QByteArray block;
};
std::optional<PeqUploadPlan> PlanPeqUpload(int modelCode, int channel, const ParameterRecord& p, const IirBands& iir,
                                           bool resetUnused);

enum class UploadOutcome {
    Stored,       // every request went through
    Locked,       // the channel is locked (or its lock state unknown): nothing sent
    Cancelled,    // the user said no to replacing the FIR crossover
    NoFir,        // a FIR for a channel without FIR: nothing sent
    NotStored,    // a request failed; the user was told which part
};

// The upload's word flags of the window, as the tool bar and the listen
// page read them.
struct UploadFlags {
    bool aeqUploaded = false;       // AeqUploadedFlag
    bool uploadCancelled = false;   // UploadCancelledFlag
    int16_t dontAskAgain = 0;       // the confirmation's "Don't ask me again"
};

struct UploadSetup {
    LinkClient* link = nullptr;
    DeviceSession* session = nullptr;
    const LinkValues* values = nullptr;
    UploadFlags* flags = nullptr;
    // Shows the confirmation box modally; true after a yes. It may change
    // flags->dontAskAgain.
    std::function<bool()> confirmFirReplace = Unwired{"UploadSetup::confirmFirReplace"};
};

// UploadAeqToDevice: the whole upload of `source` as correction `type`
// (kCorrectionFir, kCorrectionIir, kCorrectionFirIir) into the served
// channel. `listenPage`: the source is a stored item, no store message.
// Sets flags->uploadCancelled on every outcome but Stored.
UploadOutcome UploadAeqToDevice(const UploadSetup& setup, int type, const CorrectionSource& source, bool listenPage,
                                bool resetUnused);

} // namespace olvo::wizard
