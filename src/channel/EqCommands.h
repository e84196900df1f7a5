#pragma once
// The channel commands of the EQ and crossover blocks: PEQ bands (command 9),
// EQ bypass (8), FIR bypass (33), IIR crossover sections (12), the Zul
// crossover (memory writes and 16), the output crossover mode (17), and what
// the editor shows of them (band columns, crossover block, FIR information).
// Same shape as ChannelCommands: Apply reads the image and sends;
// CopyToLinked gives linked channels of the same side the source's values
// and sends each; Reconcile takes a value the device reported into the image.
//
// Every image write goes through the session, whose curves follow by
// themselves and tell the plot (ChannelCurvesChanged). The commands draw only
// when the editor asks (ShowChannelEq, ShowPeqBand on its view), and a
// channel-page control only when the editor shows that channel. A code
// read from a device or a file (type, Q index, slope, mode, FIR type or
// window) is checked before it names anything: an unknown code shows "?".
//
// One class, in four files: the PEQ bands and EQ bypass (PeqCommands.cpp),
// the crossovers and the output crossover mode (XoverCommands.cpp), the FIR
// bypass, taps and information (FirCommands.cpp), and what they share with
// the page and the poll (EqCommands.cpp).

#include "common/Hook.h"
#include "channel/EqView.h"
#include "channel/ImageStore.h"
#include "device/ParameterRecord.h"

#include <cstdint>
#include <functional>

namespace olvo {

class DeviceSession;
class LatencyLink;
class ViewState;
struct LanguageNameTables;

// Results of the FIR work the crossover modes need (the designers and the
// upload of the taps); each leaves the output's image, taps and FIR curves
// as designed. False when the design failed.
struct EqCommandsSetup {
    DeviceSession* session = nullptr;           // required
    const ViewState* view = nullptr;            // required: the editor's page and channel
    const LanguageNameTables* names = nullptr;  // required
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"EqCommandsSetup::computeAndSendFir"};
    std::function<bool(int slot, int channel)> designXoverFir = Unwired{"EqCommandsSetup::designXoverFir"};
};

// The Q and bandwidth texts of a band (Bell table, q + 4, all-pass table, or
// q x 0.05 + 0.1 by type). A Q index beyond a table takes its last entry.
QString PeqQText(int type, int q);
QString PeqBandwidthText(int type, int q);
double PeqQValue(int type, int q);
// "Latency = n ms" and the number alone: samples x 0.0208, two decimals.
QString FirLatencyNumber(int samples);
QString FirLatencyText(int samples);

class EqCommands : private ImageStore {
public:
    // A filter change re-aligns the device's latency-linked channels (`latency`).
    EqCommands(const EqCommandsSetup& setup, LatencyLink& latency);

    // ---- PEQ bands (command 9); channel 0..3 bands 0..30, 4..11 bands 0..7 ----
    void ApplyPeqBand(int slot, int channel, int band);
    void CopyPeqBandToLinked(int slot, int channel, int band);
    void ReconcilePeqBand(int slot, int channel, int band, const ParameterRecord& polled);
    // The band column drawn on the editor's view from the image; sends nothing.
    void ShowPeqBand(EqView& view, int slot, int channel, int band);
    // A stored frequency outside the range is shown clamped.
    PeqBandLook BandLook(int slot, int channel, int band) const;
    // Every band, the crossover block and the FIR information of the shown
    // channel's page drawn on the editor's view, from the image; sends nothing.
    void ShowChannelEq(EqView& view, int slot, int channel);
    // The band's gain slider holds the keyboard focus: its knob is drawn lit.
    void SetGainSliderFocus(bool output, int band, bool focused);

    // ---- EQ bypass (command 8); section 0/1 for inputs ----
    void ApplyInputEqBypass(int slot, int input, int section);
    void CopyInputEqBypassToLinked(int slot, int input, int section);
    void ReconcileInputEqBypass(int slot, int input, int section, const ParameterRecord& polled);
    void ApplyOutputEqBypass(int slot, int output);
    void CopyOutputEqBypassToLinked(int slot, int output);
    void ReconcileOutputEqBypass(int slot, int output, const ParameterRecord& polled);
    // The bit number of an input section in byte 85; -1 when the mode has no such section.
    static int InputSectionBit(int mode, int input, int section);

    // ---- The generator's settings as the device's front panel left them ----
    void SyncNoiseGeneratorWindow(int slot, const uint8_t* polledSettings);

    // ---- FIR bypass (command 33) ----
    void ApplyFirBypass(int slot, int channel);
    void CopyFirBypassToLinked(int slot, int channel);
    void ReconcileFirBypass(int slot, int channel, const ParameterRecord& polled);
    int FirLatencySamples(int slot, int channel) const;

    // The channel's FIR taps from the work record into the device, then the
    // device told to take them (command 16).
    void UploadChannelFir(int slot, int channel);

    // ---- Zul crossover (mode 1) ----
    void ApplyXoverFrequencies(int slot, int output);
    void CopyXoverFrequenciesToLinked(int slot, int output);

    // ---- IIR crossover sections (command 12; modes 0 and 3) ----
    void ApplyXoverFilters(int slot, int output, int section);
    void CopyXoverFiltersToLinked(int slot, int output, int section);
    void ReconcileXover(int slot, int output, int section, const ParameterRecord& polled);

    // ---- Output crossover mode (command 17) ----
    void ApplyOutputXoverMode(int slot, int output, int mode);
    void SendOutputXoverMode(int slot, int output);
    void CopyOutputXoverModeToLinked(int slot, int output);
    void CopyOutputXoverMode(int slot, int source, int target);
    void ReconcileOutputXoverMode(int slot, int output, int polledMode, const ParameterRecord& polled);
    // The output's FIR made a unit impulse of one tap named "FLAT" (image only).
    void ResetOutputFirFlat(int slot, int output);

    // The poll's share for these blocks, in the poll's order.
    void ReconcileEqBlocks(int slot, const ParameterRecord& polled);

private:
    void Send(int slot, uint8_t command, std::initializer_list<int> params);
    void SendPeqBand(int slot, int channel, int band);
    bool Linked(int slot, int channel) const;
    bool MayReconcile(int slot) const;
    // A band's stored frequency outside 20..20000 Hz corrected in the image.
    void CorrectBandFrequency(int slot, int channel, int band);
    // Mode 1's low pass capped at 20 kHz in the image.
    void CapLowPass(int slot, int output);
    void ShowEqBypass(EqView& view, int slot, int channel);
    void ShowXoverBlock(EqView& view, int slot, int output, int mode);
    void ShowFirInfo(EqView& view, int slot, int channel);
    QString SlopeName(int code) const;
    void ShowXoverSection(EqView& view, int slot, int output, int section, int slope, bool capLowPass);

    DeviceSession& session_;
    const ViewState& view_;
    const LanguageNameTables& names_;
    LatencyLink& latencyLink_;
    std::function<bool(int, int)> computeAndSendFir_;
    std::function<bool(int, int)> designXoverFir_;
    bool inputFocus_[31] = {};
    bool outputFocus_[8] = {};
};

} // namespace olvo
