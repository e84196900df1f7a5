#pragma once
// The editor's tool bar and its identify button. Every item runs the same
// way for the device the editor shows: the plot lets its highlighted band
// go, the poll keeps off the device and announcements wait while the item
// runs (one guard, whatever way the item ends), then the item's guard (a
// lock, an offline device, a link that is not the LAN) refuses with its
// message, or its window opens through the part that owns it. The items:
//
//   0 load and 1 save (export) the program file, 2 store and 3 recall a
//   stored program, 4 GUI lock, 5 administrator login or logout, 6 about,
//   7 signal generator, 8 nothing, 12 firmware update, 13 settings,
//   14 factory recall (done here), 15 panel lock, 16 channel copy,
//   17 restore, 18 backup.

#include "common/Hook.h"
#include <QObject>

#include <functional>

namespace olvo {

class EditorFileButtons;
class FrmEditDevice;
class ProcessorContext;
class WholeApply;
struct EditorForm;
struct EditorParts;

struct EditorToolBarSetup {
    ProcessorContext* context = nullptr;  // required
    const EditorParts* parts = nullptr;   // required
    EditorFileButtons* files = nullptr;   // required: the program file's load and save
    WholeApply* apply = nullptr;          // required: the editor shown again after a factory recall
    // The editor while it shows the slot's device; nullptr otherwise.
    std::function<FrmEditDevice*(int slot)> editorFor = Unwired{"EditorToolBarSetup::editorFor"};
};

class EditorToolBar {
public:
    explicit EditorToolBar(const EditorToolBarSetup& setup);

    // ImageBtn item `item` clicked.
    void Click(int slot, int item);
    // ImageButtonIdentify: held down the device shows itself (one command
    // 35) and its tile is marked; released, the mark goes (nothing is sent).
    void IdentifyDown(int slot);
    void IdentifyUp(int slot);

private:
    void Act(int slot, int item);
    void SaveProgram(int slot);
    void StoreOrRecall(int slot, int mode);
    void PasswordWindow(int slot, int mode);
    void Administrator(int slot);
    void FactoryRecall(int slot);
    // After a store, a recall or a login: the administrator is offered the
    // program's password when its locks keep them out.
    void OfferProgramPassword(int slot);
    // Bit n of the user-mode lock mask, unless an administrator is logged in.
    bool LockedForUser(int slot, int bit) const;
    void Refresh(int slot);

    ProcessorContext& context_;
    const EditorParts& parts_;
    EditorFileButtons& files_;
    WholeApply& apply_;
    std::function<FrmEditDevice*(int)> editorFor_;
};

// Connects the tool bar items and the identify button of the form; `slot`
// gives the device shown at the moment of the click.
void ConnectToolBar(EditorForm& form, QObject* owner, EditorToolBar& bar, const std::function<int()>& slot);

} // namespace olvo
