/*
 * Runs the modal name dialog. The constructor builds the skinned widgets and calls Load, which
 * sets the caption, the button text and the initial name by mode. SaveClick trims and checks the
 * typed name, then hands it to one action per mode. Each action returns true only when the dialog
 * may close, and SaveClick accepts on that alone, so a refusal, a No or a failed step leaves the
 * dialog open. Actions that change sessions or items report back through NameDialogPage so the
 * listen page can update its list and names.
 */
#include "wizard/listen/FrmNameDialog.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "wizard/listen/AeqItemStore.h"
#include "wizard/formats/TraceColorFile.h"
#include "wizard/state/WizardContext.h"
#include "wizard/frame/WizardForm.h"

#include <QDir>
#include <QLineEdit>
#include <QPalette>

namespace olvo::wizard {

namespace {

const QColor kDialogBack{48, 48, 48};

// Pads to two digits: 7 gives "07", 12 stays "12".
QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// The overwrite question: the name, a blank, then texts 8 and 9 of the save dialog's table, joined
// by a period and a line break.
QString Overwrite(const WizardTexts& t, const QString& name)
{
    return name + QLatin1Char(' ') + t.saveDialog.value(8) + QStringLiteral(".\r\n") + t.saveDialog.value(9);
}

} // namespace

QString FrmAEQSaveFile::DateName(const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    // Day and month are padded to two digits and the year is written as QString::number gives it,
    // then come a blank and hour and minute, each padded to two digits.
    return TwoDigits(d.day()) + TwoDigits(d.month()) + QString::number(d.year()) + QLatin1Char(' ') +
           TwoDigits(t.hour()) + TwoDigits(t.minute());
}

FrmAEQSaveFile::FrmAEQSaveFile(WizardContext& context, int mode, NameDialogPage& page, PresetFiles& presets,
                               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context), mode_(mode), page_(page), presets_(presets)
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kDialogBack);
    setPalette(palette);
    setFixedSize(TwipsToPixels(4305), TwipsToPixels(1515));

    label2_ = new SkinLabel(this);
    SetTwips(label2_, 240, 150, 1425, 255);
    label2_->SetTextColour(QColor(128, 128, 128));
    label2_->SetFontPointSize(9.75);
    label2_->SetBold(true);
    auto* frame = new BorderShape(this, QColor(130, 129, 132));
    SetTwips(frame, 210, 420, 3855, 375);
    text1_ = new QLineEdit(this);
    SetTwips(text1_, 270, 450, 3765, 315);
    text1_->setFrame(false);
    // Names longer than 16 characters cannot be typed, which bounds the file and folder names
    // built from them.
    text1_->setMaxLength(16);
    QPalette edit = text1_->palette();
    edit.setColor(QPalette::Base, Qt::black);
    edit.setColor(QPalette::Text, QColor(192, 192, 192));
    text1_->setPalette(edit);
    QFont font = text1_->font();
    font.setPointSizeF(12);
    font.setBold(true);
    text1_->setFont(font);
    save_ = new UCButton(this);
    SetTwips(save_, 2880, 1020, 1125, 315);
    connect(save_, &UCButton::Click, this, [this] { SaveClick(); });
    // Load runs last, once the label, the edit and the button it fills exist.
    Load();
}

void FrmAEQSaveFile::Load()
{
    const WizardTexts& t = context_.texts;
    label2_->SetCaption(GetLanguageText(QStringLiteral("StrNamelc")));
    text1_->clear();
    QString caption;
    QString initial;
    // Text 6 is the default button caption; the two rename modes replace it with text 5.
    QString button = t.saveDialog.value(6);
    switch (mode_) {
    case kNameTarget: caption = t.saveDialog.value(0); break;
    case kNamePostTarget: caption = t.saveDialog.value(1); break;
    case kNameNewSession: caption = t.saveDialog.value(3); break;
    case kNameItem:
        caption = t.saveDialog.value(2);
        // A new item is offered a name built from the current date and time.
        initial = DateName(QDateTime::currentDateTime());
        break;
    case kNameRenameSession:
        caption = t.saveDialog.value(4);
        initial = context_.sessions.Selected();
        button = t.saveDialog.value(5);
        break;
    case kNameRenameItem:
        caption = t.saveDialog.value(5);
        initial = page_.ChosenItem();
        button = t.saveDialog.value(5);
        break;
    case kNameProject: caption = t.saveDialog.value(6); break;
    // An unknown mode leaves the caption and the initial name empty.
    default: break;
    }
    setWindowTitle(caption);
    text1_->setText(initial);
    save_->Initialize(button, 10, QString(), 0, kDialogBack, QColor(0, 0, 0), true, 315, 1125);
}

bool FrmAEQSaveFile::Refuse(const QString& text, const QString& title)
{
    ShowMessage(text, title, MessageIcon::Exclamation);
    // Always false, so a refusal doubles as SaveClick's result and keeps the dialog open.
    return false;
}

bool FrmAEQSaveFile::Ask(const QString& text, const QString& title)
{
    // True only when the user answered Yes.
    return ShowMessage(text, title, MessageIcon::Question, MessageButtons::YesNo) == kMessageYes;
}

bool FrmAEQSaveFile::SaveClick()
{
    const QString name = text1_->text().trimmed();
    // The trimmed name is written back, so the field shows what was used when the dialog stays
    // open.
    text1_->setText(name);
    if (name.isEmpty()) {
        return Refuse(context_.texts.saveDialog.value(7), windowTitle());
    }
    // This check comes before any mode turns the name into a path.
    if (!IsSafeName(name)) {
        return Refuse(Text("StrBadName"), windowTitle());
    }
    // Only the two session modes are held to the current-session file's limit.
    if ((mode_ == kNameNewSession || mode_ == kNameRenameSession) && !FitsCurrentSessionFile(name)) {
        return Refuse(Text("StrBadSessionName").arg(name), windowTitle());
    }
    // The listen page deletes the autosave item in every session, and the
    // project menu reads a lone "NO DIR" folder as no project at all.
    const bool item = mode_ == kNameItem || mode_ == kNameRenameItem;
    if ((item && name == QLatin1String(kAutosaveItem)) ||
        (mode_ == kNameProject && name == QLatin1String(kNoSubFolder))) {
        return Refuse(Text("StrReservedName").arg(name), windowTitle());
    }
    bool done = false;
    switch (mode_) {
    case kNameTarget: done = SaveTarget(name, false); break;
    case kNamePostTarget: done = SaveTarget(name, true); break;
    case kNameNewSession: done = NewSession(name); break;
    case kNameItem: done = StoreItem(name); break;
    case kNameRenameSession: done = RenameSession(name); break;
    case kNameRenameItem: done = RenameItem(name); break;
    case kNameProject: done = SaveProject(name); break;
    default: break;
    }
    // Only a successful action closes the dialog; on false the typed name stays for another try.
    if (done) {
        accept();
    }
    return done;
}

bool FrmAEQSaveFile::SaveTarget(const QString& name, bool post)
{
    const AeqWorkStateOwner& state = context_.aeqState;
    const std::vector<std::string>& list = post ? state.PostPresetNames() : state.TargetPresetNames();
    // An exact, case-sensitive comparison against the preset names the work state holds.
    const bool exists = std::find(list.begin(), list.end(), name.toStdString()) != list.end();
    if (exists && !Ask(Overwrite(context_.texts, name), context_.texts.saveDialog.value(post ? 1 : 0))) {
        return false;
    }
    const QString folder = context_.paths.aeq + (post ? QStringLiteral("/Post Target") : QStringLiteral("/Target"));
    // The preset folder is made on demand, before the file path inside it is built.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".txt");
    const PresetKind kind = post ? PresetKind::PostEq : PresetKind::Target;
    // The saved preset becomes the chosen one only when the write succeeded; the dialog closes
    // either way.
    if (presets_.WritePresetFile(kind, path)) {
        presets_.ChooseSavedPreset(kind, name);
    }
    return true;
}

bool FrmAEQSaveFile::NewSession(const QString& name)
{
    const QString folder = SessionFolderPath(context_.paths.aeq, name);
    // An existing session folder or file of that name stops the creation; the answer to the
    // question is not read, and the dialog closes.
    if (FileOrDirExists(folder)) {
        // Whatever the answer, nothing is created.
        ShowMessage(context_.texts.saveDialog.value(13), context_.texts.saveDialog.value(14), MessageIcon::Question,
                    MessageButtons::YesNo);
        return true;
    }
    if (!QDir().mkpath(folder)) {
        return false;
    }
    // The session list is read again from disk so the new folder appears, then chosen by its
    // index; a name not found leaves the selection as it was.
    ListSessions(context_.sessions, context_.paths.aeq);
    const int index = static_cast<int>(context_.sessions.names.indexOf(name));
    if (index >= 0) {
        context_.sessions.selected = index;
    }
    page_.SessionsListed();
    return true;
}

bool FrmAEQSaveFile::StoreItem(const QString& name)
{
    const QString session = context_.sessions.Selected();
    // Without a current session there is nowhere to store, and the dialog stays open.
    if (session.isEmpty()) {
        return false;
    }
    const QString folder = SessionFolderPath(context_.paths.aeq, session);
    if (ListSessionFiles(folder).contains(name) &&
        !Ask(Overwrite(context_.texts, name), context_.texts.saveDialog.value(6))) {
        return false;
    }
    // SaveAeqToSession adds the extension and gives its own message on failure.
    if (!SaveAeqToSession(context_, folder + QLatin1Char('/') + name)) {
        return false;
    }
    // The page relists the session's items only after the file has been written.
    page_.ItemStored();
    return true;
}

bool FrmAEQSaveFile::RenameSession(const QString& name)
{
    const QString old = context_.sessions.Selected();
    if (old.isEmpty()) {
        return false;
    }
    const WizardTexts& t = context_.texts;
    // Of RenameFileOrDir's three outcomes, a taken target and a failed rename each show text 10
    // under their own title and keep the dialog open.
    switch (RenameFileOrDir(SessionFolderPath(context_.paths.aeq, old), SessionFolderPath(context_.paths.aeq, name))) {
    case RenameResult::Exists:
        ShowMessage(t.saveDialog.value(10), t.saveDialog.value(11), MessageIcon::None);
        return false;
    case RenameResult::Failed:
        ShowMessage(t.saveDialog.value(10), t.saveDialog.value(12), MessageIcon::None);
        return false;
    case RenameResult::Done:
        break;
    }
    // The list entry at the selected index takes the new name directly, without reading the
    // sessions again; the page then renames its own references.
    context_.sessions.names[context_.sessions.selected] = name;
    page_.SessionRenamed(old, name);
    return true;
}

bool FrmAEQSaveFile::RenameItem(const QString& name)
{
    const QString session = page_.ShownSession();
    const QString item = page_.ShownItem();
    // The page's shown session, not the current one, names the folder, and its name is checked
    // before it becomes a path.
    if (session.isEmpty() || item.isEmpty() || !IsSafeName(session)) {
        return false;
    }
    const QString folder = SessionFolderPath(context_.paths.aeq, session);
    const QString oldFile = ItemFileIn(folder, item);
    const QString newFile = folder + QLatin1Char('/') + name + QLatin1String(kAeqExtension);
    // A different name that already has an item file is refused before anything is renamed.
    if (name != item && !ItemFileIn(folder, name).isEmpty()) {
        return Refuse(name + QLatin1Char(' ') + context_.texts.message.value(29) + QLatin1Char('.'),
                      context_.texts.message.value(27));
    }
    // Typing the same name again closes the dialog with nothing renamed.
    if (name == item) {
        return true;
    }
    // When no file is found for the shown item, or the rename fails, the dialog stays open.
    if (oldFile.isEmpty() || RenameFileOrDir(oldFile, newFile) != RenameResult::Done) {
        return false;
    }
    page_.ItemRenamed(session, item, name);
    return true;
}

bool FrmAEQSaveFile::SaveProject(const QString& name)
{
    // A project is a folder of its own name under Project, holding the design file and a colour
    // file of the same name.
    const QString folder = context_.paths.aeq + QStringLiteral("/Project/") + name;
    if (FileOrDirExists(folder)) {
        const QString question = QStringLiteral("Project:") + name + QLatin1Char(' ') +
                                 context_.texts.saveDialog.value(8) + QLatin1Char(',') +
                                 GetLanguageText(QStringLiteral("Strdoyouwanttocontinue"));
        // An existing project is replaced only after Yes; a new one needs its folder made first.
        if (!Ask(question, context_.texts.saveDialog.value(15))) {
            return false;
        }
    } else if (!QDir().mkpath(folder)) {
        return false;
    }
    const QString path = folder + QLatin1Char('/') + name;
    if (!SaveAeqToSession(context_, path)) {
        return false;
    }
    // The trace colours are written after the design, and that write decides whether the dialog
    // closes.
    return SaveTraceColors(path + QStringLiteral(".clr"), context_.traceColors.Colors());
}

void ShowNameDialog(WizardContext& context, int mode, NameDialogPage& page, PresetFiles& presets,
                    QWidget* parent)
{
    FrmAEQSaveFile dialog(context, mode, page, presets, parent);
    // exec blocks until the dialog is accepted or closed; the dialog lives only in this stack
    // frame.
    dialog.exec();
}

} // namespace olvo::wizard
