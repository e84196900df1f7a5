#pragma once
// FrmAEQSaveFile, the wizard's dialog that asks for a name, in the mode its
// opener chooses: 0 a target file, 1 a post-EQ file, 2 a new session, 3 the
// current design as an item of the current session, 4 a new name for the
// current session, 5 a new name for the listen page's chosen item, 6 the
// current design as a project.
//
// The name is trimmed and must not be empty; it becomes a path only when it
// is a safe name (IsSafeName), so nothing typed reaches outside the
// wizard's folders. A session name must fit the current-session file; the
// autosave item's name is no item name, "NO DIR" no project name. Existing
// names are compared exactly (letter case counts) and lead to a Yes/No
// question before anything is replaced; No, a refusal or a failure keeps
// the dialog open with the typed name.

#include "wizard/correction/PresetFiles.h"

#include <QDateTime>

#include <QDialog>
#include <QString>

#include <functional>

class QLineEdit;

namespace olvo {
class SkinLabel;
class UCButton;
} // namespace olvo

namespace olvo::wizard {

class WizardContext;

enum NameDialogMode : int {
    kNameTarget = 0,
    kNamePostTarget = 1,
    kNameNewSession = 2,
    kNameItem = 3,
    kNameRenameSession = 4,
    kNameRenameItem = 5,
    kNameProject = 6,
};

// What the dialog reads of the listen page and tells it after a change
// (ListenPage implements it).
class NameDialogPage {
public:
    // The name of the first chosen row of the item list; empty when none.
    virtual QString ChosenItem() const = 0;
    // The session and item the listen page shows.
    virtual QString ShownSession() const = 0;
    virtual QString ShownItem() const = 0;
    // The session list was read again and a session chosen (mode 2).
    virtual void SessionsListed() = 0;
    // The current session has a new name (mode 4).
    virtual void SessionRenamed(const QString& oldName, const QString& newName) = 0;
    // The item of a session has a new name (mode 5).
    virtual void ItemRenamed(const QString& session, const QString& oldName, const QString& newName) = 0;
    // An item was stored into the current session (mode 3).
    virtual void ItemStored() = 0;

protected:
    ~NameDialogPage() = default;
};

class FrmAEQSaveFile : public QDialog {
    Q_OBJECT
public:
    // `presets` takes the target and post-EQ modes' files.
    FrmAEQSaveFile(WizardContext& context, int mode, NameDialogPage& page, PresetFiles& presets,
                   QWidget* parent = nullptr);

    // The form's load: texts of the mode and the initial name.
    void Load();
    // UCBtnSave's click: the mode's action; true when the dialog closed.
    bool SaveClick();

    int Mode() const { return mode_; }
    QLineEdit* Text1() const { return text1_; }
    SkinLabel* Label2() const { return label2_; }
    UCButton* UCBtnSave() const { return save_; }
    QString Caption() const { return windowTitle(); }

    // The date name of an item stored at `now`: day, month, four-digit year,
    // a blank, hour, minute ("0703202" + "6 0905").
    static QString DateName(const QDateTime& now);

private:
    bool Refuse(const QString& text, const QString& title);
    bool Ask(const QString& text, const QString& title);
    bool SaveTarget(const QString& name, bool post);
    bool NewSession(const QString& name);
    bool StoreItem(const QString& name);
    bool RenameSession(const QString& name);
    bool RenameItem(const QString& name);
    bool SaveProject(const QString& name);

    WizardContext& context_;
    int mode_;
    NameDialogPage& page_;
    PresetFiles& presets_;
    SkinLabel* label2_ = nullptr;
    QLineEdit* text1_ = nullptr;
    UCButton* save_ = nullptr;
};

// Shows the dialog modally in `mode` (the window's WizardPages::ShowSaveDialog).
void ShowNameDialog(WizardContext& context, int mode, NameDialogPage& page, PresetFiles& presets,
                    QWidget* parent);

} // namespace olvo::wizard
