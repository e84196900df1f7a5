#pragma once
// The channel copy dialog: the user picks a side, a source channel, the
// sections to copy and the destination channels of the editor's device;
// locked sections are refused, the copy is confirmed, and each destination
// gets the copy in ascending order. The dialog stays open for more copies.

#include "channel/ChannelCopy.h"

#include <QDialog>

#include <array>

namespace olvo {

class ButtonBase;
class DeviceSession;
class SkinLabel;
class UCButton;
struct EnteredPasswords;
struct LanguageNameTables;

// What the dialog shows again when it opens once more during the run.
struct CopyDialogMemory {
    int side = 0;    // 0 inputs, 1 outputs
    int source = 0;  // index within the side
};

struct FrmCopyChSetup {
    DeviceSession* session = nullptr;             // required
    const EnteredPasswords* passwords = nullptr;  // required
    const LanguageNameTables* names = nullptr;    // required
    CopyDialogMemory* memory = nullptr;           // required
    ChannelCopy* copy = nullptr;                  // required: the copy of each destination
};

class FrmCopyCh : public QDialog {
    Q_OBJECT
public:
    FrmCopyCh(const FrmCopyChSetup& setup, int slot, QWidget* parent = nullptr);

    // Fills the locked sections for the chosen ones of channel `channel`.
    void CheckLockedParam(int slot, int channel);
    const CopySections& LockedSections() const { return locked_; }

    // The handlers of the buttons (tests press them directly).
    void SideClick(int side);
    void SourceClick(int index);
    void DestinationClick(int index);
    void SectionClick(int index);
    void CopyClick();

    int Side() const { return memory_.side; }
    int Source() const { return memory_.source; }
    const CopySections& CurrentSections() const { return current_; }
    bool Destination(int index) const { return destination_[static_cast<size_t>(index)] == 1; }

    std::array<UCButton*, 2> UCBtnInOut{};
    std::array<UCButton*, 8> UCBtnSrc{};
    std::array<UCButton*, 8> UCBtnDst{};
    std::array<UCButton*, 8> UCBtnEn{};
    std::array<UCButton*, 2> UCBtn{};
    std::array<SkinLabel*, 4> LabelTitle{};

private:
    void BuildCopySide(int side);
    void SelectCopySource(int index);
    void RefreshCopyDestination(int index);
    void RefreshCopySection(int index);
    int Count() const;
    int ChannelOf(int index) const { return memory_.side == 0 ? index : index + 4; }
    QString Letter(int index) const;
    QString SectionName(int index) const;
    bool Blocked(int bit) const;

    DeviceSession& session_;
    const EnteredPasswords& passwords_;
    const LanguageNameTables& names_;
    CopyDialogMemory& memory_;
    ChannelCopy& copy_;
    int slot_;
    int inputs_ = 0;
    int outputs_ = 0;
    std::array<QString, 8> inputNames_;
    std::array<QString, 8> outputNames_;
    std::array<int, 8> destination_{};
    CopySections current_{};
    CopySections inputSections_{};
    CopySections outputSections_{};
    CopySections locked_{};
};

} // namespace olvo
