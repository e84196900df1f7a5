/*
 * Builds the A/B EQ snapshot machinery around one table owned for the program's life, and opens
 * the channel preset window modally.
 */
#include "app/ProcessorPresets.h"

#include "editor/EditorHost.h"
#include "programs/FrmPresetChDevice.h"
#include "shell/ProcessorContext.h"

namespace olvo {

// Members are built in declaration order, so table_ exists before follower_ and recall_ bind to
// it, and buttons_ receives the addresses of the already-built follower_ and recall_.
ProcessorPresets::ProcessorPresets(ProcessorContext& context, EditorHost& editors, QWidget* mainWindow)
    : context_(context), editors_(editors), mainWindow_(mainWindow), follower_(context.session, table_),
      recall_(context.session, table_, RecallCommandsOf(editors)),
      buttons_(EqMemoryButtonsSetup{.session = &context.session,.view = &context.view,
                                    .table = &table_,
                                    .follower = &follower_,
                                    .recall = &recall_,
                                    .host = &editors})
{
}

void ProcessorPresets::ShowChannelPresets()
{
    // The window is a local run by exec, so the callbacks that capture this end with it when this
    // method returns.
    FrmPresetChDevice window(
        FrmPresetChDeviceSetup{.session = &context_.session,
                               .passwords = &context_.passwords,
                               .lastPresetFolder = &context_.shell.lastPath,
                               .programFolder = context_.ProgramFolder(),
                               .computeAndSendFir = [this](int slot, int channel) {
                                   return editors_.computeAndSendFir(slot, channel);
                               },
                               .clearEqCompare = [this](int slot, int channel) {
                                   // The window's clear request resets that channel's compare
                                   // state in the same table the memory buttons use.
                                   table_.ClearCompareState(slot, channel);
                               }},
        mainWindow_);
    window.exec();
}

} // namespace olvo
