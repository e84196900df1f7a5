#pragma once
// Saving a whole file so that a failed save loses nothing: the bytes go to a
// temporary file in the same folder, which is then renamed over the old one.

#include <QByteArray>
#include <QString>

namespace olvo {

// False when the file could not be written whole; the old file is then as it was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a file only its owner may read and write: the temporary file
// gets those permissions before any byte is written, so no other user ever
// reads its content.
bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace olvo
