#pragma once
// The level meters, clip and dynamics LEDs and gain-reduction bars drawn from
// the device status table: the decoding of a status byte, the reduction bar
// and group bar rules, and what each meter view shows for a device. The
// windows that carry the meters (the editor, the group windows, the signal
// generator) implement MeterSurface; LevelMeters writes only what changed.

#include "session/DeviceSession.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

namespace olvo {


// Pictures of the LED image array.
enum class LedPicture : int { Off = 0, Clip = 3, Dynamics = 4 };

constexpr int kReductionBarTopTwips = 375;
constexpr int kReductionBarFullTwips = 1930;
constexpr double kReductionFloorDb = -30.0;
constexpr double kMeterOffsetDb = 0.2;

// Level (or reduction) in dB of a status byte: (b AND 127) x 0.5 - 60.
double StatusLevelDb(uint8_t b);
// Bit 7: clip on level rows, active on reduction rows.
bool StatusFlag(uint8_t b);
// What a bar meter is given for a status byte.
double MeterValueDb(uint8_t b);

struct ReductionBar {
    bool visible = false;
    int heightTwips = 0;
    double valueDb = 0;  // shown as text, after the clamp
    bool operator==(const ReductionBar&) const = default;
};
ReductionBar ReductionBarFor(uint8_t b);

// The group window's level bar: its width in twips, nothing when hidden.
std::optional<double> GroupBarWidthTwips(double levelDb);

// Editor strip of one channel.
struct StripMeters {
    std::array<double, 3> meters{};
    bool clip = false;
    bool limit = false;
    // Dynamics LEDs 0..2 and reduction bars 0..2 that this strip draws.
    std::array<std::optional<LedPicture>, 3> dynamicsLeds{};
    std::array<std::optional<ReductionBar>, 3> bars{};
};
StripMeters InputStripMeters(const StatusColumn& status, int input);
StripMeters OutputStripMeters(const StatusColumn& status, int channel);

// The all-channel page entry of channel 0..11.
struct ChannelMeter {
    double meter = 0;
    LedPicture clip = LedPicture::Off;
    LedPicture dynamics = LedPicture::Off;
    bool operator==(const ChannelMeter&) const = default;
};
ChannelMeter AllChannelMeter(const StatusColumn& status, int channel);

struct GroupInputMeter {
    LedPicture led = LedPicture::Off;
    std::optional<double> barWidth;
};
GroupInputMeter GroupMeterFor(const StatusColumn& status, int input);
// The first enabled group (0..7) that holds the device's input; -1 none.
int FirstGroupHolding(const GroupTable& groups, int slot, int input);

// The controls the meters are drawn on. Unset windows draw nothing.
class MeterSurface {
public:
    virtual ~MeterSurface() = default;
    // Editor: meters 0..11 of the all-channel page, 12..14 of the strip.
    virtual void SetEditorMeter(int /*index*/, double /*db*/) {}
    virtual void SetEditorChannelLeds(int /*channel*/, LedPicture /*clip*/, LedPicture /*dynamics*/) {}
    virtual void SetStripLeds(bool /*clip*/, bool /*limit*/) {}
    virtual void SetStripDynamicsLed(int /*index*/, LedPicture /*picture*/) {}
    virtual void SetReductionBar(int /*index*/, const ReductionBar& /*bar*/) {}
    virtual void SetGeneratorMeter(double /*db*/, bool /*clip*/) {}
    virtual void SetGroupMeter(int /*group*/, int /*member*/, LedPicture /*led*/, std::optional<double> /*width*/) {}
};

// The five public meter methods of the main window.
class LevelMeters {
public:
    LevelMeters(const DeviceSession& session, MeterSurface& surface);

    void PrintMeterLevels(int slot);
    void PrintMeterInput(int slot, int channel);
    void PrintMeterOutput(int slot, int channel);
    // Only for the generator window's device.
    void PrintMeterTSG(int slot, int generatorDevice);
    void PrintMeterInputGroup(int slot, int input);

    // Forget what was drawn (a window was rebuilt).
    void Invalidate() { last_.clear(); }

private:
    void ApplyStrip(const StripMeters& strip);
    // True when the value differs from what the control got last.
    bool Changed(int control, int index, double value);

    const DeviceSession& session_;
    MeterSurface& surface_;
    std::map<std::pair<int, int>, double> last_;
};

} // namespace olvo
