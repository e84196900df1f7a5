#include "wizard/formats/IrStateFile.h"

#include "common/AtomicFile.h"
#include "device/RecordStream.h"

#include <QDir>
#include <QFile>

#include <bit>
#include <cstdint>

namespace olvo::wizard {

namespace {

constexpr int kDefaultPoints = 6000;
constexpr double kDefaultTopHz = 24000;
constexpr size_t kBytesPerPoint = 3 * sizeof(uint64_t);

void WriteDouble(RecordWriter& w, double v)
{
    const auto bits = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) {
        w.U8(static_cast<uint8_t>((bits >> (8 * i)) & 0xFF));
    }
}

bool ReadDouble(RecordReader& r, double& v)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        uint8_t b = 0;
        if (!r.U8(b)) {
            return false;
        }
        bits |= static_cast<uint64_t>(b) << (8 * i);
    }
    v = std::bit_cast<double>(bits);
    return true;
}

bool ReadDoubles(RecordReader& r, std::vector<double>& values, size_t count)
{
    values.resize(count);
    for (double& v : values) {
        if (!ReadDouble(r, v)) {
            return false;
        }
    }
    return true;
}

} // namespace

QByteArray WriteIrFile(const IrResponse& ir)
{
    RecordWriter w;
    w.I16(kIrFileFormat);
    const size_t points = ir.frequency.size();
    w.I32(static_cast<int32_t>(points) - 1);
    for (const std::vector<double>* values : {&ir.frequency, &ir.magnitude, &ir.phase}) {
        for (size_t i = 0; i < points; ++i) {
            WriteDouble(w, i < values->size() ? (*values)[i] : 0.0);
        }
    }
    const QString name = ir.name.left(0x7FFF);
    w.I16(static_cast<int16_t>(name.size()));
    for (QChar c : name) {
        w.I16(static_cast<int16_t>(c.unicode()));
    }
    return QByteArray(reinterpret_cast<const char*>(w.Data().data()), static_cast<qsizetype>(w.Data().size()));
}

IrFileRead ReadIrFile(const QByteArray& bytes)
{
    RecordReader r(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    IrFileRead read;
    int16_t format = 0;
    if (!r.I16(format)) {
        return read;
    }
    if (format != kIrFileFormat) {
        read.status = IrFileStatus::WrongFormat;
        return read;
    }
    int32_t n = -1;
    if (!r.I32(n) || n < 0 || static_cast<size_t>(n) + 1 > r.Remaining() / kBytesPerPoint) {
        return read;
    }
    const size_t points = static_cast<size_t>(n) + 1;
    IrResponse ir;
    int16_t length = 0;
    if (!ReadDoubles(r, ir.frequency, points) || !ReadDoubles(r, ir.magnitude, points) ||
        !ReadDoubles(r, ir.phase, points) || !r.I16(length) || length < 0) {
        return read;
    }
    for (int i = 0; i < length; ++i) {
        int16_t code = 0;
        if (!r.I16(code)) {
            return read;
        }
        ir.name.append(QChar(static_cast<char16_t>(code)));
    }
    read.status = IrFileStatus::Ok;
    read.ir = std::move(ir);
    return read;
}

IrResponse DefaultIr()
{
    IrResponse ir;
    ir.name = QStringLiteral("Default");
    for (int i = 0; i <= kDefaultPoints; ++i) {
        ir.frequency.push_back(kDefaultTopHz * i / kDefaultPoints);
    }
    ir.magnitude.assign(ir.frequency.size(), 0.0);
    ir.phase.assign(ir.frequency.size(), 0.0);
    return ir;
}

QString IrStatePath(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Tmp/Ir.tmp"); }

bool LoadDefaultIr(const QString& aeqFolder, const std::function<void(const IrResponse&)>& giveToEngine)
{
    const IrResponse ir = DefaultIr();
    const bool stored = QDir().mkpath(aeqFolder + QStringLiteral("/Tmp")) &&
                        WriteFileAtomically(IrStatePath(aeqFolder), WriteIrFile(ir));
    giveToEngine(ir);
    return stored;
}

std::optional<QString> LoadLastIr(const QString& aeqFolder, const std::function<void(const IrResponse&)>& giveToEngine)
{
    QFile file(IrStatePath(aeqFolder));
    if (!file.exists()) {
        LoadDefaultIr(aeqFolder, giveToEngine);
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const IrFileRead read = ReadIrFile(file.readAll());
    file.close();
    if (read.status == IrFileStatus::WrongFormat) {
        LoadDefaultIr(aeqFolder, giveToEngine);
        return std::nullopt;
    }
    if (read.status != IrFileStatus::Ok) {
        return std::nullopt;
    }
    giveToEngine(read.ir);
    return read.ir.name;
}

} // namespace olvo::wizard
