#include "common/AtomicFile.h"

#include <QSaveFile>

namespace olvo {

namespace {

bool Write(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) { return Write(path, bytes, false); }

bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes) { return Write(path, bytes, true); }

} // namespace olvo
