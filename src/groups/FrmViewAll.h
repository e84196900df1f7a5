#pragma once
// The overview of one device: every channel's response in one plot. The
// channel buttons show or hide each trace; per output one input can be
// cascaded into its trace and other outputs summed with it. The choice is
// kept per device in its view record and comes back at the next opening.
// The window holds the device's curves while it is open, reads them and
// sends nothing to the device.

#include "common/Hook.h"
#include "groups/OverviewCurves.h"
#include "groups/UCPlotViewAll.h"
#include "session/DeviceSession.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <functional>

class QMenu;

namespace olvo {

class SkinLabel;
class UCButton;
struct LanguageNameTables;

struct OverviewSetup {
    const DeviceSession* session = nullptr;      // required
    const LanguageNameTables* names = nullptr;   // required
    // The device's view record (the project's copy, saved with the session).
    OverviewViewState* view = nullptr;           // required
    std::function<QMenu*()> plotMenu = Unwired{"OverviewSetup::plotMenu"};
    int16_t* menuOwner = nullptr;
    QIcon icon;
};

class FrmViewAll : public QDialog {
    Q_OBJECT
public:
    // `editorChannel`: the channel the editor shows, the one trace of a first opening.
    FrmViewAll(const OverviewSetup& setup, int slot, int editorChannel, QWidget* parent = nullptr);
    ~FrmViewAll() override;

    // The user's actions, as the buttons raise them.
    void ChannelClick(int channel);
    void InputAddClick(int input, int row);
    void OutputAddClick(int output, int row);
    void ResetClick();

    UCPlotViewAll* Plot() const { return plot_; }
    const OverviewTraces& Traces() const { return traces_; }
    const OverviewSelection& Selection() const { return selection_; }
    UCButton* ChannelButton(int channel) const { return channelButtons_[static_cast<size_t>(channel)]; }
    UCButton* InputAddButton(int input, int row) const;
    UCButton* OutputAddButton(int output, int row) const;
    bool SumNoticeShown() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RedrawOverview();
    void RefreshChannelButton(int channel);
    void ShowAddButtons(int row, bool on);
    void LayOut();

    OverviewSetup setup_;
    const DeviceSession& session_;
    int slot_;
    CurveHold curves_;
    int inputs_ = 0;
    int outputs_ = 0;
    OverviewTraces traces_;
    OverviewSelection selection_;
    bool redrawDue_ = false;

    UCPlotViewAll* plot_ = nullptr;
    QWidget* frame1_ = nullptr;
    std::array<SkinLabel*, 2> label1_{};
    SkinLabel* label2_ = nullptr;
    std::array<UCButton*, kOverviewChannels> channelButtons_{};
    std::array<QWidget*, kOverviewRows> frame2_{};
    std::array<QWidget*, kOverviewRows> frame3_{};
    std::array<std::array<UCButton*, kOverviewInputs>, kOverviewRows> inputAdd_{};
    std::array<std::array<UCButton*, kOverviewRows>, kOverviewRows> outputAdd_{};
    UCButton* reset_ = nullptr;
};

} // namespace olvo
