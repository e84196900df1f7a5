/*
 * Lists the slot's programs and keeps one selected, chosen through the list, a double-click (which
 * also copies its name into the name box) or the number pop-up. In store mode it also takes a name
 * and, for an administrator, the lock panel's passwords. STORE or RECALL asks for confirmation,
 * hands the work to ProgramSlots and records the outcome in transferred_. ListClicked and
 * ListDoubleClicked ignore events while suppress_ is set by the dialog's own selection changes.
 * While the dialog is open it takes over the menu target presetMenuItemSelected and gives it back
 * in the destructor.
 */
#include "programs/FrmStore.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "editor/EditorGeometry.h"
#include "programs/ProgramLockPanel.h"
#include "session/DeviceSession.h"
#include "shell/PopupMenus.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

#include <algorithm>

namespace olvo {

namespace {

const QColor kDialogBack(64, 64, 64);
const QColor kCaptionGrey(192, 192, 192);
const QColor kWarningOrange(250, 160, 28);
const QColor kEnabledCaption(0, 0, 0);
const QColor kDisabledCaption(64, 64, 64);

constexpr double kListLeft = 120;
constexpr double kListTop = 420;
constexpr double kListWidth = 5400;   // three columns of 1800
constexpr double kListHeight = 2880;  // eleven rows
constexpr double kRowGap = 450;
constexpr double kButtonWidth = 1335;
constexpr double kButtonHeight = 345;
constexpr double kButtonGap = 360;

// The new label is a child of parent, so Qt deletes it with its parent.
SkinLabel* Label(QWidget* parent, const QString& text, const QColor& colour = kCaptionGrey)
{
    auto* label = new SkinLabel(parent);
    label->SetTextColour(colour);
    label->SetCaption(text);
    return label;
}

// Tests each UTF-16 unit against 127, so "é" (233) fails; an empty text passes.
bool Ascii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 127; });
}

} // namespace

FrmStore::FrmStore(const FrmStoreSetup& setup, int slot, int mode, QWidget* parent)
    : QDialog(parent), session_(*setup.session), programs_(*setup.programs), setup_(setup), slot_(slot), mode_(mode)
{
    setModal(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogBack);
    pal.setColor(QPalette::WindowText, kCaptionGrey);
    setPalette(pal);

    Label3 = Label(this, Text("StrMemoryProgram"));
    SetBounds(Label3, kListLeft, 120, kListWidth, 255);
    List1 = new QListWidget(this);
    List1->setFlow(QListView::TopToBottom);
    List1->setWrapping(true);
    List1->setResizeMode(QListView::Adjust);
    // Each cell is a third of the list's width less 2 pixels, so three columns fit. With
    // top-to-bottom flow and wrapping, entries fill one column downwards and then start the next.
    List1->setGridSize(QSize(TwipsToPixels(kListWidth / 3) - 2, TwipsToPixels(255)));
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette listPal = List1->palette();
    listPal.setColor(QPalette::Base, QColor(20, 20, 20));
    listPal.setColor(QPalette::Text, kCaptionGrey);
    listPal.setColor(QPalette::Highlight, kWarningOrange);
    listPal.setColor(QPalette::HighlightedText, QColor(20, 20, 20));
    List1->setPalette(listPal);
    SetBounds(List1, kListLeft, kListTop, kListWidth, kListHeight);
    connect(List1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ListClicked(List1->row(item)); });
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListDoubleClicked(List1->row(item)); });

    // below = 420 + 2880 + 150 = 3450 twips; the rows under the list follow at 3450, 3900 and
    // 4350.
    const double below = kListTop + kListHeight + 150;
    Label2[0] = Label(this, Text("StrSelectPosition"));
    SetBounds(Label2[0], kListLeft, below + 30, 1700, 255);
    FrameCombo1 = new EditorFrame(this, QColor(20, 20, 20), kCaptionGrey);
    SetBounds(FrameCombo1, kListLeft + 1780, below, 900, 315);
    LabelComboFix = Label(FrameCombo1, QString());
    LabelComboFix->SetAlignment(Qt::AlignCenter);
    // The bounds are relative to FrameCombo1, which leaves a 15-twip border on each side.
    SetBounds(LabelComboFix, 15, 15, 870, 285);
    LabelComboFix->SetHandPointer(true);
    connect(LabelComboFix, &SkinLabel::Clicked, this, &FrmStore::NumberSelectorClicked);
    Label2[1] = Label(this, Text("StrEditName"));
    SetBounds(Label2[1], kListLeft, below + kRowGap + 30, 1700, 255);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(kProgramNameLength);
    SetBounds(Text1, kListLeft + 1780, below + kRowGap, 2400, 315);
    // The name is stored as one byte a character: other characters empty the box.
    connect(Text1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!Ascii(text)) {
            Text1->clear();
        }
    });
    LabelLock = Label(this, Text("StrLockedProgram"), kWarningOrange);
    SetBounds(LabelLock, kListLeft, below + 2 * kRowGap, 3600, 255);
    CheckLockProgram = new QCheckBox(Text("StrLockProgramAdmin"), this);
    // Shares the lock label's place; ShowSlotLockState shows one or the other.
    SetBounds(CheckLockProgram, kListLeft, below + 2 * kRowGap, kListWidth, 255);
    connect(CheckLockProgram, &QCheckBox::toggled, this, [this] { ColourCheck(CheckLockProgram); });
    // The recall's waiting message; it is only shown while Recall runs.
    Label2[2] = Label(this, GetLanguageIndex() == 0 ? QStringLiteral("Please wait: reading program.........")
                                                    : QStringLiteral("Por favor espere ......."),
                      kWarningOrange);
    Label2[2]->hide();

    Label1 = Label(this, Text("StrProgramLocksLc"));
    const bool store = mode_ != kRecallMode;
    const bool active = session_.Device(slot_).Active;
    const char* captions[] = {store ? "StrSTORE" : "StrRECALL", "StrCANCEL"};
    for (size_t k = 0; k < LabelButton.size(); ++k) {
        auto* button = new UCButton(this);
        // CANCEL (k == 1) is always enabled; STORE or RECALL only while the device is Active.
        const bool enabled = k == 1 || active;
        button->Initialize(Text(captions[k]), 8, QString(), 0, kDialogBack,
                           enabled ? kEnabledCaption : kDisabledCaption, enabled, kButtonHeight, kButtonWidth);
        connect(button, &ButtonBase::Click, this, [this, k] { ApplyStoreChoice(static_cast<int>(k)); });
        LabelButton[k] = button;
    }

    FillList();
    if (store) {
        // Prefills the name box with the current entry's text, minus its first four characters.
        Text1->setText(List1->currentItem() ? List1->currentItem()->text().mid(4) : QString());
        LabelComboFix->SetCaption(QString::number(Selection() + 1));
        List1->setToolTip(Text("StrDoubleclicktocopyname"));
        setWindowTitle(Text("StrStoreProgram"));
        CheckLockProgram->setVisible(Admin());
        if (Admin()) {
            // locks_ exists only for an administrator in store mode; Store uses it to decide
            // whether to check passwords or the slot's lock flag.
            locks_ = std::make_unique<ProgramLocks>(LockDialog::Store, ReadLockSource(session_, slot_), setup_.attempts);
            Frame1 = new ProgramLockPanel(*locks_, this);
            connect(Frame1, &ProgramLockPanel::PasswordTaken, this, [this] { Text1->setFocus(); });
            // A change in the panel's height lays out the whole window again, so the buttons move
            // below it.
            connect(Frame1, &ProgramLockPanel::HeightChanged, this, &FrmStore::Layout);
        }
        ShowSlotLockState(Selection());
    } else {
        for (QWidget* w : std::initializer_list<QWidget*>{FrameCombo1, Label2[0], Label2[1], Text1, LabelLock,
                                                          CheckLockProgram}) {
            w->hide();
        }
        setWindowTitle(Text("StrRecallProgram"));
    }
    Label1->setVisible(Frame1 != nullptr);
    Layout();

    // Until the destructor runs, choices from the pop-up reach this dialog instead of the previous
    // target.
    if (setup_.targets) {
        previousTarget_ = setup_.targets->presetMenuItemSelected;
        setup_.targets->presetMenuItemSelected = [this](int index) { PresetMenuItemSelected(index); };
    }
}

FrmStore::~FrmStore()
{
    if (setup_.targets) {
        setup_.targets->presetMenuItemSelected = previousTarget_;
    }
}

bool FrmStore::Admin() const { return session_.Work(slot_).AdminFlag != 0; }

// Maps "no current row" (-1) to program 0.
int FrmStore::Selection() const { return std::max(0, List1->currentRow()); }

void FrmStore::FillList()
{
    suppress_ = true;
    List1->clear();
    for (int s = 0; s < kListedPrograms; ++s) {
        List1->addItem(ProgramEntryText(session_.Work(slot_), s));
    }
    List1->setCurrentRow(OpenedProgram(session_.Settings(slot_)));
    suppress_ = false;
}

// In store mode with no panel, leftBottom = 3450 + 1350 = 4800, bottom = 5055, buttonTop = 5295,
// right = 5520. STORE is then placed at 4185 and CANCEL at 5520 - 2670 - 360 = 2490. In recall
// mode the buttons start at 3945.
void FrmStore::Layout()
{
    const bool store = mode_ != kRecallMode;
    const double below = kListTop + kListHeight + 150;
    const double leftBottom = store ? below + 3 * kRowGap : below;
    SetBounds(Label2[2], kListLeft, leftBottom, kListWidth, 255);
    double right = kListLeft + kListWidth;
    double bottom = leftBottom + 255;
    if (Frame1) {
        const double panelLeft = right + 60;
        SetBounds(Label1, panelLeft, 120, ProgramLockPanel::kWidth, 255);
        SetBounds(Frame1, panelLeft, kListTop, ProgramLockPanel::kWidth, Height(Frame1));
        right = panelLeft + ProgramLockPanel::kWidth;
        // A panel taller than the left column pushes the buttons down.
        bottom = std::max(bottom, kListTop + Height(Frame1));
    }
    const double buttonTop = bottom + 240;
    SetBounds(LabelButton[0], right - kButtonWidth, buttonTop, kButtonWidth, kButtonHeight);
    SetBounds(LabelButton[1], right - 2 * kButtonWidth - kButtonGap, buttonTop, kButtonWidth, kButtonHeight);
    setFixedSize(TwipsToPixels(right + 240), TwipsToPixels(buttonTop + kButtonHeight + 600));
}

void FrmStore::SelectEntry(int program)
{
    suppress_ = true;
    List1->setCurrentRow(program);
    LabelComboFix->SetCaption(QString::number(program + 1));
    suppress_ = false;
}

// A flag of 1 marks a protected slot. An administrator sees it in the tick box; anyone else sees
// it as the warning label.
void FrmStore::ShowSlotLockState(int program)
{
    const int16_t flag = session_.Work(slot_).ProgramSlotFlags.at(static_cast<size_t>(program));
    if (Admin()) {
        suppress_ = true;
        CheckLockProgram->setChecked(flag == 1);
        suppress_ = false;
        // Called directly because setChecked emits no toggled signal when the state does not
        // change.
        ColourCheck(CheckLockProgram);
        LabelLock->hide();
    } else {
        CheckLockProgram->hide();
        LabelLock->setVisible(flag == 1);
    }
}

void FrmStore::PresetMenuItemSelected(int index)
{
    // Ignores numbers outside the list and the program that is already selected.
    if (index < 0 || index >= kListedPrograms || index == Selection()) {
        return;
    }
    SelectEntry(index);
    ShowSlotLockState(index);
}

void FrmStore::ListClicked(int row)
{
    if (suppress_ || row < 0) {
        return;
    }
    SelectEntry(row);
    ShowSlotLockState(row);
}

void FrmStore::ListDoubleClicked(int row)
{
    if (suppress_ || row < 0) {
        return;
    }
    // Copies the entry's name first, then selects the row exactly as a single click would.
    Text1->setText(List1->item(row)->text().mid(4));
    ListClicked(row);
}

void FrmStore::NumberSelectorClicked()
{
    if (!setup_.presetMenu) {
        return;
    }
    const int selected = Selection();
    for (int m = 0; m < 3; ++m) {
        const QList<QAction*>& items = setup_.presetItems[static_cast<size_t>(m)];
        for (int i = 0; i < static_cast<int>(items.size()); ++i) {
            // The three submenus map to programs m * 10 + i; for example, item 11 of the third
            // submenu is program 31, shown as "32". Items at or past kListedPrograms are hidden.
            const int program = m * 10 + i;
            QAction* item = items[i];
            item->setText(QString::number(program + 1));
            item->setVisible(program < kListedPrograms);
            item->setCheckable(true);
            item->setChecked(program == selected);
        }
    }
    // The pop-up opens under the selector's bottom-left corner and returns immediately; the chosen
    // item comes back through PresetMenuItemSelected.
    setup_.presetMenu->popup(FrameCombo1->mapToGlobal(QPoint(0, FrameCombo1->height())));
}

void FrmStore::ApplyStoreChoice(int index)
{
    switch (index) {
    case 0:
        if (!session_.Device(slot_).Active) {
            return;  // the button is disabled for a device off line
        }
        if (mode_ == kRecallMode) {
            Recall();
        } else {
            Store();
        }
        break;
    case 1:
        reject();
        break;
    case 2:
        // CHANGE PASSWORD does anything only when the lock panel exists.
        if (Frame1) {
            Frame1->ChangePasswordClicked();
        }
        break;
    default:
        break;
    }
}

void FrmStore::Told(ProgramTransfer result, const char* title)
{
    // Every outcome is recorded, the refused one included, so Transferred() reports it after the
    // dialog closes.
    transferred_ = result;
    // A failed request has been told by the link; an offline device sends nothing and says so here.
    if (result == ProgramTransfer::Refused) {
        ShowMessage(Text("StrDevoffline"), Text(title), MessageIcon::Exclamation);
    }
}

// The order of checks is: name, then locks or the slot's protection, then confirmation. Any
// refusal before the confirmation leaves both the device and the dialog unchanged.
void FrmStore::Store()
{
    const QString typed = Text1->text();
    const QString trimmed = typed.trimmed();
    // A blank or whitespace-only name is refused without clearing the box; a non-ASCII one is
    // cleared as well. The untrimmed text is what gets stored.
    if (trimmed.isEmpty() || !Ascii(trimmed)) {
        if (!trimmed.isEmpty()) {
            Text1->clear();
        }
        ShowMessage(Text("StrPleaseinputavalidname"), Text("StrStoreProgram"), MessageIcon::Exclamation);
        return;
    }
    const int program = Selection();
    std::optional<AdminStore> admin;
    if (locks_) {
        const LockOutcome outcome = locks_->Confirm(Frame1->Text2->text(), Frame1->Text4->text());
        // A refused password leaves the dialog open so the user can correct it.
        if (outcome.refusal) {
            const MessageRequest m = PasswordMessage(*outcome.refusal, PasswordBox::Dialog);
            ShowMessage(m.text, m.title, m.icon);
            return;
        }
        // The protection flag comes from the tick box, and the lock choice from the panel's
        // confirmed outcome.
        admin = AdminStore{static_cast<uint8_t>(CheckLockProgram->isChecked() ? 1 : 0), outcome.choice};
    } else {
        CheckLockProgram->hide();
        // Without administrator rights, a protected slot cannot be overwritten.
        if (session_.Work(slot_).ProgramSlotFlags.at(static_cast<size_t>(program)) == 1) {
            ShowMessage(Text("StrLockedProgram"), Text("StrStoreProgram"), MessageIcon::Exclamation);
            return;
        }
    }
    if (ShowMessage(Text("StrAreyuoSure"), Text("StrStoreProgram"), MessageIcon::None, MessageButtons::YesNo) !=
        kMessageYes) {
        return;  // nothing chosen here has reached the program or its tables
    }
    LabelButton[0]->setCursor(Qt::WaitCursor);
    // The dialog is disabled during the blocking store and then closes whatever the result was.
    setEnabled(false);
    Told(programs_.Store(slot_, program, typed, admin), "StrStoreProgram");
    setEnabled(true);
    LabelButton[0]->unsetCursor();
    accept();
}

void FrmStore::Recall()
{
    const QString question =
        Text("StrThesystemwilloverwritethecurrentsettings") + QStringLiteral("\r\n") + Text("Strdoyouwanttocontinue");
    if (ShowMessage(question, Text("StrRecallProgram"), MessageIcon::None, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    LabelButton[0]->setCursor(Qt::WaitCursor);
    setEnabled(false);
    Label2[2]->show();
    // repaint draws the waiting label straight away, because the event loop does not run until
    // Recall returns.
    Label2[2]->repaint();
    Told(programs_.Recall(slot_, Selection()), "StrRecallProgram");
    Label2[2]->hide();
    setEnabled(true);
    LabelButton[0]->unsetCursor();
    accept();
}

} // namespace olvo
