/*
 * Turns one device's status bytes into meter values, LED pictures and bar sizes and pushes them to
 * a MeterSurface. The free functions are pure decodings of a StatusColumn. For each view,
 * LevelMeters calls them and passes each value through Changed, which compares it with the last
 * value sent for the same control and index. The surface therefore only hears of differences, and
 * the cache in last_ lasts until Invalidate.
 */
#include "shell/LevelMeters.h"


#include <cmath>

namespace olvo {

// Bit 7 is masked off: 120 gives 0 dB, 0 gives -60 dB, 127 gives +3.5 dB, and 248 gives 0 dB with
// the flag set.
double StatusLevelDb(uint8_t b) { return (b & 127) * 0.5 - 60.0; }
bool StatusFlag(uint8_t b) { return (b & 0x80) != 0; }
double MeterValueDb(uint8_t b) { return StatusLevelDb(b) + kMeterOffsetDb; }

ReductionBar ReductionBarFor(uint8_t b)
{
    double r = StatusLevelDb(b);
    // Exactly 0 dB, from a byte of 120 or 248, means no reduction and hides the bar.
    if (r == 0.0) {
        return {false, 0, 0.0};
    }
    // Levels down to -60 dB are clamped, so -40 dB is shown as -30 with the full 1930-twip bar.
    if (r <= kReductionFloorDb) {
        r = kReductionFloorDb;
    }
    // Halves go to the even number, as the rounding of the original layout did.
    const int height = static_cast<int>(std::nearbyint(-r / 30.0 * kReductionBarFullTwips));
    return {true, height, r};
}

std::optional<double> GroupBarWidthTwips(double d)
{
    // Five linear pieces, each meeting the next: -50 to -35 dB spans 0 to 105 twips, then 105 to
    // 240, 240 to 375, 375 to 420, and 420 to 450 just below 0 dB. From 0 dB the width is 465. For
    // -10 dB: 10 x 9 + 240 = 330.
    if (d <= -50.0) {
        return std::nullopt;
    }
    if (d < -35.0) {
        return (d + 50.0) * 7.0;
    }
    if (d < -20.0) {
        return (d + 35.0) * 9.0 + 105.0;
    }
    if (d < -5.0) {
        return (d + 20.0) * 9.0 + 240.0;
    }
    if (d < -2.0) {
        return (d + 5.0) * 15.0 + 375.0;
    }
    if (d < 0.0) {
        return (d + 2.0) * 15.0 + 420.0;
    }
    return 465.0;
}

namespace {

uint8_t Row(const StatusColumn& status, int row) { return status[static_cast<size_t>(row)]; }
bool Flag(const StatusColumn& status, int row) { return StatusFlag(Row(status, row)); }
LedPicture Dynamics(bool on) { return on ? LedPicture::Dynamics : LedPicture::Off; }

constexpr int kHardLimitRow = 56;
constexpr int kGeneratorRow = 57;

} // namespace

StripMeters InputStripMeters(const StatusColumn& status, int c)
{
    StripMeters s;
    // An input's level rows are c, 12 + c and 16 + c, and any of them clipping lights the strip's
    // clip LED; row 36 + c drives the limit LED and reduction bar 0.
    const int rows[3] = {c, 12 + c, 16 + c};
    for (int k = 0; k < 3; ++k) {
        s.meters[static_cast<size_t>(k)] = MeterValueDb(Row(status, rows[k]));
        s.clip = s.clip || Flag(status, rows[k]);
    }
    s.limit = Flag(status, 36 + c);
    s.dynamicsLeds[0] = Dynamics(s.limit);
    s.bars[0] = ReductionBarFor(Row(status, 36 + c));
    return s;
}

StripMeters OutputStripMeters(const StatusColumn& status, int channel)
{
    // Outputs count from kFirstOutputChannel; o selects level rows 20 + o, 28 + o and 4 + o,
    // reduction rows 40 + o and 48 + o, and bit o of row 56.
    const int o = channel - kFirstOutputChannel;
    StripMeters s;
    const int rows[3] = {20 + o, 28 + o, 4 + o};
    for (int k = 0; k < 3; ++k) {
        s.meters[static_cast<size_t>(k)] = MeterValueDb(Row(status, rows[k]));
        s.clip = s.clip || Flag(status, rows[k]);
    }
    // An output strip fills LEDs and bars 1 and 2 only; ApplyStrip skips entries left empty, so an
    // input's LED 0 and bar 0 are not touched.
    s.dynamicsLeds[1] = Dynamics(Flag(status, 40 + o));
    s.bars[1] = ReductionBarFor(Row(status, 40 + o));
    s.dynamicsLeds[2] = Dynamics(Flag(status, 48 + o));
    s.bars[2] = ReductionBarFor(Row(status, 48 + o));
    // The limit LED lights for either reduction row or for the output's bit of the hard-limit row;
    // o = 2 tests bit 2.
    s.limit = Flag(status, 40 + o) || Flag(status, 48 + o) || ((Row(status, kHardLimitRow) >> o) & 1) != 0;
    return s;
}

ChannelMeter AllChannelMeter(const StatusColumn& status, int channel)
{
    ChannelMeter m;
    if (channel < kFirstOutputChannel) {
        const int i = channel;
        m.meter = MeterValueDb(Row(status, i));
        m.clip = Flag(status, i) || Flag(status, 12 + i) || Flag(status, 16 + i) ? LedPicture::Clip : LedPicture::Off;
        m.dynamics = Dynamics(Flag(status, 36 + i));
        return m;
    }
    const int o = channel - kFirstOutputChannel;
    m.meter = MeterValueDb(Row(status, 4 + o));
    m.clip = Flag(status, 4 + o) || Flag(status, 20 + o) || Flag(status, 28 + o) ? LedPicture::Clip : LedPicture::Off;
    m.dynamics = Dynamics(Flag(status, 40 + o) || Flag(status, 48 + o) || ((Row(status, kHardLimitRow) >> o) & 1) != 0);
    return m;
}

GroupInputMeter GroupMeterFor(const StatusColumn& status, int i)
{
    GroupInputMeter g;
    // Clip wins over dynamics; the bar follows row 16 + i alone.
    if (Flag(status, i) || Flag(status, 12 + i) || Flag(status, 16 + i)) {
        g.led = LedPicture::Clip;
    } else if (Flag(status, 36 + i)) {
        g.led = LedPicture::Dynamics;
    }
    g.barWidth = GroupBarWidthTwips(StatusLevelDb(Row(status, 16 + i)));
    return g;
}

int FirstGroupHolding(const GroupTable& groups, int slot, int input)
{
    // Members are numbered four per slot: slot 2, input 1 is member 9.
    const size_t member = static_cast<size_t>(slot * 4 + input);
    for (int g = 0; g < kGroupCount; ++g) {
        const GroupRecordData& group = groups.groups[static_cast<size_t>(g)];
        if (group.used != 0 && member < group.members.size() && group.members[member] != 0) {
            return g;
        }
    }
    return -1;
}

LevelMeters::LevelMeters(const DeviceSession& session, MeterSurface& surface) : session_(session), surface_(surface)
{
}

bool LevelMeters::Changed(int control, int index, double value)
{
    const auto key = std::make_pair(control, index);
    const auto it = last_.find(key);
    // The first value for a key always counts as changed; the comparison is exact, so any
    // difference in the double redraws.
    if (it != last_.end() && it->second == value) {
        return false;
    }
    last_[key] = value;
    return true;
}

namespace {
enum Control { kMeter, kChannelClip, kChannelDyn, kStripClip, kStripLimit, kStripLed, kBarHeight, kBarValue,
               kGenerator, kGeneratorClip, kGroupLed, kGroupBar };
// A hidden bar is keyed -1, so it differs from a visible bar of any height, zero included.
double BarKey(const ReductionBar& bar) { return bar.visible ? bar.heightTwips : -1.0; }
} // namespace

void LevelMeters::PrintMeterLevels(int slot)
{
    const StatusColumn& status = session_.Status(slot);
    // Each channel has its own index under kMeter, kChannelClip and kChannelDyn; both LEDs are
    // sent together when either changed.
    const auto draw = [&](int channel) {
        const ChannelMeter m = AllChannelMeter(status, channel);
        if (Changed(kMeter, channel, m.meter)) {
            surface_.SetEditorMeter(channel, m.meter);
        }
        const bool clip = Changed(kChannelClip, channel, static_cast<double>(m.clip));
        const bool dyn = Changed(kChannelDyn, channel, static_cast<double>(m.dynamics));
        if (clip || dyn) {
            surface_.SetEditorChannelLeds(channel, m.clip, m.dynamics);
        }
    };
    for (int i = 0; i < session_.Devices().GetInputCount(slot); ++i) {
        draw(i);
    }
    for (int o = 0; o < session_.Devices().GetOutputCount(slot); ++o) {
        draw(kFirstOutputChannel + o);
    }
}

void LevelMeters::ApplyStrip(const StripMeters& strip)
{
    for (int k = 0; k < 3; ++k) {
        // The strip's three meters use indexes 12 to 14 of the same kMeter cache that
        // PrintMeterLevels fills per channel.
        if (Changed(kMeter, 12 + k, strip.meters[static_cast<size_t>(k)])) {
            surface_.SetEditorMeter(12 + k, strip.meters[static_cast<size_t>(k)]);
        }
    }
    const bool clip = Changed(kStripClip, 0, strip.clip);
    const bool limit = Changed(kStripLimit, 0, strip.limit);
    if (clip || limit) {
        surface_.SetStripLeds(strip.clip, strip.limit);
    }
    for (int k = 0; k < 3; ++k) {
        if (const auto& led = strip.dynamicsLeds[static_cast<size_t>(k)];
            led && Changed(kStripLed, k, static_cast<double>(*led))) {
            surface_.SetStripDynamicsLed(k, *led);
        }
        if (const auto& bar = strip.bars[static_cast<size_t>(k)]) {
            // Both Changed calls run before the test, so each cache entry is updated even when the
            // other one alone would already redraw.
            const bool height = Changed(kBarHeight, k, BarKey(*bar));
            const bool value = Changed(kBarValue, k, bar->valueDb);
            if (height || value) {
                surface_.SetReductionBar(k, *bar);
            }
        }
    }
}

void LevelMeters::PrintMeterInput(int slot, int channel)
{
    ApplyStrip(InputStripMeters(session_.Status(slot), channel));
}

void LevelMeters::PrintMeterOutput(int slot, int channel)
{
    ApplyStrip(OutputStripMeters(session_.Status(slot), channel));
}

void LevelMeters::PrintMeterTSG(int slot, int generatorDevice)
{
    // Only the device chosen for the generator window has its row 57 drawn.
    if (slot != generatorDevice) {
        return;
    }
    const uint8_t b = session_.Status(slot)[kGeneratorRow];
    const bool level = Changed(kGenerator, 0, MeterValueDb(b));
    const bool clip = Changed(kGeneratorClip, 0, StatusFlag(b));
    if (level || clip) {
        surface_.SetGeneratorMeter(MeterValueDb(b), StatusFlag(b));
    }
}

void LevelMeters::PrintMeterInputGroup(int slot, int input)
{
    const int g = FirstGroupHolding(session_.Groups().Table(), slot, input);
    if (g < 0) {
        return;
    }
    const int member = slot * 4 + input;
    const GroupInputMeter m = GroupMeterFor(session_.Status(slot), input);
    // The key g x 256 + member gives each group and member its own entry; a hidden bar is keyed
    // -1.
    const bool led = Changed(kGroupLed, g * 256 + member, static_cast<double>(m.led));
    const bool bar = Changed(kGroupBar, g * 256 + member, m.barWidth ? *m.barWidth : -1.0);
    if (led || bar) {
        surface_.SetGroupMeter(g, member, m.led, m.barWidth);
    }
}

} // namespace olvo
