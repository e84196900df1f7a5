/*
 * Turns a finished correction into link requests and, after each request is answered, writes what
 * was sent into the session's device image. UploadAeqToDevice runs the sequence: capability check,
 * lock query, optional FIR-replace confirmation, the FIR block from FirUploadData, the PEQ block
 * from PlanPeqUpload, and finally the store message and flags. The FIR and PEQ parts are sent
 * independently, so one can be written into the image while the other fails. In that case the
 * outcome is still NotStored. Image writes go through WriteUploadedTaps and WritePlannedBands with
 * WriteMode::ImageOnly.
 */
#include "wizard/state/CorrectionUpload.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "dsp/FirDesign.h"
#include "session/DeviceSession.h"
#include "wizard/state/LinkClient.h"
#include "wizard/formats/WizardStartup.h"

#include <algorithm>

namespace olvo::wizard {

namespace {

bool FitsByte(int32_t v) { return v >= 0 && v <= 255; }

// The five band fields of an input or an output, in block order.
struct BandFields {
    ParamField type, freqHigh, freqLow, q, gain;
};
constexpr BandFields kInputBands{param::InputPeqType, param::InputPeqFreqHigh, param::InputPeqFreqLow,
                                 param::InputPeqQ, param::InputPeqGain};
constexpr BandFields kOutputBands{param::OutputPeqType, param::OutputPeqFreqHigh, param::OutputPeqFreqLow,
                                  param::OutputPeqQ, param::OutputPeqGain};

// The taps the main program stores from an upload block, as the device's
// tap codes, into the image (the main program has them).
void WriteUploadedTaps(DeviceSession& session, int slot, int channel, const QByteArray& block)
{
    // Decodes the block that was actually sent rather than the source taps, limits the peak again,
    // and encodes each tap as a device tap code.
    const UploadTaps taps = LimitTapPeak(DecodeFirUploadBlock(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(block.constData()), static_cast<size_t>(block.size()))));
    std::vector<int32_t> codes(taps.size());
    std::transform(taps.begin(), taps.end(), codes.begin(), [](double t) { return EncodeFirTapCode(t); });
    session.SetChannelFir(slot, channel, codes);
}

// Writes the planned bands into the image (the main program has them).
void WritePlannedBands(DeviceSession& session, int slot, int channel, const PeqUploadPlan& plan)
{
    // A plan can be empty when no bands were designed and resetUnused is off; nothing is written
    // then.
    if (plan.bands.empty()) {
        return;
    }
    const bool input = IsInput(channel);
    const BandFields& f = input ? kInputBands : kOutputBands;
    const int row = input ? channel : channel - kFirstWizardOutput;
    // column gathers one byte field across every planned band. This lets each of the five fields
    // be written as one run in the channel's row starting at band plan.first.
    const auto column = [&plan](uint8_t PeqBandRecord::*member) {
        std::vector<uint8_t> values;
        for (const PeqBandRecord& b : plan.bands) {
            values.push_back(b.*member);
        }
        return values;
    };
    const std::pair<const ParamField*, uint8_t PeqBandRecord::*> fields[] = {
        {&f.type, &PeqBandRecord::type}, {&f.freqHigh, &PeqBandRecord::freqHigh}, {&f.freqLow, &PeqBandRecord::freqLow},
        {&f.q, &PeqBandRecord::q},       {&f.gain, &PeqBandRecord::gain},
    };
    for (const auto& [field, member] : fields) {
        const std::vector<uint8_t> values = column(member);
        session.SetParameterField(slot, *field, row, plan.first, values, WriteMode::ImageOnly);
    }
}

void Tell(const QString& text, MessageIcon icon) { ShowMessage(text, Text("StrSTORE"), icon); }

} // namespace

std::optional<QByteArray> FirUploadData(const std::vector<double>& taps)
{
    // More than kUploadTaps taps are refused. Fewer are zero-padded, because block is
    // value-initialised before the copy.
    if (taps.size() > static_cast<size_t>(kUploadTaps)) {
        return std::nullopt;
    }
    UploadTaps block{};
    std::copy(taps.begin(), taps.end(), block.begin());
    const std::vector<uint8_t> bytes = EncodeFirUploadBlock(LimitTapPeak(block));
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Outputs use bands 0..7, or 0..3 in mode 3. Inputs in modes 1 and 3 start at band 7, and inputs
// in modes 2 and 3 end at 12 in group A or 16 in group B. For example, a group B input in mode 3
// gets 7..16, which is ten bands. An unknown input mode gives 0..0, a single band.
PeqBandRange PeqBandRangeFor(WizardDeviceGroup group, bool input, int modeByte)
{
    if (!input) {
        return modeByte == 3 ? PeqBandRange{0, 3} : PeqBandRange{0, 7};
    }
    const bool b = group == WizardDeviceGroup::B;
    switch (modeByte) {
    case 0: return {0, 30};
    case 1: return {7, 30};
    case 2: return {0, b ? 16 : 12};
    case 3: return {7, b ? 16 : 12};
    default: return {0, 0};
    }
}

std::optional<PeqUploadPlan> PlanPeqUpload(int modelCode, int channel, const ParameterRecord& p, const IirBands& iir,
                                           bool resetUnused)
{
    const std::optional<int> mode = ChannelModeByte(p, channel);
    if (!mode) {
        return std::nullopt;
    }
    const bool input = IsInput(channel);
    const PeqBandRange range = PeqBandRangeFor(WizardGroupOf(modelCode), input, *mode);
    // Taking the shortest of the three arrays keeps mismatched IirBands from being read past their
    // end, and used then caps the count at the range size. For example, 12 designed bands against
    // an output range of 0..3 give used = 4, and the other 8 are dropped.
    const size_t designed = std::min({iir.freq.size(), iir.gain.size(), iir.q.size()});
    const int used = static_cast<int>(std::min<size_t>(designed, static_cast<size_t>(range.last - range.first + 1)));
    const BandFields& f = input ? kInputBands : kOutputBands;
    const int row = input ? channel : channel - kFirstWizardOutput;

    PeqUploadPlan plan;
    plan.first = range.first;
    for (int j = 0; j < used; ++j) {
        const auto k = static_cast<size_t>(j);
        const int32_t freq = iir.freq[k];
        // One value that does not fit rejects the whole plan, so no partial block is built.
        if (freq < 0 || freq > 0xFFFF || !FitsByte(iir.q[k]) || !FitsByte(iir.gain[k])) {
            return std::nullopt;
        }
        // Designed bands always get type 0, and the frequency is split big-endian. For example,
        // 1000 = 0x03E8 gives freqHigh 0x03 and freqLow 0xE8.
        plan.bands.push_back({0, static_cast<uint8_t>(freq >> 8), static_cast<uint8_t>(freq & 0xFF),
                              static_cast<uint8_t>(iir.q[k]), static_cast<uint8_t>(iir.gain[k])});
    }
    if (resetUnused) {
        // The remaining bands keep their image bytes apart from gain bit 7. For example, a range
        // of 7..16 with 4 designed bands re-sends bands 11..16.
        for (int b = range.first + used; b <= range.last; ++b) {
            plan.bands.push_back({p.Cell(f.type, row, b), p.Cell(f.freqHigh, row, b), p.Cell(f.freqLow, row, b),
                                  p.Cell(f.q, row, b), static_cast<uint8_t>(p.Cell(f.gain, row, b) | 0x80)});
        }
    }
    // The block holds five bytes per band in order, so its size, which is request 33's value, is 5
    // × bands.size().
    for (const PeqBandRecord& b : plan.bands) {
        for (uint8_t byte : {b.type, b.freqHigh, b.freqLow, b.q, b.gain}) {
            plan.block.append(static_cast<char>(byte));
        }
    }
    return plan;
}

UploadOutcome UploadAeqToDevice(const UploadSetup& s, int type, const CorrectionSource& source, bool listenPage,
                                bool resetUnused)
{
    const LinkValues& v = *s.values;
    DeviceSession& session = *s.session;
    const int slot = v.device;
    const int channel = v.channel;
    const ParameterRecord& p = session.Parameters(slot);
    const int model = session.Device(slot).ModelCode;
    // Set before any check so that every early return leaves it set; only the Stored path clears
    // it.
    s.flags->uploadCancelled = true;

    const bool wantsFir = type == kCorrectionFir || type == kCorrectionFirIir;
    const bool wantsPeq = type == kCorrectionIir || type == kCorrectionFirIir;
    // Only capability 2 has a FIR, so this stops before the lock query is sent.
    if (wantsFir && GetChannelAeqCapability(model, channel, p) != 2) {
        ShowMessage(Text("StrMsgBox_8"), QStringLiteral("FIR"), MessageIcon::Exclamation);
        return UploadOutcome::NoFir;
    }

    // Only an answered query that says "not locked" lets the upload go on.
    const bool answered = s.link->SendLinkCommand(slot, v.frameByte, kLinkLockQuery, 0, channel);
    // Byte 5 of the reply holds the lock state. A reply shorter than 6 bytes is handled the same
    // as a locked one.
    if (!answered || s.link->LinkReply().size() < 6 || static_cast<uint8_t>(s.link->LinkReply()[5]) == 1) {
        Tell(Text("StrMsgBox_23"), MessageIcon::Exclamation);
        return UploadOutcome::Locked;
    }

    bool firFailed = false;
    if (wantsFir) {
        // Declining returns before anything is sent, and the cancelled flag set above stays in
        // place.
        if (s.flags->dontAskAgain == 0 && IsFirCrossoverOutput(channel, p) &&
            !s.confirmFirReplace()) {
            return UploadOutcome::Cancelled;
        }
        const std::optional<QByteArray> data = FirUploadData(source.taps);
        // Missing data (too many taps) counts as a failed FIR part. The PEQ part still runs
        // afterwards.
        firFailed = !data ||
                    !s.link->SendLinkCommand(slot, v.frameByte, kLinkFirUpload, kFirUploadBytes, 0, *data);
        if (!firFailed) {
            WriteUploadedTaps(session, slot, channel, *data);
        }
    }

    bool peqFailed = false;
    if (wantsPeq) {
        const std::optional<PeqUploadPlan> plan = PlanPeqUpload(model, channel, p, source.iir, resetUnused);
        // The short-circuit keeps plan->block from being read when there is no plan.
        peqFailed = !plan || !s.link->SendLinkCommand(slot, v.frameByte, kLinkPeqUpload,
                                                      static_cast<int>(plan->block.size()), 0, plan->block);
        if (!peqFailed) {
            WritePlannedBands(session, slot, channel, *plan);
        }
    }

    if (firFailed || peqFailed) {
        QStringList parts;
        if (firFailed) {
            parts << Text("StrMsgUploadFailFIR");
        }
        if (peqFailed) {
            parts << Text("StrMsgUploadFailPEQ");
        }
        // With both parts failed, the two texts are joined by CRLF into one message.
        Tell(parts.join(QStringLiteral("\r\n")), MessageIcon::Exclamation);
        return UploadOutcome::NotStored;
    }
    if (!listenPage) {
        Tell(Text("StrMsgBox_24"), MessageIcon::Information);
    }
    // The FIR origin flag is set only when every request succeeded.
    session.SetParameterCell(slot, param::FirOriginFlag, 0, 0, 1, WriteMode::ImageOnly);
    s.flags->uploadCancelled = false;
    return UploadOutcome::Stored;
}

} // namespace olvo::wizard
