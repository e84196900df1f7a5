/*
 * Writes a group of files so that a crash leaves either all old or all new contents.
 * PrepareFileSet writes each content to its ".new" sibling and then a manifest with one line of
 * size, SHA-1 hex digest and path per file. CommitFileSet reads that manifest and renames each
 * matching ".new" file over its target. RecoverFileSet replays a manifest left on disk, or, when
 * none remains, deletes stray ".new" files of the given paths, so the manifest's presence alone
 * decides which set wins.
 */
#include "shell/FileSet.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>

namespace olvo {

namespace {

QString NewPath(const QString& path) { return path + QStringLiteral(".new"); }

QByteArray Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

bool WriteFlushed(const QString& path, const QByteArray& bytes)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // or short write leaves any previous file at that path as it was.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// rename(2) replaces the target in one step.
bool ReplaceFile(const QString& from, const QString& to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct ManifestEntry {
    QString path;
    qint64 size = -1;
    QByteArray digest;
};

// One line per file: size, digest, path (the path last, as it may hold blanks).
QList<ManifestEntry> ReadManifest(const QByteArray& bytes)
{
    QList<ManifestEntry> entries;
    for (const QByteArray& line : bytes.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) {
            continue;
        }
        bool ok = false;
        ManifestEntry e;
        e.size = fields[0].toLongLong(&ok);
        e.digest = fields[1];
        // The path starts after both fields and their two blanks, so blanks inside the path
        // survive; a size "5" and a 40-character digest put the path at byte 43. Lines whose size
        // does not parse are dropped.
        e.path = QString::fromUtf8(line.mid(fields[0].size() + fields[1].size() + 2));
        if (ok) {
            entries.push_back(e);
        }
    }
    return entries;
}

} // namespace

bool PrepareFileSet(const QString& manifestPath, const FileContents& files)
{
    QByteArray manifest;
    for (const auto& [path, bytes] : files) {
        if (!WriteFlushed(NewPath(path), bytes)) {
            // Every entry's ".new" is removed, including entries not yet reached, so no ".new"
            // file of this attempt is left behind.
            for (const auto& written : files) {
                QFile::remove(NewPath(written.first));
            }
            return false;
        }
        manifest += QByteArray::number(bytes.size()) + ' ' + Digest(bytes) + ' ' + path.toUtf8() + '\n';
    }
    // The manifest is written last; until it exists no target has been touched, so a failure here
    // also leaves the old set standing.
    return WriteFlushed(manifestPath, manifest);
}

bool CommitFileSet(const QString& manifestPath)
{
    QFile file(manifestPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QList<ManifestEntry> entries = ReadManifest(file.readAll());
    file.close();
    bool ok = true;
    for (const ManifestEntry& e : entries) {
        QFile fresh(NewPath(e.path));
        if (!fresh.exists()) {
            continue;  // renamed before the crash
        }
        // A ".new" file that does not match the manifest is not the committed content.
        const bool matches = fresh.open(QIODevice::ReadOnly) && fresh.size() == e.size &&
                             Digest(fresh.readAll()) == e.digest;
        fresh.close();
        // ok comes last in the expression so that an earlier failure does not skip the renames of
        // later entries; a mismatched ".new" is left in place.
        ok = matches && ReplaceFile(NewPath(e.path), e.path) && ok;
    }
    if (ok) {
        // After any failure the manifest stays, so a later CommitFileSet or RecoverFileSet retries
        // the entries still pending.
        QFile::remove(manifestPath);
    }
    return ok;
}

bool WriteFileSet(const QString& manifestPath, const FileContents& files)
{
    return PrepareFileSet(manifestPath, files) && CommitFileSet(manifestPath);
}

void RecoverFileSet(const QString& manifestPath, const QStringList& paths)
{
    if (QFile::exists(manifestPath)) {
        CommitFileSet(manifestPath);
    }
    // Tested again after the commit: leftovers are deleted only when no manifest remains, because
    // none was there or the commit finished.
    if (!QFile::exists(manifestPath)) {
        for (const QString& path : paths) {
            QFile::remove(NewPath(path));
        }
    }
}

} // namespace olvo
