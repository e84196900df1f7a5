/*
 * Packs a correction design into the fixed-size big-endian device record at fixed offsets and
 * unpacks it again. Building starts from an all-zero buffer, writes the header, then the FIR and
 * IIR blocks only when the correction type includes them; decoding checks the size and both counts
 * before reading, so every offset read stays inside the record.
 */
#include "wizard/formats/AeqDeviceRecord.h"

#include "dsp/FirDesign.h"
#include "link/WizardLinkFrames.h"

#include <algorithm>
#include <cmath>

namespace olvo::wizard {

namespace {

// Taps start at 10 with 3 bytes each, so 4096 taps end at 10 + 3*4096 = 12298, where the band
// count begins; each band field is a 50-byte column: frequency high byte from 12300, low byte from
// 12350, Q from 12400, gain from 12450 to 12499.
constexpr int kFirCountAt = 8;
constexpr int kFirTapsAt = 10;
constexpr int kIirCountAt = 12298;
constexpr int kFreqHighAt = 12300;
constexpr int kFreqLowAt = 12350;
constexpr int kQAt = 12400;
constexpr int kGainAt = 12450;

// The record's own big-endian fields.
class BigEndianRecord {
public:
    explicit BigEndianRecord(QByteArray& bytes) : b_(bytes) {}
    // Keeps the low 8 bits of v; the offset is not checked, so callers must stay inside the
    // buffer.
    void U8(int at, int v) { b_[at] = static_cast<char>(static_cast<uint8_t>(v)); }
    void U16(int at, int v)
    {
        U8(at, (v >> 8) & 0xFF);
        U8(at + 1, v & 0xFF);
    }
    void U24(int at, int32_t v)
    {
        U8(at, (v >> 16) & 0xFF);
        U8(at + 1, (v >> 8) & 0xFF);
        U8(at + 2, v & 0xFF);
    }

private:
    QByteArray& b_;
};

class BigEndianReader {
public:
    explicit BigEndianReader(const QByteArray& bytes) : b_(bytes) {}
    int U8(int at) const { return static_cast<uint8_t>(b_[at]); }
    int U16(int at) const { return U8(at) * 256 + U8(at + 1); }
    int32_t U24(int at) const { return U8(at) * 65536 + U8(at + 1) * 256 + U8(at + 2); }

private:
    const QByteArray& b_;
};

// Clamps a band code to one byte, e.g. 300 gives 255 and -5 gives 0.
int OneByte(int32_t v) { return std::clamp<int32_t>(v, 0, 255); }

} // namespace

QByteArray BuildAeqDeviceRecord(const AeqDesign& design, int deviceType, const QDateTime& now)
{
    QByteArray bytes(kAeqDeviceRecordSize, '\0');
    BigEndianRecord r(bytes);
    const QDate date = now.date();
    const QTime time = now.time();
    r.U8(0, kAeqRecordMarker);
    r.U8(1, deviceType);
    r.U8(2, date.day());
    r.U8(3, date.month());
    r.U16(4, date.year());
    r.U8(6, time.hour());
    r.U8(7, time.minute());

    const bool fir = design.correctionType == kCorrectionFir || design.correctionType == kCorrectionFirIir;
    const bool iir = design.correctionType == kCorrectionIir || design.correctionType == kCorrectionFirIir;
    if (fir) {
        const size_t n = std::min<size_t>(design.firTaps.size(), kRecordMaxFirTaps);
        double peak = 0.0;
        for (size_t i = 0; i < n; ++i) {
            peak = std::max(peak, std::fabs(design.firTaps[i]));
        }
        // The same peak rule as the upload's.
        const double w = peak > kTapPeakLimit ? kTapPeakLimit / peak : 1.0;
        r.U16(kFirCountAt, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i) {
            r.U24(kFirTapsAt + 3 * static_cast<int>(i), EncodeFirTapCode(w * design.firTaps[i]));
        }
    }
    if (iir) {
        // The band count is the shortest of the three arrays and 50, so uneven arrays are never
        // read past their end.
        const size_t m = std::min({design.iir.freq.size(), design.iir.gain.size(), design.iir.q.size(),
                                   static_cast<size_t>(kRecordMaxIirBands)});
        r.U16(kIirCountAt, static_cast<int>(m));
        for (size_t i = 0; i < m; ++i) {
            const int at = static_cast<int>(i);
            const int32_t f = design.iir.freq[i] & 0xFFFF;
            r.U8(kFreqHighAt + at, f >> 8);
            r.U8(kFreqLowAt + at, f & 0xFF);
            r.U8(kQAt + at, OneByte(design.iir.q[i]));
            r.U8(kGainAt + at, OneByte(design.iir.gain[i]));
        }
    }
    return bytes;
}

std::optional<DecodedDeviceRecord> DecodeAeqDeviceRecord(const QByteArray& record)
{
    if (record.size() != kAeqDeviceRecordSize) {
        return std::nullopt;
    }
    const BigEndianReader r(record);
    DecodedDeviceRecord d;
    d.firTaps = r.U16(kFirCountAt);
    d.iirBands = r.U16(kIirCountAt);
    if (d.firTaps > kRecordMaxFirTaps || d.iirBands > kRecordMaxIirBands) {
        return std::nullopt;
    }
    d.deviceType = r.U8(1);
    d.date = {r.U16(4), r.U8(3), r.U8(2), r.U8(6), r.U8(7)};
    // With a count of zero the block keeps its default (one unity tap code, one band of zeros);
    // otherwise the default is cleared first.
    if (d.firTaps > 0) {
        d.blocks.tapCodes.clear();
        for (int i = 0; i < d.firTaps; ++i) {
            d.blocks.tapCodes.push_back(r.U24(kFirTapsAt + 3 * i));
        }
    }
    if (d.iirBands > 0) {
        d.blocks.iir = {};
        for (int i = 0; i < d.iirBands; ++i) {
            d.blocks.iir.freq.push_back(r.U8(kFreqHighAt + i) * 256 + r.U8(kFreqLowAt + i));
            d.blocks.iir.q.push_back(r.U8(kQAt + i));
            d.blocks.iir.gain.push_back(r.U8(kGainAt + i));
        }
    }
    return d;
}

CorrectionSource SourceFromBlocks(const ListenDeviceBlocks& blocks)
{
    return {TapsFromCodes(blocks.tapCodes), blocks.iir};
}

} // namespace olvo::wizard
