#pragma once
// The fields and names the EQ command files share: a band's five bytes, the
// crossover sections' bytes, and the checks of codes read from a device or a
// file. Only for src/channel's EQ, crossover and FIR commands.

#include "common/ChannelLabels.h"
#include "device/ParameterRecord.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace olvo::eqfields {

constexpr int kMinPeqFreq = 20;
constexpr int kMaxPeqFreq = 20000;
constexpr double kMsPerSample = 0.0208;
constexpr int kGainMask = 0x7F;
constexpr int kBandBypassBit = 7;

// The five band bytes in the order a band is sent and copied.
struct BandFields {
    const ParamField* type;
    const ParamField* high;
    const ParamField* low;
    const ParamField* q;
    const ParamField* gain;
    std::array<const ParamField*, 5> All() const { return {type, high, low, q, gain}; }
};
constexpr BandFields kInputBand{&param::InputPeqType, &param::InputPeqFreqHigh, &param::InputPeqFreqLow,
                                &param::InputPeqQ, &param::InputPeqGain};
constexpr BandFields kOutputBand{&param::OutputPeqType, &param::OutputPeqFreqHigh, &param::OutputPeqFreqLow,
                                 &param::OutputPeqQ, &param::OutputPeqGain};
inline const BandFields& BandOf(int channel) { return IsInput(channel) ? kInputBand : kOutputBand; }

inline bool ValidBand(int channel, int band)
{
    return band >= 0 && ((IsInput(channel) && band < 31) || (IsOutput(channel) && band < 8));
}

// Outputs in modes 0..2 use 8 bands, mode 3 uses 4: a band copies only
// between outputs of one layout.
inline int BandLayout(int mode) { return mode >= 0 && mode <= 2 ? 0 : (mode == 3 ? 1 : -1); }

inline bool TypeHasQ(int type)
{
    switch (type) {
    case 0: case 3: case 6: case 9: case 12: case 13: case 14: case 16: return true;
    default: return false;
    }
}
inline bool TypeHasGain(int type) { return (type >= 0 && type <= 6) || type == 13; }
inline bool KnownType(int type) { return type >= 0 && type <= 16; }

inline QString Unknown() { return QStringLiteral("?"); }

inline QString Lookup(const QStringList& names, int code)
{
    return code >= 0 && code < names.size() ? names.at(code) : Unknown();
}

// The IIR crossover fields of a section: frequency bytes and the slope byte of
// the output's mode (modes 0 and 3 only).
inline const ParamField* SectionSlope(int mode, int section)
{
    if (mode == 0) {
        return section == 0 ? &param::OutputHpSlope : &param::OutputLpSlope;
    }
    if (mode == 3) {
        return section == 0 ? &param::OutputHpShape : &param::OutputLpShape;
    }
    return nullptr;
}
inline const ParamField& SectionHigh(int section) { return section == 0 ? param::OutputHpFreqHigh : param::OutputLpFreqHigh; }
inline const ParamField& SectionLow(int section) { return section == 0 ? param::OutputHpFreqLow : param::OutputLpFreqLow; }

inline int Word(const ParameterRecord& r, const ParamField& high, const ParamField& low, int i, int j = -1)
{
    return j < 0 ? r.Elem(high, i) * 256 + r.Elem(low, i) : r.Cell(high, i, j) * 256 + r.Cell(low, i, j);
}
inline int SignedWord(int high, int low) { return static_cast<int16_t>(high << 8 | low); }

inline QString Decimal(int value) { return QString::number(value); }
inline const ParamField& FirMask(int channel) { return IsInput(channel) ? param::InputFirOnMask : param::OutputFirOnMask; }

} // namespace olvo::eqfields
