#pragma once
// Writes several files as one set: after a crash at any point the folder
// holds either every old file or every new one, never a mix.
//
// How: each new content goes to "<name>.new" beside its file and is flushed;
// then a manifest naming every file with its size and SHA-1 is committed
// atomically. That commit is the moment the new set wins. The ".new" files
// are then renamed over the old ones and the manifest is removed. A crash
// before the commit leaves stray ".new" files, which recovery deletes (the
// old set stands); a crash after it leaves the manifest, and recovery
// finishes the renames of the ".new" files that match it (the new set stands).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace olvo {

using FileContents = QList<QPair<QString, QByteArray>>;  // path, content

// Steps one and two: the ".new" files and the manifest. False when a file
// could not be written; nothing old has changed then.
bool PrepareFileSet(const QString& manifestPath, const FileContents& files);
// Steps three and four: renames and manifest removal. Also the recovery of a
// set whose manifest is on disk.
bool CommitFileSet(const QString& manifestPath);
// Both; false when the set could not be written.
bool WriteFileSet(const QString& manifestPath, const FileContents& files);
// Run before any file of the set is read: finishes a committed set and drops
// the leftovers of one that never committed.
void RecoverFileSet(const QString& manifestPath, const QStringList& paths);

} // namespace olvo
