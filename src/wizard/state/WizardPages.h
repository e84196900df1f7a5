#pragma once
// What the wizard's window and its panels ask of the measure and listen
// pages. The window is made before the pages, so it takes this by reference
// and the wizard's assembly (WireWizard), which owns the pages, answers it.

#include <QString>

namespace olvo::wizard {

class WizardPages {
public:
    // ---- The measure page ----
    // The sound card choice of the last run (LoadAsioTmp); true when read.
    virtual bool LoadAsioChoice() = 0;
    virtual void InitAsioLists() = 0;
    // True once the verify measurement is done.
    virtual bool VerifyMeasured() = 0;

    // ---- The listen page ----
    // The current design as an item file (path without extension); true
    // when written.
    virtual bool SaveAeqToSession(const QString& pathWithoutExtension) = 0;
    // The listen page's refresh for the selected session (its items, the
    // autosave item marked and shown); the information panel's check.
    virtual void RefreshListenPage() = 0;
    virtual void RefreshAeqInfoPanel() = 0;
    // The name dialog in a mode (0 target, 1 post EQ, 2 new session, 3 store
    // in session, 4 rename the session, 5 rename the item, 6 project).
    virtual void ShowSaveDialog(int mode) = 0;
    // A project's ".aeq" into the design and the editor; true when loaded.
    virtual bool LoadProject(const QString& aeqFile) = 0;

protected:
    ~WizardPages() = default;
};

} // namespace olvo::wizard
