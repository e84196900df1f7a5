/*
 * The add-device dialog. The user picks a model from a pop-up menu and a link (USB, RS-485 or
 * TCP/IP) with option buttons. The user then picks an RS-485 id from the same menu or types an
 * address in four boxes. The Add button hands these to CheckAddDevice and FillAddedDevice. The
 * model and link live in the caller's AddDeviceChoice, so they persist between openings. One QMenu
 * serves both combos: context_.shell.menuOwner records which combo opened it, and a chosen item
 * goes to DeviceListItemSelected (0) or DeviceListItemID (1), directly for the dialog's own menu
 * or through MenuTargets for the shared one.
 */
#include "devicelist/FrmAddDevice.h"

#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "devicelist/DeviceListLook.h"
#include "device/StartupTables.h"
#include "common/Services.h"
#include "shell/PopupMenus.h"
#include "shell/ProcessorContext.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

namespace olvo {

namespace {

QString ModelName(int code)
{
    // Codes outside 0..kModelCodeCount-1 give an empty name.
    const std::string_view name = code >= 0 && code < kModelCodeCount ? kModelTable[static_cast<size_t>(code)] : "";
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

const QColor kNotChosen = QColor(0xC0, 0xC0, 0xC0);
// What one box takes while typed into; a whole address may pass through it.
constexpr int kOctetChars = 5;
constexpr int kAddressChars = 15;

} // namespace

FrmAddDevice::FrmAddDevice(ProcessorContext& context, AddDeviceChoice& choice, int slot, QMenu* genericMenu,
                           MenuTargets* targets, QWidget* parent)
    : QDialog(parent), context_(context), choice_(choice), slot_(slot), menu_(genericMenu), targets_(targets)
{
    setObjectName(QStringLiteral("FrmAddDevice"));
    setModal(true);
    ApplyDialogLook(this, 4800, 2700);
    // With no shared menu the dialog makes its own, with one empty item per model code. The item
    // texts are set each time a combo opens the menu.
    if (menu_ == nullptr) {
        ownMenu_ = true;
        menu_ = new QMenu(this);
        for (int i = 0; i < kModelCodeCount; ++i) {
            menu_->addAction(QString());
        }
    }
    const QList<QAction*> items = menu_->actions();
    // For a shared menu this loop connects nothing; the main window routes its items to targets_
    // instead.
    for (int i = 0; i < items.size(); ++i) {
        // Chosen items come back here, through the main window's routing
        // when the menu is shared.
        if (ownMenu_) {
            connect(items[i], &QAction::triggered, this, [this, i] {
                if (context_.shell.menuOwner == 0) {
                    DeviceListItemSelected(i);
                } else if (context_.shell.menuOwner == 1) {
                    DeviceListItemID(i);
                }
            });
        }
    }
    // The hooks point at this dialog while it lives, and the destructor sets them back to null.
    if (targets_ != nullptr) {
        targets_->deviceListItemSelected = [this](int i) { DeviceListItemSelected(i); };
        targets_->deviceListItemId = [this](int i) { DeviceListItemID(i); };
    }

    for (int i : {0, 1}) {
        auto* caption = new SkinLabel(this);
        caption->setObjectName(QStringLiteral("Label1"));
        caption->SetTextColour(skin::kText);
        caption->SetFontPointSize(8);
        captions_[static_cast<size_t>(i)] = caption;
    }
    PlaceTwips(captions_[0], 240, 150, 3000, 255);
    PlaceTwips(captions_[1], 240, 930, 3000, 255);

    // 1. The device type.
    comboDev_ = new UCCombo(this);
    comboDev_->setObjectName(QStringLiteral("UCComboDev"));
    PlaceTwips(comboDev_, 240, 420, 3225, 345);
    comboDev_->Initialize(ModelName(choice_.selectedModel), 8, QString(), skin::kBackground, skin::kText, true, 345, 3225);
    connect(comboDev_, &UCCombo::Click, this, &FrmAddDevice::UCComboDevClick);

    // 2. The address boxes.
    const char* names[3] = {"USB", "RS-485", "TCP/IP"};
    for (int i = 0; i < 3; ++i) {
        auto* option = new QRadioButton(QString::fromLatin1(names[i]), this);
        option->setObjectName(QStringLiteral("Option2"));
        // The three options stand side by side, 1250 twips apart.
        PlaceTwips(option, 240 + 1250 * i, 1200, 1200, 285);
        connect(option, &QRadioButton::clicked, this, [this, i] { Option2Click(i); });
        option2_[static_cast<size_t>(i)] = option;
    }
    frame1_ = new QWidget(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    // Frame1 and the ID combo occupy the same place; ShowConnectionMode shows at most one of them.
    PlaceTwips(frame1_, 240, 1560, 3600, 360);
    const char* preset[4] = {"192", "168", "0", "1"};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(QString::fromLatin1(preset[i]), frame1_);
        box->setObjectName(QStringLiteral("TextSeveralIP"));
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(kAddressChars);
        connect(box, &QLineEdit::textEdited, this, [this, i] { IpBoxEdited(i); });
        box->setGeometry(TwipsToPixels(720 * i), 0, TwipsToPixels(600), TwipsToPixels(330));
        if (i < 3) {
            auto* dot = new QLabel(QStringLiteral("."), frame1_);
            dot->setGeometry(TwipsToPixels(720 * i + 615), 0, TwipsToPixels(90), TwipsToPixels(330));
        }
        ip_[static_cast<size_t>(i)] = box;
    }
    // This is the first free id when the dialog opens, or 0 when all are used. An id of 0 shows
    // NONE, and then the ID menu offers only NONE.
    chosenId_ = FirstFreeRs485Id(context_.session.Devices());
    comboId_ = new UCCombo(this);
    comboId_->setObjectName(QStringLiteral("UCComboID"));
    PlaceTwips(comboId_, 240, 1560, 1965, 345);
    comboId_->Initialize(QStringLiteral("ID"), 8, QString(), skin::kBackground, skin::kText, true, 345, 1965);
    connect(comboId_, &UCCombo::Click, this, &FrmAddDevice::UCComboIDClick);

    const char* buttonKeys[2] = {"StrADD", "StrCANCEL"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new UCButton(this);
        button->setObjectName(QStringLiteral("UCBtn"));
        PlaceTwips(button, 1680 + 1500 * i, 2130, 1355, 375);
        button->Initialize(Text(buttonKeys[i]), 8, QString(), 0, skin::kBackground, skin::kText, true, 375, 1355);
        connect(button, &UCButton::Click, this, [this, i] { UCBtnClick(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }

    captions_[0]->SetCaption(Text("StrDeviceType"));
    captions_[1]->SetCaption(Text("StrConnectionMode"));
    // Model 2 has no USB option, so a stored USB choice becomes TCP/IP before any option is
    // checked.
    if (choice_.selectedModel == kModelWithoutUsb) {
        option2_[0]->hide();
        if (choice_.selectedLinkType == 0) {
            choice_.selectedLinkType = 2;
        }
    }
    // The clamp keeps an out-of-range stored link on one of the three options.
    option2_[static_cast<size_t>(std::clamp(choice_.selectedLinkType, 0, 2))]->setChecked(true);
    // Running the click handler makes the input boxes and option colours match the restored
    // choice.
    Option2Click(std::clamp(choice_.selectedLinkType, 0, 2));
    comboDev_->cCaption(ModelName(choice_.selectedModel));
    comboId_->cCaption(Rs485IdCaption(chosenId_));
    setWindowTitle(Text("StrAddevice"));
}

FrmAddDevice::~FrmAddDevice()
{
    if (targets_ != nullptr) {
        targets_->deviceListItemSelected = nullptr;
        targets_->deviceListItemId = nullptr;
    }
}

void FrmAddDevice::Option2Click(int index)
{
    // UCBtnClick casts this index straight to LinkType, so the option order is taken as LinkType's
    // values.
    choice_.selectedLinkType = index;
    ShowConnectionMode(index);
}

void FrmAddDevice::ShowConnectionMode(int mode)
{
    for (int i = 0; i < 3; ++i) {
        SetForeColour(option2_[static_cast<size_t>(i)], i == mode ? kChosenOption : kNotChosen);
    }
    // Mode 0 (USB) shows no address input, 1 (RS-485) the ID combo and 2 (TCP/IP) the address
    // boxes.
    switch (mode) {
    case 0:
        frame1_->hide();
        comboId_->hide();
        break;
    case 1:
        frame1_->hide();
        comboId_->show();
        break;
    case 2:
        frame1_->show();
        comboId_->hide();
        break;
    default: break;
    }
}

// Commas count as dots. setText here raises no textEdited, so the handler does not re-enter.
// Example: typing "10." in box 1 gives parts {"10",""}. Box 1 gets 10, and box 2 keeps its number
// but takes focus with it selected.
void FrmAddDevice::IpBoxEdited(int box)
{
    QLineEdit* edit = ip_[static_cast<size_t>(box)];
    QString text = edit->text();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!text.contains(QLatin1Char('.'))) {
        // With no dot the box is cut to kOctetChars, and the caret stays where it was or at the
        // new end.
        if (text.size() > kOctetChars) {
            const int caret = edit->cursorPosition();
            edit->setText(text.left(kOctetChars));
            edit->setCursorPosition(std::min(caret, kOctetChars));
        }
        return;
    }
    QStringList parts = text.split(QLatin1Char('.'));
    int first = box;
    if (parts.size() >= 4) {  // a whole address, wherever it was put
        first = 0;
        parts = parts.mid(0, 4);
    }
    int last = first;
    // Parts beyond box 3 are dropped.
    for (int p = 0; p < parts.size() && first + p < 4; ++p) {
        last = first + p;
        // A dot alone moves on and leaves the next box's number for typing over.
        if (p == 0 || !parts[p].isEmpty()) {
            ip_[static_cast<size_t>(last)]->setText(parts[p].left(kOctetChars));
        }
    }
    QLineEdit* next = ip_[static_cast<size_t>(last)];
    next->setFocus(Qt::OtherFocusReason);
    // A trailing empty part selects the next box for typing over; otherwise the caret goes to the
    // end of the last box filled.
    if (next != edit && parts.at(last - first).isEmpty()) {
        next->selectAll();
    } else {
        next->setCursorPosition(static_cast<int>(next->text().size()));
    }
}

void FrmAddDevice::PopUnder(QWidget* control)
{
    // The menu opens at the control's lower-left corner, in screen coordinates.
    const QPoint at = control->mapToGlobal(QPoint(0, control->height()));
    menu_->popup(at);
}

void FrmAddDevice::UCComboDevClick()
{
    const QList<QAction*> items = menu_->actions();
    for (int i = 0; i < items.size(); ++i) {
        // Only the addable codes are visible. The others stay in the menu hidden, so an item's
        // index always equals its model code.
        const bool addable = i == kAddableModels[0] || i == kAddableModels[1];
        items[i]->setVisible(addable);
        if (addable) {
            items[i]->setText(ModelName(i));
            items[i]->setCheckable(true);
            items[i]->setChecked(i == choice_.selectedModel);
        }
    }
    // menuOwner 0 sends the chosen item to DeviceListItemSelected.
    context_.shell.menuOwner = 0;
    PopUnder(comboDev_);
}

void FrmAddDevice::DeviceListItemSelected(int index)
{
    choice_.selectedModel = index;
    comboDev_->cCaption(ModelName(index));
    // Choosing model 2 hides USB and forces TCP/IP, even when RS-485 was chosen before.
    if (index != kModelWithoutUsb) {
        option2_[0]->show();
    } else {
        option2_[0]->hide();
        if (choice_.selectedLinkType == 0) {
            choice_.selectedLinkType = 2;
        }
        option2_[2]->setChecked(true);
        Option2Click(2);
    }
    // Redraws for the stored link, which for model 2 has just become TCP/IP.
    ShowConnectionMode(choice_.selectedLinkType);
}

void FrmAddDevice::UCComboIDClick()
{
    const QList<QAction*> items = menu_->actions();
    for (int i = 0; i < items.size(); ++i) {
        QAction* item = items[i];
        item->setCheckable(true);
        // Item 0 is NONE, visible only when no id is free. Items 1..kMaxDevices show the ids no
        // present device uses, and every other item is hidden.
        if (i == 0) {
            item->setVisible(chosenId_ == 0);
            item->setText(QStringLiteral("NONE"));
            item->setChecked(false);
        } else if (i <= kMaxDevices && chosenId_ != 0) {
            const bool free = !context_.session.Devices().IsRs485IdUsed(i);
            item->setVisible(free);
            item->setText(Rs485IdCaption(i));
            item->setChecked(i == chosenId_);
        } else {
            item->setVisible(false);
        }
    }
    // menuOwner 1 sends the chosen item to DeviceListItemID.
    context_.shell.menuOwner = 1;
    PopUnder(comboId_);
}

void FrmAddDevice::DeviceListItemID(int index)
{
    // Choosing NONE changes nothing.
    if (index != 0) {
        chosenId_ = index;
        comboId_->cCaption(Rs485IdCaption(index));
    }
}

void FrmAddDevice::UCBtnClick(int index)
{
    // Index 1 is Cancel.
    if (index == 1) {
        reject();
        return;
    }
    AddDeviceRequest request;
    request.model = choice_.selectedModel;
    request.link = static_cast<LinkType>(choice_.selectedLinkType);
    request.rs485Id = chosenId_;
    for (size_t i = 0; i < 4; ++i) {
        request.ipBoxes[i] = ip_[i]->text();
    }
    // The boxes are rewritten with the check's normalised numbers even when it refuses, so that,
    // for example, 010 shows as 10.
    const AddDeviceCheck check = CheckAddDevice(context_.session.Devices(), request);
    for (size_t i = 0; i < 4; ++i) {
        if (ip_[i]->text() != check.ipBoxes[i]) {
            ip_[i]->setText(check.ipBoxes[i]);
        }
    }
    if (!check.Accepted()) {
        // The message is the language text of the key followed by the suffix, and the dialog stays
        // open for a correction.
        ShowMessage(GetLanguageText(check.refusalKey) + check.refusalSuffix, Text("StrCantadddevice"),
                    MessageIcon::Exclamation);
        return;
    }
    // The record is filled on a copy of the table. Only this slot's record goes into the session,
    // and the slot is then reset to factory settings.
    DeviceTable added = context_.session.Devices();
    FillAddedDevice(added, slot_, request, check);
    context_.session.SetDeviceRecord(slot_, added[slot_]);
    context_.session.ResetDeviceToFactory(slot_);
    // DeviceAdded reports this flag to the device list after the dialog closes.
    added_ = true;
    accept();
}

} // namespace olvo
