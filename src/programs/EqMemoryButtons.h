#pragma once
// The editor's A/B EQ memory buttons: a save button stores the shown
// channel's EQ into memory A or B and says so in a timed notice; a load
// button brings a saved memory back (or says the memory is empty). The load
// button of the memory saved or loaded last is drawn pressed until the
// channel's EQ changes: the editor's part of the device's next status poll
// then draws both normal again.

#include "programs/FrmSavedInfo.h"
#include "editor/EditorParts.h"

#include <QMetaObject>
#include <QPoint>
#include <QString>

#include <functional>

class QWidget;

namespace olvo {

class DeviceSession;
class EditorHost;
class ViewState;
class EqCompareFollower;
class EqCompareTable;
class EqSnapshotRecall;
class FrmEditDevice;

struct EqMemoryButtonsSetup {
    DeviceSession* session = nullptr;       // required
    const ViewState* view = nullptr;        // required: the channel the editor shows
    EqCompareTable* table = nullptr;        // required
    EqCompareFollower* follower = nullptr;  // required: keeps a recall's own changes out of the mark
    EqSnapshotRecall* recall = nullptr;     // required
    EditorHost* host = nullptr;             // required
    // The timed notice at a screen point over the editor (a test answers at once).
    // The class sets it itself: the program's timed notice window.
    std::function<void(const QString& text, QPoint topLeft, QWidget* parent)> showNotice =
        [](const QString& text, QPoint topLeft, QWidget* parent) { ShowTimedNotice(text, topLeft, parent); };
};

class EqMemoryButtons final : public EditorEqMemories {
public:
    // Follows the session's status polls.
    explicit EqMemoryButtons(const EqMemoryButtonsSetup& setup);
    ~EqMemoryButtons() override;
    EqMemoryButtons(const EqMemoryButtons&) = delete;
    EqMemoryButtons& operator=(const EqMemoryButtons&) = delete;

    // Button 0..3: 0, 1 memory A and B of the input page, 2, 3 of the output page.
    void SaveClick(int slot, int index);
    void LoadClick(int slot, int index);
    void MemoryClick(int slot, int index, bool save) override { save ? SaveClick(slot, index) : LoadClick(slot, index); }
    // The page's load buttons for the channel the editor shows.
    void ShowLooks(int slot, int channel) override;
    void ClearEqCompare(int slot, int channel) override;
    // The editor's part of a status poll of its device.
    void PollDone(int slot);

private:
    // The editor's channel when it lies on the side of the button; -1 else.
    int ChannelFor(int slot, int index) const;
    void DrawLoadButtons(FrmEditDevice& editor, bool output, int active);
    void Notice(FrmEditDevice& editor, bool output, const QString& key);

    EqMemoryButtonsSetup setup_;
    QMetaObject::Connection pollDone_;
};

} // namespace olvo
