#pragma once
// Saving a whole file so that a failed save loses nothing: the bytes go to a
// temporary file in the same folder, which is then renamed over the old one.
//
// The temporary file is named ".<file name>.<eight letters or digits>.olvosave"
// (a long file name cut to 120 bytes): hidden, and of a form no file of
// the user's takes by chance. A save cut
// short (the program killed inside it) leaves it behind; the clean-up below
// removes such names and nothing else, whatever else a folder holds.

#include <QByteArray>
#include <QString>

namespace olvo {

// False when the file could not be written whole, or is write-protected; the
// old file is then as it was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// The same for a file only its owner may read and write: the temporary file
// gets those permissions before any byte is written, so no other user ever
// reads its content.
bool WritePrivateFileAtomically(const QString& path, const QByteArray& bytes);

// A save is over within seconds: a temporary file unchanged for longer
// belongs to no save under way (another program of ours may be saving into
// the same folder).
inline constexpr qint64 kSaveLeftoverAgeSeconds = 60;

// True for a name the saves above give their temporary files.
bool IsSaveLeftover(const QString& fileName);

// Removes from `folder` the temporary files of cut saves unchanged for more
// than `minAgeSeconds` (every one for a negative age). Nothing but such
// names is ever removed; links are left alone.
void RemoveSaveLeftovers(const QString& folder, qint64 minAgeSeconds = kSaveLeftoverAgeSeconds);

} // namespace olvo
