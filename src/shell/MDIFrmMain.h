#pragma once
// The main window of OlvoProcessor: an MDI area with the tool bar, the
// language button, the shared pop-up menus, the three main-loop timers and
// the exit sequence. Its Load() is where the program really starts.

#include "shell/MeterPollTimer.h"
#include "shell/PopupMenus.h"
#include "shell/ProcessorContext.h"
#include "shell/SessionService.h"
#include "shell/ShellParts.h"
#include "shell/StartupObjects.h"
#include "shell/WizardLink.h"

#include <QMainWindow>
#include <QVector>

class QAction;
class QFrame;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolButton;

namespace olvo {

enum class LoadResult {
    Loaded,
    EndProgram,     // no server port or no LAN link: the program must end now
    SystemDataMissing,  // FatalStartFlag set; the splash ends the program
};

// Indices of the tool images, as the handlers name them.
enum class ToolImage { AddGroup = 0, OpenProject = 1, SaveProject = 2, MeterMute = 6, NewProject = 7, ChannelPresets = 8 };

class MDIFrmMain : public QMainWindow {
    Q_OBJECT
public:
    MDIFrmMain(ProcessorContext& context, const ShellParts& parts, StartupObjects& objects, QWidget* parent = nullptr);
    ~MDIFrmMain() override;

    LoadResult Load();

    // Tool bar and language handlers.
    void LabelButtonLanguageClick();
    void LanguageItemClick(int index);
    void ImageButtonClick(int index);
    void ImgSearchDevClick();
    void ImageConnectClick();
    void ImageDisconnectClick();
    void ImageAddClick();

    // Shared pop-up menus; the opener fills and shows them, the click is routed
    // through MenuOwner to `menuTargets`.
    QMenu* GenericMenu() const { return genericMenu_; }
    QMenu* PeqMenu() const { return peqMenu_; }
    QMenu* PlotMenu() const { return plotMenu_; }
    QMenu* PresetMenu() const { return presetMenu_; }
    const QVector<QAction*>& GenericMenuItems() const { return genericItems_; }
    const QVector<QAction*>& PeqMenuItems() const { return peqItems_; }
    const QVector<QAction*>& PresetMenuItems(int which) const { return presetItems_[which]; }
    MenuTargets menuTargets;

    QMdiArea* MdiArea() const { return mdiArea_; }
    QMenu* LanguageMenu() const { return languageMenu_; }
    QToolButton* LanguageLabel() const { return languageLabel_; }
    QAction* LanguageItem(int index) const { return languageItems_[index]; }
    QAction* ToolAction(ToolImage image) const;
    QTimer* TimerVuMeter() const { return timerVuMeter_; }
    QTimer* TimerDevLock() const { return timerDevLock_; }
    QTimer* TimerDiscovery() const { return timerDiscovery_; }
    SessionService& Sessions() { return sessions_; }
    // The link with the auto-EQ wizard (WriteDataToClient, RequestReplay,
    // StartWizard); windows that join later set the hooks of WizardView().
    WizardLink& Wizard() { return wizard_; }
    WizardLinkView& WizardView() { return wizardView_; }
    MeterPollTimer& Poll() { return poll_; }
    // "GUI updating..........." while a poll takes a device's changes.
    void ShowGuiUpdating(bool shown);
    // The wizard serving the device learns that its channel changed on the
    // device: the hand-off file is written again and the notification sent
    // (value bit 0 a bypass, bit 1 a mode changed); the file goes when the
    // wizard says it took it.
    void NotifyWizardOfDeviceChange(int slot, int channel, int value);

    // The exit question is taken as answered Yes (test runs and scripted exits).
    void SetQuietExit(bool quiet) { quietExit_ = quiet; }
    // Runs the exit question and, on Yes, the exit sequence; true when the
    // program is to end.
    bool QueryUnload();

signals:
    // The exit sequence has run; the program ends.
    void ExitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildToolBar();
    void BuildPopupMenus();
    void ApplyMainWindowTexts();

    ProcessorContext& context_;
    ShellParts parts_;
    StartupObjects& objects_;
    SessionService sessions_;
    MeterPollTimer poll_;
    WizardLinkView wizardView_;
    WizardLink wizard_;

    QMdiArea* mdiArea_ = nullptr;
    QFrame* languageFrame_ = nullptr;
    QToolButton* languageLabel_ = nullptr;
    QLabel* guiUpdatingLabel_ = nullptr;
    QFrame* autoEqFrame_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QAction* languageItems_[2] = {nullptr, nullptr};
    QVector<QAction*> toolActions_;
    QMenu* genericMenu_ = nullptr;
    QMenu* peqMenu_ = nullptr;
    QMenu* plotMenu_ = nullptr;
    QMenu* presetMenu_ = nullptr;
    QVector<QAction*> genericItems_;
    QVector<QAction*> peqItems_;
    QVector<QAction*> presetItems_[3];
    QTimer* timerDiscovery_ = nullptr;
    QTimer* timerVuMeter_ = nullptr;
    QTimer* timerDevLock_ = nullptr;
    RelabelRegistry::Handle relabel_;
    bool quietExit_ = false;
    bool exiting_ = false;
};

} // namespace olvo
