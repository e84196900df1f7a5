/*
 * Loads and saves the wizard's parameter state files in one folder, one file per state group,
 * always visiting them in kStateFileSaveOrder. Loading decodes each readable file into a single
 * shared AeqSavedState. Saving encodes only the groups the state holds and writes each file
 * atomically.
 */
#include "aeq/AeqStateFiles.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>

namespace olvo::aeq {

namespace {

// Larger than any parameter file can be: a longer file is not read at all.
constexpr qint64 kMaxStateFileBytes = 1 << 20;

QString PathOf(const QString& folder, StateFile f) { return QDir(folder).filePath(QString::fromLatin1(StateFileName(f))); }

} // namespace

AeqSavedState LoadAeqStateFiles(const QString& tmpFolder)
{
    AeqSavedState state;
    for (StateFile f : kStateFileSaveOrder) {
        QFile file(PathOf(tmpFolder, f));
        // A file over 1 << 20 = 1,048,576 bytes is skipped unread, as is one that is missing or
        // will not open.
        if (!file.exists() || file.size() > kMaxStateFileBytes || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = file.readAll();
        const std::vector<uint8_t> data(bytes.begin(), bytes.end());
        // Each decode fills only its own group, so a skipped file leaves that group as a
        // default-constructed AeqSavedState has it.
        DecodeStateFile(f, data, state);
    }
    return state;
}

bool SaveAeqStateFiles(const QString& tmpFolder, const AeqSavedState& state)
{
    bool ok = true;
    for (StateFile f : kStateFileSaveOrder) {
        const bool present = [&] {
            switch (f) {
            case StateFile::Device: return state.device.has_value();
            case StateFile::Param: return state.settings.has_value();
            case StateFile::IrCutParam: return state.irWindow.has_value();
            case StateFile::AeqFir: return state.fir.has_value();
            case StateFile::AeqIir: return state.iir.has_value();
            case StateFile::Peq: return state.target.has_value();
            case StateFile::PostPeq: return state.postEq.has_value();
            case StateFile::MagnCorr: return state.magnCorr.has_value();
            case StateFile::PhaseCorr: return state.phaseCorr.has_value();
            case StateFile::SmoothMagn: return state.smoothMagn.has_value();
            case StateFile::SmoothPhase: return state.smoothPhase.has_value();
            }
            // Reached only for a value outside the listed enumerators: no file is written for it.
            return false;
        }();
        if (!present) {
            continue;
        }
        const std::vector<uint8_t> bytes = EncodeStateFile(f, state);
        const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
        // The write comes before `&& ok`, so after one failed file the rest are still written and
        // the result stays false.
        ok = WriteFileAtomically(PathOf(tmpFolder, f), data) && ok;
    }
    return ok;
}

} // namespace olvo::aeq
