/*
 * Opens the store, export-lock and program-password windows for one device, each shown through the
 * setup's runModal hook with the editor's window as parent. All three use the context's session,
 * and each gets the PasswordAttempts of its slot, so wrong passwords count per device across
 * windows.
 */
#include "programs/ProgramDialogs.h"

#include "editor/EditorHost.h"
#include "programs/FrmExportProgram.h"
#include "programs/FrmPwdProgram.h"
#include "programs/FrmStore.h"
#include "shell/ProcessorContext.h"

namespace olvo {

ProgramDialogs::ProgramDialogs(const ProgramDialogsSetup& setup)
    : setup_(setup),
      programs_(setup.context->session, *setup.editors)
{
}

// at() throws std::out_of_range for a slot outside 0..kDeviceSlots-1.
PasswordAttempts* ProgramDialogs::Attempts(int slot) { return &attempts_.at(static_cast<size_t>(slot)); }

void ProgramDialogs::ShowStore(int slot, int mode)
{
    FrmStoreSetup store{.session = &setup_.context->session,
                        .programs = &programs_,
                        .attempts = Attempts(slot),
                        .presetMenu = setup_.presetMenu(),
                        .presetItems = {},
                        .targets = setup_.targets};
    // The store window gets the items of submenus 0, 1 and 2.
    for (int m = 0; m < 3; ++m) {
        store.presetItems[static_cast<size_t>(m)] = setup_.presetItems(m);
    }
    FrmStore dialog(store, slot, mode, setup_.editors->Window());
    setup_.runModal(dialog);
}

std::optional<ProgramExport> ProgramDialogs::ShowExport(int slot)
{
    FrmExportProgram dialog(FrmExportProgramSetup{.session = &setup_.context->session, .attempts = Attempts(slot)}, slot,
                            setup_.editors->Window());
    setup_.runModal(dialog);
    // Read only after the modal run has returned.
    return dialog.Choice();
}

void ProgramDialogs::ShowProgramPassword(int slot)
{
    FrmPwdProgram dialog(FrmPwdProgramSetup{.session = &setup_.context->session,
                                            .passwords = &setup_.context->passwords,
                                            .attempts = Attempts(slot)},
                         slot, setup_.editors->Window());
    setup_.runModal(dialog);
    // A cancelled prompt changes nothing. An accepted one recomputes the device's curves, and lays
    // the page out again only if an editor is open for that slot.
    if (!dialog.Accepted()) {
        return;
    }
    setup_.context->session.RecomputeDeviceCurves(slot);
    if (FrmEditDevice* editor = setup_.editors->EditorFor(slot)) {
        editor->LayoutEditorPage(slot);
    }
}

} // namespace olvo
