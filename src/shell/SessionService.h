#pragma once
// Session save and load, project save, open and close, and the backup file
// choice, over the tables of a ProcessorContext.

#include "common/AtomicFile.h"
#include "shell/ProcessorContext.h"
#include "shell/SessionFile.h"
#include "shell/ShellParts.h"

#include <QString>

namespace olvo {

class SessionService {
public:
    // Requests go through the context's session.
    SessionService(ProcessorContext& context, const ShellParts& parts);

    // Writes the session file, the language index, view and last-path files
    // into the program folder as one set (all new, or all old after a crash);
    // false when the set could not be written. After a session file that
    // could not be read, an empty session does not replace it.
    bool SaveSession();
    // Reads them back; false when the session file is of another format or
    // damaged, in which case no device or group is changed, the user is told
    // and a copy of the file is kept beside it. A device block that is out of
    // range costs that device only (the user is told, a copy is kept).
    bool LoadSession();
    // Finishes or drops a set that a crash interrupted; run before any of the
    // four files is read.
    void RecoverSessionSet();

    void SaveProject();
    // True when a project was chosen and loaded.
    bool OpenProject();
    bool CloseProject();

    bool ChooseBackupFile(int slot);
    // The chosen file's title, empty when the file is refused.
    QString OpenBackupFile(int slot);
    const QString& BackupPath() const { return backupPath_; }

    // The content that SaveSession and SaveProject write.
    SessionContent CollectContent() const;

    static QString SessionPath(const ProcessorContext& c) { return c.PathInProgram("/tmpPrj.prj"); }
    static QString LanguageIndexPath(const ProcessorContext& c) { return c.PathInProgram("/tmpLangPrj.tmp"); }
    static QString ViewPath(const ProcessorContext& c) { return c.PathInProgram("/View.tmp"); }
    static QString LastPathPath(const ProcessorContext& c) { return c.PathInProgram("/LastPath.tmp"); }
    static QString SessionSetPath(const ProcessorContext& c) { return c.PathInProgram("/Session.set"); }

private:
    enum class GroupBits { Clear, Keep };
    void ApplyContent(const SessionContent& content, GroupBits groupBits);
    void CloseCurrentProject();
    bool NameAccepted(const QString& path) const;
    void KeepUnreadableSession(const QString& why);

    ProcessorContext& context_;
    ShellParts parts_;
    QString backupPath_;
    bool unreadSessionKept_ = false;  // the session file on disk was not loaded
};

// Reads the language chosen last (the language index file; a missing file is
// created empty and means English) and loads that language's texts.
void LoadLanguageChoice(ProcessorContext& context);

enum class RestoredDevices { AsLoaded, Offline };
// Opens the tile of every present device and then the window of every
// enabled group at its saved position, after a start-up or a project open.
// The groups are disabled while the tiles open, so that a tile does not
// draw group state before the group windows exist.
void OpenRestoredWindows(ProcessorContext& context, const ShellParts& parts, RestoredDevices devices);

// Every character of the name lies in 32..127.
bool CheckFileNameChars(const QString& name);
// A project or backup path: any character but control characters. Such
// paths are stored nowhere, so characters outside ASCII are fine.
bool CheckPathChars(const QString& path);

} // namespace olvo
