#pragma once
// The signal generator window: the test-signal generator of one device at a
// time (on/off, signal type, level, the inputs that get the signal, where it
// is injected) and its output level on a meter with a clip light. Every
// change goes through the generator control; the window draws the device's
// settings image and follows it whoever changes it (a poll, a file load).

#include "common/Hook.h"
#include "groups/GeneratorControl.h"

#include <QWidget>

#include <array>
#include <functional>

class QMenu;

namespace olvo {

class DeviceSession;
class ShapeBox;
class SkinLabel;
class UCBarMeterHCtrl;
class UCButton;
class UCCombo;
class UCSliderGain;
struct LanguageNameTables;

struct GeneratorWindowSetup {
    GeneratorControl* control = nullptr;          // required
    const DeviceSession* session = nullptr;       // required
    const LanguageNameTables* names = nullptr;    // required
    // The main window's shared pop-up and its owner word (the mode list).
    std::function<QMenu*()> genericMenu = Unwired{"GeneratorWindowSetup::genericMenu"};
    int16_t* menuOwner = nullptr;
};

// The window caption's link part: "USB", the bus address, or "IP:" and the address.
QString DeviceLinkText(const DeviceRecord& device);

class FrmNoiseGenerator : public QWidget {
    Q_OBJECT
public:
    explicit FrmNoiseGenerator(const GeneratorWindowSetup& setup, QWidget* parent = nullptr);
    ~FrmNoiseGenerator() override;

    // Shows the served device's settings (RefreshFrmNoiseGen).
    void Refresh();
    // The mode chosen in the main window's pop-up.
    void GenModeItemSelected(int index);
    // The output level meter and clip light of the served device.
    void SetMeter(double db, bool clip);

    // The user's actions, as the controls raise them.
    void EnableClick();
    void ModeClick();
    void ChannelClick(int input);
    void TypeClick(int type);
    void LevelMoved(int code);
    void LevelTyped(const QString& text);

    UCButton* EnableButton() const { return enable_; }
    UCCombo* ModeBox() const { return mode_; }
    UCButton* ChannelButton(int input) const { return channels_[static_cast<size_t>(input)]; }
    UCButton* TypeButton(int type) const { return types_[static_cast<size_t>(type)]; }
    UCSliderGain* LevelFader() const { return level_; }
    ShapeBox* ClipLight() const { return clip_; }
    UCBarMeterHCtrl* Meter() const { return meter_; }

signals:
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Build();
    void ShowGeneratorChoices();
    void LayoutChannelButtons();
    void ShowGeneratorSettings();

    GeneratorWindowSetup setup_;
    GeneratorControl& control_;
    const DeviceSession& session_;
    GeneratorBytes shown_;

    std::array<QWidget*, 4> framePar_{};
    std::array<SkinLabel*, 3> titles_{};  // ENABLE, CHANNEL ASSIGNMENT, TYPE
    SkinLabel* levelTitle_ = nullptr;
    SkinLabel* levelLabel_ = nullptr;
    SkinLabel* modeTitle_ = nullptr;
    UCButton* enable_ = nullptr;
    UCCombo* mode_ = nullptr;
    std::array<UCButton*, 8> channels_{};
    std::array<UCButton*, kGeneratorTypes> types_{};
    UCSliderGain* level_ = nullptr;
    UCBarMeterHCtrl* meter_ = nullptr;
    ShapeBox* clip_ = nullptr;
};

} // namespace olvo
