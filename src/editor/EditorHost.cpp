/*
 * Keeps one editor window, created when first needed, and passes session events, plot clicks and
 * shell requests to it only while it shows the requested slot. The constructor links the channel,
 * EQ, apply, poll, copy, file and tool-bar objects to each other and to the host through setup
 * structs and callbacks. Members are built in declaration order, so every object handed to a later
 * one already exists. EditorFor is the single gate: every drawing path goes through Draw, which
 * builds the form's channel and EQ views fresh for each call and does nothing when the gate is
 * closed. Open creates and wires the window on first use and re-targets it afterwards, and the
 * window's Closed signal drops it again.
 */
#include "editor/EditorHost.h"

#include "controls/LatencyLink.h"
#include "controls/ScreenPlacement.h"
#include "editor/EditorNameLabels.h"
#include "language/FrmWarning.h"
#include "platform/FileDialogs.h"
#include "shell/ProcessorContext.h"

#include <QApplication>
#include <QTimer>

namespace olvo {

// EqSetup() runs while eq_ is built and already assigns computeAndSendFir. The header declares
// that function object before the data members, so it exists by then, and copy_ and files_ below
// reach the same designer through it.
EditorHost::EditorHost(ProcessorContext& context, const EditorParts& parts)
    : context_(context), parts_(parts),
      latency_(context.session, *this),
      commands_(ChannelCommandsSetup{.session = &context.session,
                                     .view = &context.view,
                                     .names = &context.language.names},
                latency_),
      handlers_(context.session, commands_),
      eq_(EqSetup(), latency_),
      eqHandlers_(EqHandlersSetup{.session = &context.session,
                                  .eq = &eq_,
                                  .channel = &commands_,
                                  .schedule = [](std::function<void()> send) { QTimer::singleShot(0, std::move(send)); }},
                  latency_, *this),
      apply_(WholeApplySetup{.session = &context.session,
                             .channel = &commands_,
                             .eq = &eq_,
                             .latency = &latency_},
                 parts_.eqMemories, *this),
      changePoll_(DeviceChangePollSetup{
          .session = &context.session,
          .channel = &commands_,
          .eq = &eq_,
          .apply = &apply_,
          .latency = &latency_,
          .showUpdating = [this](bool shown) { parts_.surroundings.ShowGuiUpdating(shown); },
          .wizard = [this] {
              // The wizard target is read from the shell state on each call, so the poll sees
              // later changes to the wizard's link, device or channel.
              const ShellState& shell = context_.shell;
              return WizardTarget{shell.wizardLinked, shell.wizardDevice, shell.wizardChannel};
          },
          .notifyWizard = [this](int device, int channel, int value) {
              parts_.surroundings.NotifyWizard(device, channel, value);
          }},
                  *this),
      copy_(ChannelCopySetup{.session = &context.session,
                             .channel = &commands_,
                             .apply = &apply_,
                             .computeAndSendFir = [this](int slot, int channel) { return computeAndSendFir(slot, channel); }},
                parts_.eqMemories),
      files_(ChannelFilesSetup{
          .session = &context.session,
          .eq = &eq_,
          .names = &context.language.names,
          .programFolder = context.ProgramFolder(),
          .chooseFile = [this](ChannelFileKind kind, bool save, const QString& folder, const QString& filter) {
              // The dialog is reached through the public chooseChannelFile member on each call, so
              // a replaced function takes effect. Whatever path comes back is passed to the file
              // buttons before it is returned.
              const QString path = chooseChannelFile(kind, save, folder, filter);
              fileButtons_.FileChosen(path);
              return path;
          },
          .computeAndSendFir = [this](int slot, int channel) { return computeAndSendFir(slot, channel); },
          .setBusyPointer = [this](bool busy) {
              // With no window there is no pointer to change, so the busy request is dropped.
              if (window_) {
                  busy ? window_->setCursor(Qt::WaitCursor) : window_->unsetCursor();
              }
          }},
             parts_.eqMemories),
      fileButtons_(context, files_, state_, [this] { parts_.plot.ResetPlotCursor(); },
                   [this](int slot, const QString& caption) {
                       // The program caption only reaches an editor that currently shows that
                       // slot.
                       if (FrmEditDevice* editor = EditorFor(slot)) {
                           editor->SetProgramCaption(slot, caption);
                       }
                   }),
      toolBar_(EditorToolBarSetup{.context = &context,
                                  .parts = &parts_,
                                  .files = &fileButtons_,
                                  .apply = &apply_,
                                  .editorFor = [this](int slot) { return EditorFor(slot); }}),
      binding_(ChannelBindingSetup{.session = &context.session,
                                   .channel = &commands_,
                                   .eq = &eq_,
                                   .draw = [this](int slot, const std::function<void(ChannelView&, EqView&)>& draw) {
                                       Draw(slot, draw);
                                   }})
{
    // The session is the context object, so each connection ends with the session. The handles are
    // kept so the destructor can cut them, because the lambdas capture this.
    sessionLinks_.push_back(QObject::connect(&context.session, &DeviceSession::StatusPollArrived, &context.session,
                                             [this](int slot) { changePoll_.StatusPollArrived(slot); }));
    sessionLinks_.push_back(QObject::connect(&context.session, &DeviceSession::StatusPollDone, &context.session,
                                             [this](int slot) { PollDone(slot); }));
}

void EditorHost::LayoutEditorPage(int slot)
{
    // Layout requests for a device the editor does not show are dropped.
    if (FrmEditDevice* editor = EditorFor(slot)) {
        editor->LayoutEditorPage(slot);
    }
}

void EditorHost::RefreshNameLabels(int slot)
{
    ShowNames(slot);
}

void EditorHost::RefreshEditorChannelLabel(int slot, int channel)
{
    // The preset label is refreshed only for the channel on the page, or for channel 12 (see
    // EditorForChannel).
    if (FrmEditDevice* editor = EditorForChannel(slot, channel)) {
        ShowOutputPresetName(*editor, context_.session.Images(), slot, channel);
    }
}

void EditorHost::ResetPlotCursor()
{
    parts_.plot.ResetPlotCursor();
}

void EditorHost::RedrawEq(int slot, int channel)
{
    Draw(slot, [&](ChannelView&, EqView& eq) { eq_.ShowChannelEq(eq, slot, channel); });
}

bool EditorHost::ConfirmXoverChange()
{
    return AskOutputModeChange(context_.warnings);
}

int EditorHost::LatencySide(int slot) const
{
    // at() throws std::out_of_range for a slot outside latencyViewSide, and the stored side is
    // returned as an int.
    return static_cast<int>(context_.shell.latencyViewSide.at(static_cast<size_t>(slot)));
}

void EditorHost::ShowLatency(int slot, int k, const QString& text, int linked)
{
    if (FrmEditDevice* editor = EditorFor(slot)) {
        // k and linked are narrowed to short for the latency control.
        editor->UCLatencyShow->SetLatency(static_cast<short>(k), text, static_cast<short>(linked));
    }
}

void EditorHost::ChannelShown(int slot, int channel)
{
    Draw(slot, [&](ChannelView& view, EqView& eq) {
        // The channel, links and delay unit are shown in this order, then the same channel's EQ;
        // nothing is sent to the device.
        commands_.Show(view, slot, ChannelShow::Channel, channel);
        commands_.Show(view, slot, ChannelShow::Links);
        commands_.Show(view, slot, ChannelShow::DelayUnit);
        eq_.ShowChannelEq(eq, slot, channel);
    });
}

void EditorHost::FirWindowClosed(int slot, int channel)
{
    // The labels are redrawn first, then the latency link is checked, then the session recomputes
    // the curves from whatever the FIR window stored.
    Draw(slot, [&](ChannelView&, EqView& eq) { eq_.ShowChannelEq(eq, slot, channel); });
    latency_.CheckLatencyLink(slot);
    context_.session.RecomputeChannelCurves(slot, channel);
}

EqCommandsSetup EditorHost::EqSetup()
{
    EqCommandsSetup setup{.session = &context_.session,
                          .view = &context_.view,
                          .names = &context_.language.names};
    // The FIR tools are looked up at each design rather than at setup, so SetFirTools may come
    // after construction; with none set, an empty EqFirTools is used.
    UseFirUpload(setup, [this] { return firTools_ ? firTools_() : EqFirTools{}; });
    // The file loads design with the same tools.
    computeAndSendFir = setup.computeAndSendFir;
    return setup;
}

void EditorHost::PollDone(int slot)
{
    FrmEditDevice* editor = EditorFor(slot);
    if (!editor) {
        return;
    }
    // The phase check's result stands as the tick's request status; the
    // output labels show it.
    Draw(slot, [&](ChannelView& view, EqView&) {
        context_.session.RecordPhaseCheck(commands_.ShowOutputSumPhase(view, slot, 0) != 0);
    });
    // The poll state is shown only after the phase result has been recorded.
    editor->ShowPollState(slot);
}

void EditorHost::ShowNames(int slot)
{
    if (FrmEditDevice* editor = EditorFor(slot)) {
        ShowChannelNames(*editor, context_.session.Images(), slot, context_.session.Devices().GetInputCount(slot),
                         context_.session.Devices().GetOutputCount(slot));
    }
}

// 0 stands for "no window" here.
int EditorHost::ShownDevice() const { return window_ ? window_->EditorDevice() : 0; }

void EditorHost::UseMenus(const EditorMenus& menus, MenuTargets& targets)
{
    // The menu lambdas made in Open read menus_ when they are called, so menus set after the
    // window exists still reach it.
    menus_ = menus;
    InstallEqMenuTargets(targets, eqHandlers_, &context_.shell.menuOwner, &peqMenuBand_,
                         [this] { return ShownDevice(); });
}

void EditorHost::Draw(int slot, const std::function<void(ChannelView&, EqView&)>& draw)
{
    FrmEditDevice* editor = EditorFor(slot);
    if (!editor) {
        return;
    }
    // Both views live on the stack for this call only and wrap the form, the context and state_,
    // so draw must not keep them.
    EditorChannelView channel(*editor, context_, state_, slot);
    EditorEqView eq(*editor);
    draw(channel, eq);
}

EditorHost::~EditorHost()
{
    // The session links are cut first so that no session signal reaches a host being destroyed.
    // The window's own connections are then removed before window_ deletes it.
    for (const QMetaObject::Connection& link : sessionLinks_) {
        QObject::disconnect(link);
    }
    if (window_) {
        window_->disconnect();
    }
}

void EditorHost::Open(int slot)
{
    // Slots outside 1..kMaxDevices are ignored before any state changes.
    if (slot < 1 || slot > kMaxDevices) {
        return;
    }
    // This is stored in state_ before the window is created or re-targeted, so it is already there
    // when FormLoad or InitGUI run.
    state_.RequestedEditorDevice = slot;
    if (!window_) {
        window_ = std::make_unique<FrmEditDevice>(context_, state_, *this);
        // release empties window_ at once, so EditorFor returns null and the next Open builds a
        // new window; deleteLater frees the object outside its own signal.
        QObject::connect(window_.get(), &FrmEditDevice::Closed, window_.get(), [this](int) {
            // Deleted once its close has returned.
            window_.release()->deleteLater();
        });
        FrmEditDevice* window = window_.get();
        // Handlers ask the window which device it shows at each event, instead of capturing slot,
        // because the same window is re-targeted.
        const std::function<int()> shown = [window] { return window->EditorDevice(); };
        ConnectChannelControls(*window, window, handlers_, shown,
                               [this](int s, ChannelShow what) { binding_.Redraw(s, what); });
        ConnectEqControls(*window, window, eqHandlers_, shown);
        const EditorMenus menus{[this] { return menus_.generic(); }, [this] { return menus_.peq(); }};
        ConnectEqMenus(*window, window,
                       EqMenuSetup{menus, &context_.session, &context_.view, &context_.language.names,
                                   &context_.shell.menuOwner,
                                   &peqMenuBand_},
                       shown);
        ConnectFileButtons(*window, window, fileButtons_, shown);
        ConnectToolBar(*window, window, toolBar_, shown);
        window_->FormLoad();
        // On the screen of the window the user works in, all of it reachable.
        const QWidget* active = QApplication::activeWindow();
        // An empty QPoint is passed when no window is active.
        CentreOnScreen(window_.get(), active ? active->frameGeometry().center() : QPoint());
    } else if (window_->EditorDevice() != slot) {
        const int previous = window_->EditorDevice();
        // The previous device's record is marked closed and its tile told only when the index is a
        // valid slot; a negative value skips this.
        if (previous >= 0 && previous < kDeviceSlots) {
            DeviceRecord released = context_.session.Device(previous);
            released.EditorOpen = false;
            released.EditorWindow = kNoHandle;
            context_.session.SetDeviceRecord(previous, released);
            parts_.surroundings.TileEditorClosed(previous);
        }
        int requested = slot;
        window_->InitGUI(requested);
    }
    // The window is shown and raised on every path, including when it already showed the slot.
    window_->show();
    window_->raise();
}

void EditorHost::HandOverClose(int slot)
{
    if (!window_) {
        return;
    }
    // The flag and device are in state_ only while close() runs, then the flag is cleared. With no
    // window, nothing is set.
    state_.EditorHandOver = true;
    state_.EditorHandOverDevice = slot;
    window_->close();
    state_.EditorHandOver = false;
}

FrmEditDevice* EditorHost::EditorFor(int slot) const
{
    // All three must hold: a window exists, it shows this slot, and the session record says its
    // editor is open. Otherwise the result is null.
    if (!window_ || window_->EditorDevice() != slot || !context_.session.Device(slot).EditorOpen) {
        return nullptr;
    }
    return window_.get();
}

void EditorHost::ReceivePeqFromPlot(int slot, int index, int frequency, int gainCode)
{
    eqHandlers_.ReceivePeqFromPlot(slot, index, frequency, gainCode);
}

void EditorHost::ReceivePeqFromPlotQ(int slot, int index, int qCode)
{
    eqHandlers_.ReceivePeqFromPlotQ(slot, index, qCode);
}

// The plot panel's buttons act through the editor while it shows the plot's
// device, and on the plot alone otherwise.
void EditorHost::PlotClickTrakes(int slot, int trace)
{
    if (FrmEditDevice* editor = EditorFor(slot)) {
        editor->PlotClickTrakes(trace);
        return;
    }
    // Channel 0 is used when the view has no editor channel for the slot.
    const int shown = context_.view.EditorChannel(slot);
    parts_.plot.ToggleTrace(slot, shown == kNoEditorChannel ? 0 : shown, trace);
}

void EditorHost::PlotClickView(int slot)
{
    if (FrmEditDevice* editor = EditorFor(slot)) {
        editor->PlotClickView();
        return;
    }
    const int shown = context_.view.EditorChannel(slot);
    context_.session.RecomputeChannelCurves(slot, shown == kNoEditorChannel ? 0 : shown);
}

FrmEditDevice* EditorHost::EditorForChannel(int slot, int channel) const
{
    FrmEditDevice* editor = EditorFor(slot);
    if (!editor) {
        return nullptr;
    }
    // A negative shown channel means no channel page. 12 matches any shown page, while 0..11 match
    // only the shown one. For example, with channel 3 shown, 3 or 12 returns the editor and 5
    // returns null.
    const int shown = editor->ShownChannel();
    if (shown < 0 || (channel != 12 && channel != shown)) {
        return nullptr;
    }
    return editor;
}

} // namespace olvo
