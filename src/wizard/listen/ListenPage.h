#pragma once
// The listen page's side panel: the session combo and its menu, the list of
// the session's items, the six session buttons (delete and rename the
// session, delete and rename the item, STORE into the device, EDIT on the
// AEQ page), the INFO AEQ panel, the IIR and FIR enable buttons, and the
// panel's layout. Also what the window asks of it (WizardPages, answered by
// the wizard's assembly): the autosave item's store (SaveAeqItem), the
// listen refresh at each entry into the page, the name dialog in every mode
// and the project load.
//
// An item is read whole into a fresh listen item before anything takes it;
// a failed read is reported, the item on show stays the one recorded as
// loaded and STORE and EDIT stay off until another item is read. Renames
// carry every remembered reference to the renamed session or item along
// (the device's item included); a delete forgets the device's item when it
// was the one deleted.

#include "common/Hook.h"
#include "wizard/listen/AeqItemStore.h"
#include "wizard/listen/FrmNameDialog.h"
#include "wizard/listen/LoadEdit.h"
#include "wizard/plots/TraceCatalog.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

namespace olvo::wizard {

class FrmWizQuelta;
class GridTabFile;
class ListenPlots;
class WizardContext;

class ListenPage : public QObject, public NameDialogPage {
    Q_OBJECT
public:
    // Adds its step to the closing's save and connects the page's controls; the window, the
    // plots and the preset files (the AEQ page) must outlive it.
    ListenPage(WizardContext& context, FrmWizQuelta& window, ListenPlots& plots, PresetFiles& presets,
               QObject* parent = nullptr);

    // ---- The page's entries ----
    void RefreshListenSession();
    void ShowAeqItemInfo(bool show);
    void RefreshAeqInfoPanel();
    void LoadListenCurves();
    // The session menu from the AEQ page (owner 0) or the listen page (1).
    void PopupSessionMenu(int owner);
    void SessionMenuItemClick(int index);
    void SessionMenuItemSelect(int index);
    void SessionMenuItemSelectListen(int index);
    void ReInitfileListen();
    void SendItemSelect(int index);
    void SendCheckFile(int index, int16_t mark);
    void SendStoreFile(int index);
    void SessionButtonClick(int index);
    void EnableButtonClick(int button);
    void LayoutListenPanel();
    // LoadAEQFromPrj then LoadEdit; true when the project is on the page.
    bool LoadProject(const QString& aeqFile);
    // The current design as an item of a session (path without extension);
    // true when written.
    bool SaveAeqItem(const QString& pathWithoutExtension);

    // ---- State ----
    struct Row {
        QString name;
        bool checked = false;
        bool used = false;
        bool enabled = false;
        bool selected = false;
    };
    const std::vector<Row>& Rows() const { return rows_; }
    int SelectedRow() const { return selectedRow_; }
    const QString& ListenSession() const { return listenSession_; }
    const QString& ListenItemName() const { return listenItem_; }
    bool ItemLoaded() const { return itemLoaded_; }
    bool ItemInDevice() const { return itemInDevice_; }
    bool SessionListShown() const { return sessionListShown_; }
    const DeviceAeqItemRecord& DeviceItem() const { return deviceItem_; }
    const ListenItem& Item() const { return item_; }
    const AeqStaging& Staging() const { return staging_; }
    NameDialogPage& DialogPage() { return *this; }

    // NameDialogPage.
    QString ChosenItem() const override;
    QString ShownSession() const override;
    QString ShownItem() const override;
    void SessionsListed() override;
    void SessionRenamed(const QString& oldName, const QString& newName) override;
    void ItemRenamed(const QString& session, const QString& oldName, const QString& newName) override;
    void ItemStored() override;

    // The modal boxes: the name dialog and the FIR question box, which the
    // program's wiring sets and tests answer.
    std::function<void(int mode)> showNameDialog = Unwired{"ListenPage::showNameDialog"};
    std::function<bool()> confirmFirReplace = Unwired{"ListenPage::confirmFirReplace"};

private:
    GridTabFile* List() const;
    QString CurrentSession() const;
    void FillRows(const QStringList& names, bool keepMarks);
    void PlaceholderRow();
    // The name dialog stored an item: the list of its session read again.
    void ListStoredItems();
    void RebuildList();
    bool ReadItem(const QString& session, const QString& name);
    void Store();
    void DeleteSession();
    void DeleteItem();
    void Edit();
    void Rename(int button, int mode);
    void Forget(const QString& session, const QString& item);

    WizardContext& context_;
    FrmWizQuelta& window_;
    ListenPlots& plots_;
    PresetFiles& presets_;
    std::vector<Row> rows_;
    int selectedRow_ = -1;
    QString listenSession_;
    QString listenItem_;
    QString listenListSession_;
    bool itemLoaded_ = false;
    bool itemInDevice_ = false;
    bool readFailed_ = false;
    bool rebuilding_ = false;
    bool sessionListShown_ = true;
    bool storeBlink_ = false;
    int menuOwner_ = 0;
    QPointer<QMenu> connectedMenu_;
    DeviceAeqItemRecord deviceItem_;
    ListenItem item_;
    bool haveItem_ = false;
    AeqStaging staging_;
};

} // namespace olvo::wizard
