/*
 * Builds and handles the listen page's session pop-up menu. PopupSessionMenu fills the window's
 * menu with the session names and remembers which control opened it. SessionMenuItemClick then
 * sends the chosen index to the plain selection or to the listen selection, depending on that
 * owner. Both selections set the captions and, when the session changes, refill the file list from
 * that session's folder. ReInitfileListen rereads the current session's files and always empties
 * the item's info and curves.
 */
#include "wizard/listen/ListenPage.h"

#include "common/Services.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/state/ChannelCapabilities.h"

#include <QMenu>

namespace olvo::wizard {

// The listen page's session menu: a session chosen for listening, the list
// read again.

void ListenPage::PopupSessionMenu(int owner)
{
    const SessionList& s = context_.sessions;
    // UpperIndex below zero means the session list is empty, so there is nothing to offer.
    if (s.UpperIndex() < 0) {
        return;
    }
    // Kept for SessionMenuItemClick: owner 1 routes to the listen selection, any other value to
    // the plain one.
    menuOwner_ = owner;
    QMenu* menu = window_.SessionMenu();
    if (menu == nullptr) {
        return;
    }
    if (menu != connectedMenu_) {
        // The window makes its menus at its load, after this page.
        connectedMenu_ = menu;
        // Connected once per menu object, so repeated pop-ups do not stack handlers; each action's
        // data carries its session index.
        connect(menu, &QMenu::triggered, this, [this](QAction* a) { SessionMenuItemClick(a->data().toInt()); });
    }
    // Rebuilt on each pop-up, so the names and the check mark follow the current list and
    // selection.
    menu->clear();
    for (int i = 0; i <= s.UpperIndex(); ++i) {
        QAction* a = menu->addAction(s.names.at(i));
        a->setData(i);
        a->setCheckable(true);
        a->setChecked(i == s.selected);
    }
    QWidget* anchor = owner == 1 ? static_cast<QWidget*>(window_.Form().UCComboSession)
                                 : static_cast<QWidget*>(window_.Form().UCComboLabelSession);
    // Opens just below the anchor's bottom-left corner.
    menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

void ListenPage::SessionMenuItemClick(int index)
{
    if (index < 0 || index > context_.sessions.UpperIndex()) {
        return;
    }
    menuOwner_ == 1 ? SessionMenuItemSelectListen(index) : SessionMenuItemSelect(index);
}

void ListenPage::SessionMenuItemSelect(int index)
{
    SessionList& s = context_.sessions;
    if (index < 0 || index > s.UpperIndex()) {
        return;
    }
    window_.Form().UCComboLabelSession->cCaption(s.names.at(index));
    if (index != s.selected) {
        window_.Form().UCComboSession->cCaption(s.names.at(index));
        if (GridTabFile* list = List()) {
            list->RemoveAllRow();
            const QStringList names = ListSessionFiles(SessionFolderPath(context_.paths.aeq, s.names.at(index)));
            for (int i = 0; i < names.size(); ++i) {
                list->AddAllRowUsed(i, names.at(i), false, true, false);
            }
            list->FinishAdd();
        }
    }
    s.selected = index;
}

void ListenPage::SessionMenuItemSelectListen(int index)
{
    SessionList& s = context_.sessions;
    if (index < 0 || index > s.UpperIndex()) {
        return;
    }
    WizardForm& f = window_.Form();
    f.UCComboSession->cCaption(s.names.at(index));
    if (index != s.selected) {
        listenItem_.clear();
        itemLoaded_ = false;
        itemInDevice_ = false;
        const QStringList names = ListSessionFiles(SessionFolderPath(context_.paths.aeq, s.names.at(index)));
        // The new index is stored before the rows are filled, so the list is built while the new
        // session is already selected.
        s.selected = index;
        if (names.isEmpty()) {
            PlaceholderRow();
            ShowAeqItemInfo(false);
            sessionListShown_ = false;
            LoadListenCurves();
        } else {
            FillRows(names, false);
            sessionListShown_ = true;
        }
        f.UCComboLabelSession->cCaption(s.names.at(index));
    }
    s.selected = index;
    listenListSession_ = s.names.at(index);
    LayoutListenPanel();
    // A row that is still selected keeps the item's info and curves on show; otherwise both are
    // emptied and the plots are resized.
    for (const Row& r : rows_) {
        if (r.selected) {
            return;
        }
    }
    ShowAeqItemInfo(false);
    LoadListenCurves();
    window_.plotResize();
}

void ListenPage::ReInitfileListen()
{
    const QStringList names = ListSessionFiles(SessionFolderPath(context_.paths.aeq, CurrentSession()));
    if (names.isEmpty()) {
        PlaceholderRow();
        sessionListShown_ = false;
    } else {
        FillRows(names, true);
        sessionListShown_ = true;
    }
    ShowAeqItemInfo(false);
    LoadListenCurves();
    listenListSession_ = CurrentSession();
    LayoutListenPanel();
    window_.plotResize();
}

} // namespace olvo::wizard
