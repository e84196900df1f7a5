/*
 * Runs the session and project files for the shell. SessionService gathers the live device table,
 * images, work records, imported curves and groups into a SessionContent. It hands a read one back
 * to the device session and the project store. The session set (session, language index, view and
 * last-folder files) is written together by SaveSession and recovered before LoadSession reads it.
 * An unreadable session is copied aside, and unreadSessionKept_ stops an empty session from
 * writing over it. Projects go through file dialogs and are checked whole before the open project
 * is closed.
 */
#include "shell/SessionService.h"

#include "common/Services.h"
#include "shell/FileSet.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <vector>

namespace olvo {

namespace {

const QString kProjectFilter = QStringLiteral("file project (*.prj)|*.prj");
const QString kBackupFilter = QStringLiteral("file Backup (*.Bck)|*.bck");


} // namespace

// Accepts only codes 32 to 127. A tab or any accented letter fails; an empty name passes.
bool CheckFileNameChars(const QString& name)
{
    for (QChar c : name) {
        if (c.unicode() < 32 || c.unicode() > 127) {
            return false;
        }
    }
    return true;
}

// Unlike CheckFileNameChars, this lets characters above 127 through, so paths with accented folder
// names are accepted. It refuses control characters, DEL and an empty path.
bool CheckPathChars(const QString& path)
{
    for (QChar c : path) {
        if (c.unicode() < 32 || c.unicode() == 127) {
            return false;
        }
    }
    return !path.isEmpty();
}

void LoadLanguageChoice(ProcessorContext& context)
{
    QFile languageFile(SessionService::LanguageIndexPath(context));
    Language& language = context.language;
    // ReadWrite creates the file when it is missing. An empty file then reads as index 0.
    if (languageFile.open(QIODevice::ReadWrite)) {
        // Only 1 is kept; any other stored value falls back to 0.
        language.table.SetLanguageIndex(ReadLanguageIndex(languageFile.read(2)) == 1 ? 1 : 0);
        languageFile.close();
    } else {
        language.table.SetLanguageIndex(0);
    }
    // The tables load only after the index is set, so they load for the chosen language.
    language.Load(context.ProgramFolder());
}

void OpenRestoredWindows(ProcessorContext& context, const ShellParts& parts, RestoredDevices devices)
{
    ProjectStore& store = context.store;
    // Every group reads as unused while the device tiles open; the saved flags are put back
    // afterwards.
    std::array<int16_t, kGroupCount> enabled{};
    for (size_t g = 0; g < kGroupCount; ++g) {
        enabled[g] = store.groups[g].used;
        store.groups[g].used = 0;
    }
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        // Flags the program keeps beside the link: nothing is sent, and the
        // tiles opened next draw them.
        if (!context.session.Device(slot).Present) {
            continue;
        }
        // Offline restores mark each present device inactive with its editor closed before its
        // tile opens.
        if (devices == RestoredDevices::Offline) {
            DeviceRecord d = context.session.Device(slot);
            d.Active = false;
            d.EditorOpen = false;
            context.session.SetDeviceRecord(slot, d);
        }
        parts.devices.OpenDeviceTile(slot);
    }
    for (size_t g = 0; g < kGroupCount; ++g) {
        store.groups[g].used = enabled[g];
    }
    for (int g = 0; g < kGroupCount; ++g) {
        const auto gi = static_cast<size_t>(g);
        // Only groups marked used get a window, placed at their stored position, with windowState
        // reset to 0.
        if (store.groups[gi].used != 0) {
            parts.groups.ShowGroupWindow(g, store.groupWindowTop[gi], store.groupWindowLeft[gi]);
            store.groups[gi].windowState = 0;
        }
    }
}

SessionService::SessionService(ProcessorContext& context, const ShellParts& parts) : context_(context), parts_(parts) {}

SessionContent SessionService::CollectContent() const
{
    SessionContent content;
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        SessionDeviceBlock& d = content.devices[static_cast<size_t>(slot - 1)];
        const auto s = static_cast<size_t>(slot);
        DeviceSession& session = context_.session;
        d.record = session.Device(slot);
        d.image = session.PackImageBlock(slot);
        d.work = session.Work(slot);
        // store.external is indexed by slot number itself, while content.devices is indexed by
        // slot - 1.
        d.external = context_.store.external[s];
        const DeviceCurves& curves = session.Curves().Device(slot);
        // Only imported responses are written; a channel without one (or an
        // empty slot) keeps one point, which reads back as none: a project
        // of devices added by hand stays small on disk and when reopened.
        const bool present = d.record.Present;
        const auto kept = [present](const Curve& curve) {
            return present && CarriesData(curve) ? curve : Curve(1, 0.0f);
        };
        for (size_t c = 0; c < kMaxChannels; ++c) {
            // The shown flags come from the live curves and overwrite the first words of the
            // stored copy, so the file holds the current flags.
            d.external.values[c] = curves.ExtIrOn[c];
            d.curves[2 * c] = kept(curves.ExtIrMagnitude[c]);
            d.curves[2 * c + 1] = kept(curves.ExtIrPhase[c]);
        }
    }
    for (size_t g = 0; g < kGroupCount; ++g) {
        content.groups[g].record = context_.store.groups[g];
        content.groups[g].windowTop = context_.store.groupWindowTop[g];
        content.groups[g].windowLeft = context_.store.groupWindowLeft[g];
    }
    return content;
}

void SessionService::ApplyContent(const SessionContent& content, GroupBits groupBits)
{
    ProjectStore& store = context_.store;
    for (size_t g = 0; g < kGroupCount; ++g) {
        // Window state and handles are reset on load, since the windows they referred to belong to
        // an earlier run. The stored top and left positions are kept.
        store.groups[g] = content.groups[g].record;
        store.groups[g].windowState = 0;
        store.groups[g].windowHandle = 255;
        store.groups[g].windowSpare = 255;
        store.groupWindowTop[g] = content.groups[g].windowTop;
        store.groupWindowLeft[g] = content.groups[g].windowLeft;
    }
    std::vector<StoredDevice> stored(kMaxDevices);
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        const SessionDeviceBlock& d = content.devices[static_cast<size_t>(slot - 1)];
        StoredDevice& to = stored[static_cast<size_t>(slot - 1)];
        to.record = d.record;
        // An absent slot carries only its record; its image, work, imported responses and curves
        // are left at their defaults.
        if (!d.record.Present) {
            continue;
        }
        to.image = d.image;
        to.work = d.work;
        store.external[static_cast<size_t>(slot)] = d.external;
        for (size_t c = 0; c < kMaxChannels; ++c) {
            to.responseShown[c] = d.external.values[c];
            to.responseMagnitude[c] = d.curves[2 * c];
            to.responsePhase[c] = d.curves[2 * c + 1];
        }
    }
    // LoadSession passes Clear, OpenProject passes Keep.
    context_.session.ReplaceDevices(stored, groupBits == GroupBits::Clear ? GroupBitsOnLoad::Clear
                                                                          : GroupBitsOnLoad::Keep);
}

bool SessionService::SaveSession()
{
    const SessionContent content = CollectContent();
    FileContents files;
    // Empty means no device present and no group in use.
    bool empty = true;
    for (const SessionDeviceBlock& d : content.devices) {
        empty = empty && !d.record.Present;
    }
    for (const SessionGroupBlock& g : content.groups) {
        empty = empty && g.record.used == 0;
    }
    // A session that could not be read stays until there is something to put in its place.
    if (!(unreadSessionKept_ && empty)) {
        // The session file is skipped only when the last load could not read it and there is
        // nothing to save. The unreadable file then stays on disk; any content at all replaces it.
        files.push_back({SessionPath(context_), WriteSessionContent(content)});
    }
    files.push_back({LanguageIndexPath(context_),
                     WriteLanguageIndex(static_cast<int16_t>(context_.language.table.LanguageIndex()))});
    files.push_back({ViewPath(context_), WriteViewFile(context_.store.views)});
    files.push_back({LastPathPath(context_), (context_.shell.lastPath + "\r\n").toLocal8Bit()});
    // All four files go out as one set under SessionSetPath, which RecoverSessionSet later names
    // with the same paths.
    return WriteFileSet(SessionSetPath(context_), files);
}

void SessionService::RecoverSessionSet()
{
    // Runs before anything is read, so LoadSession sees a recovered set, not a half-written one.
    RecoverFileSet(SessionSetPath(context_),
                   {SessionPath(context_), LanguageIndexPath(context_), ViewPath(context_), LastPathPath(context_)});
}

void SessionService::KeepUnreadableSession(const QString& why)
{
    const QString path = SessionPath(context_);
    // The copy sits beside the session file, with the current time in yyyyMMdd-HHmmss form
    // appended to its name.
    const QString copy =
        path + QStringLiteral(".unreadable-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const bool kept = QFile::copy(path, copy);
    QString text = GetLanguageText(QStringLiteral("StrCantloadFile")) + QStringLiteral(": ") + path;
    if (!why.isEmpty()) {
        text += QStringLiteral("\r\n") + why;
    }
    // If the copy fails, the message is still shown, just without the line naming the copy.
    if (kept) {
        text += QStringLiteral("\r\n") + GetLanguageText(QStringLiteral("StrCopyKeptAs")) + QStringLiteral(" ") + copy;
    }
    ShowMessage(text, GetLanguageText(QStringLiteral("StrERROR")), MessageIcon::Exclamation);
}

bool SessionService::LoadSession()
{
    RecoverSessionSet();
    bool loaded = true;
    QFile session(SessionPath(context_));
    if (session.exists()) {
        // A file that exists but cannot be opened gets an empty SessionRead and is handled like
        // one that cannot be read.
        const SessionRead read =
            session.open(QIODevice::ReadOnly) ? ReadSessionContent(session.readAll()) : SessionRead{};
        session.close();
        if (read.content) {
            ApplyContent(*read.content, GroupBits::Clear);
            // With dropped slots, the rest is already loaded. The file is still copied aside, and
            // the message names the slots, for example "3, 7".
            if (!read.droppedSlots.empty()) {
                QStringList numbers;
                for (int slot : read.droppedSlots) {
                    numbers.push_back(QString::number(slot));
                }
                KeepUnreadableSession(GetLanguageText(QStringLiteral("StrDevicesLeftOut")) + QStringLiteral(" ") +
                                      numbers.join(QStringLiteral(", ")));
            }
        } else {
            // Only an existing, unreadable file makes this return false; a missing session file
            // returns true and loads nothing.
            loaded = false;
            unreadSessionKept_ = true;
            KeepUnreadableSession(QString());
        }
    }
    // The companion files stand on their own: a bad session file must not
    // leave the last folder and the overview's state empty, to be written
    // over the stored ones at exit.
    QFile view(ViewPath(context_));
    if (view.open(QIODevice::ReadOnly)) {
        if (auto views = ReadViewFile(view.readAll())) {
            context_.store.views = *views;
        }
    }
    QFile lastPath(LastPathPath(context_));
    if (lastPath.open(QIODevice::ReadOnly)) {
        // Only the first line is used, trimmed of the line end that SaveSession appends.
        context_.shell.lastPath = QString::fromLocal8Bit(lastPath.readLine()).trimmed();
    } else {
        // With no stored last folder, the Preset folder below the program folder is used.
        context_.shell.lastPath = context_.PathInProgram("/Preset/");
    }
    return loaded;
}

bool SessionService::NameAccepted(const QString& path) const
{
    // Only a path of acceptable characters passes; otherwise the user is told and false is
    // returned.
    if (CheckPathChars(path)) {
        return true;
    }
    ShowMessage(GetLanguageText(QStringLiteral("StrPleaseinputavalidname")), GetLanguageText(QStringLiteral("StrERROR")),
                MessageIcon::Exclamation);
    return false;
}

void SessionService::SaveProject()
{
    QString name = parts_.program.ChooseFile(FileDialogKind::SaveProject, context_.PathInProgram("/Project"), kProjectFilter);
    if (name.isEmpty()) {
        return;
    }
    // The extension is added case-insensitively: "Live" becomes "Live.prj", while "Live.PRJ" stays
    // as typed.
    if (!name.endsWith(QStringLiteral(".prj"), Qt::CaseInsensitive)) {
        name += QStringLiteral(".prj");
    }
    if (!NameAccepted(name)) {
        return;
    }
    // The whole project is built in memory first and written in one atomic step. A failed write
    // only shows a message.
    if (!WriteFileAtomically(name, WriteSessionContent(CollectContent()))) {
        ShowMessage(GetLanguageText(QStringLiteral("StrCantWriteProject")) + QStringLiteral(" ") + name, GetLanguageText(QStringLiteral("StrERROR")),
                    MessageIcon::Exclamation);
    }
}

void SessionService::CloseCurrentProject()
{
    ProjectStore& store = context_.store;
    // Each used group is deleted and its window closed before the group table is reset and the
    // groups are set up afresh.
    for (int g = 0; g < kGroupCount; ++g) {
        if (store.groups[static_cast<size_t>(g)].used != 0) {
            parts_.groups.DeleteGroup(g);
            parts_.groups.CloseGroupWindow(g);
            store.groups[static_cast<size_t>(g)].used = 0;
        }
    }
    store.groups.fill(GroupRecordData{});
    parts_.groups.InitGroups();
    // Editors close before devices are disconnected or cleared, and each record is updated so
    // EditorOpen no longer claims an open editor.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (context_.session.Device(slot).EditorOpen) {
            parts_.editor.CloseEditor(slot);
            DeviceRecord d = context_.session.Device(slot);
            d.EditorOpen = false;
            context_.session.SetDeviceRecord(slot, d);
        }
    }
    // A device that does not answer the handshake has been taken off line by
    // the request routine; its link is still released and the close goes on,
    // so the project is never left half closed.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        // Once the last device of the bus is off line the bus closes too.
        if (context_.session.Device(slot).Active) {
            context_.session.Disconnect(slot);
        }
    }
    // Devices are cleared and their tiles closed last, after every link has been released.
    for (int slot = 1; slot <= kMaxDevices; ++slot) {
        if (context_.session.Device(slot).Present) {
            context_.session.ClearDevice(slot);
            parts_.devices.CloseDeviceTile(slot);
        }
    }
}

bool SessionService::CloseProject()
{
    CloseCurrentProject();
    // Closing also forgets the overview's per-device view state; it always reports success.
    context_.store.views.fill(OverviewViewState{});
    return true;
}

bool SessionService::OpenProject()
{
    const QString name = parts_.program.ChooseFile(FileDialogKind::OpenProject, context_.PathInProgram("/Project"), kProjectFilter);
    if (name.isEmpty() || !NameAccepted(name)) {
        return false;
    }
    const QString errorTitle = GetLanguageText(QStringLiteral("StrERROR"));
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) {
        // This message text is fixed, not taken from the language tables.
        ShowMessage(QStringLiteral(" File not found. Try again."), errorTitle, MessageIcon::Exclamation);
        return false;
    }
    // The busy pointer is set back on both the refusal path and the success path below.
    parts_.program.SetBusyPointer(true);
    // The whole file is read and checked before the current project is
    // closed: a bad file leaves the open project exactly as it was.
    // A project with a device left out is refused too: opening it would
    // replace the open project with less than the file holds. An empty file
    // is the user's: it is never deleted.
    const SessionRead read = ReadSessionContent(file.readAll());
    file.close();
    if (!read.content || !read.droppedSlots.empty()) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFileFormat")), errorTitle, MessageIcon::Exclamation);
        parts_.program.SetBusyPointer(false);
        return false;
    }
    CloseCurrentProject();
    ApplyContent(*read.content, GroupBits::Keep);
    // The view state is cleared after the new content is applied, so an opened project starts with
    // fresh overview views.
    context_.store.views.fill(OverviewViewState{});
    parts_.program.SetBusyPointer(false);
    return true;
}

// The slot is not used here; the result is false on cancel or when the name is refused.
bool SessionService::ChooseBackupFile(int /*slot*/)
{
    const QString name = parts_.program.ChooseFile(FileDialogKind::SaveBackup, context_.PathInProgram("/Backup"), kBackupFilter);
    if (name.isEmpty()) {
        return false;
    }
    backupPath_ = name;
    return NameAccepted(name);
}

QString SessionService::OpenBackupFile(int slot)
{
    const QString name = parts_.program.ChooseFile(FileDialogKind::OpenBackup, context_.PathInProgram("/Backup"), kBackupFilter);
    if (name.isEmpty()) {
        return {};
    }
    backupPath_ = name;
    if (!NameAccepted(name)) {
        return {};
    }
    QFile file(name);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray head = opened ? file.read(2) : QByteArray();
    file.close();
    // The first two bytes are read as a little-endian Int16. Bytes 0x2A 0x00 give 42, which
    // matches a slot whose ModelCode is 3 (3 + 39).
    const int mark = head.size() == 2 ? static_cast<int16_t>(static_cast<uint8_t>(head[0]) | (static_cast<uint8_t>(head[1]) << 8)) : -1;
    if (head.size() != 2 || mark != context_.session.Device(slot).ModelCode + 39) {
        ShowMessage(GetLanguageText(QStringLiteral("StrWrongFileFormat")), GetLanguageText(QStringLiteral("StrRestorelc")),
                    MessageIcon::Exclamation);
        return {};
    }
    // On success only the file name is returned, without its folder; the full path stays in
    // backupPath_.
    return QFileInfo(name).fileName();
}

} // namespace olvo
