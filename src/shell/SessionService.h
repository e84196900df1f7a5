#pragma once
// Session save and load, project save, open and close, and the backup file
// choice, over the tables of a ProcessorContext.

#include "device/DeviceRequester.h"
#include "shell/ProcessorContext.h"
#include "shell/SessionFile.h"
#include "shell/ShellHooks.h"

#include <QString>

namespace olvo {

class SessionService {
public:
    // Requests go through the context's session, which uses `requester`.
    SessionService(ProcessorContext& context, ShellHooks& hooks, DeviceRequester& requester);

    // Writes the session file, the language index, view and last-path files
    // into the program folder; false when a file could not be written.
    bool SaveSession();
    // Reads them back; false when the session file is of another format or
    // damaged, in which case no device or group is changed.
    bool LoadSession();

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

private:
    enum class GroupBits { Clear, Keep };
    void ApplyContent(const SessionContent& content, GroupBits groupBits);
    void CloseCurrentProject();

    ProcessorContext& context_;
    ShellHooks& hooks_;
    QString backupPath_;
};

enum class RestoredDevices { AsLoaded, Offline };
// Opens the tile of every present device and then the window of every
// enabled group at its saved position, after a start-up or a project open.
// The groups are disabled while the tiles open, so that a tile does not
// draw group state before the group windows exist.
void OpenRestoredWindows(ProcessorContext& context, ShellHooks& hooks, RestoredDevices devices);

// Every character of the name lies in 32..127.
bool CheckFileNameChars(const QString& name);
// Writes through a temporary file in the same folder and renames it over the
// old one, so a failed write leaves the old file as it was.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace olvo
