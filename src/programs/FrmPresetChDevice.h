#pragma once
// The channel preset window of the main window's preset button: the preset
// files of a folder on the left, grouped by crossover mode; one row per
// present device on the right with a tick box per output. The user selects a
// preset and ticks the outputs that are to get it (linked outputs tick
// together); LOAD copies every ticked preset into its output, sends the
// result to the devices and confirms it, or says what could not be loaded.
// The window is modal and starts each time in the last folder, with no tick.

#include "platform/FileDialogs.h"
#include "programs/FrmSavedInfo.h"
#include "common/Hook.h"
#include "programs/PresetLibrary.h"

#include <QDialog>
#include <QPoint>

#include <array>
#include <functional>
#include <vector>

class QFrame;
class QListWidget;

namespace olvo {

class SkinLabel;
class UCButton;
class UCvScroll;
struct EnteredPasswords;

struct FrmPresetChDeviceSetup {
    DeviceSession* session = nullptr;             // required
    const EnteredPasswords* passwords = nullptr;  // required: a locked preset function needs the admin
    QString* lastPresetFolder = nullptr;          // required: kept between openings and runs, ends with "/"
    QString programFolder;                        // its "/Preset/" when the last folder is gone
    // The folder chosen from `start`; empty when cancelled.
    // The class sets it itself: the platform's folder browser.
    std::function<QString(QWidget* owner, const QString& start)> browseFolder =
        [](QWidget* owner, const QString& start) { return BrowseForFolder(owner, QStringLiteral("Select a folder"), start); };
    // The timed notice.
    // The class sets it itself: the program's timed notice window.
    std::function<void(const QString& text, QPoint topLeft, QWidget* parent)> showNotice =
        [](const QString& text, QPoint topLeft, QWidget* parent) { ShowTimedNotice(text, topLeft, parent); };
    std::function<bool(int slot, int channel)> computeAndSendFir = Unwired{"FrmPresetChDeviceSetup::computeAndSendFir"};
    std::function<void(int slot, int channel)> clearEqCompare = Unwired{"FrmPresetChDeviceSetup::clearEqCompare"};
};

// A tick box: 0 not ticked, 1 ticked with the selected preset, 2 ticked with another.
enum class TickPicture { Empty = 0, Selected = 1, Other = 2 };

class FrmPresetChDevice : public QDialog {
    Q_OBJECT
public:
    explicit FrmPresetChDevice(const FrmPresetChDeviceSetup& setup, QWidget* parent = nullptr);

    // ---- What the user does (tests call these directly) ----
    // The list's entry `row` selected (-1 none).
    void ListClick(int row);
    // Tick box k = slot * 8 + output index.
    void CheckClick(int k);
    void LoadClick();
    void ResetClick();
    void BrowseClick();
    void InfoPressed(int slot);
    void InfoReleased();
    void ScrollTo(int value);

    const std::vector<PresetEntry>& Entries() const { return entries_; }
    const PresetTicks& Ticks() const { return ticks_; }
    TickPicture Picture(int k) const { return pictures_[static_cast<size_t>(k)]; }
    // The device rows in the order shown, top first.
    const std::vector<int>& RowSlots() const { return rowSlots_; }

    QListWidget* List1 = nullptr;
    std::array<SkinLabel*, 2> Label1{};       // the list's title, the folder
    std::array<UCButton*, 4> UCBtn{};         // LOAD, CLOSE, RESET, BROWSE
    QFrame* FrameFix = nullptr;
    QFrame* FrameMobile = nullptr;
    UCvScroll* UCvScroll1 = nullptr;
    std::array<QFrame*, 33> FrameDevice{};
    std::array<SkinLabel*, 33> LabelName{};
    std::array<SkinLabel*, 33> LabelIP{};
    std::array<SkinLabel*, 33> LabelInfoDev{};
    std::array<SkinLabel*, kPresetTicks> ImageCheckChn{};
    QFrame* FrameTabInfo = nullptr;
    std::array<SkinLabel*, 3> LabelForDevice{};
    std::array<SkinLabel*, 8> LabelPresetName{};

private:
    void BuildList();
    void BuildDeviceRows();
    void BuildInfoPanel();
    void RefreshPresetList(const QString& folder);
    void ShowPresetFolder(const QString& folder);
    void RefreshChannelCheck(int k);
    void SetPicture(int k, TickPicture picture);
    const PresetEntry* Selected() const;
    void ReportLoad(const std::vector<PresetLoadItem>& items);

    FrmPresetChDeviceSetup setup_;
    DeviceSession& session_;
    std::vector<PresetEntry> entries_;
    PresetTicks ticks_{};
    std::array<TickPicture, kPresetTicks> pictures_{};
    std::vector<int> rowSlots_;
    bool suppressControlEvents_ = false;
};

} // namespace olvo
