/*
 * Runs the device search dialog. The constructor builds the option boxes, the address and bus-id
 * ranges (filled from the shell's saved ranges) and the OK and Cancel buttons, and opens the LAN
 * scan object. OK checks the chosen ranges, empties found_, scans USB and the RS-485 bus, and then
 * hands a host list to the LAN scan object and waits. The wait ends with the scan's answer in
 * ScanResponse or with the watchdog timer, and mayClose_ refuses closing while it lasts. Each
 * found device goes into found_ through FoundDevices::Add.
 */
#include "devicelist/FrmSearch.h"

#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "common/Services.h"
#include "shell/ProcessorContext.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace olvo {

namespace {


// Fore colour of an option that is not chosen.
const QColor kCleared = QColor(0xC0, 0xC0, 0xC0);


QLabel* Caption(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* l = new QLabel(text, parent);
    PlaceTwips(l, left, top, width, 255);
    return l;
}

// The box's trimmed text as an int; `ok` tells whether it was a number.
int BoxNumber(const QLineEdit* box, bool& ok) { return box->text().trimmed().toInt(&ok); }

} // namespace

FrmSearch::FrmSearch(ProcessorContext& context, std::function<QStringList()> localAddresses, QWidget* parent)
    : QDialog(parent), context_(context), localAddresses_(std::move(localAddresses)), search_(context.session)
{
    setObjectName(QStringLiteral("FrmSearch"));
    setModal(true);
    ApplyDialogLook(this, 6000, 4200);
    setWindowTitle(GetLanguageIndex() == 0 ? QStringLiteral("Search Device(s)") : QStringLiteral("Buscar Equipo"));

    // Check box i is USB (0), TCP/IP (1) or RS-485 (2); RefreshSearchOption and UCBtnClick rely on
    // this order.
    const char* checks[3] = {"USB", "TCP/IP", "RS-485"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(QString::fromLatin1(checks[i]), this);
        box->setObjectName(QStringLiteral("Check1"));
        PlaceTwips(box, 300 + 1800 * i, 180, 1600, 300);
        connect(box, &QCheckBox::clicked, this, [this, i] { Check1Click(i); });
        check_[static_cast<size_t>(i)] = box;
    }
    Caption(this, Text("StrHostAddress") + QStringLiteral(":"), 300, 630, 2200);
    hostLabel_ = Caption(this, QString(), 2500, 630, 3000);
    hostLabel_->setObjectName(QStringLiteral("LabelHost"));

    // frameIp_[1] holds the address range and shows with TCP/IP; frameIp_[0] holds the bus-id
    // range and shows with RS-485.
    for (int f = 0; f < 2; ++f) {
        frameIp_[static_cast<size_t>(f)] = new QWidget(this);
        frameIp_[static_cast<size_t>(f)]->setObjectName(QStringLiteral("FrameIp"));
    }
    PlaceTwips(frameIp_[1], 300, 1020, 5400, 1100);
    PlaceTwips(frameIp_[0], 300, 2160, 5400, 700);
    Caption(frameIp_[1], Text("StrSearchIPintherange") + QStringLiteral(":"), 0, 0, 5000);
    Caption(frameIp_[1], Text("StrFrom") + QStringLiteral(":"), 0, 390, 800);
    Caption(frameIp_[1], Text("StrTo") + QStringLiteral(":"), 0, 780, 800);
    // Boxes 0..3 are the start address and 4..7 the end address, four to a row; textEdited fires
    // only on user edits, so the corrections that TextSeveralIPChange writes back do not re-enter
    // it.
    for (int i = 0; i < 8; ++i) {
        auto* box = new QLineEdit(frameIp_[1]);
        box->setObjectName(QStringLiteral("TextSeveralIP"));
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(3);
        PlaceTwips(box, 900 + 720 * (i % 4), 360 + 390 * (i / 4), 600, 315);
        connect(box, &QLineEdit::textEdited, this, [this, i] { TextSeveralIPChange(i); });
        ip_[static_cast<size_t>(i)] = box;
    }
    // Only box 7, the end's last octet, stays editable; CorrectAddressBox copies boxes 0..2 into
    // 4..6.
    for (int i = 4; i < 7; ++i) {
        ip_[static_cast<size_t>(i)]->setReadOnly(true);  // they follow the start address
    }
    Caption(frameIp_[0], Text("StrSearchIDintherange") + QStringLiteral(":"), 0, 0, 5000);
    Caption(frameIp_[0], Text("StrFrom") + QStringLiteral(":"), 0, 360, 800);
    Caption(frameIp_[0], Text("StrTo") + QStringLiteral(":"), 1800, 360, 600);
    for (int i = 0; i < 2; ++i) {
        auto* box = new QLineEdit(frameIp_[0]);
        box->setObjectName(QStringLiteral("TextId"));
        box->setAlignment(Qt::AlignCenter);
        box->setMaxLength(2);
        PlaceTwips(box, 900 + 1620 * i, 330, 600, 315);
        id_[static_cast<size_t>(i)] = box;
    }
    progress_ = Caption(this, Text("StrSearchingDevicepleasewait") + QStringLiteral("......"), 300, 2940, 5400);
    progress_->setObjectName(QStringLiteral("Label1"));
    progress_->hide();
    progressBar_ = new QProgressBar(this);
    PlaceTwips(progressBar_, 300, 3240, 5400, 150);
    progressBar_->setTextVisible(false);
    progressBar_->setValue(0);
    const char* keys[2] = {"StrOK", "StrCANCEL"};
    for (int i = 0; i < 2; ++i) {
        auto* button = new UCButton(this);
        button->setObjectName(QStringLiteral("UCBtn"));
        PlaceTwips(button, 2880 + 1500 * i, 3600, 1355, 375);
        button->Initialize(Text(keys[i]), 8, QString(), 0, skin::kBackground, skin::kText, true, 375, 1355);
        connect(button, &UCButton::Click, this, [this, i] { UCBtnClick(i); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    timer1_ = new QTimer(this);
    timer1_->setSingleShot(true);
    connect(timer1_, &QTimer::timeout, this, &FrmSearch::Timer1Timer);

    tcp1_ = std::make_unique<LanLink>();
    connect(tcp1_.get(), &LanLink::ScanResponse, this, &FrmSearch::ScanResponse);
    // The rejection is queued so it runs once an event loop is running, not inside the
    // constructor; the boxes below stay empty.
    if (tcp1_->Initialize(kDeviceSlots) != 0) {
        ShowMessage(QStringLiteral("Wrong TCP initialization!"), QStringLiteral("TCP/IP"), MessageIcon::Critical);
        QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    addresses_ = localAddresses_();
    hostLabel_->setText(addresses_.value(0));
    for (int i = 0; i < 8; ++i) {
        ip_[static_cast<size_t>(i)]->setText(QString::number(context_.shell.searchIpRange[static_cast<size_t>(i)]));
    }
    for (int i = 0; i < 2; ++i) {
        id_[static_cast<size_t>(i)]->setText(QString::number(context_.shell.searchIdRange[static_cast<size_t>(i)]));
    }
    // TCP/IP starts chosen only when the first local address is not loopback, the same test
    // RefreshSearchOption makes.
    check_[0]->setChecked(true);
    check_[1]->setChecked(addresses_.value(0) != QStringLiteral("127.0.0.1"));
    check_[2]->setChecked(false);
    for (int i = 0; i < 3; ++i) {
        RefreshSearchOption(i);
    }
}

FrmSearch::~FrmSearch() = default;

void FrmSearch::closeEvent(QCloseEvent* event)
{
    // While a LAN scan runs, SetSearching(true) has cleared mayClose_ and the close request is
    // refused.
    if (!mayClose_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void FrmSearch::Check1Click(int index) { RefreshSearchOption(index); }

void FrmSearch::RefreshSearchOption(int index)
{
    QCheckBox* box = check_[static_cast<size_t>(index)];
    // TCP/IP cannot be chosen when the first local address is loopback: the box is unchecked and
    // the call repeats to hide the frame and grey the box.
    if (index == 1) {
        if (box->isChecked() && addresses_.value(0) == QStringLiteral("127.0.0.1")) {
            ShowMessage(Text("StrWLANorLANnotfound"), QStringLiteral("TCP/IP"), MessageIcon::Exclamation);
            box->setChecked(false);
            RefreshSearchOption(1);
            return;
        }
        frameIp_[1]->setVisible(box->isChecked());
    } else if (index == 2) {
        frameIp_[0]->setVisible(box->isChecked());
    }
    SetForeColour(box, box->isChecked() ? kChosenOption : kCleared);
}

void FrmSearch::TextSeveralIPChange(int index)
{
    // The corrections work on a copy, and only boxes whose text changed are written back, so the
    // box being typed in keeps its cursor unless its own value was corrected.
    std::array<QString, 8> boxes;
    for (size_t i = 0; i < 8; ++i) {
        boxes[i] = ip_[i]->text();
    }
    CorrectAddressBox(boxes, index);
    for (size_t i = 0; i < 8; ++i) {
        if (ip_[i]->text() != boxes[i]) {
            ip_[i]->setText(boxes[i]);
        }
    }
}

// Locks the buttons and the first two option boxes for the length of a LAN scan and tells
// closeEvent whether closing is allowed.
void FrmSearch::SetSearching(bool searching)
{
    buttons_[0]->eEnabled(!searching);
    buttons_[1]->eEnabled(!searching);
    check_[0]->setEnabled(!searching);
    check_[1]->setEnabled(!searching);
    mayClose_ = !searching;
}

void FrmSearch::UCBtnClick(int index)
{
    // cancelled_ starts true and only OK clears it.
    if (index == 1) {
        cancelled_ = true;
        reject();
        return;
    }
    if (index != 0) {
        return;
    }
    cancelled_ = false;
    progress_->show();
    const QString title = Text("StrSearch");
    const bool lan = check_[1]->isChecked();
    const bool rs485 = check_[2]->isChecked();
    // Only the start address must be numeric here; BuildHostList returns nothing when box 7 is not
    // a number.
    if (lan) {
        for (int i = 0; i < 4; ++i) {
            bool ok = false;
            BoxNumber(ip_[static_cast<size_t>(i)], ok);
            if (!ok) {
                ShowMessage(Text("StrWrongIP"), title, MessageIcon::Exclamation);
                progress_->hide();
                return;
            }
        }
    }
    int firstId = 0;
    int lastId = 0;
    // Ids must be numbers with first <= last inside 1..kMaxDevices; for example 5 to 3 gets the
    // plain refusal, 0 to 4 the one with the range.
    if (rs485) {
        bool okFirst = false;
        bool okLast = false;
        firstId = BoxNumber(id_[0], okFirst);
        lastId = BoxNumber(id_[1], okLast);
        QString refusal;
        if (!okFirst || !okLast || lastId < firstId) {
            refusal = Text("StrWrongID");
        } else if (firstId < 1 || lastId > kMaxDevices) {
            refusal = Text("StrWrongID") + QStringLiteral(", Min=1 Max=32");
        }
        if (!refusal.isEmpty()) {
            ShowMessage(refusal, title, MessageIcon::Exclamation);
            progress_->hide();
            return;
        }
    }
    found_ = FoundDevices();
    if (check_[0]->isChecked()) {
        // USB ports are scanned only while no present device in the session is active over USB.
        bool usbActive = false;
        for (int d = 1; d <= kMaxDevices; ++d) {
            const DeviceRecord& device = context_.session.Device(d);
            usbActive = usbActive || (device.Present && device.Link == LinkType::Usb && device.Active);
        }
        if (!usbActive) {
            ScanUsbPorts();
        }
    }
    if (rs485) {
        // The id range is saved for the next search only once it is valid.
        context_.shell.searchIdRange = {static_cast<int16_t>(firstId), static_cast<int16_t>(lastId)};
        ScanRs485Ids(firstId, lastId);
    }
    if (!lan) {
        mayClose_ = true;
        accept();
        return;
    }
    // Numeric boxes are saved for the next search even if the host list turns out empty; a box
    // that is not a number keeps its saved value.
    std::array<QString, 8> boxes;
    for (size_t i = 0; i < 8; ++i) {
        boxes[i] = ip_[i]->text();
        bool ok = false;
        const int v = BoxNumber(ip_[i], ok);
        if (ok) {
            context_.shell.searchIpRange[i] = static_cast<int16_t>(v);
        }
    }
    const std::optional<QStringList> hosts = BuildHostList(boxes, context_.session.Devices());
    // No host to scan (a bad end address, or every address already known):
    // the serial results stand and the search ends.
    if (!hosts || hosts->isEmpty()) {
        mayClose_ = true;
        accept();
        return;
    }
    // From here the dialog waits, and closing is refused until ScanResponse or the watchdog calls
    // SetSearching(false).
    SetSearching(true);
    timer1_->start(kScanWatchdogMs);
    tcp1_->Scan(*hosts, context_.settings.deviceTcpPort, kScanHostTimeoutMs);
}

void FrmSearch::Timer1Timer()
{
    // The watchdog gave up on the scan: the controls come back and the dialog may close, but it
    // stays open and found_ keeps the serial results.
    timer1_->stop();
    SetSearching(false);
}

void FrmSearch::ScanResponse(const QStringList& hostsFound)
{
    // A stopped timer with closing allowed means no scan is waiting for this answer.
    if (!timer1_->isActive() && mayClose_) {
        return;  // the watchdog gave the scan up already
    }
    timer1_->stop();
    // k is the found-table slot offered to the next host, and a failed probe gives its slot back:
    // with hosts A, B and C, where B fails, the slots tried are 0, 1 and 1.
    int k = -1;
    // An empty list, or one whose first entry is empty, means no host answered.
    if (!hostsFound.isEmpty() && !hostsFound.first().isEmpty()) {
        for (const QString& host : hostsFound) {
            ++k;
            progress_->setText(Text("StrSearchingdevice") + QStringLiteral("[IP:") + host + QStringLiteral("], ") +
                               Text("Strpleasewait"));
            progress_->repaint();
            if (!ProbeLanHost(host, k)) {
                --k;  // the slot serves the next host
            }
        }
    }
    SetSearching(false);
    accept();
}

// Each device found is offered to found_; the callback returns false once the table already holds
// kDeviceSlots entries.
bool FrmSearch::ProbeLanHost(const QString& host, int slot)
{
    return search_.ProbeLanHost(*tcp1_, slot, host, [this](const DeviceRecord& found) { return found_.Add(found); });
}

void FrmSearch::ScanUsbPorts()
{
    search_.SearchUsbPorts([this](const DeviceRecord& found) { return found_.Add(found); });
}

void FrmSearch::ScanRs485Ids(int first, int last)
{
    search_.SearchRs485Bus(first, last, [this](const DeviceRecord& found) { return found_.Add(found); });
}

} // namespace olvo
