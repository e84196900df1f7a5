/*
 * Builds the paths below the auto-EQ folder's Sessions directory and lists, renames, deletes and
 * autosaves session folders and their item files. The name checks here stand before any typed name
 * becomes a path. A SessionList holds the sorted folder names and a selected index that
 * ListSessions keeps in range. RenewAutosave writes through the caller's save callback before
 * removing older autosave items. The current session's name is kept in extra.tmp as two check
 * bytes followed by Latin-1 text.
 */
#include "wizard/formats/SessionFolders.h"

#include "common/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace olvo::wizard {

QString SessionsFolder(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Sessions"); }

QString SessionFolderPath(const QString& aeqFolder, const QString& session)
{
    return SessionsFolder(aeqFolder) + QLatin1Char('/') + session;
}

bool IsSafeName(const QString& name)
{
    // A leading dot would make the entry hidden, and the listings skip hidden entries.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral("..")) ||
        !name.isValidUtf16()) {
        return false;
    }
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

bool FitsCurrentSessionFile(const QString& name)
{
    // Each character must be at most 0xFF because EncodeExtraState writes it as one Latin-1 byte,
    // and QString::toLatin1 turns anything else into '?'.
    return std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

namespace {

bool IsItemFile(const QString& fileName)
{
    // More than four characters are required, so a file named just ".aeq" is not taken for an item
    // with an empty name.
    return fileName.size() > 4 && fileName.right(4).compare(QLatin1String(kAeqExtension), Qt::CaseInsensitive) == 0;
}

bool IsColourFile(const QString& fileName) { return fileName.endsWith(QStringLiteral(".clr"), Qt::CaseInsensitive); }

} // namespace

QStringList ListSessionFiles(const QString& folder)
{
    RemoveSaveLeftovers(folder);
    QStringList items;
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (IsItemFile(f)) {
            items << f.left(f.size() - 4);
        }
    }
    return items;
}

QString ItemFileIn(const QString& folder, const QString& item)
{
    for (const QString& f : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        if (IsItemFile(f) && f.left(f.size() - 4) == item) {
            return QDir(folder).filePath(f);
        }
    }
    return {};
}

bool FileOrDirExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

RenameResult RenameFileOrDir(const QString& oldPath, const QString& newPath)
{
    if (oldPath.isEmpty() || newPath.isEmpty() || !FileOrDirExists(oldPath)) {
        return RenameResult::Failed;
    }
    if (FileOrDirExists(newPath)) {
        return RenameResult::Exists;
    }
    // A rename stays within its folder: the wizard's tree is not left.
    if (QFileInfo(oldPath).absolutePath() != QFileInfo(newPath).absolutePath()) {
        return RenameResult::Failed;
    }
    return QDir().rename(oldPath, newPath) ? RenameResult::Done : RenameResult::Failed;
}

bool DeleteSessionFolder(const QString& aeqFolder, const QString& session)
{
    if (!IsSafeName(session)) {
        return false;
    }
    QDir folder(SessionFolderPath(aeqFolder, session));
    if (!folder.exists()) {
        return false;
    }
    RemoveSaveLeftovers(folder.path(), -1);
    // Hidden files are listed too, so dot-named items go as well; any other file left in the
    // folder makes rmdir fail and the result false.
    for (const QString& f : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        if (IsItemFile(f) || IsColourFile(f)) {
            folder.remove(f);
        }
    }
    return QDir().rmdir(folder.path());
}

namespace {

QStringList SubFolders(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QStringList ListSubFolders(const QString& path)
{
    const QStringList folders = SubFolders(path);
    return folders.isEmpty() ? QStringList{QLatin1String(kNoSubFolder)} : folders;
}

void ListSessions(SessionList& sessions, const QString& aeqFolder)
{
    sessions.names = SubFolders(SessionsFolder(aeqFolder));
    // With no session left UpperIndex is -1, so the selection becomes -1 and Selected() returns an
    // empty name.
    if (sessions.selected > sessions.UpperIndex()) {
        sessions.selected = sessions.UpperIndex();
    }
}

bool RenewAutosave(SessionList& sessions, const QString& aeqFolder,
                   const std::function<bool(const QString& pathWithoutExtension)>& saveItem)
{
    if (sessions.UpperIndex() < 0) {
        QDir().mkpath(SessionsFolder(aeqFolder) + QStringLiteral("/Session1"));
        ListSessions(sessions, aeqFolder);
        // indexOf gives -1 when the folder could not be made, so the selection falls back to 0 and
        // the empty-name check below stops the save.
        sessions.selected = std::max(0, static_cast<int>(sessions.names.indexOf(QStringLiteral("Session1"))));
    }
    const QString selected = sessions.Selected();
    if (selected.isEmpty()) {
        return false;
    }
    const QString item = QLatin1String(kAutosaveItem);
    if (!saveItem(SessionsFolder(aeqFolder) + QLatin1Char('/') + selected + QLatin1Char('/') + item)) {
        return false;
    }
    // The removal follows a successful save only, so a failed write leaves every older autosave
    // item; only the file name with the lowercase extension is removed.
    for (const QString& name : sessions.names) {
        if (name != selected) {
            QFile::remove(SessionsFolder(aeqFolder) + QLatin1Char('/') + name + QLatin1Char('/') + item +
                          QLatin1String(kAeqExtension));
        }
    }
    return true;
}

QString ExtraStatePath(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Tmp/extra.tmp"); }

QByteArray EncodeExtraState(const QString& session)
{
    QByteArray b;
    // Two check bytes, 14 then 0, precede the name, and DecodeExtraState tests both.
    b.append(char{14});
    b.append(char{0});
    b.append(session.toLatin1());
    return b;
}

std::optional<QString> DecodeExtraState(const QByteArray& bytes)
{
    if (bytes.size() < 2 || bytes[0] != char{14} || bytes[1] != char{0}) {
        return std::nullopt;
    }
    // A file holding only the two check bytes gives an empty name, not nothing.
    return QString::fromLatin1(bytes.mid(2));
}

std::optional<QString> LoadSavedSessionName(const QString& aeqFolder)
{
    QFile file(ExtraStatePath(aeqFolder));
    // A missing or unreadable file gives nothing, just like a file of another kind.
    return file.open(QIODevice::ReadOnly) ? DecodeExtraState(file.readAll()) : std::nullopt;
}

} // namespace olvo::wizard
