#pragma once
// The AEQ file ("*.aeq", format 20): one finished correction as a session
// item or a project. Little-endian, field by field: the version, the packed
// device record (its upper bound, then its bytes), the IR block (the body of
// the current IR file), the curve section (17 arrays with their start times
// and the page's time and home limits) and the parameter section (the
// correction page's records, bounds as Longs), then the "Reset unused
// filters" option.
//
// The reader trusts nothing: every count is held to its table and to the
// bytes left, the device block must decode to a whole device record, and a
// file that fails anywhere gives nothing at all.

#include "aeq/AeqParamRecords.h"
#include "wizard/formats/AeqDeviceRecord.h"
#include "wizard/formats/IrStateFile.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace olvo::wizard {

constexpr int16_t kAeqFileVersion = 20;

// The curves of a design as the correction page holds them after the
// engine's last result; phases in radians, group delays in ms.
struct AeqCurveSection {
    std::vector<double> irCTime{0.0};
    double irCStart = 0.0;
    std::vector<double> irCMagn{0.0}, irCPhase{0.0}, irCSMagn{0.0}, irCSPhase{0.0}, target{0.0}, postEq{0.0};
    std::vector<double> aeqTime{0.0};
    double aeqStart = 0.0;
    std::vector<double> irCEqTime{0.0};
    double irCEqStart = 0.0;
    std::vector<double> aeqMagn{0.0}, irCEqMagn{0.0}, irCSEqMagn{0.0}, aeqPhase{0.0}, irCEqPhase{0.0},
        irCSEqPhase{0.0}, irCEqGroupDelay{0.0}, irCSEqGroupDelay{0.0};
    double timeFirst = 0.0, timeLast = 0.0;
    double unwrapHomeMax = 180.0, unwrapHomeMin = -180.0;
    double groupDelayHomeMax = 180.0, groupDelayHomeMin = -180.0;
    bool operator==(const AeqCurveSection&) const = default;
};

// The parameter records of an AEQ file (the staging of a load).
struct AeqParamSection {
    aeq::DeviceViewRecord view;
    aeq::AeqSettingsRecord settings;
    aeq::IrWindowRecord irWindow;
    aeq::FirOptionsRecord fir;
    aeq::IirOptionsRecord iir;
    aeq::TargetBlock target;
    aeq::PostEqBlock postEq;
    aeq::CorrectionBlock magnCorr, phaseCorr;
    aeq::SmoothingBlock smoothMagn, smoothPhase;
    int16_t resetUnused = 0;
    bool operator==(const AeqParamSection&) const = default;
};

// The IR-window object of a stored record (its two whole numbers rounded).
aeq::IrWindow IrWindowOf(const aeq::IrWindowRecord& r);

struct AeqFileContent {
    QByteArray packedRecord;  // the device record after BlockCodecObject::Encode
    IrResponse ir;
    AeqCurveSection curves;
    AeqParamSection params;
};

// The IR's name when it has none: an empty name cannot be read back.
inline constexpr char kUnnamedIr[] = "IR";

// Empty when the IR has no file (no point, arrays of different lengths, or
// more than kMaxIrFilePoints points): no item is ever written without it.
QByteArray WriteAeqFile(const AeqFileContent& content);

// TooManyPoints: a whole file of the format whose IR is longer than any the
// wizard keeps.
enum class AeqFileStatus { Ok, WrongFormat, Broken, TooManyPoints };
struct AeqFileRead {
    AeqFileStatus status = AeqFileStatus::Broken;
    AeqFileContent content;
    DecodedDeviceRecord record;
};
AeqFileRead ReadAeqFile(const QByteArray& bytes);

} // namespace olvo::wizard
