/*
 * Keeps the session list in step with the sub-folders of the Sessions folder under the given AEQ
 * folder, and renews the autosave item. RenewAutosave may create a first session and relist it
 * through ListSessions. It then writes through the caller's saveItem before deleting the other
 * sessions' copies.
 */
#include "wizard/SessionFolders.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace olvo::wizard {

namespace {

QString SessionsFolder(const QString& aeqFolder) { return aeqFolder + QStringLiteral("/Sessions"); }

} // namespace

QStringList ListSubFolders(const QString& path)
{
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

void ListSessions(SessionList& sessions, const QString& aeqFolder)
{
    sessions.names = ListSubFolders(SessionsFolder(aeqFolder));
    // With no folders UpperIndex is -1, so any selection of 0 or more drops to -1 and Selected
    // returns an empty string.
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
        // indexOf gives -1 when Session1 is still not listed; the selection then falls to 0.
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
    for (const QString& name : sessions.names) {
        if (name != selected) {
            QFile::remove(SessionsFolder(aeqFolder) + QLatin1Char('/') + name + QLatin1Char('/') + item +
                          QLatin1String(kAeqExtension));
        }
    }
    return true;
}

} // namespace olvo::wizard
