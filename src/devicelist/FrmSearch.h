#pragma once
// The device search: looks for devices not yet in the device table on the
// USB serial ports, on the RS-485 bus over a range of bus ids and on the LAN
// over a range of addresses, identifies every device that answers and keeps
// it in the found-device table for the main window to add.

#include "devicelist/SearchRules.h"
#include "platform/LanLink.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;

namespace olvo {

class ProcessorContext;
class UCButton;

class FrmSearch : public QDialog {
    Q_OBJECT
public:
    // `localAddresses` gives the PC's addresses (the first decides whether a
    // LAN search is possible).
    FrmSearch(ProcessorContext& context, std::function<QStringList()> localAddresses, QWidget* parent = nullptr);
    ~FrmSearch() override;

    bool SearchCancelled() const { return cancelled_; }
    const FoundDevices& Found() const { return found_; }

    // The user's actions.
    void Check1Click(int index);
    void UCBtnClick(int index);
    void TextSeveralIPChange(int index);
    // The scan object's answer and the watchdog.
    void ScanResponse(const QStringList& hostsFound);
    void Timer1Timer();

    QCheckBox* Check1(int i) const { return check_.at(static_cast<size_t>(i)); }
    QLineEdit* TextSeveralIP(int i) const { return ip_.at(static_cast<size_t>(i)); }
    QLineEdit* TextId(int i) const { return id_.at(static_cast<size_t>(i)); }
    QWidget* FrameIp(int i) const { return frameIp_.at(static_cast<size_t>(i)); }
    QLabel* Label1() const { return progress_; }
    UCButton* Button(int i) const { return buttons_.at(static_cast<size_t>(i)); }
    bool MayClose() const { return mayClose_; }
    LanLink& Tcp1() { return *tcp1_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void RefreshSearchOption(int index);
    void ScanUsbPorts();
    void ScanRs485Ids(int first, int last);
    bool ProbeLanHost(const QString& host, int slot);
    void SetSearching(bool searching);
    void Finish();

    ProcessorContext& context_;
    std::function<QStringList()> localAddresses_;
    DeviceSearch search_;
    QStringList addresses_;
    std::unique_ptr<LanLink> tcp1_;
    FoundDevices found_;
    bool cancelled_ = true;
    bool mayClose_ = true;
    std::array<QCheckBox*, 3> check_{};
    std::array<QWidget*, 2> frameIp_{};
    std::array<QLineEdit*, 8> ip_{};
    std::array<QLineEdit*, 2> id_{};
    QLabel* hostLabel_ = nullptr;
    QLabel* progress_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    std::array<UCButton*, 2> buttons_{};
    QTimer* timer1_ = nullptr;
};

} // namespace olvo
