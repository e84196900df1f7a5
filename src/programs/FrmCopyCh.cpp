/*
 * Runs a modal dialog that copies chosen parameter sections from one channel of a device slot to
 * other channels on the same side. The side, source, destination and section buttons toggle state
 * held in the dialog's arrays or in the shared CopyDialogMemory. BuildCopySide redraws every
 * button whenever the side changes. CopyClick checks the choice, asks CheckLockedParam which
 * sections are refused, asks for confirmation and hands each destination to ChannelCopy.
 */
#include "programs/FrmCopyCh.h"

#include "common/ChannelLabels.h"
#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/SkinCommon.h"
#include "device/BitPacking.h"
#include "device/CommonHelpers.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"

#include <algorithm>

namespace olvo {

namespace {

const QColor kDialogBack(20, 20, 20);
const QColor kCaptionColour(192, 192, 192);
// Vertical pitch between button rows. Channel buttons stack upward from kBottomRowTop while
// section buttons run downward, so for k from 0 to 7 both columns span 1110 to 3840.
constexpr double kRow = 390;
constexpr double kBottomRowTop = 3840;

void Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}


// Lock bits that refuse an output section (section index, bit).
struct OutputLock {
    int section;
    int bit;
};
// Each entry pairs an output section index with the function-lock bit that refuses it;
// CheckLockedParam walks this table only for output channels.
constexpr OutputLock kOutputLocks[] = {{6, 0}, {5, 1}, {7, 2}, {4, 3}, {3, 4}};
constexpr int kInputEqualizerBit = 7;
constexpr int kGainPolarityBit = 5;
// SideClick checks this bit with IsUserFunctionLocked before it shows the output side.
constexpr int kHideOutputsBit = 15;

} // namespace

// Every pointer in the setup is dereferenced here, so each must be non-null and must outlive the
// dialog. The channel counts are read once, for the slot given.
FrmCopyCh::FrmCopyCh(const FrmCopyChSetup& setup, int slot, QWidget* parent)
    : QDialog(parent), session_(*setup.session), passwords_(*setup.passwords), names_(*setup.names),
      memory_(*setup.memory), copy_(*setup.copy), slot_(slot)
{
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kDialogBack);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(TwipsToPixels(5865), TwipsToPixels(4725));

    const char* inputKeys[] = {"StrGAIN", "StrMUTE", "StrPOLARITY", "StrDELAY",
                               "StrGATE", "StrLOUDNESSFILTER", "StrEQUALIZER", "StrRMSCOMPRESSOR"};
    const char* outputKeys[] = {"StrGAIN", "StrMUTE", "StrPOLARITY", "StrDELAY",
                                "StrOUTMODE", "StrRMSCOMPRESSOR", "StrPEAKLIMITER", "StrHARDLIMITER"};
    for (size_t k = 0; k < 8; ++k) {
        inputNames_[k] = Text(inputKeys[k]);
        outputNames_[k] = Text(outputKeys[k]);
    }
    inputs_ = session_.Devices().GetInputCount(slot);
    outputs_ = session_.Devices().GetOutputCount(slot);

    auto button = [this](const QString& caption, double left, double top, double width) {
        auto* b = new UCButton(this);
        b->Initialize(caption, 8, QString(), 0, kDialogBack, kCaptionColour, true, 285, width);
        Place(b, left, top, width, 285);
        return b;
    };
    UCBtnInOut[0] = button(Text("StrINPUT"), 120, 480, 1335);
    UCBtnInOut[1] = button(Text("StrOUTPUT"), 120, 480 + kRow, 1335);
    for (int k = 0; k < 8; ++k) {
        const double top = kBottomRowTop - kRow * k;
        UCBtnSrc[static_cast<size_t>(k)] = button(Letter(k), 1620, top, 465);
        UCBtnDst[static_cast<size_t>(k)] = button(Letter(k), 2175, top, 465);
        UCBtnEn[static_cast<size_t>(k)] = button(inputNames_[static_cast<size_t>(k)], 2760, 1110 + kRow * k, 2985);
    }
    UCBtn[0] = button(Text("StrCOPY"), 2760, 4320, 1155);
    UCBtn[1] = button(Text("StrCANCEL"), 4590, 4320, 1155);
    const char* titleKeys[] = {"StrCOPYCHANNEL", "StrSOURCE", "StrDEST", "StrPARAMETERS"};
    // The two channel columns' titles centred over their buttons.
    const double titleLeft[] = {120, 1552, 2157, 2760};
    const double titleWidth[] = {2400, 600, 600, 2985};
    for (size_t k = 0; k < 4; ++k) {
        auto* label = new SkinLabel(this);
        label->SetTextColour(kCaptionColour);
        // Only the SOURCE and DEST titles sit over the narrow channel columns, so only they get
        // the smaller, centred font.
        if (k == 1 || k == 2) {
            label->SetFontPointSize(7);
            label->SetAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        }
        label->SetCaption(Text(titleKeys[k]));
        Place(label, titleLeft[k], k == 0 ? 120 : 720, titleWidth[k], 255);
        LabelTitle[k] = label;
    }

    for (int k = 0; k < 2; ++k) {
        connect(UCBtnInOut[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { SideClick(k); });
        connect(UCBtn[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] {
            if (k == 0) {
                CopyClick();
            } else {
                reject();
            }
        });
    }
    for (int k = 0; k < 8; ++k) {
        connect(UCBtnSrc[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { SourceClick(k); });
        connect(UCBtnDst[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { DestinationClick(k); });
        connect(UCBtnEn[static_cast<size_t>(k)], &ButtonBase::Click, this, [this, k] { SectionClick(k); });
    }
    // Draws the side stored in the shared memory, so a reopened dialog shows the last side and
    // source again.
    BuildCopySide(memory_.side);
    setWindowTitle(Text("StrCOPY"));
}

int FrmCopyCh::Count() const { return memory_.side == 0 ? inputs_ : outputs_; }

QString FrmCopyCh::Letter(int index) const
{
    // ChannelOf adds 4 on the output side, so output index 0 takes the fifth label; at() throws on
    // an index past the table.
    const std::string_view letter = kChannelLabels.at(static_cast<size_t>(ChannelOf(index)));
    return QString::fromLatin1(letter.data(), static_cast<qsizetype>(letter.size()));
}

// One section per side takes its caption from the source channel's mode: a mode inside the name
// table gives that table's name, and a larger mode falls back to the plain section name.
QString FrmCopyCh::SectionName(int index) const
{
    const size_t i = static_cast<size_t>(index);
    const ParameterRecord& r = session_.Parameters(slot_);
    // The mode section shows the source channel's mode.
    if (memory_.side == 0 && index == kCopyInputEqualizer) {
        const int mode = r.Elem(param::InputEqMode, memory_.source);
        return mode < names_.eqInputModeNames.size() ? names_.eqInputModeNames.at(mode) : inputNames_[i];
    }
    if (memory_.side == 1 && index == kCopyOutputFilterChain) {
        const int mode = r.Elem(param::OutputXoverMode, memory_.source);
        return mode < names_.outputXoverModeNames.size() ? names_.outputXoverModeNames.at(mode) : outputNames_[i];
    }
    return memory_.side == 0 ? inputNames_[i] : outputNames_[i];
}

// Stores the side first, because Count, Letter and SectionName all read it. A source past the new
// count resets to 0; for example, source 6 on outputs becomes 0 on a side of four inputs.
void FrmCopyCh::BuildCopySide(int side)
{
    memory_.side = side;
    UCBtnInOut[0]->eStatus(side == 0 ? 1 : 0, Text("StrINPUT"));
    UCBtnInOut[1]->eStatus(side == 1 ? 1 : 0, Text("StrOUTPUT"));
    const int n = Count();
    if (memory_.source > n - 1) {
        memory_.source = 0;
    }
    for (int k = 0; k < 8; ++k) {
        const size_t i = static_cast<size_t>(k);
        UCBtnSrc[i]->setVisible(k < n);
        UCBtnDst[i]->setVisible(k < n);
        if (k < n) {
            UCBtnSrc[i]->eStatus(k == memory_.source ? 1 : 0, Letter(k));
            // Destination flags survive a side switch for indices both sides have. The source is
            // drawn unlit even when its flag is set.
            UCBtnDst[i]->eStatus(destination_[i] == 1 && k != memory_.source ? 1 : 0, Letter(k));
        } else {
            // Clears the flags of hidden channels so CopyClick never copies to a channel this side
            // lacks.
            destination_[i] = 0;
        }
        // Outputs start one row lower, at 1500, and lose the eighth section. Their seven sections
        // therefore end on the same row, 3840, as the eight input sections.
        Place(UCBtnEn[i], 2760, (side == 0 ? 1110 : 1500) + kRow * k, 2985, 285);
        // Reloads current_ from the side's own stored choice, so each side keeps its sections
        // across switches.
        current_[i] = side == 0 ? inputSections_[i] : outputSections_[i];
        UCBtnEn[i]->eStatus(current_[i] == 1 ? 1 : 0, SectionName(k));
    }
    UCBtnEn[7]->setVisible(side == 0);
}

void FrmCopyCh::SideClick(int side)
{
    // Outputs are refused while this user lock is set, unless the slot's work record has its admin
    // flag set. Clicking the side already shown does nothing.
    if (side == 1 && IsUserFunctionLocked(session_.Images(), slot_, kHideOutputsBit) == 1 &&
        session_.Work(slot_).AdminFlag == 0) {
        ShowMessage(Text("StrOutputchannelsareLocked"), Text("StrCOPY"), MessageIcon::Exclamation);
        return;
    }
    if (side != memory_.side) {
        BuildCopySide(side);
    }
}

void FrmCopyCh::SourceClick(int index)
{
    if (index == memory_.source || index >= Count()) {
        return;
    }
    SelectCopySource(index);
}

// Only the mode-named section depends on the source, so only that section button is redrawn. Every
// destination button is redrawn because the new source must appear unlit and the old one regains
// its own flag.
void FrmCopyCh::SelectCopySource(int index)
{
    memory_.source = index;
    const int mode = memory_.side == 0 ? kCopyInputEqualizer : kCopyOutputFilterChain;
    RefreshCopySection(mode);
    for (int k = 0; k < Count(); ++k) {
        UCBtnSrc[static_cast<size_t>(k)]->eStatus(k == index ? 1 : 0, Letter(k));
        RefreshCopyDestination(k);
    }
}

void FrmCopyCh::DestinationClick(int index)
{
    if (index == memory_.source || index >= Count()) {
        return;
    }
    // Toggles between 0 and 1. A flag set earlier on a channel that later becomes the source stays
    // set, but the copy skips it.
    int& flag = destination_[static_cast<size_t>(index)];
    flag = 1 - flag;
    RefreshCopyDestination(index);
}

void FrmCopyCh::RefreshCopyDestination(int index)
{
    const size_t i = static_cast<size_t>(index);
    UCBtnDst[i]->eStatus(destination_[i] == 1 && index != memory_.source ? 1 : 0, Letter(index));
}

void FrmCopyCh::SectionClick(int index)
{
    const size_t i = static_cast<size_t>(index);
    // Writes the toggled choice back to the side's stored array so BuildCopySide restores it after
    // a side switch.
    current_[i] = 1 - current_[i];
    (memory_.side == 0 ? inputSections_ : outputSections_)[i] = current_[i];
    RefreshCopySection(index);
}

void FrmCopyCh::RefreshCopySection(int index)
{
    const size_t i = static_cast<size_t>(index);
    UCBtnEn[i]->eStatus(current_[i] == 1 ? 1 : 0, SectionName(index));
}

bool FrmCopyCh::Blocked(int bit) const
{
    // A bit blocks only when its function lock is set and HasAdminAccess for the entered passwords
    // does not return 1.
    return IsFunctionLocked(session_.Images(), slot_, bit) == 1 && HasAdminAccess(session_.Images(), passwords_, slot_) != 1;
}

// Also replaces slot_ with the given slot. Channels 0 to 3 are inputs and 4 to 11 are outputs; any
// other channel leaves every section unlocked, and only chosen sections can be marked.
void FrmCopyCh::CheckLockedParam(int slot, int channel)
{
    slot_ = slot;
    locked_.fill(0);
    auto chosen = [this](int section) { return current_[static_cast<size_t>(section)] == 1; };
    if (channel >= 0 && channel < 4) {
        if (chosen(kCopyInputEqualizer) && Blocked(kInputEqualizerBit)) {
            locked_[kCopyInputEqualizer] = 1;
        }
    } else if (channel >= 4 && channel < 12) {
        for (const OutputLock& lock : kOutputLocks) {
            if (chosen(lock.section) && Blocked(lock.bit)) {
                locked_[static_cast<size_t>(lock.section)] = 1;
            }
        }
        // Gain and polarity share one bit, so choosing either marks both. With only gain chosen
        // and the bit blocked, the refusal lists both gain and polarity.
        if ((chosen(kCopyGain) || chosen(kCopyPolarity)) && Blocked(kGainPolarityBit)) {
            locked_[kCopyGain] = 1;
            locked_[kCopyPolarity] = 1;
        }
    }
}

void FrmCopyCh::CopyClick()
{
    const QString cantCopy = Text("StrCantCopy");
    // The checks run in order: a section, then a destination other than the source, then locks,
    // then the user's confirmation. Each failure shows its message and stops before anything is
    // copied.
    if (std::find(current_.begin(), current_.end(), 1) == current_.end()) {
        ShowMessage(Text("StrPleaseselectaparameter"), cantCopy, MessageIcon::Exclamation);
        return;
    }
    const int n = Count();
    bool anyDestination = false;
    for (int k = 0; k < n; ++k) {
        anyDestination = anyDestination || (destination_[static_cast<size_t>(k)] == 1 && k != memory_.source);
    }
    if (!anyDestination) {
        ShowMessage(Text("StrPleaseselectadestinationchannel"), cantCopy, MessageIcon::Exclamation);
        return;
    }
    // ChannelOf turns the side index into the device channel, so CheckLockedParam sees 0 to 3 for
    // inputs and 4 and up for outputs.
    CheckLockedParam(slot_, ChannelOf(memory_.source));
    if (memory_.side == 0 && locked_[kCopyInputEqualizer] == 1) {
        ShowMessage(SectionName(kCopyInputEqualizer) + QStringLiteral("\r\nLocked"), cantCopy, MessageIcon::Exclamation);
        return;
    }
    if (memory_.side == 1 && std::find(locked_.begin(), locked_.end(), 1) != locked_.end()) {
        QString text = Text("StrThefollowingparameter") + QLatin1Char(' ');
        for (int k = 0; k < kCopySections; ++k) {
            if (locked_[static_cast<size_t>(k)] == 1) {
                text += SectionName(k) + QStringLiteral(", ");
            }
        }
        ShowMessage(text + Text("Strarelocked"), cantCopy, MessageIcon::Exclamation);
        return;
    }
    if (ShowMessage(Text("StrAreyuoSure"), Text(memory_.side == 0 ? "StrCopyInput" : "StrCopyOutput"),
                    MessageIcon::None, MessageButtons::YesNo) != kMessageYes) {
        return;
    }
    UCBtn[0]->eStatus(1, Text("StrCOPY"));
    bool complete = true;
    for (int k = 0; k < n; ++k) {
        if (destination_[static_cast<size_t>(k)] == 1 && k != memory_.source) {
            // CopyChannel is evaluated before the &&, so a failed destination never stops the
            // copies to later ones; complete only records whether every copy succeeded.
            complete = copy_.CopyChannel(slot_, ChannelOf(memory_.source), ChannelOf(k), current_) && complete;
        }
    }
    UCBtn[0]->eStatus(0, Text("StrCOPY"));
    if (!complete) {
        // The records hold the whole copy; the device missed part of it.
        ShowMessage(Text("StrCopyNotComplete"), cantCopy, MessageIcon::Exclamation);
    }
}

} // namespace olvo
