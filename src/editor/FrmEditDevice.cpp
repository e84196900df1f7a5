#include "editor/FrmEditDevice.h"

#include "controls/Buttons.h"
#include "controls/ChannelBlocks.h"
#include "controls/LatencyLink.h"
#include "controls/SkinCommon.h"
#include "device/ParameterRecord.h"
#include "editor/EditorValues.h"
#include "editor/StripBlocks.h"
#include "shell/ProcessorContext.h"

#include <QCloseEvent>

namespace olvo {

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

const QColor kLockOrange{255, 128, 0};
const QColor kLightGrey{192, 192, 192};

bool ValidSlot(int slot) { return slot >= 0 && slot < kDeviceSlots; }

// What the device record keeps as the editor's window: any value but 255.
constexpr int32_t WindowHandle() { return 1; }

} // namespace

EditorState::EditorState()
{
    EditorPage.fill(kRoutingPage);
    for (auto& input : TraceShown) {
        for (int trace = 0; trace < 5; ++trace) {
            input[At(trace)][0].fill(trace == 3 ? 1 : 0);
        }
    }
}

FrmEditDevice::FrmEditDevice(ProcessorContext& context, EditorState& state, EditorHooks& hooks, QWidget* parent)
    : QWidget(parent), context_(context), state_(state), hooks_(hooks)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildEditorForm(*this, this);
    ConnectControls();
}

FrmEditDevice::~FrmEditDevice() = default;

void FrmEditDevice::ConnectControls()
{
    for (int k = 0; k < 14; ++k) {
        connect(UCBtnPage[At(k)], &ButtonBase::Click, this, [this, k] {
            if (ValidSlot(editorDevice_)) {
                SetPageTab(editorDevice_, k);
            }
        });
    }
    for (int k = 0; k < 2; ++k) {
        connect(UCBtnOpenInpEQ[At(k)], &ButtonBase::Click, this, [this, k] {
            const int ch = ShownChannel();
            if (ch >= 0 && ch < 4) {
                context_.images.Work(editorDevice_).InputEqWords[At(ch)] = static_cast<int16_t>(k == 0 ? 1 : 0);
                SetPageChannel(editorDevice_, ch);
            }
        });
    }
    connect(TimerDevLockPwd, &QTimer::timeout, this, &FrmEditDevice::DevLockTick);
}

int FrmEditDevice::ShownChannel() const
{
    if (!ValidSlot(editorDevice_)) {
        return -1;
    }
    const int page = state_.EditorPage[At(editorDevice_)];
    return page >= 0 && page <= 11 ? page : -1;
}

void FrmEditDevice::FormLoad()
{
    editorDevice_ = state_.RequestedEditorDevice;
    if (ValidSlot(editorDevice_)) {
        context_.devices[editorDevice_].EditorWindow = WindowHandle();
    }
    SetUpEditorControls(*this, texts_, context_.language.names);
    CreateFocusBoxes(*this);
    int slot = state_.RequestedEditorDevice;
    InitGUI(slot);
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
    SetHeight(this, 10620);
    SetWidth(this, Width(Shape3));
    setFixedSize(size());
    // A language change rebuilds the window for its device.
    relabel_ = context_.language.windows.Register(RelabelRankForSlot(editorDevice_, true), [this] {
        int slot = editorDevice_;
        InitGUI(slot);
    });
}

void FrmEditDevice::InitGUI(int& slot)
{
    editorDevice_ = slot;
    if (!ValidSlot(slot)) {
        return;
    }
    DeviceRecord& device = context_.devices[slot];
    device.EditorWindow = WindowHandle();
    for (int i = 0; i < 4; ++i) {
        UCBlockInp[At(i)]->Initialize(QStringLiteral("M"), 0, ChannelColour(i),
                                      QStringLiteral("CH-") + QString(QChar('A' + i)), 0);
        UCBlockInp[At(i)]->ShowHideAppDsp(false);
    }
    const int side = context_.shell.latencyViewSide[At(slot)];
    auto latency = [this, slot, side] {
        UCLatencyShow->Inizialize(static_cast<short>(side == 0 ? context_.devices.GetInputCount(slot)
                                                              : context_.devices.GetOutputCount(slot)),
                                  static_cast<short>(side));
    };
    latency();
    RefreshEditorLayout(*this, state_.anchors, slot, device.ModelCode, context_.devices.GetInputCount(slot),
                        context_.devices.GetOutputCount(slot));
    refreshLanguageFrm(slot);
    LabelOutLatency[0]->SetCaption(GetLanguageText(QStringLiteral("StrLATENCY")));
    LabelOutLatency[1]->SetCaption(GetLanguageText(QStringLiteral("StrLINK")));
    LabelLatencySel[0]->SetCaption(GetLanguageText(QStringLiteral("StrINP")));
    LabelLatencySel[1]->SetCaption(GetLanguageText(QStringLiteral("StrOUT")));
    latency();

    const bool suspended = context_.links.SuspendDeviceSend;
    context_.links.SuspendDeviceSend = true;
    device.EditorOpen = true;
    ApplyDeviceState(slot);
    context_.links.SuspendDeviceSend = suspended;

    SetPageTab(slot, state_.EditorPage[At(slot)]);

    const DeviceSettings& settings = context_.images.Settings(slot);
    const bool panelLocked = settings[57] == 1;
    LblBtn[15]->SetTextColour(panelLocked ? kLockOrange : kLightGrey);
    ImageBtn[15]->setToolTip(GetLanguageText(panelLocked ? QStringLiteral("StrunLockPanel") : QStringLiteral("StrLockPanel")));
    const bool admin = context_.images.Work(slot).AdminFlag != 0;
    LblBtn[5]->SetTextColour(admin ? kLockOrange : kLightGrey);
    LblBtn[5]->SetCaption(GetLanguageText(admin ? QStringLiteral("StrLogoutlc") : QStringLiteral("StrLoginlc")));
    ImageBtn[5]->setToolTip(GetLanguageText(admin ? QStringLiteral("StrAdminLogout") : QStringLiteral("StrLoginasAdmin")));
    const bool guiLocked = settings[kGuiLockSettingsByte] == 1;
    LblBtn[4]->SetTextColour(guiLocked ? kLockOrange : kLightGrey);
    ImageBtn[4]->setToolTip(GetLanguageText(guiLocked ? QStringLiteral("StrUnLockGUI") : QStringLiteral("StrLockGUI")));
    ImageBtn[8]->hide();
    LblBtn[8]->hide();
    LayoutEditorPage(slot);
    ShowTitle(slot);
    TimerDevLockPwd->start(1000);
    lockPasswordShown_ = false;
}

void FrmEditDevice::ShowTitle(int slot)
{
    const DeviceRecord& device = context_.devices[slot];
    QString link;
    switch (device.Link) {
    case LinkType::Usb:
        link = QStringLiteral("USB");
        break;
    case LinkType::Rs485:
        link = QString::fromStdString(device.IpAddress);
        break;
    case LinkType::Lan:
        link = QStringLiteral("IP:") + QString::fromStdString(device.IpAddress);
        break;
    }
    const ParameterRecord& params = context_.images.Parameters(slot);
    QByteArray name;
    for (int k = 0; k < param::ProgramName.cols; ++k) {
        name.append(static_cast<char>(params.Elem(param::ProgramName, k)));
    }
    const int program = (context_.images.Settings(slot)[39] & 127) + 1;
    const QString programText = QStringLiteral(" - P") + QString::number(program) + QStringLiteral(": ") +
                                QString::fromLatin1(name).trimmed();
    setWindowTitle(QString::fromStdString(device.Name) + QStringLiteral(" - ") + link + programText);
}

void FrmEditDevice::refreshLanguageFrm(int slot)
{
    if (!ValidSlot(slot)) {
        return;
    }
    RelabelInputs in;
    in.online = context_.devices[slot].Active;
    in.delayUnit = context_.images.Work(slot).DelayUnitWord;
    in.programOptionByte = context_.images.Parameters(slot)[param::ProgramOptionByte.record];
    RefreshLanguageFrm(*this, texts_, context_.language.names, in);
}

void FrmEditDevice::ApplyDeviceState(int slot)
{
    const ValueSources src{context_.images.Parameters(slot), context_.language.names, state_.anchors, slot,
                           context_.devices.GetInputCount(slot), context_.devices.GetOutputCount(slot),
                           context_.images.Work(slot).DelayUnitWord};
    ShowDeviceValues(*this, src);
}

void FrmEditDevice::SetPageTab(int slot, int page)
{
    if (!ValidSlot(slot)) {
        return;
    }
    state_.EditorPage[At(slot)] = static_cast<int16_t>(page);
    for (int k = 0; k < 14; ++k) {
        UCBtnPage[At(k)]->eStatus(static_cast<short>(k == page ? 1 : 0), UCBtnPage[At(k)]->MyCaption());
    }
    const EditorLockState lock = ReadLockState(context_.images, context_.passwords, slot);
    const int model = context_.devices[slot].ModelCode;
    const int inputs = context_.devices.GetInputCount(slot);
    const int outputs = context_.devices.GetOutputCount(slot);
    if (page >= 0 && page <= 11) {
        context_.devices.EditorChannel(slot) = static_cast<int16_t>(page);
        const ValueSources src{context_.images.Parameters(slot), context_.language.names, state_.anchors, slot,
                               inputs, outputs, context_.images.Work(slot).DelayUnitWord};
        ShowChannelValues(*this, src, page);
        hooks_.channelShown(slot, page);
        if (page < 4) {
            RefreshStripBlocks(*this, context_.images.Parameters(slot), page, context_.language.names.offOnNames);
        }
        eqEditLocked_ = ApplyChannelPageLocks(*this, page, lock);
        RefreshOutputPageExtras(*this, page, lock);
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
}

void FrmEditDevice::SetPageChannel(int slot, int channel)
{
    if (channel >= 0 && channel < 4) {
        FramePageInOut[2]->hide();
        const EditorLockState lock = ReadLockState(context_.images, context_.passwords, slot);
        if (lock.Blocked(lockbit::kInputEqualizer)) {
            FramePageInOut[1]->hide();
            FramePageInOut[0]->show();
        } else {
            const int16_t open = context_.images.Work(slot).InputEqWords[At(channel)];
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
    const EditorLockState lock = ReadLockState(context_.images, context_.passwords, slot);
    const int page = state_.EditorPage[At(slot)];
    const PageLayoutOutcome out =
        olvo::LayoutEditorPage(*this, context_.devices[slot].ModelCode, context_.devices.GetInputCount(slot),
                               context_.devices.GetOutputCount(slot), page, context_.devices.EditorChannel(slot), lock);
    guiLocked_ = out.guiLocked;
    if (page >= 0 && page <= 11) {
        eqEditLocked_ = out.eqEditLocked;
    }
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
    int16_t& flag = state_.TraceShown[At(ch)][At(index)][0][At(editorDevice_)];
    flag = static_cast<int16_t>(1 - flag);
}

void FrmEditDevice::DevLockTick()
{
    if (context_.shell.wizardLinked || !ValidSlot(editorDevice_)) {
        return;
    }
    if (context_.shell.deviceUsageLocked[At(editorDevice_)] && context_.devices[editorDevice_].EditorOpen &&
        hooks_.deviceReportsLocked(editorDevice_) && !lockPasswordShown_) {
        hooks_.showDeviceLockPassword(editorDevice_);
        lockPasswordShown_ = true;
    }
    TimerDevLockPwd->setInterval(1000);
}

void FrmEditDevice::closeEvent(QCloseEvent* event)
{
    const int slot = state_.EditorHandOver ? state_.EditorHandOverDevice : editorDevice_;
    if (ValidSlot(slot)) {
        context_.devices[slot].EditorOpen = false;
        context_.devices[slot].EditorWindow = kNoHandle;
        hooks_.tileEditorClosed(slot);
    }
    TimerDevLockPwd->stop();
    relabel_.Reset();
    event->accept();
    emit Closed(slot);
}

} // namespace olvo
