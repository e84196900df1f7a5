/*
 * Saves and restores the engine's impulse response as one IR file through the dsp codec, turning
 * the codec's UTF-16 name codes into a QString and back. LoadLastIr reads the state file and
 * passes its response to the engine through the callback. Failing that, it falls back to
 * LoadDefaultIr, which writes the flat default response to the file before handing it over.
 */
#include "wizard/formats/IrStateFile.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace olvo::wizard {

namespace {

constexpr int kDefaultPoints = 6000;
constexpr double kDefaultTopHz = 24000;

} // namespace

QByteArray WriteIrFile(const IrResponse& ir)
{
    const IrSpectrum spectrum{ir.frequency, ir.magnitude, ir.phase, {}};
    const std::optional<std::string> bytes = EncodeIrFile(spectrum, ir.name.toStdU16String());
    // A refused response gives an empty array, which SaveIrFile counts as a failure without
    // writing.
    return bytes ? QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size())) : QByteArray();
}

bool SaveIrFile(const QString& path, const IrResponse& ir)
{
    const QByteArray bytes = WriteIrFile(ir);
    return !bytes.isEmpty() && WriteFileAtomically(path, bytes);
}

IrFileRead ReadIrFile(const QByteArray& bytes)
{
    IrFileDecoded decoded = DecodeIrFile(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    IrFileRead read;
    read.status = decoded.status;
    if (decoded.status == IrFileStatus::Ok) {
        IrSpectrum& s = decoded.spectrum;
        // The arrays are moved out of the decoded result rather than copied.
        read.ir = {std::move(s.frequency), std::move(s.magnitude), std::move(s.phase),
                   QString::fromUtf16(decoded.nameCodes.data(), static_cast<qsizetype>(decoded.nameCodes.size()))};
    }
    return read;
}

IrResponse DefaultIr()
{
    IrResponse ir;
    ir.name = QStringLiteral("Default");
    for (int i = 0; i <= kDefaultPoints; ++i) {
        // 6001 frequencies from 0 to 24000 Hz in 4 Hz steps, each with 0 magnitude and 0 phase.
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
                        SaveIrFile(IrStatePath(aeqFolder), ir);
    // The engine gets the default even when the folder or the file could not be written.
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
    // A file that exists but cannot be opened gives the engine nothing and is left in place.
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
