/*
 * Drives the listen page. The session combo and list choose a stored AEQ item, and ReadItem loads
 * it whole into item_ and the plots. ShowAeqItemInfo and RefreshAeqInfoPanel write the INFO panel
 * and decide which session, store, edit and verify buttons are live, while LayoutListenPanel
 * stacks the panel's widgets one under another. These share the current session from the context,
 * the session and item on show (listenSession_, listenItem_), the session whose items the list
 * holds (listenListSession_), the rows mirrored into the grid and deviceItem_, the item remembered
 * as stored in the device. Renames and stores done by the name dialog come back through the
 * NameDialogPage calls.
 */
#include "wizard/listen/ListenPage.h"

#include "common/AtomicFile.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/SkinCommon.h"
#include "wizard/state/ChannelCapabilities.h"
#include "wizard/listen/ChannelEnable.h"
#include "wizard/frame/FrmWizQuelta.h"
#include "wizard/grids/GridInstances.h"
#include "wizard/grids/GridTabFile.h"
#include "wizard/listen/ListenPlots.h"
#include "wizard/frame/UploadConfirm.h"

#include <QFile>
#include <QMenu>

namespace olvo::wizard {

namespace {

// The colour of an INFO value the channel can take; kRefused marks the value it cannot take.
const QColor kFits{160, 160, 160};
const QColor kRefused{255, 128, 128};

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Twips of a widget's place, the layout's unit.
double TopOf(const QWidget* w) { return PixelsToTwips(w->y()); }
double HeightOf(const QWidget* w) { return PixelsToTwips(w->height()); }
// Moves the widget only when its pixel row differs, so repeated layouts cause no needless moves.
void SetTop(QWidget* w, double twips)
{
    const int y = TwipsToPixels(twips);
    if (w->y() != y) {
        w->move(w->x(), y);
    }
}

void SetColour(SkinLabel* label, const QColor& colour)
{
    // For the same reason, the colour is set only when it changes.
    if (label->TextColour() != colour) {
        label->SetTextColour(colour);
    }
}

} // namespace

bool ListenPage::SaveAeqItem(const QString& pathWithoutExtension)
{
    return SaveAeqToSession(context_, pathWithoutExtension);
}

ListenPage::ListenPage(WizardContext& context, FrmWizQuelta& window, ListenPlots& plots, PresetFiles& presets,
                       QObject* parent)
    : QObject(parent), context_(context), window_(window), plots_(plots), presets_(presets)
{
    // The list starts with one default row, as PlaceholderRow leaves it.
    rows_.push_back(Row{});

    WizardHooks& h = context_.hooks;
    // The current session from one run to the next (LoadSavedSessionName).
    ThenHook(h.saveAllState, [this] {
        // The session name is written only once the work state's reset has run, and it goes
        // through WriteFileAtomically.
        if (context_.aeqState.ResetDone()) {
            WriteFileAtomically(ExtraStatePath(context_.paths.aeq), EncodeExtraState(CurrentSession()));
        }
    });

    WizardForm& f = window_.Form();
    if (GridTabFile* list = List()) {
        connect(list, &GridTabFile::SendItemSelect, this, &ListenPage::SendItemSelect);
        connect(list, &GridTabFile::SendCheckFile, this, &ListenPage::SendCheckFile);
        connect(list, &GridTabFile::SendStoreFile, this, &ListenPage::SendStoreFile);
        connect(list, &GridTabFile::AutoSizeGrid, this, [this] {
            // Grid resizes raised while rebuilding_ is set do not relayout the panel; the callers
            // shown here lay it out themselves after filling.
            if (!rebuilding_) {
                LayoutListenPanel();
            }
        });
    }
    for (int i = 0; i < 6; ++i) {
        // Button index i reaches SessionButtonClick, which maps 0 to 5 onto delete session, rename
        // session, delete item, rename item, store and edit.
        connect(f.UCBtnSession[static_cast<size_t>(i)], &UCButton::Click, this, [this, i] { SessionButtonClick(i); });
    }
    for (int i = 0; i < 2; ++i) {
        connect(f.UCBtnByp[static_cast<size_t>(i)], &UCButton::Click, this, [this, i] { EnableButtonClick(i); });
    }
    connect(f.UCComboSession, &UCCombo::Click, this, [this] { PopupSessionMenu(1); });
    // Both session controls open the same menu, told apart by the argument.
    connect(f.UCComboLabelSession, &UCComboLabel::Click, this, [this] { PopupSessionMenu(0); });
}

GridTabFile* ListenPage::List() const { return SessionGrid(window_.Form()); }

QString ListenPage::CurrentSession() const { return context_.sessions.Selected(); }

QString ListenPage::ChosenItem() const
{
    // The first selected row in list order.
    for (const Row& r : rows_) {
        if (r.selected) {
            return r.name;
        }
    }
    return QString();
}

QString ListenPage::ShownSession() const { return listenSession_; }

QString ListenPage::ShownItem() const { return listenItem_; }

void ListenPage::SessionsListed() { window_.Form().UCComboLabelSession->cCaption(CurrentSession()); }

void ListenPage::ItemStored() { ListStoredItems(); }

void ListenPage::SessionRenamed(const QString& oldName, const QString& newName)
{
    window_.Form().UCComboLabelSession->cCaption(newName);
    window_.Form().UCComboSession->cCaption(newName);
    // Every reference to the old session name takes the new one: the shown session, the listed
    // session and the remembered device session.
    for (QString* s : {&listenSession_, &listenListSession_, &deviceItem_.DeviceAeqSession}) {
        if (*s == oldName) {
            *s = newName;
        }
    }
}

void ListenPage::ItemRenamed(const QString& session, const QString& oldName, const QString& newName)
{
    // The shown item, the device item and the listed rows are renamed only when their session
    // matches, since item names can repeat across sessions.
    if (session == listenSession_ && listenItem_ == oldName) {
        listenItem_ = newName;
    }
    if (deviceItem_.DeviceAeqSession == session && deviceItem_.DeviceAeqItem == oldName) {
        deviceItem_.DeviceAeqItem = newName;
    }
    if (session == listenListSession_) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].used && rows_[i].name == oldName) {
                rows_[i].name = newName;
                if (GridTabFile* list = List()) {
                    list->RefreshName(static_cast<int>(i), newName);
                }
            }
        }
    }
}

// ---- Rows and the list ----

void ListenPage::ListStoredItems()
{
    // Only the list of the session the item went into takes it; the item on
    // show stays selected.
    if (listenListSession_ != CurrentSession()) {
        return;
    }
    const QStringList names = ListSessionFiles(SessionFolderPath(context_.paths.aeq, CurrentSession()));
    // An empty folder leaves the list as it was.
    if (names.isEmpty()) {
        return;
    }
    // With keepMarks true, rows whose names survive keep their check marks.
    FillRows(names, true);
    sessionListShown_ = true;
    // Reselects the item on show by name and moves the grid focus to it, but only when that item
    // belongs to this session.
    if (itemLoaded_ && listenSession_ == CurrentSession()) {
        for (size_t i = 0; i < rows_.size(); ++i) {
            rows_[i].selected = rows_[i].name == listenItem_;
            if (rows_[i].selected) {
                selectedRow_ = static_cast<int>(i);
                if (GridTabFile* list = List()) {
                    list->SettaItemFocus(static_cast<int>(i));
                }
            }
        }
    }
    LayoutListenPanel();
}

void ListenPage::PlaceholderRow()
{
    // One default row stands in for an empty session, with no row selected.
    rows_.assign(1, Row{});
    selectedRow_ = -1;
    if (GridTabFile* list = List()) {
        list->RemoveAllRow();
    }
    RebuildList();
}

void ListenPage::RebuildList()
{
    // rebuilding_ is set only across FinishAdd, which is when the AutoSizeGrid handler skips the
    // layout.
    rebuilding_ = true;
    if (GridTabFile* list = List()) {
        list->FinishAdd();
    }
    rebuilding_ = false;
}

void ListenPage::FillRows(const QStringList& names, bool keepMarks)
{
    // The old rows are copied first because rows_ is cleared before the new ones are built from
    // names.
    const std::vector<Row> kept = rows_;
    rows_.clear();
    selectedRow_ = -1;
    GridTabFile* list = List();
    if (list != nullptr) {
        list->RemoveAllRow();
    }
    for (int i = 0; i < names.size(); ++i) {
        // Check marks come from the old rows only with keepMarks; if an old name appears twice,
        // the last match wins.
        Row r{names.at(i), false, true, true, false};
        if (keepMarks) {
            for (const Row& k : kept) {
                if (k.used && k.name == r.name) {
                    r.checked = k.checked;
                }
            }
        }
        rows_.push_back(r);
        if (list != nullptr) {
            list->AddAllRowUsed(i, r.name, r.checked, true, false);
        }
    }
    RebuildList();
}

// ---- Reading an item ----

bool ListenPage::ReadItem(const QString& session, const QString& name)
{
    // The read goes into a fresh item, so a failure leaves item_, the plots and the staging as
    // they were.
    ListenItem fresh;
    // An unsafe session name gives an empty path instead of a folder path, so no path is built
    // from it.
    const QString path = IsSafeName(session) ? ItemFileIn(SessionFolderPath(context_.paths.aeq, session), name) : QString();
    const ListenReadStatus status = ReadListenItemFile(path, fresh);
    if (status != ListenReadStatus::Ok) {
        ReportListenRead(status);
        // readFailed_ stays set until a later read succeeds; meanwhile the panel disables store
        // and edit for the older item still on show.
        readFailed_ = true;
        return false;
    }
    item_ = std::move(fresh);
    haveItem_ = true;
    readFailed_ = false;
    // EDIT's staging follows the item on show and is taken from its IR and parameter records.
    staging_ = AeqStaging{item_.ir, item_.params};
    ShowListenItem(plots_, item_);
    return true;
}

// ---- The page's entry ----

void ListenPage::RefreshListenSession()
{
    WizardForm& f = window_.Form();
    // Entering the page clears the verify-curves flag and resets the verify button's state.
    window_.VerifyCurvesShown = false;
    f.UCBtnAsio[3]->eStatus(0, Text("StrMainBtn_5"));
    const QString session = CurrentSession();
    f.UCComboSession->cCaption(session);
    const QStringList names = ListSessionFiles(SessionFolderPath(context_.paths.aeq, session));
    bool shown = false;
    // An empty session shows the placeholder row, a blank INFO panel and the plots' listen curves,
    // and forgets the device item.
    if (names.isEmpty()) {
        PlaceholderRow();
        ShowAeqItemInfo(false);
        sessionListShown_ = false;
        LoadListenCurves();
        RememberAeqItem(deviceItem_, QString(), QString());
    } else {
        FillRows(names, false);
        sessionListShown_ = true;
        for (size_t i = 0; i < rows_.size(); ++i) {
            // On entry only the autosave item is preselected; a session without one shows its list
            // with nothing read.
            rows_[i].selected = rows_[i].name == QLatin1String(kAutosaveItem);
            if (rows_[i].selected) {
                selectedRow_ = static_cast<int>(i);
                if (GridTabFile* list = List()) {
                    list->SettaItemFocus(static_cast<int>(i));
                }
            }
        }
        if (selectedRow_ >= 0) {
            const QString name = rows_[static_cast<size_t>(selectedRow_)].name;
            if (ReadItem(session, name)) {
                ShowAeqItemInfo(true);
                listenSession_ = session;
                listenItem_ = name;
                itemLoaded_ = true;
                // The autosave item counts as in the device only when the context records an AEQ
                // upload, and only then is it remembered as the device item.
                itemInDevice_ = context_.upload.aeqUploaded;
                shown = true;
                RememberAeqItem(deviceItem_, context_.upload.aeqUploaded ? session : QString(),
                                context_.upload.aeqUploaded ? name : QString());
            }
        }
    }
    // The list now belongs to this session, whatever it held before.
    listenListSession_ = session;
    LayoutListenPanel();
    window_.plotResize();
    // With no item read and none selected, the INFO panel and the curves are cleared; a selected
    // item whose read failed keeps what was on show.
    if (!shown && selectedRow_ < 0) {
        ShowAeqItemInfo(false);
        LoadListenCurves();
    }
}

void ListenPage::ShowAeqItemInfo(bool show)
{
    WizardForm& f = window_.Form();
    // Without an item read, a show request takes the clearing branch too.
    if (show && haveItem_) {
        const ListenItemSummary& s = item_.summary;
        // aeqType 0 is FIR, 1 is IIR, and any other value is FIR + IIR.
        f.LabelInfos[0]->SetCaption(s.aeqType == 0 ? QStringLiteral("FIR")
                                    : s.aeqType == 1 ? QStringLiteral("IIR")
                                                     : QStringLiteral("FIR + IIR"));
        const QString magn = Text("StrMagnlc");
        const QString phase = Text("StrPhaselc");
        // Only the four 0/1 combinations are written; any other value leaves the label as it was.
        if (s.magnCorrOn == 0 && s.phaseCorrOn == 0) {
            f.LabelInfos[1]->SetCaption(QStringLiteral("--"));
        } else if (s.magnCorrOn == 0 && s.phaseCorrOn == 1) {
            f.LabelInfos[1]->SetCaption(phase);
        } else if (s.magnCorrOn == 1 && s.phaseCorrOn == 0) {
            f.LabelInfos[1]->SetCaption(magn);
        } else if (s.magnCorrOn == 1 && s.phaseCorrOn == 1) {
            f.LabelInfos[1]->SetCaption(magn + QStringLiteral(" + ") + phase);
        }
        f.LabelInfos[2]->SetCaption(QString::number(s.firTaps != 0 ? s.firTaps : 0));
        // A negative filter count shows as 0.
        f.LabelInfos[3]->SetCaption(QString::number(s.iirFilters > 0 ? s.iirFilters : 0));
        // Shown as day/month/year hour:minute, with day, month, hour and minute padded to two
        // digits.
        f.LabelInfos[4]->SetCaption(TwoDigits(s.day) + QLatin1Char('/') + TwoDigits(s.month) + QLatin1Char('/') +
                                    QString::number(s.year) + QLatin1Char(' ') + TwoDigits(s.hour) +
                                    QLatin1Char(':') + TwoDigits(s.minute));
    } else {
        // Clearing also drops the shown item's name and its loaded and in-device flags, and
        // disables the delete, rename, store and edit buttons.
        listenItem_.clear();
        itemLoaded_ = false;
        itemInDevice_ = false;
        for (SkinLabel* l : f.LabelInfos) {
            l->SetCaption(QStringLiteral("--"));
        }
        for (int i = 2; i <= 5; ++i) {
            f.UCBtnSession[static_cast<size_t>(i)]->eEnabled(false);
        }
    }
    RefreshAeqInfoPanel();
}

void ListenPage::RefreshAeqInfoPanel()
{
    WizardForm& f = window_.Form();
    const QString store = Text("StrSTORE");
    // tail disables both verify buttons and resets the verify state; storeOff disables STORE and
    // sets its status to 0.
    const auto tail = [&] {
        f.UCBtnAsio[2]->eEnabled(false);
        f.UCBtnAsio[3]->eEnabled(false);
        window_.VerifyCurvesShown = false;
        f.UCBtnAsio[3]->eStatus(0, Text("StrMainBtn_5"));
    };
    const auto storeOff = [&] {
        f.UCBtnSession[4]->eEnabled(false);
        f.UCBtnSession[4]->eStatus(0, store);
    };
    // With nothing loaded, the value colours go back to normal and every item button is disabled.
    if (!itemLoaded_ || !haveItem_) {
        f.LabelErr->setVisible(false);
        SetColour(f.LabelInfos[2], kFits);
        SetColour(f.LabelInfos[3], kFits);
        for (int i = 2; i <= 5; ++i) {
            f.UCBtnSession[static_cast<size_t>(i)]->eEnabled(false);
        }
        storeOff();
        tail();
        return;
    }
    const int model = context_.ModelCode();
    const int channel = context_.link.channel;
    const ParameterRecord& p = context_.Parameters();
    const int capability = GetChannelAeqCapability(model, channel, p);
    const ListenItemSummary& s = item_.summary;
    // Capability 0 refuses IIR, 1 refuses FIR, and FIR + IIR needs 2: a FIR item on a channel of
    // capability 1 is refused.
    const bool suits = !((s.aeqType == 0 && capability == 1) || (s.aeqType == 1 && capability == 0) ||
                         (s.aeqType == 2 && capability != 2));
    bool fits = false;
    if (!suits) {
        f.LabelErr->setVisible(true);
        SetColour(f.LabelInfos[0], kRefused);
    } else if (s.firTaps > GetChannelMaxFirTaps(model, channel, p)) {
        f.LabelErr->setVisible(true);
        SetColour(f.LabelInfos[2], kRefused);
        SetColour(f.LabelInfos[3], kFits);
    } else if (s.iirFilters > GetChannelMaxIir(model, channel, p)) {
        f.LabelErr->setVisible(true);
        SetColour(f.LabelInfos[2], kFits);
        SetColour(f.LabelInfos[3], kRefused);
    } else {
        f.LabelErr->setVisible(false);
        for (int i = 0; i < 4; ++i) {
            SetColour(f.LabelInfos[static_cast<size_t>(i)], kFits);
        }
        fits = true;
    }
    // Delete and rename stay available even for an item the channel cannot take.
    f.UCBtnSession[2]->eEnabled(true);
    f.UCBtnSession[3]->eEnabled(true);
    // A failed read leaves the older item on show: it is neither stored nor
    // opened under the name of the one that failed.
    if (!fits || readFailed_) {
        f.UCBtnSession[5]->eEnabled(false);
        storeOff();
        tail();
        return;
    }
    f.UCBtnSession[5]->eEnabled(true);
    // Whether the item on show is the one remembered in the device is worked out again on each
    // refresh.
    itemInDevice_ = IsRememberedAeqItem(deviceItem_, listenSession_, listenItem_);
    // STORE is offered only for an item of the current session that is not already in the device.
    // An item in the device offers verify instead, with its second button enabled only when the
    // pages report VerifyMeasured.
    if (CurrentSession() != listenSession_ || itemInDevice_) {
        storeOff();
        if (itemInDevice_) {
            f.UCBtnAsio[2]->eEnabled(true);
            if (window_.Pages().VerifyMeasured()) {
                f.UCBtnAsio[3]->eEnabled(true);
            }
        } else {
            tail();
        }
        return;
    }
    f.UCBtnSession[4]->eEnabled(true);
    // Each refresh flips the STORE button's status, so repeated refreshes make it blink.
    storeBlink_ = !storeBlink_;
    f.UCBtnSession[4]->eStatus(storeBlink_ ? 1 : 0, store);
    tail();
}

void ListenPage::LoadListenCurves() { plots_.LoadListenCurves(); }

// ---- List events ----

void ListenPage::SendItemSelect(int index)
{
    // Out-of-range indexes and unused rows are ignored.
    if (index < 0 || index >= static_cast<int>(rows_.size()) || !rows_[static_cast<size_t>(index)].used) {
        return;
    }
    const QString name = rows_[static_cast<size_t>(index)].name;
    // Clicking the item already on show and read does nothing; after a failed read the same item
    // can be tried again.
    if (itemLoaded_ && !readFailed_ && name == listenItem_ && CurrentSession() == listenSession_) {
        return;
    }
    for (Row& r : rows_) {
        r.selected = false;
    }
    rows_[static_cast<size_t>(index)].selected = true;
    selectedRow_ = index;
    if (ReadItem(CurrentSession(), name)) {
        listenSession_ = CurrentSession();
        listenItem_ = name;
        itemLoaded_ = true;
        ShowAeqItemInfo(true);
        // This overrides the value that RefreshAeqInfoPanel, reached through ShowAeqItemInfo, has
        // just computed from deviceItem_.
        itemInDevice_ = false;
    } else {
        // On failure the panel is refreshed for the older item still on show.
        RefreshAeqInfoPanel();
    }
    window_.plotResize();
}

void ListenPage::SendCheckFile(int index, int16_t mark)
{
    if (index >= 0 && index < static_cast<int>(rows_.size())) {
        // Any nonzero mark checks the row.
        rows_[static_cast<size_t>(index)].checked = mark != 0;
    }
}

void ListenPage::SendStoreFile(int index)
{
    if (index < 0 || index >= static_cast<int>(rows_.size())) {
        return;
    }
    const QString name = rows_[static_cast<size_t>(index)].name;
    // Only the item that was read stores under its own name.
    const bool shown = haveItem_ && !readFailed_ && itemLoaded_ && name == listenItem_ &&
                       listenSession_ == CurrentSession();
    if (shown) {
        for (Row& r : rows_) {
            r.selected = false;
        }
        rows_[static_cast<size_t>(index)].selected = true;
        ShowAeqItemInfo(true);
    }
    // Stores only when the row is the item on show and STORE is enabled; in every other case the
    // cannot-store message is shown.
    if (shown && window_.Form().UCBtnSession[4]->myEnable()) {
        Store();
        return;
    }
    ShowMessage(Text("StrMsgBox_1"), Text("StrCantstorefLC"), MessageIcon::Exclamation);
}

// ---- Buttons ----

void ListenPage::SessionButtonClick(int index)
{
    if (index < 0 || index > 5 || !window_.Form().UCBtnSession[static_cast<size_t>(index)]->myEnable()) {
        return;  // a disabled button raises no click
    }
    switch (index) {
    case 0: DeleteSession(); break;
    case 1:
        // Renaming a session needs a session in the list.
        if (context_.sessions.UpperIndex() >= 0) {
            Rename(1, kNameRenameSession);
        }
        break;
    case 2: DeleteItem(); break;
    case 3: {
        const bool chosen = std::any_of(rows_.begin(), rows_.end(), [](const Row& r) { return r.selected; });
        if (chosen) {
            Rename(3, kNameRenameItem);
        }
        break;
    }
    case 4: Store(); break;
    case 5: Edit(); break;
    default: break;
    }
}

void ListenPage::Rename(int button, int mode)
{
    UCButton* b = window_.Form().UCBtnSession[static_cast<size_t>(button)];
    // The button shows its pressed status while the modal dialog is open.
    b->eStatus(1, b->MyCaption());
    showNameDialog(mode);
    b->eStatus(0, b->MyCaption());
}

void ListenPage::Forget(const QString& session, const QString& item)
{
    // An empty item forgets the device item for the whole session.
    if (deviceItem_.DeviceAeqSession == session && (item.isEmpty() || deviceItem_.DeviceAeqItem == item)) {
        RememberAeqItem(deviceItem_, QString(), QString());
    }
}

void ListenPage::DeleteSession()
{
    SessionList& s = context_.sessions;
    if (s.UpperIndex() < 0) {
        return;
    }
    if (ShowMessage(Text("StrMsgBox_2"), Text("StrMainBtn_7"), MessageIcon::Question, MessageButtons::YesNo) !=
        kMessageYes) {
        return;
    }
    const QString session = CurrentSession();
    // The folder is deleted, the device item of that session is forgotten and the list and INFO
    // panel are cleared before the sessions are read again.
    DeleteSessionFolder(context_.paths.aeq, session);
    Forget(session, QString());
    PlaceholderRow();
    sessionListShown_ = false;
    ShowAeqItemInfo(false);
    LoadListenCurves();
    ListSessions(s, context_.paths.aeq);
    WizardForm& f = window_.Form();
    if (s.UpperIndex() < 0) {
        // With no session left, both combos show the add-session text.
        s.selected = 0;
        f.UCComboSession->cCaption(context_.texts.addSession);
        f.UCComboLabelSession->cCaption(context_.texts.addSession);
    } else {
        // The first session becomes current for both pages, its items listed.
        s.selected = -1;
        SessionMenuItemSelectListen(0);
    }
    LayoutListenPanel();
}

void ListenPage::DeleteItem()
{
    // The shown session name is checked before it becomes a path.
    if (listenItem_.isEmpty() || !IsSafeName(listenSession_)) {
        return;
    }
    const QString file = ItemFileIn(SessionFolderPath(context_.paths.aeq, listenSession_), listenItem_);
    if (file.isEmpty()) {
        return;
    }
    const QString text = Text("StrDeletelc") + QLatin1Char(' ') + listenItem_ + QStringLiteral(" AEQ. ") +
                         Text("StrAreyuoSure");
    if (ShowMessage(text, Text("StrMainBtn_7"), MessageIcon::Question, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    // Once the file is gone, the device item is forgotten if it was this one, and ReInitfileListen
    // refills the page.
    QFile::remove(file);
    Forget(listenSession_, listenItem_);
    ShowAeqItemInfo(false);
    ReInitfileListen();
}

void ListenPage::Store()
{
    // No store while the processing timer runs, or without an item on show that was read
    // successfully.
    if (window_.TimerProcessing()->isActive() || !haveItem_ || readFailed_ || !itemLoaded_) {
        return;
    }
    // The device source is taken from the item's blocks, and the item's resetUnused record is
    // passed on as a flag.
    UploadAeqToDevice(context_.Upload(confirmFirReplace), item_.summary.aeqType, SourceFromBlocks(item_.blocks),
                      true, item_.params.resetUnused != 0);
    // A cancelled upload clears its flag and leaves the device item unchanged.
    if (context_.upload.uploadCancelled) {
        context_.upload.uploadCancelled = false;
    } else {
        itemInDevice_ = true;
        RememberAeqItem(deviceItem_, listenSession_, listenItem_);
    }
    RefreshAeqInfoPanel();
    LayoutListenPanel();
}

void ListenPage::Edit()
{
    const QString text = Text("StrEditlc") + QLatin1Char(' ') + listenItem_ + QStringLiteral(" AEQ.\r\n") +
                         Text("StrMsgBox_3") + QStringLiteral(",\r\n") + Text("Strdoyouwanttocontinue");
    if (ShowMessage(text, Text("StrEDIT"), MessageIcon::Question, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    WindowLoadEditPage page(window_);
    // The switch to page 2 happens only when the staging was loaded.
    if (LoadEdit(staging_, page) == LoadEditResult::Loaded) {
        window_.PageButtonClick(2);
    }
}

void ListenPage::EnableButtonClick(int button)
{
    const LinkValues& v = context_.link;
    LinkClient& link = context_.linkClient;
    // Byte 5 of the lock query's reply decides: no answer, a reply shorter than 6 bytes or a 1
    // there means locked, and nothing is sent.
    const bool answered = link.SendLinkCommand(v.device, v.frameByte, kLinkLockQuery, 0, v.channel);
    if (!answered || link.LinkReply().size() < 6 || static_cast<uint8_t>(link.LinkReply()[5]) == 1) {
        ShowMessage(QStringLiteral("Locked"), QStringLiteral("Enable"), MessageIcon::Exclamation);
        return;
    }
    const std::vector<EnableSwitch> plan =
        PlanEnableClick(v.channel, context_.Parameters(), button, window_.EnableLink());
    for (const EnableSwitch& s : plan) {
        // The image changes only once the main program took the switch.
        if (!link.SendLinkCommand(v.device, v.frameByte, s.request, 0, s.value)) {
            // A refused request stops the rest of the plan; a first switch already written to the
            // image stays.
            return;
        }
        context_.session.SetParameterCell(v.device, s.field, 0, 0, s.NewByte(context_.Parameters()),
                                          WriteMode::ImageOnly);
        // The button shows 1 - value, as EnableSwitch's button state.
        window_.Form().UCBtnByp[static_cast<size_t>(s.button)]->eStatus(
            static_cast<short>(1 - s.value), s.button == kEnableIir ? QStringLiteral("IIR") : QStringLiteral("FIR"));
    }
}

// ---- Layout ----

void ListenPage::LayoutListenPanel()
{
    WizardForm& f = window_.Form();
    QWidget* combo = f.UCComboSession;
    // The column is laid out from the top, starting with the combo at 480 twips; each widget is
    // placed below the one above it plus a gap.
    SetTop(combo, 480);
    const double comboTop = TopOf(combo);
    SetTop(f.Label5[8], comboTop + HeightOf(combo) / 2 - HeightOf(f.Label5[8]) / 2);
    const double buttonTop = comboTop + HeightOf(combo) + 120;
    SetTop(f.UCBtnSession[0], buttonTop);
    SetTop(f.UCBtnSession[1], buttonTop);
    const double b0Bottom = buttonTop + HeightOf(f.UCBtnSession[0]);
    double open = b0Bottom + 120;
    QWidget* list = List() != nullptr ? List() : nullptr;
    QWidget* info = f.LabelInfos[0]->parentWidget();
    // Without a shown list only the combo and the first two buttons move, and open ends just below
    // them.
    const bool listShown = sessionListShown_ && list != nullptr;
    if (listShown) {
        SetTop(list, b0Bottom + 120);
        const double itemButtons = TopOf(list) + HeightOf(list) + 120;
        SetTop(f.UCBtnSession[2], itemButtons);
        SetTop(f.UCBtnSession[3], itemButtons);
        SetTop(info, itemButtons + HeightOf(f.UCBtnSession[2]) + 90);
        const double storeTop = TopOf(info) + HeightOf(info) + 90;
        SetTop(f.UCBtnSession[4], storeTop);
        SetTop(f.UCBtnSession[5], storeTop);
        const double enableTop = storeTop + HeightOf(f.UCBtnSession[4]) + 150;
        SetTop(f.UCBtnByp[0], enableTop);
        SetTop(f.UCBtnByp[1], enableTop);
        SetTop(f.LabelInfosFix[6], enableTop + HeightOf(f.UCBtnByp[0]) / 2 - HeightOf(f.LabelInfosFix[6]) / 2);
        const double linkTop = enableTop + HeightOf(f.UCBtnByp[0]) + 60;
        SetTop(f.ImageBypBtnLink, linkTop);
        SetTop(f.LabelInfosFix[5], linkTop);
        // The verify label and buttons appear only for the item remembered in the device, and they
        // push open further down.
        const bool verify = IsRememberedAeqItem(deviceItem_, listenSession_, listenItem_) && itemLoaded_;
        for (QWidget* w : {static_cast<QWidget*>(f.Label6[19]), static_cast<QWidget*>(f.UCBtnAsio[2]),
                           static_cast<QWidget*>(f.UCBtnAsio[3])}) {
            w->setVisible(verify);
        }
        if (verify) {
            SetTop(f.Label6[19], enableTop + HeightOf(f.UCBtnByp[0]) + 360);
            const double verifyTop = TopOf(f.Label6[19]) + HeightOf(f.Label6[19]) + 120;
            SetTop(f.UCBtnAsio[2], verifyTop);
            SetTop(f.UCBtnAsio[3], verifyTop);
            open = verifyTop + HeightOf(f.UCBtnAsio[2]) + 240;
        } else {
            open = linkTop + HeightOf(f.ImageBypBtnLink) + 240;
        }
    }
    if (list != nullptr) {
        list->setVisible(listShown);
    }
    const AccordionColumn& column = window_.Column(kListenColumn);
    // The frame keeps the status of the column's second panel, or 1 when the column has fewer
    // panels.
    const int16_t status = column.panels.size() > 1 ? column.panels[1].status : int16_t{1};
    window_.SetParamFrame(kListenColumn, 1, status, true, 3765, 240, static_cast<float>(open), 0,
                          Text("StrIRTitleFrame_3"));
    window_.LayoutParamFrames(kListenColumn);
}

// ---- Projects ----

bool ListenPage::LoadProject(const QString& aeqFile)
{
    QFile file(aeqFile);
    AeqFileRead read;
    if (file.open(QIODevice::ReadOnly)) {
        // A file that cannot be opened is not read; only the read's status decides what follows.
        read = ReadAeqFile(file.readAll());
    }
    if (read.status != AeqFileStatus::Ok) {
        // An IR that is too long gets its own message; every other failure is reported as a wrong
        // format.
        ShowMessage(Text(read.status == AeqFileStatus::TooManyPoints ? "StrIrTooLong" : "StrWrongFileFormat"),
                    Text("StrCantloadFile"), MessageIcon::Exclamation);
        return false;
    }
    const int model = context_.ModelCode();
    const int channel = context_.link.channel;
    const ParameterRecord& p = context_.Parameters();
    const int capability = GetChannelAeqCapability(model, channel, p);
    const int type = read.content.params.settings.correctionType;
    const char* refusal = nullptr;
    // The same capability rules as the INFO panel come first, then the channel's FIR tap and IIR
    // band limits; the first failure picks the message.
    if (type == kCorrectionFir && capability == 1) {
        refusal = "StrMsgBox_11";
    } else if (type == kCorrectionIir && capability == 0) {
        refusal = "StrMsgBox_12";
    } else if (type == kCorrectionFirIir && capability != 2) {
        refusal = "StrMsgBox_13";
    } else if (read.record.firTaps > GetChannelMaxFirTaps(model, channel, p)) {
        refusal = "StrMsgBox_15";
    } else if (read.record.iirBands > GetChannelMaxIir(model, channel, p)) {
        refusal = "StrMsgBox_16";
    }
    // The project's staging only: the listened item's blocks stay its own.
    staging_ = AeqStaging{read.content.ir, read.content.params};
    // The staging is replaced even when the project is refused, so a later EDIT loads this
    // project's records.
    if (refusal != nullptr) {
        ShowMessage(Text(refusal), Text("StrMsgBox_14"), MessageIcon::Exclamation);
        return false;
    }
    WindowLoadEditPage page(window_);
    // True only when LoadEdit reports the design as loaded.
    return LoadEdit(staging_, page) == LoadEditResult::Loaded;
}

} // namespace olvo::wizard
