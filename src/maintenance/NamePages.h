#pragma once
// Four pages of the settings window: LABELS (the device's and its channels'
// names), RECALL MODE (what a program recall or a program file load keeps),
// OUTPUT (the output clip prevention) and GROUP RESET (an input taken out
// of a group setting the device holds).

#include "maintenance/SettingsPage.h"

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;

namespace olvo {

class SkinLabel;

// The free-text boxes take characters of codes 0..127 only: a character
// typed above them empties the box, and so does a text pasted in whose
// first character lies above them.
void InstallNameFilter(QLineEdit* box);

class LabelsPage : public SettingsPage {
    Q_OBJECT
public:
    LabelsPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kLabelsPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::DeviceName; }
    bool ShowsParameterField(int field) const override;
    bool HasEdits() const override;

    QLineEdit* NameBox() const { return name_; }
    // Channel 0..3 an input, 4..11 an output.
    QLineEdit* ChannelBox(int channel) const { return channels_.at(static_cast<size_t>(channel)); }
    // The name of the channel as loaded (trimmed).
    QString LoadedName(int channel) const { return loaded_.at(static_cast<size_t>(channel)); }
    bool OutputNameChanged(int output) const { return outputChanged_.at(static_cast<size_t>(output)); }

private:
    bool Shown(int channel) const;
    bool Validate(const QLineEdit* box) const;

    QLineEdit* name_ = nullptr;
    std::array<QLineEdit*, 12> channels_{};
    std::array<QWidget*, 12> rows_{};
    QString loadedName_;
    std::array<QString, 12> loaded_{};
    std::array<bool, 8> outputChanged_{};
};

// What the RECALL MODE rows show of the recall byte: element i (0, 2, 3, 4)
// lit. MUTE OUTPUT CHANNELS (bit 3) hides KEEP ACTUAL OUTPUT MUTES (bit 2).
bool RecallRowLit(uint8_t recall, int element);
// A click on element i: KEEP ACTUAL OUTPUT MUTES while MUTE OUTPUT CHANNELS
// is on swaps the two; any other click inverts its bit.
uint8_t RecallRowClick(uint8_t recall, int element);

class RecallPage : public SettingsPage {
    Q_OBJECT
public:
    RecallPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kRecallPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::RecallMode; }
    bool HasEdits() const override { return recall_ != loaded_; }

    void RowClick(int element);
    LitLabel* Toggle(int element) const { return toggles_.at(static_cast<size_t>(element)); }
    uint8_t Recall() const { return recall_; }
    QLabel* Explanation() const { return explanation_; }

private:
    void ShowRows();

    uint8_t recall_ = 0;
    uint8_t loaded_ = 0;
    std::array<LitLabel*, 5> toggles_{};
    QLabel* explanation_ = nullptr;
};

class OutputPage : public SettingsPage {
    Q_OBJECT
public:
    OutputPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {kOutputPage}; }
    void Load() override;
    bool Changed(int pair) override;
    void Apply(int pair) override;
    bool Cancel(int pair) override;
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::PreventClip; }
    bool HasEdits() const override { return preventClip_ != loaded_; }

    void ToggleClick();
    LitLabel* Toggle() const { return toggle_; }

private:
    uint8_t preventClip_ = 0;
    uint8_t loaded_ = 0;
    LitLabel* toggle_ = nullptr;
};

class GroupResetPage : public SettingsPage {
    Q_OBJECT
public:
    GroupResetPage(const SettingsPageContext& context, QWidget* frame);

    std::vector<int> Pairs() const override { return {}; }
    void Load() override;
    bool Changed(int) override { return false; }
    void Apply(int) override {}
    bool Cancel(int) override { return false; }
    bool ShowsSettingsField(SettingsFieldId field) const override { return field == SettingsFieldId::GroupBits; }
    bool HasEdits() const override { return false; }

    void ResetClick(int input);
    QWidget* Row(int input) const { return rows_.at(static_cast<size_t>(input)); }
    LitLabel* ResetButton(int input) const { return buttons_.at(static_cast<size_t>(input)); }

private:
    std::array<QWidget*, 4> rows_{};
    std::array<LitLabel*, 4> buttons_{};
};

} // namespace olvo
