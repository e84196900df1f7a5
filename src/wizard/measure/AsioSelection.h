#pragma once
// The sound card the wizard measures through: the driver, its input that
// carries the measurement microphone and its output that feeds the device.
// The one choice is shown twice (the measure page's combos 0..2 and the
// listen page's 3..5, combo k + 3 always as combo k); a pick in either
// changes it. It is restored at start from "AEQ/Tmp/Asio.tmp", checked
// against the cards present, and written back when the window closes.
//
// The lists come from the driver object: a driver is opened before its
// channels are read (also when the user picks it: one that does not open
// offers no channels), and an empty driver list is legal (every choice then
// stays unset and the measure commands refuse to start).

#include "platform/AsioDriverObject.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace olvo::wizard {

// -1: unset. A valid index lies below the count of its list.
struct AsioChoice {
    int16_t driver = -1;
    int16_t input = -1;
    int16_t output = -1;
    bool operator==(const AsioChoice&) const = default;
};

// What one combo shows.
struct AsioComboState {
    QString caption;
    bool enabled = true;
    bool operator==(const AsioComboState&) const = default;
};

constexpr int kAsioCombos = 6;
constexpr int16_t kAsioStateCheck = 14;

// The state file: 16-bit check number 14, then driver, input and output.
QString AsioStatePath(const QString& aeqFolder);
std::optional<AsioChoice> LoadAsioTmp(const QString& aeqFolder);
bool SaveAsioTmp(const QString& aeqFolder, const AsioChoice& choice);

class AsioSelection {
public:
    // `placeholder`: the text of an unset choice ("Choose the ASIO card ...").
    // `changed`: what follows a change of the combos (the pages show them).
    AsioSelection(AsioDriverObject& drivers, QString placeholder, std::function<void()> changed);

    // The choice as restored (or picked); -1 in all three when unset.
    const AsioChoice& Choice() const { return choice_; }
    void Restore(const AsioChoice& saved) { choice_ = saved; }
    // The text of an unset choice, once the language is known.
    void SetPlaceholder(const QString& text) { placeholder_ = text; }

    // InitAsioLists: the driver list, and the restored choice checked.
    void InitAsioLists();
    // The chosen driver's inputs / outputs into their combos.
    void FillAsioInputList();
    void FillAsioOutputList();

    // What the menu of combo k (0..5) lists: nothing when its list is empty.
    struct MenuContent {
        QStringList items;
        int checked = -1;
    };
    std::optional<MenuContent> MenuFor(int combo) const;
    // A pick in the menu that combo `owner` opened; an owner above 5 is
    // another menu's, and nothing happens.
    void MenuAsioItemClick(int owner, int item);
    // The driver's own control panel (after it opened).
    void ControlPanel();
    // None of the three is unset.
    bool AsioChoiceComplete() const;

    const std::array<AsioComboState, kAsioCombos>& Combos() const { return combos_; }
    const QStringList& DriverNames() const { return driverNames_; }
    const QStringList& InputNames() const { return inputNames_; }
    const QStringList& OutputNames() const { return outputNames_; }


private:
    std::function<void()> changed_;
    void FillChannels(bool input);
    void SetPair(int first, const QString& caption);
    void EnablePair(int first, bool enabled);
    void Changed();

    AsioDriverObject& drivers_;
    QString placeholder_;
    AsioChoice choice_;
    QStringList driverNames_, inputNames_, outputNames_;
    // As the window's set-up leaves them: the channel combos disabled.
    std::array<AsioComboState, kAsioCombos> combos_{
        AsioComboState{{}, true},  AsioComboState{{}, false}, AsioComboState{{}, false},
        AsioComboState{{}, true},  AsioComboState{{}, false}, AsioComboState{{}, false}};
};

} // namespace olvo::wizard
