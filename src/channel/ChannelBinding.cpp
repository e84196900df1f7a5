/*
 * Turns the session's change signals into redraws of the editor's channel, link, group gain and EQ
 * controls. The constructor subscribes lambdas to the DeviceSession, and to the shown ViewState
 * when EQ commands are given. Each lambda reads the slot's signalled batch through Changed and
 * asks ChannelCommands::Show or EqCommands to draw only what changed. All drawing goes through
 * draw_, which runs only while the editor shows that slot. Per-slot batch serials keep the routing
 * and output-sum pictures to one draw per batch, and the destructor cuts every link.
 */
#include "channel/ChannelBinding.h"

#include "channel/EqCommands.h"
#include "common/ChannelLabels.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"

namespace olvo {

namespace {

// The bit of a field in a batch's change set is its ParamFieldId used as an index.
size_t Id(const ParamField& f) { return static_cast<size_t>(ParamFieldId(f)); }

} // namespace

// The setup's session and channel pointers are dereferenced here, so both must be non-null. A null
// eq only means no band-selection link is made.
ChannelBinding::ChannelBinding(const ChannelBindingSetup& setup)
    : session_(*setup.session), channel_(*setup.channel), eq_(setup.eq), draw_(setup.draw)
{
    DeviceSession* s = &session_;
    // Each connection's context object is the session itself. The handles are kept in links_ so
    // the destructor can cut them.
    links_.push_back(QObject::connect(s, &DeviceSession::ChannelBlockChanged, s,
                                      [this](int slot, int channel) { DrawBlock(slot, channel); }));
    links_.push_back(QObject::connect(s, &DeviceSession::ChannelEqChanged, s,
                                      [this](int slot, int channel) { DrawEq(slot, channel); }));
    // The link masks are fields of no one channel; the link flags a work word.
    links_.push_back(QObject::connect(s, &DeviceSession::DeviceFieldsChanged, s, [this](int slot) {
        // Only the four link masks matter here; other device fields in the batch leave the gain
        // link buttons alone.
        if (Changed(slot, {&param::InputLinkMask, &param::OutputLinkMask, &param::InputGainLinkMask,
                           &param::OutputGainLinkMask})) {
            Redraw(slot, ChannelShow::GainLinks);
        }
    }));
    // The link word redraws only the link button at `index`. The delay unit word leaves channel at
    // its default, since ShowDelayUnit finds the editor's channel itself.
    links_.push_back(QObject::connect(s, &DeviceSession::WorkWordChanged, s, [this](int slot, int word, int index) {
        if (word == static_cast<int>(WorkWord::ChannelLink)) {
            Redraw(slot, ChannelShow::Link, index);
        } else if (word == static_cast<int>(WorkWord::DelayUnit)) {
            Redraw(slot, ChannelShow::DelayUnit);
        }
    }));
    links_.push_back(QObject::connect(s, &DeviceSession::SettingsFieldChanged, s,
                                      [this](int slot, int field, int first, int count) {
                                          // Group gain high and low are per input. For example,
                                          // first 1 with count 2 redraws the labels of inputs 1
                                          // and 2.
                                          if (field == static_cast<int>(SettingsFieldId::InputGroupGainHigh) ||
                                              field == static_cast<int>(SettingsFieldId::InputGroupGainLow)) {
                                              for (int input = first; input < first + count; ++input) {
                                                  Redraw(slot, ChannelShow::GroupGain, input);
                                              }
                                          }
                                      }));
    // Band selection is a view change, not a device change, so it is followed only when EQ
    // controls are drawn at all.
    if (eq_) {
        const ViewState* view = &channel_.Shown();
        links_.push_back(QObject::connect(view, &ViewState::BandSelectionChanged, view,
                                          [this](int slot, int channel, int band) {
                                              // draw_ does nothing when the editor is not showing
                                              // `slot`, so a selection in a hidden slot draws
                                              // nothing.
                                              draw_(slot, [&](ChannelView&, EqView& eq) {
                                                  eq_->ShowPeqBand(eq, slot, channel, band);
                                              });
                                          }));
    }
}

ChannelBinding::~ChannelBinding()
{
    // The lambdas capture this, so disconnecting here keeps a session that outlives the binding
    // from calling into a dead object.
    for (const QMetaObject::Connection& link : links_) {
        QObject::disconnect(link);
    }
}

void ChannelBinding::Redraw(int slot, ChannelShow what, int channel)
{
    // The EQ view is passed through unused. A channel of 12 reaches Show unchanged, and Show
    // resolves it to the editor's current channel.
    draw_(slot, [&](ChannelView& view, EqView&) { channel_.Show(view, slot, what, channel); });
}

bool ChannelBinding::Changed(int slot, std::initializer_list<const ParamField*> fields) const
{
    // Reads the batch the session last signalled for the slot, and stops at the first listed field
    // whose bit is set.
    const ChannelChanges& changes = session_.SignalledChanges(slot);
    for (const ParamField* f : fields) {
        if (changes.fields.test(Id(*f))) {
            return true;
        }
    }
    return false;
}

void ChannelBinding::DrawBlock(int slot, int channel)
{
    using namespace param;
    const ChannelChanges& changes = session_.SignalledChanges(slot);
    auto changed = [&](std::initializer_list<const ParamField*> fields) { return Changed(slot, fields); };
    // page is decided once, before drawing: only the channel whose editor page is open gets its
    // page controls redrawn.
    const bool page = channel_.Shown().EditorPage(slot) == channel;
    const bool input = IsInput(channel);
    draw_(slot, [&](ChannelView& view, EqView&) {
        auto show = [&](ChannelShow what) { channel_.Show(view, slot, what, channel); };
        // Mute and gain have controls in every channel's strip, so they are checked whatever page
        // is open.
        if (changed({&InputMuteMask, &OutputMuteMask})) {
            show(ChannelShow::Mute);
        }
        if (changed({&InputGainHigh, &InputGainLow, &OutputGainHigh, &OutputGainLow})) {
            show(ChannelShow::Gain);
        }
        if (page) {
            // The controls of the channel's page.
            if (changed({&InputPolarityMask, &OutputPolarityMask})) {
                show(ChannelShow::Polarity);
            }
            // Gate and loudness apply only to inputs, and limiter and hard limiter only to
            // outputs. The compressor and delay lists name fields of both sides.
            if (input && changed({&InputGateThreshold, &InputGateTimeA, &InputGateTimeB})) {
                show(ChannelShow::Gate);
            }
            if (input && changed({&InputLoudnessAux, &InputLoudness1, &InputLoudness2, &InputLoudness3, &InputLoudness4})) {
                show(ChannelShow::Loudness);
            }
            if (changed({&InputCompThreshold, &InputCompRatio, &InputCompAttack, &InputCompRelease, &InputCompByte5,
                         &InputCompMakeup, &OutputCompThreshold, &OutputCompRatio, &OutputCompAttack,
                         &OutputCompRelease, &OutputCompByte5, &OutputCompMakeup, &OutputDynByteA})) {
                show(ChannelShow::Compressor);
            }
            if (!input && changed({&OutputLimThreshold, &OutputLimAttack, &OutputLimRelease, &OutputDynByteB})) {
                show(ChannelShow::Limiter);
            }
            if (!input && changed({&OutputHardLimit, &OutputHardLimitText})) {
                show(ChannelShow::HardLimiter);
            }
            if (changed({&InputDelayHigh, &InputDelayLow, &InputDelayFine, &OutputDelayHigh, &OutputDelayLow,
                         &OutputDelayFine})) {
                show(ChannelShow::Delay);
            }
        }
        // A routing cell marks its input and its output, a batch may hold
        // many: the cells and the pictures are drawn once per batch.
        const auto cells = [&](const auto& bits, uint32_t& drawnBatch, ChannelShow cell, ChannelShow picture) {
            // Example: a batch with serial 7 signals channels 0 and 5. The first DrawBlock draws
            // every set cell and the picture, then stores 7. The second call sees 7 and skips.
            if (bits.none() || drawnBatch == changes.serial) {
                return;
            }
            drawnBatch = changes.serial;
            for (size_t k = 0; k < bits.size(); ++k) {
                if (bits.test(k)) {
                    channel_.Show(view, slot, cell, static_cast<int>(k));
                }
            }
            show(picture);
        };
        // The slot's entry is read with at(), which throws for a slot outside kDeviceSlots.
        cells(changes.routingCells, routingDrawn_.at(static_cast<size_t>(slot)), ChannelShow::RoutingCell,
              ChannelShow::Routing);
        cells(changes.sumCells, sumDrawn_.at(static_cast<size_t>(slot)), ChannelShow::OutputSumCell,
              ChannelShow::OutputSum);
    });
}

void ChannelBinding::DrawEq(int slot, int channel)
{
    const bool page = channel_.Shown().EditorPage(slot) == channel;
    draw_(slot, [&](ChannelView& view, EqView& eq) {
        // The EQ mode control sits on an input's page only, and it is drawn even when no EQ
        // commands were given.
        if (page && IsInput(channel) && Changed(slot, {&param::InputEqMode})) {
            channel_.Show(view, slot, ChannelShow::EqMode, channel);
        }
        if (!eq_) {
            return;
        }
        // Bands alone: their columns; anything else the whole EQ page.
        const ChannelChanges& changes = session_.SignalledChanges(slot);
        // bands is the channel's mask of changed PEQ bands, one bit per band.
        const uint32_t bands = changes.bands.at(static_cast<size_t>(channel));
        // Any FIR flag on the channel, or any change to one of these mode, on/off, crossover,
        // latency or FIR fields, sends the channel to ShowChannelEq instead.
        const bool bandsOnly =
            bands != 0 && (changes.channels.at(static_cast<size_t>(channel)) & kChannelFir) == 0 &&
            !Changed(slot, {&param::InputEqMode, &param::InputEqOnMask, &param::InputFirOnMask, &param::OutputXoverMode,
                            &param::OutputEqOnMask, &param::OutputHpSlope, &param::OutputHpFreqHigh,
                            &param::OutputHpFreqLow, &param::OutputLpSlope, &param::OutputLpFreqHigh,
                            &param::OutputLpFreqLow, &param::OutputHpShape, &param::OutputLpShape,
                            &param::OutputLatency19Flag, &param::OutputLatency40Flag, &param::OutputLowLatencyMask,
                            &param::OutputFirOnMask});
        if (!bandsOnly) {
            eq_->ShowChannelEq(eq, slot, channel);
            return;
        }
        // Bits 0 to 30 are tested. For example, bands 0b101 redraws the columns of bands 0 and 2.
        for (int band = 0; band < 31; ++band) {
            if ((bands >> band) & 1U) {
                eq_->ShowPeqBand(eq, slot, channel, band);
            }
        }
    });
}

} // namespace olvo
