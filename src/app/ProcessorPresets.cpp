#include "app/ProcessorPresets.h"

#include "editor/EditorHost.h"
#include "programs/FrmPresetChDevice.h"
#include "shell/ProcessorContext.h"
#include "shell/ShellHooks.h"

namespace olvo {

ProcessorPresets::ProcessorPresets(ProcessorContext& context, EditorHost& editors, ShellHooks& hooks, QWidget* mainWindow)
    : follower_(context.session, table_), recall_(context.session, table_, RecallCommandsOf(editors)),
      buttons_(EqMemoryButtonsSetup{.session = &context.session,.view = &context.view,
                                    .table = &table_,
                                    .follower = &follower_,
                                    .recall = &recall_,
                                    .host = &editors,
                                    .showNotice = {}})
{
    hooks.initCompareEqTable = [this] { follower_.InitCompareEqTable(); };
    editors.clearEqCompare = [this](int slot, int channel) { table_.ClearCompareState(slot, channel); };
    hooks.showChannelPresets = [this, &context, &editors, mainWindow] {
        FrmPresetChDevice window(
            FrmPresetChDeviceSetup{.session = &context.session,
                                   .passwords = &context.passwords,
                                   .lastPresetFolder = &context.shell.lastPath,
                                   .programFolder = context.ProgramFolder(),
                                   .browseFolder = {},
                                   .showNotice = {},
                                   .computeAndSendFir = [&editors](int slot, int channel) {
                                       return editors.computeAndSendFir(slot, channel);
                                   },
                                   .clearEqCompare = [this](int slot, int channel) {
                                       table_.ClearCompareState(slot, channel);
                                   }},
            mainWindow);
        window.exec();
    };
}

} // namespace olvo
