#pragma once
// The session folders below "AEQ/Sessions" as the frame needs them: the
// list of sessions with the selected one, and the autosave item that every
// entry into the listen page renews. The session files themselves, their
// menus and the listen page's lists come with the wizard's files.

#include <QString>
#include <QStringList>

#include <functional>

namespace olvo::wizard {

inline constexpr char kAutosaveItem[] = "0_AutoSavedAeq";
inline constexpr char kAeqExtension[] = ".aeq";

// The names of the sub-folders of `path`, sorted; empty when there is none.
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

} // namespace olvo::wizard
