#pragma once
// A device program: the 1,920-byte image as the device holds it, and the
// 3,007-byte record in which the program keeps it per slot. Both hold the same
// fields in the same order; a field of several channels is stored row-major in
// the image (all of channel 0 first) and column-major in the record, and the
// record has a spare fifth row of input names and an unused tail that the
// image does not carry.

#include <array>
#include <cstddef>
#include <cstdint>

namespace olvo {

constexpr int kParameterRecordSize = 3007;
constexpr int kParameterImageSize = 1920;
// Record bytes 0..1925 correspond to the image; the rest is never read.
constexpr int kParameterRecordCarried = 1926;

// One field: record base, image base, rows the image carries, rows of the
// record array, and elements per row. A single byte is 1 x 1, a per-channel or
// text field is 1 x n (element k at base + k in both), a two-dimensional field
// (i, j) lies at record + i + recordRows*j and at image + cols*i + j.
struct ParamField {
    int record;
    int image;
    int rows;
    int recordRows;
    int cols;

    constexpr int RecordIndex(int i, int j) const { return record + i + recordRows * j; }
    constexpr int ImageIndex(int i, int j) const { return image + cols * i + j; }
    constexpr int ImageSize() const { return rows * cols; }
};

namespace param {
constexpr ParamField ProgramName{0, 0, 1, 1, 16};
constexpr ParamField ProgramFlag{16, 16, 1, 1, 1};
constexpr ParamField InputNames{17, 17, 4, 5, 6};
constexpr ParamField InputMuteMask{47, 41, 1, 1, 1};
constexpr ParamField InputGainHigh{48, 42, 1, 1, 4};
constexpr ParamField InputGainLow{52, 46, 1, 1, 4};
constexpr ParamField InputDelayHigh{56, 50, 1, 1, 4};
constexpr ParamField InputDelayLow{60, 54, 1, 1, 4};
constexpr ParamField InputDelayFine{64, 58, 1, 1, 4};
constexpr ParamField InputPolarityMask{68, 62, 1, 1, 1};
constexpr ParamField InputGateThreshold{69, 63, 1, 1, 4};
constexpr ParamField InputGateTimeA{73, 67, 1, 1, 4};
constexpr ParamField InputGateTimeB{77, 71, 1, 1, 4};
constexpr ParamField InputEqMode{81, 75, 1, 1, 4};
constexpr ParamField InputEqOnMask{85, 79, 1, 1, 1};
constexpr ParamField InputPeqType{86, 80, 4, 4, 31};
constexpr ParamField InputPeqFreqHigh{210, 204, 4, 4, 31};
constexpr ParamField InputPeqFreqLow{334, 328, 4, 4, 31};
constexpr ParamField InputPeqQ{458, 452, 4, 4, 31};
constexpr ParamField InputPeqGain{582, 576, 4, 4, 31};
constexpr ParamField InputFirOnMask{706, 700, 1, 1, 1};
constexpr ParamField InputFirTapsHigh{707, 701, 1, 1, 4};
constexpr ParamField InputFirTapsLow{711, 705, 1, 1, 4};
constexpr ParamField InputFirNames{715, 709, 4, 4, 16};
constexpr ParamField InputFirLatencyHigh{779, 773, 1, 1, 4};
constexpr ParamField InputFirLatencyLow{783, 777, 1, 1, 4};
constexpr ParamField InputFirStateMask{787, 781, 1, 1, 1};
constexpr ParamField InputCompThreshold{788, 782, 1, 1, 4};
constexpr ParamField InputCompRatio{792, 786, 1, 1, 4};
constexpr ParamField InputCompAttack{796, 790, 1, 1, 4};
constexpr ParamField InputCompRelease{800, 794, 1, 1, 4};
constexpr ParamField InputCompByte5{804, 798, 1, 1, 4};
constexpr ParamField InputCompMakeup{808, 802, 1, 1, 4};
constexpr ParamField InputLoudnessAux{812, 806, 1, 1, 4};
constexpr ParamField InputLoudness1{816, 810, 1, 1, 4};
constexpr ParamField InputLoudness2{820, 814, 1, 1, 4};
constexpr ParamField InputLoudness3{824, 818, 1, 1, 4};
constexpr ParamField InputLoudness4{828, 822, 1, 1, 4};
constexpr ParamField RoutingMatrix{832, 826, 8, 8, 4};
constexpr ParamField OutputNames{864, 858, 8, 8, 6};
constexpr ParamField OutputMuteMask{912, 906, 1, 1, 1};
constexpr ParamField OutputGainHigh{913, 907, 1, 1, 8};
constexpr ParamField OutputGainLow{921, 915, 1, 1, 8};
constexpr ParamField OutputDelayHigh{929, 923, 1, 1, 8};
constexpr ParamField OutputDelayLow{937, 931, 1, 1, 8};
constexpr ParamField OutputDelayFine{945, 939, 1, 1, 8};
constexpr ParamField OutputPolarityMask{953, 947, 1, 1, 1};
constexpr ParamField OutputXoverMode{954, 948, 1, 1, 8};
constexpr ParamField OutputEqOnMask{962, 956, 1, 1, 1};
constexpr ParamField OutputPeqType{963, 957, 8, 8, 8};
constexpr ParamField OutputPeqFreqHigh{1027, 1021, 8, 8, 8};
constexpr ParamField OutputPeqFreqLow{1091, 1085, 8, 8, 8};
constexpr ParamField OutputPeqQ{1155, 1149, 8, 8, 8};
constexpr ParamField OutputPeqGain{1219, 1213, 8, 8, 8};
constexpr ParamField OutputHpSlope{1283, 1277, 1, 1, 8};
constexpr ParamField OutputHpFreqHigh{1291, 1285, 1, 1, 8};
constexpr ParamField OutputHpFreqLow{1299, 1293, 1, 1, 8};
constexpr ParamField OutputLpSlope{1307, 1301, 1, 1, 8};
constexpr ParamField OutputLpFreqHigh{1315, 1309, 1, 1, 8};
constexpr ParamField OutputLpFreqLow{1323, 1317, 1, 1, 8};
constexpr ParamField OutputHpShape{1331, 1325, 1, 1, 8};
constexpr ParamField OutputLpShape{1339, 1333, 1, 1, 8};
constexpr ParamField OutputLatency19Flag{1347, 1341, 1, 1, 8};
constexpr ParamField OutputLatency40Flag{1355, 1349, 1, 1, 8};
constexpr ParamField OutputLowLatencyMask{1363, 1357, 1, 1, 1};
constexpr ParamField OutputFirOnMask{1364, 1358, 1, 1, 1};
constexpr ParamField OutputFirTapsHigh{1365, 1359, 1, 1, 8};
constexpr ParamField OutputFirTapsLow{1373, 1367, 1, 1, 8};
constexpr ParamField OutputFirNames{1381, 1375, 8, 8, 16};
constexpr ParamField OutputFirLatencyHigh{1509, 1503, 1, 1, 8};
constexpr ParamField OutputFirLatencyLow{1517, 1511, 1, 1, 8};
constexpr ParamField OutputFirStateMask{1525, 1519, 1, 1, 1};
constexpr ParamField OutputFirXoverKind{1526, 1520, 1, 1, 8};
constexpr ParamField OutputFirXoverFreqA{1534, 1528, 8, 8, 2};
constexpr ParamField OutputFirXoverFreqB{1550, 1544, 8, 8, 2};
constexpr ParamField OutputFirXoverParam1{1566, 1560, 1, 1, 8};
constexpr ParamField OutputFirXoverParam2{1574, 1568, 1, 1, 8};
constexpr ParamField OutputCompThreshold{1582, 1576, 1, 1, 8};
constexpr ParamField OutputCompRatio{1590, 1584, 1, 1, 8};
constexpr ParamField OutputCompAttack{1598, 1592, 1, 1, 8};
constexpr ParamField OutputCompRelease{1606, 1600, 1, 1, 8};
constexpr ParamField OutputCompByte5{1614, 1608, 1, 1, 8};
constexpr ParamField OutputCompMakeup{1622, 1616, 1, 1, 8};
constexpr ParamField OutputDynByteA{1630, 1624, 1, 1, 8};
constexpr ParamField OutputLimThreshold{1638, 1632, 1, 1, 8};
constexpr ParamField OutputLimAttack{1646, 1640, 1, 1, 8};
constexpr ParamField OutputLimRelease{1654, 1648, 1, 1, 8};
constexpr ParamField OutputHardLimit{1662, 1656, 1, 1, 8};
constexpr ParamField OutputDynByteB{1670, 1664, 1, 1, 8};
constexpr ParamField OutputSumMatrix{1678, 1672, 8, 8, 8};
constexpr ParamField ProgramOptionByte{1742, 1736, 1, 1, 1};
constexpr ParamField ProgramPassword{1743, 1737, 1, 1, 6};
constexpr ParamField ProgramLockMask{1749, 1743, 1, 1, 2};
constexpr ParamField FirOriginFlag{1751, 1745, 1, 1, 1};
constexpr ParamField LatencyBytesA{1752, 1746, 1, 1, 4};
constexpr ParamField LatencyBytesB{1756, 1750, 1, 1, 4};
constexpr ParamField LatencyBytesC{1760, 1754, 1, 1, 8};
constexpr ParamField LatencyBytesD{1768, 1762, 1, 1, 8};
constexpr ParamField LatencyLinkOn{1776, 1770, 1, 1, 1};
constexpr ParamField LatencyLinkMask{1777, 1771, 1, 1, 1};
constexpr ParamField OutputHardLimitText{1778, 1772, 1, 1, 8};
constexpr ParamField InputLinkMask{1786, 1780, 1, 1, 1};
constexpr ParamField OutputLinkMask{1787, 1781, 1, 1, 1};
constexpr ParamField InputGainLinkMask{1788, 1782, 1, 1, 1};
constexpr ParamField OutputGainLinkMask{1789, 1783, 1, 1, 1};
constexpr ParamField OutputLabels{1790, 1784, 8, 8, 17};
} // namespace param

// Table order, which is the order in both the image and the record.
constexpr std::array<ParamField, 106> kParameterFields = {
    param::ProgramName,
    param::ProgramFlag,
    param::InputNames,
    param::InputMuteMask,
    param::InputGainHigh,
    param::InputGainLow,
    param::InputDelayHigh,
    param::InputDelayLow,
    param::InputDelayFine,
    param::InputPolarityMask,
    param::InputGateThreshold,
    param::InputGateTimeA,
    param::InputGateTimeB,
    param::InputEqMode,
    param::InputEqOnMask,
    param::InputPeqType,
    param::InputPeqFreqHigh,
    param::InputPeqFreqLow,
    param::InputPeqQ,
    param::InputPeqGain,
    param::InputFirOnMask,
    param::InputFirTapsHigh,
    param::InputFirTapsLow,
    param::InputFirNames,
    param::InputFirLatencyHigh,
    param::InputFirLatencyLow,
    param::InputFirStateMask,
    param::InputCompThreshold,
    param::InputCompRatio,
    param::InputCompAttack,
    param::InputCompRelease,
    param::InputCompByte5,
    param::InputCompMakeup,
    param::InputLoudnessAux,
    param::InputLoudness1,
    param::InputLoudness2,
    param::InputLoudness3,
    param::InputLoudness4,
    param::RoutingMatrix,
    param::OutputNames,
    param::OutputMuteMask,
    param::OutputGainHigh,
    param::OutputGainLow,
    param::OutputDelayHigh,
    param::OutputDelayLow,
    param::OutputDelayFine,
    param::OutputPolarityMask,
    param::OutputXoverMode,
    param::OutputEqOnMask,
    param::OutputPeqType,
    param::OutputPeqFreqHigh,
    param::OutputPeqFreqLow,
    param::OutputPeqQ,
    param::OutputPeqGain,
    param::OutputHpSlope,
    param::OutputHpFreqHigh,
    param::OutputHpFreqLow,
    param::OutputLpSlope,
    param::OutputLpFreqHigh,
    param::OutputLpFreqLow,
    param::OutputHpShape,
    param::OutputLpShape,
    param::OutputLatency19Flag,
    param::OutputLatency40Flag,
    param::OutputLowLatencyMask,
    param::OutputFirOnMask,
    param::OutputFirTapsHigh,
    param::OutputFirTapsLow,
    param::OutputFirNames,
    param::OutputFirLatencyHigh,
    param::OutputFirLatencyLow,
    param::OutputFirStateMask,
    param::OutputFirXoverKind,
    param::OutputFirXoverFreqA,
    param::OutputFirXoverFreqB,
    param::OutputFirXoverParam1,
    param::OutputFirXoverParam2,
    param::OutputCompThreshold,
    param::OutputCompRatio,
    param::OutputCompAttack,
    param::OutputCompRelease,
    param::OutputCompByte5,
    param::OutputCompMakeup,
    param::OutputDynByteA,
    param::OutputLimThreshold,
    param::OutputLimAttack,
    param::OutputLimRelease,
    param::OutputHardLimit,
    param::OutputDynByteB,
    param::OutputSumMatrix,
    param::ProgramOptionByte,
    param::ProgramPassword,
    param::ProgramLockMask,
    param::FirOriginFlag,
    param::LatencyBytesA,
    param::LatencyBytesB,
    param::LatencyBytesC,
    param::LatencyBytesD,
    param::LatencyLinkOn,
    param::LatencyLinkMask,
    param::OutputHardLimitText,
    param::InputLinkMask,
    param::OutputLinkMask,
    param::InputGainLinkMask,
    param::OutputGainLinkMask,
    param::OutputLabels,
};

// The field id the session's writes and signals use: the field's index in
// kParameterFields; -1 for a field that is not in the table.
constexpr int ParamFieldId(const ParamField& f)
{
    for (size_t i = 0; i < kParameterFields.size(); ++i)
        if (kParameterFields[i].record == f.record)
            return static_cast<int>(i);
    return -1;
}

struct ParameterRecord {
    std::array<uint8_t, kParameterRecordSize> bytes{};

    uint8_t& operator[](int offset) { return bytes.at(static_cast<size_t>(offset)); }
    uint8_t operator[](int offset) const { return bytes.at(static_cast<size_t>(offset)); }

    // Element (i, j) of a field; for a one-row field use i = 0, j = element.
    uint8_t& Cell(const ParamField& f, int i, int j) { return (*this)[CheckedIndex(f, i, j)]; }
    uint8_t Cell(const ParamField& f, int i, int j) const { return (*this)[CheckedIndex(f, i, j)]; }
    // Element k of a one-row field (per channel, or a character of a text).
    uint8_t& Elem(const ParamField& f, int k) { return Cell(f, 0, k); }
    uint8_t Elem(const ParamField& f, int k) const { return Cell(f, 0, k); }

    // A 16-bit value kept as a high-byte field and a low-byte field.
    int Word(const ParamField& high, const ParamField& low, int i, int j) const
    {
        return Cell(high, i, j) * 256 + Cell(low, i, j);
    }
    void SetWord(const ParamField& high, const ParamField& low, int i, int j, int value)
    {
        Cell(high, i, j) = static_cast<uint8_t>((value >> 8) & 0xFF);
        Cell(low, i, j) = static_cast<uint8_t>(value & 0xFF);
    }

    bool operator==(const ParameterRecord&) const = default;

private:
    static int CheckedIndex(const ParamField& f, int i, int j);
};

// Gains are held as GainCode + 420, so 600 is 0 dB.
constexpr int kGainValueOffset = 420;

// The image of a program, as read from or written to a device or a file.
using ParameterImage = std::array<uint8_t, kParameterImageSize>;

// Image to record: every carried byte of target is set; its other bytes (the
// fifth name row, the tail) keep what they held.
void UnpackParameterImage(const uint8_t* image, ParameterRecord& target);
// Record to image: the exact inverse for every image byte.
void PackParameterImage(const ParameterRecord& source, uint8_t* image);

} // namespace olvo
