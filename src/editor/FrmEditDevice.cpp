/*
 * Drives the device editor window, which shows one device slot at a time (editorDevice_) and
 * redraws it from the session's images. FormLoad takes the requested slot, sets up the controls
 * and runs InitGUI, which marks the device record as having an editor, lays the window out,
 * applies the values under a send suspension and opens the stored page. Session signals reach
 * ProgramChanged and SettingsChanged, which act only for the shown slot while its record says the
 * editor is open. SetPageTab shows one of three frames: channel, routing or level. Closing clears
 * the record's editor mark and releases the meter surface and the plot.
 */
#include "editor/FrmEditDevice.h"

#include "editor/EditorHost.h"

#include "controls/BarMeter.h"
#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/LatencyLink.h"
#include "controls/SkinCommon.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "device/CommonHelpers.h"
#include "device/ParameterRecord.h"
#include "editor/EditorFileButtons.h"
#include "editor/EditorSettingsLabels.h"
#include "editor/EditorToolBar.h"
#include "link/WizardDevices.h"
#include "editor/EditorValues.h"
#include "editor/StripBlocks.h"
#include "shell/ProcessorContext.h"

#include <QCloseEvent>

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

const QColor kLockOrange{255, 128, 0};
const QColor kLightGrey{192, 192, 192};
const QColor kOnlineGreen{0, 255, 0};
const QColor kOfflineGrey{128, 128, 128};
// The latency panel's side shapes: the side shown, the other side and its border.
const QColor kLatencySideChosen{0xFA, 0xA0, 0x1C};
const QColor kLatencySideOther{0x64, 0x64, 0x64};
const QColor kLatencySideOtherBorder{0x52, 0x63, 0x83};
const QColor kLatencySideChosenText{20, 20, 20};

// Slots here run from 0 to kDeviceSlots − 1; an invalid editorDevice_ makes most handlers return
// at once.
bool ValidSlot(int slot) { return slot >= 0 && slot < kDeviceSlots; }

// What the device record keeps as the editor's window: any value but 255.
constexpr int32_t WindowHandle() { return 1; }

} // namespace

// -1 marks that no caption has been built yet, so the first ShowTitle rebuilds it whenever
// ProgramNumber gives a program number of 0 or more.
EditorState::EditorState() { CaptionProgram.fill(-1); }

FrmEditDevice::FrmEditDevice(ProcessorContext& context, EditorState& state, EditorHost& host, QWidget* parent)
    : QWidget(parent), context_(context), session_(context.session), state_(state), host_(host)
{
    // Closing does not delete the widget; closeEvent only releases what it holds and emits Closed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildEditorForm(*this, this);
    ConnectControls();
    ConnectSession();
    // Both lambdas read the shown slot and its page when called, so the labels follow page and
    // device changes without being rebuilt.
    settingsLabels_ = std::make_unique<EditorSettingsLabels>(
        session_, *this, [this] { return editorDevice_; },
        [this](int slot) { return context_.view.EditorPage(slot); });
}

// Copies the whole record, changes the two editor fields and writes it back through
// SetDeviceRecord, so every other field keeps its current value.
void FrmEditDevice::MarkEditorOf(int slot, bool open, int32_t window)
{
    DeviceRecord device = session_.Device(slot);
    device.EditorOpen = open;
    device.EditorWindow = window;
    context_.session.SetDeviceRecord(slot, device);
}

void FrmEditDevice::ConnectSession()
{
    // The editor redraws its own device from the image when the session says
    // it changed; other devices' changes pass by.
    DeviceSession* session = &context_.session;
    // A channel's block, EQ or FIR: the channel binding draws the controls
    // of what changed (see ChannelBinding). Fields of no one channel (names,
    // labels, locks) lay the page out anew.
    connect(session, &DeviceSession::DeviceFieldsChanged, this, [this](int slot) { ProgramChanged(slot); });
    // Every settings change redraws the locks and the layout; PreventClip also redraws the program
    // values.
    connect(session, &DeviceSession::SettingsFieldChanged, this, [this](int slot, int field, int, int) {
        SettingsChanged(slot);
        // The hard limiter's range follows the output clip prevention.
        if (field == static_cast<int>(SettingsFieldId::PreventClip)) {
            ProgramChanged(slot);
        }
    });
    // The administrator's login changes what the editor's locks allow.
    connect(session, &DeviceSession::WorkWordChanged, this, [this](int slot, int word, int) {
        if (word == static_cast<int>(WorkWord::AdminFlag)) {
            SettingsChanged(slot);
        }
    });
    connect(session, &DeviceSession::ChannelNameChanged, this, [this](int slot, int) { ProgramChanged(slot); });
    // An input's PEQ editor opened or closed: its page's frames and locks.
    connect(&context_.view, &ViewState::InputEqOpenChanged, this, [this](int slot, int input) {
        // Acts only when the change is for the shown device, its editor is open and the shown page
        // is that very input.
        if (slot == editorDevice_ && ValidSlot(slot) && session_.Device(slot).EditorOpen &&
            context_.view.EditorPage(slot) == input) {
            SetPageChannel(slot, input);
            LayoutEditorPage(slot);
        }
    });
    connect(session, &DeviceSession::ImageReplaced, this, [this](int slot, int kinds, int source) {
        if (slot != editorDevice_ || !session_.Device(slot).EditorOpen) {
            return;
        }
        // The rebuilt copy exists because InitGUI takes its slot by reference.
        if (source == kFromConnect || source == kFromFactory) {
            // A device read whole or reset: the editor is built for it again.
            int rebuilt = slot;
            InitGUI(rebuilt);
            return;
        }
        // A settings image read from a recall or a file also rebuilds the title's program caption
        // before the locks are redrawn.
        if ((kinds & kImageSettings) != 0) {
            // A program recalled on the device or a restore: the title names
            // the device's program again.
            if (source == kFromRecall || source == kFromFile) {
                RebuildProgramCaption(slot);
            }
            SettingsChanged(slot);
        }
        if ((kinds & (kImageParameters | kImageWork)) != 0) {
            ProgramChanged(slot);
        }
    });
    connect(session, &DeviceSession::ConnectionChanged, this, &FrmEditDevice::ConnectionChanged);
}

FrmEditDevice::~FrmEditDevice()
{
    // Gone without a close (program end): the docked plot must not go down as
    // our child. After a close the parts may be gone before this deferred delete.
    if (!closed_) {
        host_.Parts().surroundings.SetMeterSurface(nullptr);
        host_.Parts().plot.UnloadPlot();
    }
}

void FrmEditDevice::ConnectControls()
{
    // Page buttons 0 to 13 pass their own index as the page; 0 to 11 are channel pages.
    for (int k = 0; k < 14; ++k) {
        connect(UCBtnPage[At(k)], &ButtonBase::Click, this, [this, k] {
            if (ValidSlot(editorDevice_)) {
                SetPageTab(editorDevice_, k);
            }
        });
    }
    for (int k = 0; k < 2; ++k) {
        // Button 0 opens the input's PEQ editor and button 1 closes it; output pages and the
        // routing and level pages are ignored.
        connect(UCBtnOpenInpEQ[At(k)], &ButtonBase::Click, this, [this, k] {
            const int ch = ShownChannel();
            if (ch >= 0 && ch < 4) {
                // The open state of the input's PEQ editor is the program's own:
                // the image changes, nothing is sent, and the page follows.
                context_.view.SetInputEqOpen(editorDevice_, ch, k == 0);
            }
        });
    }
    for (int i = 0; i < 4; ++i) {
        // Input blocks map to channels 0 to 3, output blocks to 4 + k.
        connect(UCBlockInp[At(i)], &ChannelBlockBase::TitleClick, this, [this, i](short) { BlockTitleClick(i); });
    }
    for (int k = 0; k < 8; ++k) {
        connect(UCBlockOut[At(k)], &ChannelBlockBase::TitleClick, this, [this, k](short) { BlockTitleClick(4 + k); });
    }
    connect(UCButtonAEQ, &ButtonBase::Click, this, &FrmEditDevice::WizardButtonClick);
    for (int k = 0; k < 2; ++k) {
        connect(LabelLatencySel[At(k)], &SkinLabel::Clicked, this, [this, k] { LatencySideClick(k); });
    }
    connect(UCLatencyShow, &UCLatencyLink::LatencyClick, this, [this](short row) {
        if (ValidSlot(editorDevice_)) {
            // The shown latency side is passed on as 0 or 1 together with the clicked row.
            host_.EqControls().LatencyLinkClick(editorDevice_, context_.shell.latencyViewSide[At(editorDevice_)] != 0 ? 1 : 0, row);
        }
    });
    for (int k = 0; k < 4; ++k) {
        for (const bool save : {true, false}) {
            // Four memories, each with a save and a load button, both handled by MemoryClick with
            // the save flag.
            connect((save ? UCBtnSaveEq : UCBtnLoadEq)[At(k)], &ButtonBase::Click, this, [this, k, save] {
                if (ValidSlot(editorDevice_)) {
                    host_.Parts().eqMemories.MemoryClick(editorDevice_, k, save);
                }
            });
        }
    }
    for (int k = 0; k < 2; ++k) {
        // Both FIR load pictures go to InputFirClick, which passes output channels on to
        // OutputFirEditClick.
        connect(ImageLoadInpFirext[At(k)], &SkinLabel::Clicked, this, &FrmEditDevice::InputFirClick);
    }
    connect(UCBtnFirEdit, &ButtonBase::Click, this, &FrmEditDevice::OutputFirEditClick);
    connect(TimerDevLockPwd, &QTimer::timeout, this, &FrmEditDevice::DevLockTimerTick);
}

int FrmEditDevice::ShownChannel() const
{
    if (!ValidSlot(editorDevice_)) {
        return -1;
    }
    // Pages 0 to 11 are channels; any other page, including routing and level, gives -1.
    const int page = context_.view.EditorPage(editorDevice_);
    return page >= 0 && page <= 11 ? page : -1;
}

void FrmEditDevice::FormLoad()
{
    editorDevice_ = state_.RequestedEditorDevice;
    if (ValidSlot(editorDevice_)) {
        // The record gets the editor's window mark before the controls are built, keeping its
        // EditorOpen flag as it was.
        MarkEditorOf(editorDevice_, session_.Device(editorDevice_).EditorOpen, WindowHandle());
    }
    SetUpEditorControls(*this, texts_, context_.language.names);
    CreateFocusBoxes(*this);
    int slot = state_.RequestedEditorDevice;
    // A local copy, since InitGUI takes its slot by reference.
    InitGUI(slot);
    // Every clip and limiter LED starts on picture 0; only ImageLedLim is checked for empty
    // entries here.
    for (auto* led : ImageLedClip) {
        led->SetPicture(frmImages::ImageClip(0));
    }
    for (auto* led : ImageLedLimCmp) {
        led->SetPicture(frmImages::ImageClip(0));
    }
    for (auto* led : ImageLedLim) {
        if (led) {
            led->SetPicture(frmImages::ImageClip(0));
        }
    }
    // Height in twips, width taken from Shape3, then the size is frozen so the window cannot be
    // resized.
    SetHeight(this, 10620);
    SetWidth(this, Width(Shape3));
    setFixedSize(size());
    // A language change rebuilds the window for its device; the title keeps
    // the program it named.
    relabel_ = context_.language.windows.Register(RelabelRankForSlot(editorDevice_, true), [this] {
        int slot = editorDevice_;
        // The caption is saved first because InitGUI rebuilds it from the device;
        // SetProgramCaption then puts the saved text back.
        const QString caption = ValidSlot(slot) ? state_.ProgramCaption[At(slot)] : QString();
        InitGUI(slot);
        SetProgramCaption(slot, caption);
    });
}

void FrmEditDevice::InitGUI(int& slot)
{
    // Stored even when invalid, so later handlers see an invalid slot and return.
    editorDevice_ = slot;
    if (!ValidSlot(slot)) {
        return;
    }
    MarkEditorOf(slot, session_.Device(slot).EditorOpen, WindowHandle());
    const DeviceRecord& device = session_.Device(slot);
    // Again on every device: the meters forget what they drew for the last one.
    host_.Parts().surroundings.SetMeterSurface(this);
    for (int i = 0; i < 4; ++i) {
        UCBlockInp[At(i)]->Initialize(QStringLiteral("M"), 0, ChannelColour(i),
                                      QStringLiteral("CH-") + QString(QChar('A' + i)), 0);
        UCBlockInp[At(i)]->ShowHideAppDsp(false);
    }
    const int side = context_.shell.latencyViewSide[At(slot)];
    // Side 0 sizes the latency control by input count and side 1 by output count; it runs before
    // and again after the layout and captions.
    auto latency = [this, slot, side] {
        UCLatencyShow->Inizialize(static_cast<short>(side == 0 ? session_.Devices().GetInputCount(slot)
                                                              : session_.Devices().GetOutputCount(slot)),
                                  static_cast<short>(side));
    };
    latency();
    host_.Latency().AlignLinkedLatency(slot);
    RefreshEditorLayout(*this, state_.anchors, slot, device.ModelCode, session_.Devices().GetInputCount(slot),
                        session_.Devices().GetOutputCount(slot));
    refreshLanguageFrm(slot);
    LabelOutLatency[0]->SetCaption(GetLanguageText(QStringLiteral("StrLATENCY")));
    LabelOutLatency[1]->SetCaption(GetLanguageText(QStringLiteral("StrLINK")));
    LabelLatencySel[0]->SetCaption(GetLanguageText(QStringLiteral("StrINP")));
    LabelLatencySel[1]->SetCaption(GetLanguageText(QStringLiteral("StrOUT")));
    ShowLatencySide(side);
    latency();
    host_.Latency().AlignLinkedLatency(slot);

    {
        // Sending is suspended only for this block, while the device record is marked open and the
        // values reach the controls.
        const BusyGuard suspend = context_.session.Busy(BusyFlag::SuspendSend);
        MarkEditorOf(slot, true, device.EditorWindow);
        host_.Apply().ApplyDeviceState(slot);
        ApplyDeviceState(slot);
    }

    // Reopens the page the view state remembers for this slot.
    SetPageTab(slot, context_.view.EditorPage(slot));

    ShowToolbarLocks(slot);
    // Item 8 has no action in the tool bar, so its picture and caption are hidden.
    ImageBtn[8]->hide();
    LblBtn[8]->hide();
    LayoutEditorPage(slot);
    RebuildProgramCaption(slot);
    ShowTitle(slot);
    // One-second lock check; the flag reset lets the unlock dialog appear once again for this
    // device.
    TimerDevLockPwd->start(1000);
    lockPasswordShown_ = false;
}

void FrmEditDevice::ShowToolbarLocks(int slot)
{
    const DeviceSettings& settings = session_.Settings(slot);
    // Orange marks an engaged lock or a logged-in administrator, silver its absence; the tool tips
    // offer the opposite action.
    const bool panelLocked = settings.At(SettingsFieldId::PanelLock) == 1;
    LblBtn[15]->SetTextColour(panelLocked ? kLockOrange : kLightGrey);
    ImageBtn[15]->setToolTip(GetLanguageText(panelLocked ? QStringLiteral("StrunLockPanel") : QStringLiteral("StrLockPanel")));
    const bool admin = session_.Work(slot).AdminFlag != 0;
    LblBtn[5]->SetTextColour(admin ? kLockOrange : kLightGrey);
    LblBtn[5]->SetCaption(GetLanguageText(admin ? QStringLiteral("StrLogoutlc") : QStringLiteral("StrLoginlc")));
    ImageBtn[5]->setToolTip(GetLanguageText(admin ? QStringLiteral("StrAdminLogout") : QStringLiteral("StrLoginasAdmin")));
    const bool guiLocked = settings[kGuiLockSettingsByte] == 1;
    LblBtn[4]->SetTextColour(guiLocked ? kLockOrange : kLightGrey);
    ImageBtn[4]->setToolTip(GetLanguageText(guiLocked ? QStringLiteral("StrUnLockGUI") : QStringLiteral("StrLockGUI")));
}

void FrmEditDevice::ProgramChanged(int slot)
{
    // Changes for other slots, or while the record says the editor is closed, are ignored.
    if (slot != editorDevice_ || !ValidSlot(slot) || !session_.Device(slot).EditorOpen) {
        return;
    }
    ApplyDeviceState(slot);
    SetPageTab(slot, context_.view.EditorPage(slot));
    // Values and page first, then the layout, which may force another page through SetPageTab.
    LayoutEditorPage(slot);
    ShowTitle(slot);
}

void FrmEditDevice::SettingsChanged(int slot)
{
    if (slot != editorDevice_ || !ValidSlot(slot) || !session_.Device(slot).EditorOpen) {
        return;
    }
    ShowToolbarLocks(slot);
    LayoutEditorPage(slot);
    ShowTitle(slot);
}

void FrmEditDevice::ConnectionChanged(int slot, bool active)
{
    if (slot == editorDevice_) {
        ShowOnline(active);
    }
}

void FrmEditDevice::ShowPollState(int slot)
{
    if (slot != editorDevice_ || !ValidSlot(slot)) {
        return;
    }
    // Written only when they differ: this runs ten times a second.
    const QColor generator = session_.Settings(slot).At(SettingsFieldId::GeneratorOn) == 1 ? kLockOrange : kLightGrey;
    if (LblBtn[7]->TextColour() != generator) {
        LblBtn[7]->SetTextColour(generator);
    }
    ShowOnline(session_.Device(slot).Active);
}

void FrmEditDevice::ShowOnline(bool active)
{
    // State 1 is online and 0 offline; a table shorter than that shows an empty caption.
    const QString caption = TableEntry(context_.language.names.onlineStateNames, active ? 1 : 0);
    const QColor colour = active ? kOnlineGreen : kOfflineGrey;
    if (LabelStatusEdit->Caption() != caption) {
        LabelStatusEdit->SetCaption(caption);
    }
    if (LabelStatusEdit->TextColour() != colour) {
        LabelStatusEdit->SetTextColour(colour);
    }
}

void FrmEditDevice::RebuildProgramCaption(int slot)
{
    const ParameterRecord& params = session_.Parameters(slot);
    QByteArray name;
    for (int k = 0; k < param::ProgramName.cols; ++k) {
        const char c = static_cast<char>(params.Elem(param::ProgramName, k));
        // NUL bytes become spaces before trimming, so a name padded with NULs shows without them;
        // program 0 named "Main" gives " - P1: Main".
        name.append(c == '\0' ? ' ' : c);
    }
    const int program = ProgramNumber(session_.Settings(slot));
    state_.ProgramCaption[At(slot)] = QStringLiteral(" - P") + QString::number(program + 1) + QStringLiteral(": ") +
                                      QString::fromLatin1(name).trimmed();
    // The program number is stored next to the caption, so ShowTitle can tell when the device has
    // moved to another program.
    state_.CaptionProgram[At(slot)] = static_cast<int16_t>(program);
}

void FrmEditDevice::SetProgramCaption(int slot, const QString& caption)
{
    if (!ValidSlot(slot)) {
        return;
    }
    state_.ProgramCaption[At(slot)] = caption;
    // Stored with the current program number, so ShowTitle keeps this caption rather than
    // rebuilding it.
    state_.CaptionProgram[At(slot)] = static_cast<int16_t>(ProgramNumber(session_.Settings(slot)));
    if (slot == editorDevice_) {
        ShowTitle(slot);
    }
}

void FrmEditDevice::ShowProgramTitle(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    RebuildProgramCaption(slot);
    if (slot == editorDevice_) {
        ShowTitle(slot);
    }
}

void FrmEditDevice::ShowTitle(int slot)
{
    const DeviceRecord& device = session_.Device(slot);
    const QString link = QString::fromStdString(TitleLinkText(device));
    // Another program on the device (a recall): its number and name.
    if (state_.CaptionProgram[At(slot)] != (ProgramNumber(session_.Settings(slot)))) {
        RebuildProgramCaption(slot);
    }
    // Name, " - ", the link text, then the program caption, e.g. "Amp - <link> - P1: Main".
    setWindowTitle(QString::fromStdString(device.Name) + QStringLiteral(" - ") + link + state_.ProgramCaption[At(slot)]);
}

void FrmEditDevice::refreshLanguageFrm(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    RelabelInputs in;
    in.online = session_.Device(slot).Active;
    in.delayUnit = session_.Work(slot).DelayUnitWord;
    in.programOptionByte = session_.Parameters(slot)[param::ProgramOptionByte.record];
    RefreshLanguageFrm(*this, texts_, context_.language.names, in);
    // The wizard has no tables for other models: its button says so instead of starting it.
    if (!WizardSupportsDevice(session_.Device(slot).ModelCode)) {
        UCButtonAEQ->eEnabled(false);
        UCButtonAEQ->Label1()->setToolTip(GetLanguageText(QStringLiteral("StrAEQNotSupported")));
    }
}

void FrmEditDevice::ApplyDeviceState(int slot)
{
    const ValueSources src{session_.Parameters(slot), context_.language.names, state_.anchors, slot,
                           session_.Devices().GetInputCount(slot), session_.Devices().GetOutputCount(slot),
                           session_.Work(slot).DelayUnitWord};
    ShowDeviceValues(*this, src);
}

void FrmEditDevice::SetPageTab(int slot, int page)
{
    if (!ValidSlot(slot)) {
        return;
    }
    // The page is stored first, so ShownChannel and every lookup below see the new page.
    context_.view.SetEditorPage(slot, page);
    for (int k = 0; k < 14; ++k) {
        // Only the chosen button shows status 1; each keeps its own caption.
        UCBtnPage[At(k)]->eStatus(static_cast<short>(k == page ? 1 : 0), UCBtnPage[At(k)]->MyCaption());
    }
    const EditorLockState lock = ReadLockState(session_.Images(), context_.passwords, slot);
    const int model = session_.Device(slot).ModelCode;
    const int inputs = session_.Devices().GetInputCount(slot);
    const int outputs = session_.Devices().GetOutputCount(slot);
    // Channel pages fill the strip, plot, memories and locks, then show frame 0; routing shows
    // frame 2 and level shows frame 1. Any other page only changes the tab states and the settings
    // labels.
    if (page >= 0 && page <= 11) {
        const ValueSources src{session_.Parameters(slot), context_.language.names, state_.anchors, slot,
                               inputs, outputs, session_.Work(slot).DelayUnitWord};
        ShowChannelValues(*this, src, page);
        host_.ChannelShown(slot, page);
        host_.Parts().eqMemories.ShowLooks(slot, page);
        host_.Parts().plot.ShowPlot(slot, page, FrameParPlot);
        // Strip blocks exist for inputs only.
        if (page < 4) {
            RefreshStripBlocks(*this, session_.Parameters(slot), page, context_.language.names.offOnNames);
        }
        eqEditLocked_ = ApplyChannelPageLocks(*this, page, lock);
        RefreshOutputPageExtras(*this, page, lock);
        ShowOutputPresetName(*this, session_.Images(), slot, page);
        SetPageChannel(slot, page);
        FramePage[0]->show();
        FramePage[0]->raise();
        FramePage[1]->hide();
        FramePage[2]->hide();
    } else if (page == kRoutingPage) {
        ApplyBlockLocks(*this, model, inputs, outputs, lock);
        for (auto* block : UCBlockInp) {
            block->ShowHideAppDsp(false);
        }
        ApplyBlockLocks(*this, model, inputs, outputs, lock);
        FramePage[2]->show();
        FramePage[2]->raise();
        FramePage[0]->hide();
        FramePage[1]->hide();
    } else if (page == kLevelPage) {
        HideLockedFrames(*this, model, outputs, lock);
        FramePage[1]->show();
        FramePage[1]->raise();
        FramePage[0]->hide();
        FramePage[2]->hide();
    }
    settingsLabels_->Show(slot);
}

void FrmEditDevice::SetPageChannel(int slot, int channel)
{
    // Inputs use frame 0 or 1 and outputs frame 2; channels outside 0 to 11 leave the frames
    // unchanged.
    if (channel >= 0 && channel < 4) {
        FramePageInOut[2]->hide();
        const EditorLockState lock = ReadLockState(session_.Images(), context_.passwords, slot);
        // A blocked input EQ always shows frame 0, whatever the view's open state.
        if (lock.Blocked(lockbit::kInputEqualizer)) {
            FramePageInOut[1]->hide();
            FramePageInOut[0]->show();
        } else {
            const int16_t open = context_.view.InputEqOpen(slot, channel) ? 1 : 0;
            FramePageInOut[1]->setVisible(open == 1);
            FramePageInOut[0]->setVisible(open == 0);
        }
    } else if (channel >= 4 && channel <= 11) {
        FramePageInOut[0]->hide();
        FramePageInOut[1]->hide();
        FramePageInOut[2]->show();
    }
}

void FrmEditDevice::LayoutEditorPage(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    const EditorLockState lock = ReadLockState(session_.Images(), context_.passwords, slot);
    const int page = context_.view.EditorPage(slot);
    const PageLayoutOutcome out =
        olvo::LayoutEditorPage(*this, session_.Device(slot).ModelCode, session_.Devices().GetInputCount(slot),
                               session_.Devices().GetOutputCount(slot), page, context_.view.EditorChannel(slot), lock);
    guiLocked_ = out.guiLocked;
    // The EQ edit lock is taken only on channel pages; on other pages eqEditLocked_ keeps its last
    // value.
    if (page >= 0 && page <= 11) {
        eqEditLocked_ = out.eqEditLocked;
    }
    // SetPageTab does not call this method, so a forced page cannot loop back here.
    if (out.forcedPage >= 0) {
        SetPageTab(slot, out.forcedPage);
    }
}

void FrmEditDevice::PlotClickTrakes(int index)
{
    const int ch = ShownChannel();
    // Only inputs have trace flags; an output page or a trace that does not
    // exist changes nothing.
    if (ch < 0 || ch > 3 || index < 0 || index > 4) {
        return;
    }
    host_.Parts().plot.ToggleTrace(editorDevice_, ch, index);
}

void FrmEditDevice::PlotClickView()
{
    const int slot = editorDevice_;
    if (!ValidSlot(slot)) {
        return;
    }
    {
        // The busy flag covers only the overview window; the curves are recomputed after it
        // returns, outside the guard.
        const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
        host_.Parts().surroundings.ShowOverview(slot);
    }
    context_.session.RecomputeChannelCurves(slot, context_.view.EditorChannel(slot));
}

void FrmEditDevice::BlockTitleClick(int channel)
{
    if (!ValidSlot(editorDevice_) || channel < 0 || channel > 11) {
        return;
    }
    if (channel < 4) {
        // Only these models have input pages behind their input blocks.
        const int model = session_.Device(editorDevice_).ModelCode;
        // Models 0 to 4 and 32 to 36 are the only ones whose input blocks open a page; output
        // blocks always do.
        if (!((model >= 0 && model <= 4) || (model >= 32 && model <= 36))) {
            return;
        }
    }
    SetPageTab(editorDevice_, channel);
    // Focus moves to the channel's focus box when one exists.
    if (TextFocus[At(channel)]) {
        TextFocus[At(channel)]->setFocus();
    }
}

void FrmEditDevice::WizardButtonClick()
{
    // Runs before the checks, so even a refused click drops the plot cursor.
    host_.Parts().plot.ResetPlotCursor();
    if (context_.shell.wizardLinked || !ValidSlot(editorDevice_)) {
        return;
    }
    const QString caption = GetLanguageText(QStringLiteral("StrAEQ"));
    // The button's cursor is saved so that WizardConnected, or a failed start below, can restore
    // it.
    wizardButtonCursor_ = UCButtonAEQ->cursor();
    UCButtonAEQ->setCursor(Qt::WaitCursor);
    setCursor(Qt::WaitCursor);
    UCButtonAEQ->eStatus(1, caption);
    const int slot = editorDevice_;
    if (host_.Parts().surroundings.StartWizard(slot)) {
        // Pressed until the wizard goes; its connect event restores the pointers.
        context_.shell.wizardDevice = static_cast<int16_t>(slot);
        context_.shell.wizardChannel = static_cast<int16_t>(context_.view.EditorChannel(slot));
        return;
    }
    UCButtonAEQ->eStatus(0, caption);
    UCButtonAEQ->setCursor(wizardButtonCursor_);
    unsetCursor();
}

void FrmEditDevice::ShowLatencySide(int side)
{
    for (int k = 0; k < 2; ++k) {
        // Any nonzero side chooses shape 1, and 0 chooses shape 0.
        const bool chosen = (side != 0 ? 1 : 0) == k;
        ShapeLatencySel[At(k)]->SetFill(chosen ? kLatencySideChosen : kLatencySideOther);
        ShapeLatencySel[At(k)]->SetBorder(chosen ? kLatencySideChosen : kLatencySideOtherBorder);
        LabelLatencySel[At(k)]->SetTextColour(chosen ? kLatencySideChosenText : kLightGrey);
    }
}

void FrmEditDevice::LatencySideClick(int side)
{
    if (!ValidSlot(editorDevice_) || (side != 0 && side != 1)) {
        return;
    }
    const int slot = editorDevice_;
    int16_t& shown = context_.shell.latencyViewSide[At(slot)];
    // Clicking the side already shown does nothing, so nothing is reinitialised.
    if (shown == side) {
        return;
    }
    shown = static_cast<int16_t>(side);
    ShowLatencySide(side);
    UCLatencyShow->Inizialize(static_cast<short>(side == 0 ? session_.Devices().GetInputCount(slot)
                                                           : session_.Devices().GetOutputCount(slot)),
                              static_cast<short>(side));
    host_.Latency().AlignLinkedLatency(slot);
    // Keeps the latency control aligned to the right edge of FrameParam[28] after its size
    // changes.
    SetLeft(UCLatencyShow, Width(FrameParam[28]) - Width(UCLatencyShow));
}

void FrmEditDevice::InputFirClick()
{
    const int slot = editorDevice_;
    const int channel = ShownChannel();
    if (channel >= 4) {
        // The output strip's load picture: an output's FIR is loaded in its own window.
        OutputFirEditClick();
        return;
    }
    if (!ValidSlot(slot) || channel < 0) {
        return;
    }
    {
        const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
        host_.Parts().surroundings.ShowInputFirWindow(slot, channel);
    }
    // Runs after ShowInputFirWindow returns, outside the busy guard.
    host_.FirWindowClosed(slot, channel);
}

void FrmEditDevice::OutputFirEditClick()
{
    const int slot = editorDevice_;
    const int channel = ShownChannel();
    if (!ValidSlot(slot) || channel < 4 || channel > 11) {
        return;
    }
    const QString edit = GetLanguageText(QStringLiteral("StrEDIT"));
    // The edit button shows pressed for as long as the window is open and is released after
    // FirWindowClosed.
    UCBtnFirEdit->eStatus(1, edit);
    {
        const BusyGuard busy = context_.session.Busy(BusyFlag::DialogBusy);
        host_.Parts().plot.ResetPlotCursor();
        host_.Parts().surroundings.ShowOutputFirWindow(slot, channel);
    }
    host_.FirWindowClosed(slot, channel);
    UCBtnFirEdit->eStatus(0, edit);
}

void FrmEditDevice::WizardConnected()
{
    UCButtonAEQ->setCursor(wizardButtonCursor_);
    unsetCursor();
}

void FrmEditDevice::WizardGone()
{
    UCButtonAEQ->eStatus(0, GetLanguageText(QStringLiteral("StrAEQ")));
}

void FrmEditDevice::DevLockTimerTick()
{
    if (context_.shell.wizardLinked || !ValidSlot(editorDevice_)) {
        return;
    }
    if (context_.shell.deviceUsageLocked[At(editorDevice_)] && session_.Device(editorDevice_).EditorOpen &&
        host_.Parts().access.DeviceReportsLocked(editorDevice_) && !lockPasswordShown_) {
        host_.Parts().access.ShowUnlockDialog(editorDevice_);
        lockPasswordShown_ = true;
    }
    TimerDevLockPwd->setInterval(1000);
}

void FrmEditDevice::SetEditorMeter(int index, double db)
{
    // Out-of-range indexes and empty meter entries are ignored.
    if (index >= 0 && index < static_cast<int>(UCMeterLev.size()) && UCMeterLev[At(index)]) {
        UCMeterLev[At(index)]->printMeter(static_cast<float>(db));
    }
}

void FrmEditDevice::SetEditorChannelLeds(int channel, LedPicture clip, LedPicture dynamics)
{
    // The channel is checked against ImageLedClip's size and then indexes both LED arrays.
    if (channel < 0 || channel >= static_cast<int>(ImageLedClip.size())) {
        return;
    }
    ImageLedClip[At(channel)]->SetPicture(frmImages::ImageClip(static_cast<int>(clip)));
    ImageLedLimCmp[At(channel)]->SetPicture(frmImages::ImageClip(static_cast<int>(dynamics)));
}

void FrmEditDevice::SetStripDynamicsLed(int index, LedPicture picture)
{
    if (index >= 0 && index < static_cast<int>(ImageLedLim.size()) && ImageLedLim[At(index)]) {
        ImageLedLim[At(index)]->SetPicture(frmImages::ImageClip(static_cast<int>(picture)));
    }
}

void FrmEditDevice::SetStripLeds(bool clip, bool limit)
{
    ShapeLedClip->SetFill(clip ? QColor(255, 0, 0) : QColor(64, 64, 64));
    ShapeLedLim->SetFill(limit ? QColor(255, 255, 0) : QColor(64, 64, 64));
}

void FrmEditDevice::SetReductionBar(int index, const ReductionBar& bar)
{
    EditorFrame* meter = ItemOf(LabelCmpMeter, index);
    SkinLabel* text = ItemOf(LabelActivity, index);
    // Nothing changes when either control is missing for this index.
    if (!meter || !text) {
        return;
    }
    // Position and height are set only for a visible bar; the value text is updated either way.
    if (bar.visible) {
        SetTop(meter, kReductionBarTopTwips);
        SetHeight(meter, bar.heightTwips);
        meter->raise();
    }
    meter->setVisible(bar.visible);
    text->SetCaption(FormatNumber(bar.valueDb));
}

void FrmEditDevice::closeEvent(QCloseEvent* event)
{
    // During a hand-over the mark is cleared for the hand-over device instead of the shown one.
    const int slot = state_.EditorHandOver ? state_.EditorHandOverDevice : editorDevice_;
    if (ValidSlot(slot)) {
        MarkEditorOf(slot, false, kNoHandle);
        host_.Parts().surroundings.TileEditorClosed(slot);
    }
    TimerDevLockPwd->stop();
    // Unregisters the language relabel, so a later language change does not rebuild this window.
    relabel_.Reset();
    // Before the form goes: the plot may sit in its plot frame.
    host_.Parts().surroundings.SetMeterSurface(nullptr);
    host_.Parts().plot.UnloadPlot();
    // Tells the destructor that the plot and meter surface were already released.
    closed_ = true;
    event->accept();
    // Emitted last, after every release, with the slot whose mark was cleared.
    emit Closed(slot);
}

} // namespace olvo
