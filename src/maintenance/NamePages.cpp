/*
 * These are the LABELS, RECALL MODE, OUTPUT and GROUP RESET settings pages. Each page copies its
 * values out of the session's settings or parameter image in Load and keeps the loaded copy next
 * to the edited one. HasEdits compares the edits with that copy, while Changed compares them with
 * the image itself. Apply sends the edited values and Cancel reloads the page. LabelsPage also
 * records, in Changed, which outputs were renamed; Apply then uses that record to mark those
 * outputs' labels.
 */
#include "maintenance/NamePages.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "device/FieldLayout.h"
#include "device/ParameterRecord.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupOperations.h"
#include "maintenance/SettingsWidgets.h"
#include "session/DeviceSession.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace olvo {

using namespace settings_look;

namespace {

// Field widths in bytes: the device name has 16 and each channel name has 6.
constexpr int kDeviceNameLength = 16;
constexpr int kChannelNameLength = 6;
// Bit 1 of an output's OutputLabels cell 0. Apply sets it for each renamed output.
constexpr uint8_t kOutputChangedBit = 0x02;

// Returns true for an empty text.
bool AllAscii(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() > 127) {
            return false;
        }
    }
    return true;
}

// Only space characters are stripped, not tabs or other whitespace. For example, "  Bass " becomes
// "Bass ".
QString LeftTrimmed(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    return text.mid(i);
}

QString Trimmed(const QString& text)
{
    QString t = LeftTrimmed(text);
    while (t.endsWith(QLatin1Char(' '))) {
        t.chop(1);
    }
    return t;
}

// The filter is parented to its box, so it is destroyed together with the box.
class NameFilter : public QObject {
public:
    explicit NameFilter(QLineEdit* box) : QObject(box), box_(box)
    {
        // This catches pasted or set text. Only the first character is tested, so "ab" followed by
        // a non-ASCII character stays in the box.
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty() && text.at(0).unicode() > 127) {
                box_->clear();
            }
        });
    }

protected:
    // For a key whose text holds any character above 127, the filter clears the box and consumes
    // the event, so that key never reaches the box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == box_ && event->type() == QEvent::KeyPress) {
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            if (!typed.isEmpty() && !AllAscii(typed)) {
                box_->clear();
                return true;
            }
        }
        return false;
    }

private:
    QLineEdit* box_;
};

// The names of channels first..first+count-1 of a field, six bytes each.
std::vector<uint8_t> NameBytes(const std::array<QLineEdit*, 12>& boxes, int first, int count)
{
    // For example, first 4 and count 8 give 48 bytes: outputs 4..11 in order, each one trimmed and
    // fitted to 6 bytes.
    std::vector<uint8_t> bytes;
    for (int c = first; c < first + count; ++c) {
        const std::vector<uint8_t> name =
            TextToFieldBytes(Trimmed(boxes[static_cast<size_t>(c)]->text()), kChannelNameLength);
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

QString ChannelName(const DeviceSession& session, int slot, int channel)
{
    // Channels below kFirstOutputChannel are read from InputNames. The others are read from
    // OutputNames at row channel minus that index, so with outputs starting at 4, channel 5 reads
    // row 1.
    const bool input = channel < kFirstOutputChannel;
    const ParamField& field = input ? param::InputNames : param::OutputNames;
    const int row = input ? channel : channel - kFirstOutputChannel;
    uint8_t bytes[kChannelNameLength];
    for (int k = 0; k < kChannelNameLength; ++k) {
        bytes[k] = session.Parameters(slot).Cell(field, row, k);
    }
    return TrimmedText(bytes, kChannelNameLength);
}

} // namespace

// The filter is created once per box and owned by it.
void InstallNameFilter(QLineEdit* box) { box->installEventFilter(new NameFilter(box)); }

// ---- LABELS ----

LabelsPage::LabelsPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrLABELS");
    MakeCaption(frame, kTitle, 240, 540, 2400, 240, true)->SetCaption(Text("StrDEVICENAME"));
    name_ = MakeTextBox(frame, kDeviceNameLength, false, 2640, 510, 3000);
    InstallNameFilter(name_);

    MakeCaption(frame, kTitle, 240, 1080, 2400, 240, true)->SetCaption(Text("StrINPUTSNAME"));
    MakeCaption(frame, kTitle, 3000, 1080, 2600, 240, true)->SetCaption(Text("StrOUTPUTSNAME"));
    // The 12 rows are laid out in two columns. Inputs start at x 240 and outputs at x 3000, and
    // each column restarts at y 1440 with 420 twips per line. For example, channel 5 sits at
    // (3000, 1860).
    for (int c = 0; c < kMaxChannels; ++c) {
        const bool input = c < kFirstOutputChannel;
        const int line = input ? c : c - kFirstOutputChannel;
        auto* row = new QWidget(frame);
        PlaceTwips(row, input ? 240 : 3000, 1440 + 420 * line, 2400, 360);
        SkinLabel* letter = MakeCaption(row, kCaption, 0, 30, 450, 300, true, Qt::AlignCenter);
        letter->SetCaption(QString::fromLatin1(kChannelLabels[static_cast<size_t>(c)].data(),
                                               static_cast<qsizetype>(kChannelLabels[static_cast<size_t>(c)].size())));
        // The six-character limit matches kChannelNameLength, the size of the stored field.
        QLineEdit* box = MakeTextBox(row, kChannelNameLength, false, 540, 30, 1500);
        InstallNameFilter(box);
        channels_[static_cast<size_t>(c)] = box;
        rows_[static_cast<size_t>(c)] = row;
    }
    context.placePair(kLabelsPage, frame, kPairLeft, kPairTop);
}

// A channel is shown only when its number lies within the device's input count, or within its
// output count after subtracting kFirstOutputChannel. Rows outside that are hidden, and Validate,
// HasEdits, Changed and Apply skip them.
bool LabelsPage::Shown(int channel) const
{
    return channel < kFirstOutputChannel ? channel < Context().inputCount
                                         : channel - kFirstOutputChannel < Context().outputCount;
}

bool LabelsPage::ShowsParameterField(int field) const
{
    return field == ParamFieldId(param::InputNames) || field == ParamFieldId(param::OutputNames);
}

void LabelsPage::Load()
{
    const DeviceSettings& s = Session().Settings(Slot());
    // The name is cut from the settings image at DeviceName's offset, 16 bytes long, then trimmed.
    loadedName_ = TrimmedText(&s.bytes[static_cast<size_t>(SettingsOffset(SettingsFieldId::DeviceName))],
                              kDeviceNameLength);
    name_->setText(loadedName_);
    for (int c = 0; c < kMaxChannels; ++c) {
        rows_[static_cast<size_t>(c)]->setVisible(Shown(c));
        // A hidden channel is loaded as empty text, so its box shows nothing.
        loaded_[static_cast<size_t>(c)] = Shown(c) ? ChannelName(Session(), Slot(), c) : QString();
        channels_[static_cast<size_t>(c)]->setText(loaded_[static_cast<size_t>(c)]);
    }
    // The renamed-output flags start clear after each load and are set only by Changed.
    outputChanged_.fill(false);
}

// Compares the edits with the copy taken at Load. Changed, unlike this, also fills outputChanged_.
bool LabelsPage::HasEdits() const
{
    bool edited = Trimmed(name_->text()) != loadedName_;
    for (int c = 0; c < kMaxChannels; ++c) {
        edited = edited || (Shown(c) && Trimmed(channels_[static_cast<size_t>(c)]->text()) != loaded_[static_cast<size_t>(c)]);
    }
    return edited;
}

// Apply reads outputChanged_ as the last call here left it.
bool LabelsPage::Changed(int)
{
    bool changed = Trimmed(name_->text()) != loadedName_;
    for (int c = 0; c < kMaxChannels; ++c) {
        const bool differs = Shown(c) && Trimmed(channels_[static_cast<size_t>(c)]->text()) != loaded_[static_cast<size_t>(c)];
        // Only outputs get a flag. A hidden output gets false because differs is then false.
        if (c >= kFirstOutputChannel) {
            outputChanged_[static_cast<size_t>(c - kFirstOutputChannel)] = differs;
        }
        changed = changed || differs;
    }
    return changed;
}

bool LabelsPage::Validate(const QLineEdit* box) const
{
    // Only leading spaces are stripped before the test, so a box of only spaces counts as empty.
    const QString text = LeftTrimmed(box->text());
    if (text.isEmpty()) {
        SettingsMessage(QStringLiteral("Please input a name"), "StrCantAPPLY");
        return false;
    }
    // A pasted text can start with ASCII and still contain other characters, because the filter
    // tests only the first character.
    if (!AllAscii(text)) {
        SettingsMessage(QStringLiteral("Some symbols are not admitted"), "StrCantAPPLY");
        return false;
    }
    return true;
}

// Nothing is sent unless the device name and every shown channel pass Validate. The first box that
// fails shows its message and stops the whole apply.
void LabelsPage::Apply(int)
{
    if (!Validate(name_)) {
        return;
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        if (Shown(c) && !Validate(channels_[static_cast<size_t>(c)])) {
            return;
        }
    }
    const int slot = Slot();
    DeviceSession& session = Session();
    // The record first: the tile, the group windows and the editor's title
    // all name the device from it when the settings signal arrives.
    const QString name = Trimmed(name_->text());
    // The record is stored before the settings write, so it keeps the new name even if the write
    // is not sent.
    DeviceRecord record = session.Device(slot);
    record.Name = name.toStdString();
    session.SetDeviceRecord(slot, record);
    // The trimmed name is fitted to 16 bytes.
    const std::vector<uint8_t> nameBytes = TextToFieldBytes(name, kDeviceNameLength);
    if (!Sent(session.SetSettingsField(slot, SettingsFieldId::DeviceName, 0, nameBytes))) {
        return;
    }
    // loadedName_ advances only after the name was sent. If a later send fails, the name stays
    // applied while the channel names still count as edits.
    loadedName_ = name;
    const int inputs = Context().inputCount;
    const int outputs = Context().outputCount;
    // Each side is sent as one block of rows starting at row 0, and only for the channels the
    // device has. A device with 0 inputs sends no input block.
    if (inputs > 0 &&
        !Sent(session.SetParameterRows(slot, param::InputNames, 0, NameBytes(channels_, 0, inputs)))) {
        return;
    }
    if (outputs > 0 && !Sent(session.SetParameterRows(slot, param::OutputNames, 0,
                                                       NameBytes(channels_, kFirstOutputChannel, outputs)))) {
        return;
    }
    // loaded_ is refreshed only after both blocks were sent.
    for (int c = 0; c < kMaxChannels; ++c) {
        if (Shown(c)) {
            loaded_[static_cast<size_t>(c)] = Trimmed(channels_[static_cast<size_t>(c)]->text());
        }
    }
    // A renamed output no longer is the channel preset it was loaded from.
    for (int k = 0; k < kMaxOutputs; ++k) {
        // Each flag is cleared before its write. A failed write stops the loop, leaving the flags
        // of later outputs set.
        if (!outputChanged_[static_cast<size_t>(k)]) {
            continue;
        }
        outputChanged_[static_cast<size_t>(k)] = false;
        // The current state byte is ORed with the bit, so the cell's other bits are kept.
        const uint8_t state = session.Parameters(slot).Cell(param::OutputLabels, k, 0);
        if (!Sent(session.SetParameterCell(slot, param::OutputLabels, k, 0,
                                           static_cast<uint8_t>(state | kOutputChangedBit)))) {
            return;
        }
    }
}

// Reloading throws away every edit and resets the renamed-output flags.
bool LabelsPage::Cancel(int)
{
    Load();
    return true;
}

// ---- RECALL MODE ----

namespace {

// These are bit numbers in the recall byte, one for each row from top to bottom. kRecallKeys holds
// the rows' captions in the same order. Bit 1 has no row.
constexpr int kRecallElements[] = {0, 2, 3, 4};
constexpr const char* kRecallKeys[] = {"StrKEEP_0", "StrKEEP_1", "StrKEEP_2", "StrKEEP_3"};
// Bit 2 is KEEP ACTUAL OUTPUT MUTES and bit 3 is MUTE OUTPUT CHANNELS.
constexpr int kKeepOutputMutes = 2;
constexpr int kMuteOutputs = 3;

} // namespace

bool RecallRowLit(uint8_t recall, int element)
{
    // For example, recall 0x0C (bits 2 and 3) leaves row 2 dark even though its bit is set.
    const bool bit = (recall >> element & 1) != 0;
    if (element == kKeepOutputMutes) {
        return bit && (recall >> kMuteOutputs & 1) == 0;
    }
    return bit;
}

uint8_t RecallRowClick(uint8_t recall, int element)
{
    // For example, 0x08 with element 2 gives 0x04: bit 3 is cleared and bit 2 is set. With element
    // 0, the same 0x08 gives 0x09.
    if (element == kKeepOutputMutes && (recall >> kMuteOutputs & 1) != 0) {
        return static_cast<uint8_t>((recall & ~(1u << kMuteOutputs)) | (1u << kKeepOutputMutes));
    }
    return static_cast<uint8_t>(recall ^ (1u << element));
}

RecallPage::RecallPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrRECALLMODE");
    explanation_ = MakeWrappedText(frame, 240, 540, 5400, 720);
    explanation_->setText(
        GetLanguageIndex() == 1
            ? QStringLiteral("Las siguientes opciones se aplicarán al recuperar un programa de dispositivo, un "
                             "programa de fábrica o al cargar un archivo de programa")
            : QStringLiteral("The following options will be applied when recalling a device program, a factory "
                             "program or when loading a program file"));
    // toggles_ is indexed by bit number, not by row, so entry 1 stays null.
    for (int r = 0; r < 4; ++r) {
        const int element = kRecallElements[r];
        QWidget* panel = MakePanel(frame, 120, 1440 + 540 * r, 5625, 450);
        MakeCaption(panel, kCaption, 120, 60, 3900, 330)->SetCaption(Text(kRecallKeys[r]));
        LitLabel* toggle = MakeLitLabel(panel, 4200, 60, 1260, 330);
        toggle->SetCaption(Text("StrENABLE"));
        connect(toggle, &LitLabel::Clicked, this, [this, element] { RowClick(element); });
        toggles_[static_cast<size_t>(element)] = toggle;
    }
    context.placePair(kRecallPage, frame, kPairLeft, kPairTop);
}

// Only the four row bits are shown, so the null entry at index 1 is never touched.
void RecallPage::ShowRows()
{
    for (int element : kRecallElements) {
        toggles_[static_cast<size_t>(element)]->SetLit(RecallRowLit(recall_, element));
    }
}

// The byte is read from the settings image, not asked of the device.
void RecallPage::Load()
{
    recall_ = Session().Settings(Slot()).At(SettingsFieldId::RecallMode);
    loaded_ = recall_;
    ShowRows();
}

void RecallPage::RowClick(int element)
{
    recall_ = RecallRowClick(recall_, element);
    ShowRows();
}

// Compares with the image, while HasEdits compares with the copy taken at Load.
bool RecallPage::Changed(int) { return recall_ != Session().Settings(Slot()).At(SettingsFieldId::RecallMode); }

// The byte is written to the image and passed to the session's write. Its result is not checked.
void RecallPage::Apply(int)
{
    loaded_ = recall_;
    Session().SetSettingsByte(Slot(), SettingsFieldId::RecallMode, 0, recall_);
}

bool RecallPage::Cancel(int)
{
    Load();
    return true;
}

// ---- OUTPUT ----

OutputPage::OutputPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrOUTPUTSETTINGS");
    QWidget* panel = MakePanel(frame, 120, 540, 5625, 450);
    MakeCaption(panel, kCaption, 120, 60, 3900, 330)->SetCaption(Text("StrPREVENTOUTPUTCLIP"));
    toggle_ = MakeLitLabel(panel, 4200, 60, 1260, 330);
    toggle_->SetCaption(Text("StrENABLE"));
    connect(toggle_, &LitLabel::Clicked, this, &OutputPage::ToggleClick);
    context.placePair(kOutputPage, frame, kPairLeft, kPairTop);
}

// Any non-zero byte shows the toggle lit.
void OutputPage::Load()
{
    preventClip_ = Session().Settings(Slot()).At(SettingsFieldId::PreventClip);
    loaded_ = preventClip_;
    toggle_->SetLit(preventClip_ != 0);
}

// Any non-zero value becomes 0 and zero becomes 1, so the first click normalises the value.
void OutputPage::ToggleClick()
{
    preventClip_ = preventClip_ != 0 ? 0 : 1;
    toggle_->SetLit(preventClip_ != 0);
}

bool OutputPage::Changed(int) { return preventClip_ != Session().Settings(Slot()).At(SettingsFieldId::PreventClip); }

void OutputPage::Apply(int)
{
    // The device takes the flag with its own command; the editor's hard
    // limiter follows the image.
    loaded_ = preventClip_;
    // With ImageOnly the byte changes only the session's image. The device learns the flag through
    // the command that follows.
    Session().SetSettingsByte(Slot(), SettingsFieldId::PreventClip, 0, preventClip_, WriteMode::ImageOnly);
    // The flag goes in the first of the eight command parameters, and the rest are zero.
    Session().SendCommand(Slot(), kCmdPreventClip, DeviceParams{preventClip_, 0, 0, 0, 0, 0, 0, 0});
}

bool OutputPage::Cancel(int)
{
    Load();
    return true;
}

// ---- GROUP RESET ----

namespace {
// The captions of input rows 0..3, in order.
constexpr const char* kResetKeys[] = {"StrRESETCHANNELGROUPSETTINGS_A", "StrRESETCHANNELGROUPSETTINGS_B",
                                      "StrRESETCHANNELGROUPSETTINGS_C", "StrRESETCHANNELGROUPSETTINGS_D"};
}

GroupResetPage::GroupResetPage(const SettingsPageContext& context, QWidget* frame) : SettingsPage(context, frame)
{
    MakePageTitle(frame, "StrGROUPRESET");
    // The rows are spaced 600 twips apart from y 540, one for each of kMaxInputs inputs.
    for (int i = 0; i < kMaxInputs; ++i) {
        QWidget* row = MakePanel(frame, 120, 540 + 600 * i, 5625, 510);
        MakeCaption(row, kCaption, 120, 90, 3900, 330)->SetCaption(Text(kResetKeys[i]));
        LitLabel* button = MakeLitLabel(row, 4200, 90, 1260, 330);
        button->SetCaption(Text("StrRESET"));
        connect(button, &LitLabel::Clicked, this, [this, i] { ResetClick(i); });
        rows_[static_cast<size_t>(i)] = row;
        buttons_[static_cast<size_t>(i)] = button;
    }
}

// Pairs is empty and Changed, Apply and Cancel do nothing: the page acts only through its reset
// buttons.
void GroupResetPage::Load()
{
    for (int i = 0; i < kMaxInputs; ++i) {
        QWidget* row = rows_[static_cast<size_t>(i)];
        // Rows of inputs the device lacks are hidden.
        row->setVisible(i < Context().inputCount);
        // An input a group of the project holds is reset by leaving the group.
        row->setEnabled(!Context().groups->InputInUsedGroup(Slot(), i));
    }
}

void GroupResetPage::ResetClick(int input)
{
    // Clicks are ignored for inputs out of range, and for rows Load disabled because a used group
    // holds the input.
    if (input < 0 || input >= Context().inputCount || !rows_[static_cast<size_t>(input)]->isEnabled()) {
        return;
    }
    if (!Context().Online()) {
        SettingsMessage(Text("StrDevoffline"), "StrGROUPRESET");
        return;
    }
    // The question names the channel with its stored name, read from the parameter image.
    const QString question = Text("StrResetGroupparameteronchannel") + QLatin1Char(' ') +
                             ChannelName(Session(), Slot(), input) + QStringLiteral(", ") + Text("StrAreyuoSure");
    if (ShowMessage(question, Text("StrGROUPRESET"), MessageIcon::Question, MessageButtons::YesNo) == kMessageNo) {
        return;
    }
    // The wait cursor covers the reset, and restoreOverrideCursor undoes this single
    // setOverrideCursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Context().groups->ResetInputGroup(Slot(), input);
    QApplication::restoreOverrideCursor();
}

} // namespace olvo
