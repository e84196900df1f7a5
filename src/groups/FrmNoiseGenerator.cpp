/*
 * The signal generator window of one device: Build makes four framed panels (enable button, mode
 * combo with channel buttons, type buttons, level fader with meter), and Refresh fills them from
 * the bytes GeneratorControl reports for its current device. Each click is forwarded to control_,
 * which changes the device; the window redraws when session signals show generator bytes that
 * differ from shown_, the copy kept by the last redraw. Build must run before any redraw, since
 * the redraws only write into widgets it made. Closing emits Closed and leaves what follows to the
 * receiver.
 */
#include "groups/FrmNoiseGenerator.h"

#include "common/ChannelLabels.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/BarMeter.h"
#include "controls/Buttons.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupWidgets.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

namespace olvo {

namespace {

const QColor kBack(20, 20, 20);
const QColor kFrameBack(28, 28, 32);
const QColor kFrameBorder(62, 62, 66);
const QColor kTitle(250, 160, 28);
const QColor kCaption(192, 192, 192);
const QColor kClipOn(255, 0, 0);
const QColor kClipOff(64, 64, 64);

// Design places (twips).
constexpr int kEnableFrame[] = {120, 120, 1200, 1380};
// Each place is left, top, width, height in twips as PlaceTwips takes them; the mode and level
// frames also fix the window size at the end of Build.
constexpr int kModeFrame[] = {1440, 120, 4140, 1380};
constexpr int kTypeFrame[] = {120, 1620, 2160, 3240};
constexpr int kLevelFrame[] = {2400, 1620, 3180, 3240};
constexpr int kChannelRowTop = 1020;
constexpr int kComboLeft = 120;
constexpr int kComboTop = 330;
constexpr int kComboWidth = 2655;
constexpr int kComboHeight = 345;
constexpr int kChannelWidth = 345;
constexpr int kChannelHeight = 285;

// Out-of-range indices give an empty caption, so a short name table shows blanks instead of
// failing.
QString Entry(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// Takes only the first character of the channel's label.
QString Letter(int channel)
{
    return QString::fromLatin1(kChannelLabels.at(static_cast<size_t>(channel)).data(), 1);
}

QWidget* Frame(QWidget* parent, const int* place)
{
    auto* frame = new ShapeBox(parent);
    frame->SetFill(kFrameBack);
    frame->SetBorder(kFrameBorder);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    PlaceTwips(frame, place[0], place[1], place[2], place[3]);
    return frame;
}

SkinLabel* Label(QWidget* parent, const QColor& colour, int left, int top, int width, bool bold = false)
{
    SkinLabel* label = TextLabel(parent, colour, left, top, width);
    label->SetBold(bold);
    return label;
}

// Made with no caption; eStatus later sets both the caption and the on/off state.
UCButton* Button(QWidget* parent, int fontSize, int left, int top, int width, int height)
{
    auto* b = new UCButton(parent);
    b->Initialize(QString(), static_cast<short>(fontSize), QString(), 0, kBack, kCaption, true, height, width);
    PlaceTwips(b, left, top, width, height);
    return b;
}

} // namespace

// USB shows fixed text, RS485 shows the address field as it is, LAN prefixes it with "IP:"; any
// other link value gives an empty string.
QString DeviceLinkText(const DeviceRecord& device)
{
    switch (device.Link) {
    case LinkType::Usb: return QStringLiteral("USB");
    case LinkType::Rs485: return QString::fromStdString(device.IpAddress);
    case LinkType::Lan: return QStringLiteral("IP:") + QString::fromStdString(device.IpAddress);
    }
    return QString();
}

FrmNoiseGenerator::FrmNoiseGenerator(const GeneratorWindowSetup& setup, QWidget* parent)
    : QWidget(parent, Qt::Tool), setup_(setup), control_(*setup.control), session_(*setup.session)
{
    Build();
    Refresh();

    const DeviceSession* session = &session_;
    // Redraws only when the device is the one this control serves and its stored generator bytes
    // differ from what was last shown, so repeated polls with unchanged bytes cost nothing.
    const auto follow = [this](int slot) {
        // Whoever changed the device's generator bytes: shown at once.
        if (control_.Serves(slot) && ReadGeneratorBytes(session_.Settings(slot)) != shown_) {
            ShowGeneratorSettings();
        }
    };
    // The extra signal arguments are dropped; only the slot matters to follow.
    connect(session, &DeviceSession::SettingsFieldChanged, this, [follow](int slot, int, int, int) { follow(slot); });
    connect(session, &DeviceSession::ImageReplaced, this, [follow](int slot, int, int) { follow(slot); });
    connect(session, &DeviceSession::StatusPollDone, this, follow);
    // A change to slot 0 leaves the window showing the previous device.
    connect(&control_, &GeneratorControl::DeviceChanged, this, [this](int slot) {
        if (slot != 0) {
            Refresh();
        }
    });
}

FrmNoiseGenerator::~FrmNoiseGenerator() = default;

void FrmNoiseGenerator::Build()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    setPalette(pal);
    setAutoFillBackground(true);

    framePar_[0] = Frame(this, kEnableFrame);
    framePar_[1] = Frame(this, kModeFrame);
    framePar_[2] = Frame(this, kTypeFrame);
    framePar_[3] = Frame(this, kLevelFrame);

    titles_[0] = Label(framePar_[0], kTitle, 90, 60, 1000, true);
    enable_ = Button(framePar_[0], 8, 180, 420, 795, 285);
    modeTitle_ = Label(framePar_[1], kTitle, 90, 60, 2700, true);
    mode_ = new UCCombo(framePar_[1]);
    mode_->Initialize(QString(), 8, QString(), kBack, kCaption, true, kComboHeight, kComboWidth);
    PlaceTwips(mode_, kComboLeft, kComboTop, kComboWidth, kComboHeight);
    titles_[1] = Label(framePar_[1], kTitle, 90, kComboTop + kComboHeight + 90, 2700, true);
    // All eight are created at x = 0; LayoutChannelButtons places and hides them per device.
    for (int i = 0; i < 8; ++i) {
        channels_[static_cast<size_t>(i)] = Button(framePar_[1], 8, 0, kChannelRowTop, kChannelWidth, kChannelHeight);
    }
    titles_[2] = Label(framePar_[2], kTitle, 90, 60, 1900, true);
    for (int j = 0; j < kGeneratorTypes; ++j) {
        // Stacked 435 twips apart: type 2 sits at top 420 + 870 = 1290.
        types_[static_cast<size_t>(j)] = Button(framePar_[2], 8, 240, 420 + 435 * j, 1665, 315);
    }
    levelTitle_ = Label(framePar_[3], kTitle, 90, 60, 1500, true);
    level_ = new UCSliderGain(framePar_[3]);
    level_->move(TwipsToPixels(210), TwipsToPixels(360));
    // The fader spans 0..kGeneratorLevels; the text shows the level in dBu, not the raw code.
    level_->Inizialize(FaderSetup{.max = kGeneratorLevels, .value = 0, .enabled = true, .fontSize = 8,
                                  .text = QStringLiteral("-30")});
    levelLabel_ = Label(framePar_[3], kCaption, 90, 2940, 900);
    levelLabel_->SetAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label(framePar_[3], kCaption, 1005, 2940, 600)->SetCaption(QStringLiteral("[dBu]"));

    auto* frameMeter = new QWidget(framePar_[3]);
    PlaceTwips(frameMeter, 1740, 300, 1320, 2880);
    meter_ = new UCBarMeterHCtrl(frameMeter);
    PlaceTwips(meter_, 90, 300, 120, 2460);
    // Starts at the bottom of its scale until SetMeter draws a real level.
    meter_->printMeter(-60);
    clip_ = new ShapeBox(frameMeter);
    clip_->SetFill(kClipOff);
    clip_->SetBorder(QColor(60, 60, 60));
    PlaceTwips(clip_, 45, 45, 210, 135);
    Label(frameMeter, kCaption, 330, 15, 600)->SetCaption(QStringLiteral("Clip"));
    const char* scale[] = {"20dBu", "10dBu", "0dBu", "-10dBu", "-20dBu", "-30dBu"};
    for (int k = 0; k < 6; ++k) {
        // 2460 * k / 5 is 492k, so the six labels spread evenly over the meter's 2460-twip height:
        // k = 5 lands at 225 + 2460 = 2685.
        Label(frameMeter, kCaption, 330, 225 + 2460 * k / 5, 900)->SetCaption(QString::fromLatin1(scale[k]));
    }

    connect(enable_, &ButtonBase::Click, this, &FrmNoiseGenerator::EnableClick);
    connect(mode_, &ComboBase::Click, this, &FrmNoiseGenerator::ModeClick);
    for (int i = 0; i < 8; ++i) {
        connect(channels_[static_cast<size_t>(i)], &ButtonBase::Click, this, [this, i] { ChannelClick(i); });
    }
    for (int j = 0; j < kGeneratorTypes; ++j) {
        connect(types_[static_cast<size_t>(j)], &ButtonBase::Click, this, [this, j] { TypeClick(j); });
    }
    connect(level_, &ValueBoxFader::SliderValueChanged, this, [this](short v) { LevelMoved(v); });
    connect(level_, &ValueBoxFader::TextKeyPress, this, &FrmNoiseGenerator::LevelTyped);
    // Width 1440 + 4140 + 150 = 5730 twips, height 1620 + 3240 + 510 = 5370 twips.
    setFixedSize(TwipsToPixels(kModeFrame[0] + kModeFrame[2] + 150),
                 TwipsToPixels(kLevelFrame[1] + kLevelFrame[3] + 510));
}

// Leaves every widget untouched when the slot is outside 1..kMaxDevices or the model code is
// outside 0..36.
void FrmNoiseGenerator::Refresh()
{
    const int slot = control_.Device();
    if (slot < 1 || slot > kMaxDevices) {
        return;
    }
    const int model = session_.Device(slot).ModelCode;
    if (model < 0 || model > 36) {
        return;
    }
    ShowGeneratorChoices();
    ShowGeneratorSettings();
}

void FrmNoiseGenerator::LayoutChannelButtons()
{
    const int n = session_.Devices().GetInputCount(control_.Device());
    for (int k = 0; k < 8; ++k) {
        // Buttons past the device's input count are hidden rather than destroyed, so a later
        // device with more inputs reuses them.
        channels_[static_cast<size_t>(k)]->setVisible(k < n);
    }
    // The buttons end at the mode box's right edge, the last input rightmost.
    int x = kComboLeft + kComboWidth + 60;
    for (int i = n - 1; i >= 0; --i) {
        x -= kChannelWidth + 60;
        PlaceTwips(channels_[static_cast<size_t>(i)], x, kChannelRowTop, kChannelWidth, kChannelHeight);
    }
}

void FrmNoiseGenerator::ShowGeneratorChoices()
{
    LayoutChannelButtons();
    for (int j = 0; j < kGeneratorTypes; ++j) {
        // Types past the offered count are hidden here; ShowGeneratorSettings shows one again if
        // the device is set to it.
        types_[static_cast<size_t>(j)]->setVisible(j < kGeneratorOfferedTypes);
    }
}

void FrmNoiseGenerator::ShowGeneratorSettings()
{
    const int slot = control_.Device();
    if (slot < 1 || slot > kMaxDevices) {
        return;
    }
    const LanguageNameTables& names = *setup_.names;
    const GeneratorBytes b = control_.Bytes();
    // Recorded before drawing, so follow compares later session bytes against this exact state.
    shown_ = b;
    titles_[0]->SetCaption(Entry(names.generatorLabels, 0));
    modeTitle_->SetCaption(Entry(names.generatorLabels, 1));
    titles_[1]->SetCaption(Entry(names.generatorLabels, 2));
    titles_[2]->SetCaption(Entry(names.generatorLabels, 3));
    levelTitle_->SetCaption(Entry(names.generatorLabels, 4));
    levelLabel_->SetCaption(Entry(names.generatorLabels, 6));
    const DeviceRecord& device = session_.Device(slot);
    setWindowTitle(KeyText("StrSIGNALGENERATOR") + QStringLiteral(": ") + QString::fromStdString(device.Name) +
                   QStringLiteral(" - ") + DeviceLinkText(device));
    // Only a byte of exactly 1 counts as on; any other value shows off.
    enable_->eStatus(static_cast<short>(b.enable == 1 ? 1 : 0), Entry(names.offOnNames, b.enable == 1 ? 1 : 0));
    // The device's own mode and type are shown as they are; the image keeps
    // them until the user chooses another (the next change sends them back).
    mode_->cCaption(Entry(names.generatorPointNames, b.mode));
    const int n = session_.Devices().GetInputCount(slot);
    for (int i = 0; i < n; ++i) {
        // Each input's button state is bit i of the mask byte.
        channels_[static_cast<size_t>(i)]->eStatus(static_cast<short>(GetBit(i, b.mask)), Letter(i));
    }
    for (int j = 0; j < kGeneratorTypes; ++j) {
        types_[static_cast<size_t>(j)]->eStatus(static_cast<short>(j == b.type ? 1 : 0), Entry(names.generatorTypeNames, j));
        types_[static_cast<size_t>(j)]->setVisible(j < kGeneratorOfferedTypes || j == b.type);
    }
    // The fader position is capped at kGeneratorLevels, but the text uses the uncapped level minus
    // kGeneratorLevelOffset.
    level_->Value(static_cast<short>(std::min<int>(b.level, kGeneratorLevels)), FormatNumber(b.level - kGeneratorLevelOffset));
}

void FrmNoiseGenerator::SetMeter(double db, bool clip)
{
    meter_->printMeter(static_cast<float>(db));
    // The clip light is only on while the latest call says clip; each call repaints it.
    clip_->SetFill(clip ? kClipOn : kClipOff);
}

void FrmNoiseGenerator::EnableClick() { control_.ToggleEnable(); }

// Reuses a shared menu: every action but the first is hidden, the first gets mode 0's name and is
// checked when mode is 0, then 10 is written to the shared owner field before the menu pops up
// below the combo. With no menu it does nothing.
void FrmNoiseGenerator::ModeClick()
{
    QMenu* menu = setup_.genericMenu();
    if (menu == nullptr) {
        return;
    }
    const QList<QAction*> items = menu->actions();
    for (int k = 0; k < items.size(); ++k) {
        items[k]->setVisible(k == 0);
        if (k == 0) {
            items[k]->setText(Entry(setup_.names->generatorPointNames, 0));
            items[k]->setCheckable(true);
            items[k]->setChecked(control_.Bytes().mode == 0);
        }
    }
    if (setup_.menuOwner != nullptr) {
        *setup_.menuOwner = 10;
    }
    menu->popup(mode_->mapToGlobal(QPoint(0, mode_->height())));
}

// The remaining handlers only forward to control_; the redraw follows from the session signals
// wired in the constructor.
void FrmNoiseGenerator::GenModeItemSelected(int index) { control_.SelectMode(index); }
void FrmNoiseGenerator::ChannelClick(int input) { control_.ToggleChannel(input); }
void FrmNoiseGenerator::TypeClick(int type) { control_.SelectType(type); }
void FrmNoiseGenerator::LevelMoved(int code) { control_.SetLevelCode(code); }

// A rejected text gets a warning, then a redraw from the control's bytes puts the fader text back
// to the current level.
void FrmNoiseGenerator::LevelTyped(const QString& text)
{
    if (!control_.SetLevelText(text)) {
        ShowMessage(KeyText("StrWrongValue"), KeyText("StrNOISEGENERATOR"), MessageIcon::Exclamation);
        ShowGeneratorSettings();
    }
}

void FrmNoiseGenerator::closeEvent(QCloseEvent* event)
{
    // Closing is always accepted; Closed is emitted after acceptance, whether the user or the
    // program closed the window.
    event->accept();
    emit Closed();
}

} // namespace olvo
