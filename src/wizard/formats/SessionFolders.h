#pragma once
// The session folders below "AEQ/Sessions": the list of sessions with the
// selected one, the items of a session, the autosave item that every entry
// into the listen page renews, and the checked forms of what the name
// dialog and the listen page do to them (create, rename, delete).
//
// Every listing is sorted by name and skips hidden entries; an item is a
// file whose extension is ".aeq" in any letter case. A name typed by the
// user becomes a path only after IsSafeName: nothing typed can reach
// outside the wizard's folders, and a delete removes only the item files
// the wizard writes, never by a pattern built from a name.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace olvo::wizard {

inline constexpr char kAutosaveItem[] = "0_AutoSavedAeq";
inline constexpr char kAeqExtension[] = ".aeq";
// ListSubFolders' whole answer when there is no sub-folder.
inline constexpr char kNoSubFolder[] = "NO DIR";

// The names of the sub-folders of `path`, sorted; the single entry
// kNoSubFolder when there is none (so a lone folder of that name reads as
// none too).
QStringList ListSubFolders(const QString& path);

struct SessionList {
    QStringList names;  // the sub-folders of AEQ/Sessions
    int selected = 0;   // lowered to the last index when beyond it

    int UpperIndex() const { return static_cast<int>(names.size()) - 1; }
    QString Selected() const
    {
        return selected >= 0 && selected < names.size() ? names.at(selected) : QString();
    }
};

// ListSessions: the list from the folder; the selection kept, lowered when
// it lies beyond the new list.
void ListSessions(SessionList& sessions, const QString& aeqFolder);

// The autosave item of the listen page: "Session1" is created and selected
// when there is no session; the new item is written into the selected
// session through `saveItem` (the path without extension), and only once it
// is written are the autosave items of the other sessions removed. False
// when it could not be written: the older items stay.
bool RenewAutosave(SessionList& sessions, const QString& aeqFolder,
                   const std::function<bool(const QString& pathWithoutExtension)>& saveItem);

// A name the user typed that may become one file or folder name: not
// empty, no path separator, no "..", no control character, no leading ".",
// no half of a UTF-16 pair without the other (the file system would store
// it as U+FFFD, so two such names would land on one file).
bool IsSafeName(const QString& name);
// A session name the current-session file can hold: one byte a character,
// so nothing beyond Latin-1.
bool FitsCurrentSessionFile(const QString& name);

QString SessionsFolder(const QString& aeqFolder);
// "<AEQ>/Sessions/<session>" (no check of the name).
QString SessionFolderPath(const QString& aeqFolder, const QString& session);

// ListSessionFiles: the item names of a folder (file names less their last
// four characters), sorted; empty when there is none or no folder. The
// temporary files that saves cut short left behind (common/AtomicFile.h) go,
// once they are too old to be a save under way.
QStringList ListSessionFiles(const QString& folder);
// The file of an item in a folder whatever the letter case of its
// extension; empty when there is none.
QString ItemFileIn(const QString& folder, const QString& item);

// FileOrDirExists: false for an empty path.
bool FileOrDirExists(const QString& path);

enum class RenameResult { Done = 0, Exists = 1, Failed = 2 };
// RenameFileOrDir: moves a file or folder within one folder; nothing when
// the new path exists, the old one does not, or the rename fails.
RenameResult RenameFileOrDir(const QString& oldPath, const QString& newPath);

// Deletes a session: only the item files in it (and the project colour
// files the wizard writes, ".clr") with the temporary files of cut saves
// (common/AtomicFile.h), then the folder when it is empty. True when the folder is gone.
bool DeleteSessionFolder(const QString& aeqFolder, const QString& session);

// "<AEQ>/Tmp/extra.tmp": the current session's name after the check value 14,
// one byte a character up to the end. Nothing for a file that is missing or
// of another kind.
QString ExtraStatePath(const QString& aeqFolder);
QByteArray EncodeExtraState(const QString& session);
std::optional<QString> DecodeExtraState(const QByteArray& bytes);
// LoadExtraTmp: the saved session's name, nothing when there is none.
std::optional<QString> LoadSavedSessionName(const QString& aeqFolder);

} // namespace olvo::wizard
