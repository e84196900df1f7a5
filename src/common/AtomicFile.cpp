#include "common/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace olvo {

namespace {

constexpr QLatin1StringView kLeftoverSuffix(".olvosave");
constexpr int kRandomLength = 8;
constexpr qsizetype kShownNameBytes = 120;

bool IsAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

QString TemporaryPath(const QString& folder, const QString& fileName)
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString random;
    for (int i = 0; i < kRandomLength; ++i) {
        // The system generator takes no lock of ours: a save in a forked child is safe.
        random.append(QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int{sizeof kAlphabet} - 1)]));
    }
    // The saved file's name is there for people only: kept short in the file
    // system's own bytes, so that the temporary name fits wherever the file's
    // own name fits, whatever its letters.
    QString shown = fileName;
    while (QFile::encodeName(shown).size() > kShownNameBytes) {
        shown.chop(shown.size() >= 2 && shown.back().isLowSurrogate() ? 2 : 1);
    }
    return folder + QStringLiteral("/.") + shown + QLatin1Char('.') + random + kLeftoverSuffix;
}

// The file a link points to, as the old file's place is kept: a save
// through a link replaces what it points to, not the link.
QString FinalPath(const QString& path)
{
    QFileInfo f(path);
    for (int depth = 0; depth < 64 && f.isSymLink(); ++depth) {
        f.setFile(f.symLinkTarget());
    }
    return f.isSymLink() ? path : f.filePath();
}

bool Write(const QString& path, const QByteArray& bytes, bool ownerOnly)
{
    const QFileInfo target(FinalPath(path));
    if (target.exists() && !target.isWritable()) {
        return false;  // the user protected it: a rename would replace it all the same
    }
    const QFileDevice::Permissions created =
        ownerOnly ? QFileDevice::ReadOwner | QFileDevice::WriteOwner
                  : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QFile temp;
    bool opened = false;
    for (int attempt = 0; attempt < 16 && !opened; ++attempt) {
        temp.setFileName(TemporaryPath(target.absolutePath(), target.fileName()));
        opened = temp.open(QIODevice::WriteOnly | QIODevice::NewOnly, created);
        if (!opened && !QFileInfo::exists(temp.fileName())) {
            return false;  // no clash of names: the folder cannot take the file
        }
    }
    if (!opened) {
        return false;
    }
    bool ok = true;
    if (!ownerOnly && target.exists()) {
        ok = temp.setPermissions(target.permissions());  // the old file's readers keep reading it
    }
    ok = ok && temp.write(bytes) == bytes.size() && temp.flush() && ::fsync(temp.handle()) == 0;
    temp.close();
    ok = ok && temp.error() == QFileDevice::NoError &&
         std::rename(QFile::encodeName(temp.fileName()).constData(),
                     QFile::encodeName(target.absoluteFilePath()).constData()) == 0;
    if (!ok) {
        temp.remove();
    }
    return ok;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes) { return Write(path, bytes, false); }

bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes) { return Write(path, bytes, true); }

bool IsSaveLeftover(const QString& fileName)
{
    // "." + at least one character of the saved name + "." + the random part + the suffix.
    const qsizetype tail = 1 + kRandomLength + kLeftoverSuffix.size();
    if (fileName.size() < 2 + tail || !fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(kLeftoverSuffix)) {
        return false;
    }
    const QStringView random = QStringView(fileName).sliced(fileName.size() - tail, tail - kLeftoverSuffix.size());
    return random.front() == QLatin1Char('.') &&
           std::all_of(random.begin() + 1, random.end(), [](QChar c) { return IsAsciiLetterOrDigit(c); });
}

void RemoveSaveLeftovers(const QString& folder, qint64 minAgeSeconds)
{
    if (folder.isEmpty()) {
        return;  // not the current folder
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (IsSaveLeftover(f.fileName()) && !f.isSymLink() &&
            (minAgeSeconds < 0 || f.lastModified().toUTC().secsTo(now) > minAgeSeconds)) {
            QFile::remove(f.filePath());
        }
    }
}

} // namespace olvo
