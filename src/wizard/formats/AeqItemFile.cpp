/*
 * Writes and reads an AEQ file in one fixed field order: version, packed device record, IR block,
 * curve section, parameter section. Writer and reader share that order through EachCurveItem and
 * the mirrored WriteParams and ReadParams, so a change must be made on both sides. Reading stops
 * at the first bad field and returns no content, with the default Broken status except for a wrong
 * version or an IR-block status.
 */
#include "wizard/formats/AeqItemFile.h"

#include "device/RecordStream.h"
#include "platform/BlockCodecObject.h"

#include <cmath>

namespace olvo::wizard {

namespace {

// No curve of the engine comes near this; the bytes left bound it first.
// (The IR block has the IR's own limit, kMaxIrFilePoints.)
constexpr size_t kMaxCurvePoints = size_t{1} << 22;

void WriteArray(RecordWriter& w, const std::vector<double>& values)
{
    // An array is never empty in the file: its upper bound comes first.
    const std::vector<double>& v = values.empty() ? std::vector<double>{0.0} : values;
    w.I32(static_cast<int32_t>(v.size()) - 1);
    for (double x : v) {
        w.F64(x);
    }
}

bool ReadArray(RecordReader& r, std::vector<double>& values)
{
    int32_t upper = -1;
    // A negative upper bound fails; the count upper + 1 and the cap kMaxCurvePoints both go to
    // F64Array.
    return r.I32(upper) && upper >= 0 && r.F64Array(values, static_cast<size_t>(upper) + 1, kMaxCurvePoints);
}

// False, writing nothing, when the IR has no file (no point, arrays of
// different lengths, or more than any file may hold).
bool WriteIrBlock(RecordWriter& w, const IrResponse& ir)
{
    IrResponse named = ir;
    if (named.name.isEmpty()) {
        named.name = QString::fromLatin1(kUnnamedIr);
    }
    const QByteArray file = WriteIrFile(named);  // the IR file's body follows its format number
    // The two-byte format number that starts WriteIrFile's output is dropped; two bytes or fewer
    // mean no body.
    if (file.size() <= 2) {
        return false;
    }
    w.Bytes(reinterpret_cast<const uint8_t*>(file.constData()) + 2, static_cast<size_t>(file.size() - 2));
    return true;
}

AeqFileStatus ReadIrBlock(RecordReader& r, IrResponse& ir)
{
    int32_t upper = -1;
    if (!r.I32(upper) || upper < 0) {
        return AeqFileStatus::Broken;
    }
    if (upper >= kMaxIrFilePoints) {
        // Too long only when its arrays are all there: else just a damaged file.
        return r.Remaining() / 24 > static_cast<size_t>(upper) ? AeqFileStatus::TooManyPoints : AeqFileStatus::Broken;
    }
    const size_t n = static_cast<size_t>(upper) + 1;
    const size_t most = static_cast<size_t>(kMaxIrFilePoints);
    if (!r.F64Array(ir.frequency, n, most) || !r.F64Array(ir.magnitude, n, most) || !r.F64Array(ir.phase, n, most)) {
        return AeqFileStatus::Broken;
    }
    int16_t length = 0;
    // The name is a count of UTF-16 code units, two bytes each, so a count above half the bytes
    // left fails.
    if (!r.I16(length) || length < 0 || static_cast<size_t>(length) > r.Remaining() / 2) {
        return AeqFileStatus::Broken;
    }
    ir.name.clear();
    for (int i = 0; i < length; ++i) {
        int16_t code = 0;
        r.I16(code);
        ir.name.append(QChar(static_cast<char16_t>(code)));
    }
    return r.Ok() ? AeqFileStatus::Ok : AeqFileStatus::Broken;
}

template <typename Visit>
void EachCurveItem(AeqCurveSection& c, Visit&& v)
{
    // The curve fields in file order; reordering this list changes the format for writer and
    // reader alike.
    v(c.irCTime), v(c.irCStart), v(c.irCMagn), v(c.irCPhase), v(c.irCSMagn), v(c.irCSPhase), v(c.target),
        v(c.postEq), v(c.aeqTime), v(c.aeqStart), v(c.irCEqTime), v(c.irCEqStart), v(c.aeqMagn), v(c.irCEqMagn),
        v(c.irCSEqMagn), v(c.aeqPhase), v(c.irCEqPhase), v(c.irCSEqPhase), v(c.irCEqGroupDelay),
        v(c.irCSEqGroupDelay), v(c.timeFirst), v(c.timeLast), v(c.unwrapHomeMax), v(c.unwrapHomeMin),
        v(c.groupDelayHomeMax), v(c.groupDelayHomeMin);
}

void WriteParams(RecordWriter& w, const AeqParamSection& p)
{
    using namespace aeq;
    WriteDeviceView(w, p.view);
    WriteSettings(w, p.settings);
    WriteIrWindow(w, p.irWindow);
    WriteFirOptions(w, p.fir);
    WriteIirOptions(w, p.iir);
    WriteTargetBlock(w, p.target, BoundWidth::Int32);
    WritePostEqBlock(w, p.postEq);
    WriteCorrectionBlock(w, p.magnCorr);
    WriteCorrectionBlock(w, p.phaseCorr);
    WriteSmoothingBlock(w, p.smoothMagn, BoundWidth::Int32);
    WriteSmoothingBlock(w, p.smoothPhase, BoundWidth::Int32);
    w.I16(p.resetUnused);
}

bool ReadParams(RecordReader& r, AeqParamSection& p)
{
    using namespace aeq;
    // The final flag is accepted only as 0 or 1.
    return ReadDeviceView(r, p.view) && ReadSettings(r, p.settings) && ReadIrWindow(r, p.irWindow) &&
           ReadFirOptions(r, p.fir) && ReadIirOptions(r, p.iir) && ReadTargetBlock(r, p.target, BoundWidth::Int32) &&
           ReadPostEqBlock(r, p.postEq) && ReadCorrectionBlock(r, p.magnCorr) &&
           ReadCorrectionBlock(r, p.phaseCorr) && ReadSmoothingBlock(r, p.smoothMagn, BoundWidth::Int32) &&
           ReadSmoothingBlock(r, p.smoothPhase, BoundWidth::Int32) && r.I16(p.resetUnused) &&
           (p.resetUnused == 0 || p.resetUnused == 1);
}

} // namespace

aeq::IrWindow IrWindowOf(const aeq::IrWindowRecord& r)
{
    // std::nearbyint under the default rounding mode sends halves to even, e.g. 2.5 gives 2.
    return aeq::IrWindow{r.startA,
                         r.stopA,
                         r.startB,
                         r.stopB,
                         static_cast<int32_t>(std::nearbyint(r.taper)),
                         r.autoStartA,
                         r.autoStopA,
                         r.autoStartB,
                         r.autoStopB,
                         static_cast<int32_t>(std::nearbyint(r.autoTaper)),
                         r.autoWin};
}

QByteArray WriteAeqFile(const AeqFileContent& content)
{
    RecordWriter w;
    w.I16(kAeqFileVersion);
    // ReadAeqFile accepts this upper bound only as 13311, a packed record of exactly
    // kAeqDeviceRecordSize bytes.
    w.I32(static_cast<int32_t>(content.packedRecord.size()) - 1);
    w.Bytes(reinterpret_cast<const uint8_t*>(content.packedRecord.constData()),
            static_cast<size_t>(content.packedRecord.size()));
    if (!WriteIrBlock(w, content.ir)) {
        return {};
    }
    // A copy because EachCurveItem takes a non-const section.
    AeqCurveSection curves = content.curves;
    EachCurveItem(curves, [&w](const auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, double>) {
            w.F64(item);
        } else {
            WriteArray(w, item);
        }
    });
    WriteParams(w, content.params);
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

AeqFileRead ReadAeqFile(const QByteArray& bytes)
{
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    AeqFileRead read;
    int16_t version = 0;
    if (!r.I16(version)) {
        return read;
    }
    if (version != kAeqFileVersion) {
        read.status = AeqFileStatus::WrongFormat;
        return read;
    }
    AeqFileContent c;
    int32_t upper = -1;
    // The bytes left are checked before resizing, so a false count never allocates or reads past
    // the end.
    if (!r.I32(upper) || upper != kAeqDeviceRecordSize - 1 || r.Remaining() < static_cast<size_t>(upper) + 1) {
        return read;
    }
    c.packedRecord.resize(upper + 1);
    r.Bytes(reinterpret_cast<uint8_t*>(c.packedRecord.data()), static_cast<size_t>(upper) + 1);
    const std::optional<DecodedDeviceRecord> record = DecodeAeqDeviceRecord(BlockCodecObject::Decode(c.packedRecord));
    if (!record) {
        return read;
    }
    if (const AeqFileStatus ir = ReadIrBlock(r, c.ir); ir != AeqFileStatus::Ok) {
        read.status = ir;
        return read;
    }
    bool ok = true;
    EachCurveItem(c.curves, [&](auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, double>) {
            ok = ok && r.F64(item);
        } else {
            ok = ok && ReadArray(r, item);
        }
    });
    // Any byte left after the last parameter also fails the file.
    if (!ok || !ReadParams(r, c.params) || r.Remaining() != 0) {
        return read;
    }
    // Content and record are set only here, so every failing path returns empty content.
    read.status = AeqFileStatus::Ok;
    read.content = std::move(c);
    read.record = *record;
    return read;
}

} // namespace olvo::wizard
