/*
 * These are the LAN and RS485 settings pages. LanPage shows the stored mode (0 static, 1 DHCP) and
 * the new IP address, mask and gateway from the settings image. Next to these, a disabled frame
 * shows the address in use, read by a live request. Typed octets are corrected through
 * CorrectLanBoxText. Apply acts on addressChanged_, which only Changed sets. Rs485Page takes a new
 * bus id from a spinner, writes it to the device and then to the device's record.
 */
#include "maintenance/NetworkPages.h"

#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "controls/UpDown.h"
#include "device/BitPacking.h"
#include "device/DeviceProtocol.h"
#include "devicelist/DeviceListLook.h"
#include "maintenance/SettingsWidgets.h"
#include "session/DeviceSession.h"

#include <QLineEdit>

#include <optional>

namespace olvo {

using namespace settings_look;

namespace {

// These three fields, their row captions and their messages for a missing value share one order:
// row 0 address, row 1 mask, row 2 gateway. LanBox values are cast to these row indexes.
constexpr SettingsFieldId kLanFields[] = {SettingsFieldId::IpAddress, SettingsFieldId::SubnetMask,
                                          SettingsFieldId::Gateway};
constexpr const char* kRowKeys[] = {"StrIPAddress", "StrSubnetMask", "StrGateway"};
constexpr const char* kMissingKeys[] = {"StrPleaseinputacorrectipaddress", "StrPleaseinputacorrectSubnetMask",
                                        "StrPleaseinputacorrectGateway"};

// A box's number rounded to a whole one; nothing when it holds no number.
std::optional<int> BoxNumber(const QString& text)
{
    // Text that is not a number, or that lies outside −32768..32767, gives nothing.
    const std::optional<double> value = ReadNumber(text);
    if (!value || *value < -32768.0 || *value > 32767.0) {
        return std::nullopt;
    }
    // Halves round to even, so "2.5" gives 2 and "3.5" gives 4.
    return static_cast<int>(RoundHalfEven(*value));
}

// The four boxes of one address row: caption, then the numbers.
void AddressRow(QWidget* panel, const char* key, int top, std::array<QLineEdit*, 8>& boxes, int first)
{
    // Each row has a caption and four three-character boxes placed 840 twips apart. Their indexes
    // run from first to first+3 in the row's array.
    MakeCaption(panel, kCaption, 120, top, 1800)->SetCaption(GetLanguageText(QString::fromLatin1(key)));
    for (int k = 0; k < 4; ++k) {
        QLineEdit* box = MakeTextBox(panel, 3, false, 2040 + 840 * k, top - 30, 660);
        box->setAlignment(Qt::AlignCenter);
        boxes[static_cast<size_t>(first + k)] = box;
    }
}

} // namespace

// Text that holds no number, or a number outside −32768..32767, becomes empty. Boxes 4..7 show the
// address in use, and any number there is returned as typed.
QString CorrectLanBoxText(LanBox box, int index, const QString& text)
{
    const std::optional<int> value = BoxNumber(text);
    if (!value) {
        return QString();
    }
    if (index > 3) {
        return text;
    }
    // Mask octets may be 0..255. In an address or gateway, octet 0 may be 1..223, octet 3 may be
    // 1..254, and the middle two may be 0..255. For example, octet 0 of an address typed "300"
    // becomes "223", "0" becomes "1", and the same "300" in a mask becomes "255".
    int low = 0;
    int high = 255;
    if (box != LanBox::Mask && index == 0) {
        low = 1;
        high = 223;
    } else if (box != LanBox::Mask && index == 3) {
        low = 1;
        high = 254;
    }
    // Values inside the range are returned exactly as typed, so "010" stays "010".
    if (*value < low) {
        return QString::number(low);
    }
    if (*value > high) {
        return QString::number(high);
    }
    return text;
}

LanPage::LanPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrLAN");
    currentFrame_ = MakePanel(frame, 120, 480, 5625, 1740);
    MakeCaption(currentFrame_, kTitle, 120, 90, 5000, 240, true)->SetCaption(Text("StrCurrentIPsettings"));
    for (int row = 0; row < 3; ++row) {
        // Boxes 4..7 of each row belong to the frame showing the address in use.
        AddressRow(currentFrame_, kRowKeys[row], 510 + 390 * row, boxes_[static_cast<size_t>(row)], 4);
    }

    MakeCaption(frame, kTitle, 240, 2400, 1200, 240, true)->SetCaption(Text("StrMODE"));
    // Button 0 is static IP and button 1 is DHCP; the index is the stored mode value.
    modeButtons_[0] = MakeLitLabel(frame, 1500, 2355, 1800, 330);
    modeButtons_[1] = MakeLitLabel(frame, 3450, 2355, 1800, 330);
    modeButtons_[0]->SetCaption(Text("StrSTATICIP"));
    modeButtons_[1]->SetCaption(Text("StrDHCP"));
    for (int m = 0; m < 2; ++m) {
        connect(modeButtons_[static_cast<size_t>(m)], &LitLabel::Clicked, this, [this, m] { ModeClick(m); });
    }

    newFrame_ = MakePanel(frame, 120, 2880, 5625, 1740);
    MakeCaption(newFrame_, kTitle, 120, 90, 5000, 240, true)->SetCaption(Text("StrNewIPsettings"));
    for (int row = 0; row < 3; ++row) {
        // Boxes 0..3 of each row belong to the frame holding the new settings.
        AddressRow(newFrame_, kRowKeys[row], 510 + 390 * row, boxes_[static_cast<size_t>(row)], 0);
    }
    note_ = MakeCaption(frame, kTitle, 120, 4740, 5625, 300, false, Qt::AlignCenter);
    note_->SetCaption(Text("StrAvailableinUSBorRS485mode"));

    // All eight boxes of each row are connected. textEdited fires only for user edits, so the
    // setText inside Correct does not trigger Correct again.
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 8; ++k) {
            const auto box = static_cast<LanBox>(row);
            // What the user types is corrected; the device's own values are shown as they are.
            connect(boxes_[static_cast<size_t>(row)][static_cast<size_t>(k)], &QLineEdit::textEdited, this,
                    [this, box, k] { Correct(box, k); });
        }
    }
    context.placePair(kLanPage, frame, kPairLeft, kPairTop);
}

QLineEdit* LanPage::Box(LanBox box, int index) const
{
    return boxes_.at(static_cast<size_t>(box)).at(static_cast<size_t>(index));
}

bool LanPage::ShowsSettingsField(SettingsFieldId field) const
{
    return field == SettingsFieldId::LanMode || field == SettingsFieldId::IpAddress ||
           field == SettingsFieldId::SubnetMask || field == SettingsFieldId::Gateway;
}

void LanPage::Correct(LanBox box, int index)
{
    QLineEdit* edit = Box(box, index);
    const QString corrected = CorrectLanBoxText(box, index, edit->text());
    // The text is replaced only when correction changed it, so a text already in range keeps its
    // cursor.
    if (corrected != edit->text()) {
        edit->setText(corrected);
    }
}

void LanPage::Load()
{
    const int slot = Slot();
    // When the device is reached over LAN, the new settings, the mode buttons and the page's Apply
    // button are disabled, and the note is shown. Apply also returns at once in that case.
    const bool overLan = Session().Device(slot).Link == LinkType::Lan;
    newFrame_->setEnabled(!overLan);
    for (LitLabel* b : modeButtons_) {
        b->setEnabled(!overLan);
    }
    if (LitLabel* apply = Context().applyButton(kLanPage)) {
        apply->setEnabled(!overLan);
    }
    note_->setVisible(overLan);
    // The frame for the address in use is never editable.
    currentFrame_->setEnabled(false);

    // The address in use comes only from the device's own answer: a refused
    // or failed request leaves the boxes empty rather than showing another
    // reply's bytes.
    std::optional<std::array<uint8_t, 12>> current;
    // The request is made only when online and not refused, and only if it answered Ok and the
    // device stayed active. Otherwise the frame for the address in use is emptied.
    if (Context().Online() && !Session().Refuses(slot) &&
        Session().SendCommand(slot, kCmdReadLanAddress, DeviceParams{}) == RequestResult::Ok &&
        Session().Device(slot).Active) {
        current.emplace();
        // Reply bytes 4..15 hold the address, the mask and the gateway, four bytes each. Row r,
        // octet k is taken from index 4*row+k of these 12.
        std::copy_n(Session().LastReply().begin() + 4, 12, current->begin());
    }
    const DeviceSettings& s = Session().Settings(slot);
    // The mode and the new address come from the settings image, not from the reply.
    mode_ = s.At(SettingsFieldId::LanMode);
    loadedMode_ = mode_;
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            newAddress_[static_cast<size_t>(row)][static_cast<size_t>(k)] = s.At(kLanFields[row], k);
            Box(static_cast<LanBox>(row), 4 + k)
                ->setText(current ? QString::number((*current)[static_cast<size_t>(4 * row + k)]) : QString());
        }
    }
    Show();
}

// The address boxes are visible only in static mode (mode_ 0). DHCP hides them.
void LanPage::Show()
{
    for (int m = 0; m < 2; ++m) {
        modeButtons_[static_cast<size_t>(m)]->SetLit(m == mode_);
    }
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            QLineEdit* box = Box(static_cast<LanBox>(row), k);
            box->setText(QString::number(newAddress_[static_cast<size_t>(row)][static_cast<size_t>(k)]));
            box->setVisible(mode_ == 0);
        }
    }
}

// Only the lighting and the boxes' visibility change. The box texts are kept.
void LanPage::ModeClick(int mode)
{
    mode_ = static_cast<uint8_t>(mode);
    for (int m = 0; m < 2; ++m) {
        modeButtons_[static_cast<size_t>(m)]->SetLit(m == mode_);
    }
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            Box(static_cast<LanBox>(row), k)->setVisible(mode_ == 0);
        }
    }
}

bool LanPage::HasEdits() const
{
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            // The comparison is between texts, so a box reading "010" over a stored 10 counts as
            // an edit here, while Changed compares numbers and sees none.
            if (Box(static_cast<LanBox>(row), k)->text() !=
                QString::number(newAddress_[static_cast<size_t>(row)][static_cast<size_t>(k)])) {
                return true;
            }
        }
    }
    return mode_ != loadedMode_;
}

bool LanPage::Changed(int)
{
    addressChanged_ = false;
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            // A box without a number also counts as a change, so that Apply goes on to
            // CheckAddress and reports it.
            const std::optional<int> v = BoxNumber(Box(static_cast<LanBox>(row), k)->text());
            if (!v || *v != newAddress_[static_cast<size_t>(row)][static_cast<size_t>(k)]) {
                addressChanged_ = true;
            }
        }
    }
    // The mode is compared with the settings image, not with loadedMode_.
    const bool modeChanged = mode_ != Session().Settings(Slot()).At(SettingsFieldId::LanMode);
    addressChanged_ = addressChanged_ || modeChanged;
    return addressChanged_;
}

// The boxes are scanned octet by octet, each octet through all three rows. The first empty box
// reports its row's message, and the check stops there.
bool LanPage::CheckAddress() const
{
    for (int k = 0; k < 4; ++k) {
        for (int row = 0; row < 3; ++row) {
            if (!BoxNumber(Box(static_cast<LanBox>(row), k)->text())) {
                SettingsMessage(Text(kMissingKeys[row]), "StrAPPLY");
                return false;
            }
        }
    }
    return true;
}

void LanPage::Apply(int)
{
    const int slot = Slot();
    if (Session().Device(slot).Link == LinkType::Lan) {
        return;  // the address of the link in use stays
    }
    // When the last Changed found no difference, the boxes are not checked.
    if (addressChanged_ && !CheckAddress()) {
        return;
    }
    for (int row = 0; row < 3; ++row) {
        for (int k = 0; k < 4; ++k) {
            // A box without a number is stored as 0. Only the low eight bits of each value are
            // kept.
            const int v = BoxNumber(Box(static_cast<LanBox>(row), k)->text()).value_or(0);
            newAddress_[static_cast<size_t>(row)][static_cast<size_t>(k)] = static_cast<uint8_t>(v & 0xFF);
        }
    }
    // The device takes the address with its own commands; the image keeps it.
    DeviceSession& session = Session();
    // The image is updated before any command is sent, so it holds the new values even if a
    // command below fails.
    session.SetSettingsByte(slot, SettingsFieldId::LanMode, 0, mode_, WriteMode::ImageOnly);
    for (int row = 0; row < 3; ++row) {
        session.SetSettingsField(slot, kLanFields[row], 0, newAddress_[static_cast<size_t>(row)], WriteMode::ImageOnly);
    }
    // Each command carries four octets and a fifth byte, followed by three zeros.
    const auto params = [](const std::array<uint8_t, 4>& a, uint8_t fifth) {
        return DeviceParams{a[0], a[1], a[2], a[3], fifth, 0, 0, 0};
    };
    const auto& ip = newAddress_[0];
    const auto& mask = newAddress_[1];
    const auto& gateway = newAddress_[2];
    // The mask is sent first, then the gateway. If either is not sent, the IP address command is
    // skipped.
    if (!Sent(session.SendCommand(slot, kCmdSetSubnetMask, params(mask, 0))) ||
        !Sent(session.SendCommand(slot, kCmdSetGateway, params(gateway, 0)))) {
        return;
    }
    // The IP address goes last, carrying the mode as its fifth byte. loadedMode_ is set before it
    // is sent, and its result is not checked.
    loadedMode_ = mode_;
    session.SendCommand(slot, kCmdSetIpAddress, params(ip, mode_));
}

bool LanPage::Cancel(int)
{
    Load();
    return true;
}

Rs485Page::Rs485Page(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrRS485SETTINGS");
    QWidget* panel = MakePanel(frame, 120, 480, 5625, 1500);
    MakeCaption(panel, kCaption, 240, 300, 2400)->SetCaption(Text("StrCurrentID"));
    MakeCaption(panel, kCaption, 240, 900, 2400)->SetCaption(Text("StrNewID"));
    ids_[0] = MakeCaption(panel, kTitle, 2760, 270, 900, 285, true, Qt::AlignCenter);
    ids_[1] = MakeCaption(panel, kTitle, 2760, 870, 900, 285, true, Qt::AlignCenter);
    spinner_ = new UCUpDown(panel);
    // The spinner runs 1..32 in steps of 1.
    spinner_->Inizialize(1, 32, 1, true, 495, 330);
    PlaceTwips(spinner_, 3840, 855, 495, 330);
    // Only the clicked value is used; it becomes newId_.
    connect(spinner_, &UpDownBase::UpDownClick, this, [this](short, short value) { SpinnerClick(value); });
    context.placePair(kRs485Page, frame, kPairLeft, kPairTop);
}

void Rs485Page::Load()
{
    newId_ = Session().Settings(Slot()).At(SettingsFieldId::BusId);
    loadedId_ = newId_;
    spinner_->SetValues(static_cast<short>(newId_));
    ShowLabels();
}

// The current id is read from the settings image on each call, so after Apply both labels show the
// new id.
void Rs485Page::ShowLabels()
{
    ids_[0]->SetCaption(QString::fromStdString(FormatTwoDigits(Session().Settings(Slot()).At(SettingsFieldId::BusId))));
    ids_[1]->SetCaption(QString::fromStdString(FormatTwoDigits(newId_)));
}

void Rs485Page::SpinnerClick(int value)
{
    newId_ = value;
    ShowLabels();
}

// Compares with the image, not with loadedId_.
bool Rs485Page::Changed(int) { return newId_ != Session().Settings(Slot()).At(SettingsFieldId::BusId); }

void Rs485Page::Refuse(const char* reasonKey)
{
    SettingsMessage(Text("StrCantupdateRS485ID") + QStringLiteral("\r\n") + Text(reasonKey), "StrAPPLY");
}

void Rs485Page::Apply(int)
{
    const int slot = Slot();
    DeviceSession& session = Session();
    if (!Context().Online()) {
        SettingsMessage(Text("StrDevoffline"), "StrCantAPPLY");
        return;
    }
    // When the device is reached over RS485, Apply refuses the change and reloads the page, which
    // puts the spinner back at the stored id.
    if (session.Device(slot).Link == LinkType::Rs485) {
        Refuse("StrChangingonlyinUSBorTCPIPmode");
        Load();
        return;
    }
    // Another device of the project on the bus with this id would answer
    // in this device's place.
    for (int other = 1; other <= kMaxDevices; ++other) {
        const DeviceRecord& d = session.Device(other);
        // Device slots run from 1 to kMaxDevices. An id counts as taken only by another device
        // that is present and linked over RS485.
        if (other != slot && d.Present && d.Link == LinkType::Rs485 && d.Rs485Id == newId_) {
            Refuse("StrTheIdselectedisalreadyused");
            return;
        }
    }
    // The occupancy check comes first, so an id taken by another device is refused even when it is
    // unchanged.
    if (!Changed(kRs485Page)) {
        return;
    }
    // The id goes into the settings byte, which the session sends; the record is changed only
    // after that send.
    if (!Sent(session.SetSettingsByte(slot, SettingsFieldId::BusId, 0, static_cast<uint8_t>(newId_)))) {
        return;
    }
    // The project finds the device on the bus by this id at its next connect.
    DeviceRecord record = session.Device(slot);
    // The record is stored only after the settings byte was sent.
    record.Rs485Id = static_cast<int16_t>(newId_);
    session.SetDeviceRecord(slot, record);
    loadedId_ = newId_;
    ShowLabels();
}

bool Rs485Page::Cancel(int)
{
    Load();
    return true;
}

} // namespace olvo
