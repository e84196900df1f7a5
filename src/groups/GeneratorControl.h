#pragma once
// The test-signal generator of the device the generator window serves: its
// five settings bytes (on/off, signal type, level, the inputs that get the
// signal, where it is injected), each change written into the settings image
// and sent at once with the generator command, which always carries all five.
// A signal the window switched on is switched off again when the window
// closes or the program ends, so no device is left sounding by itself.

#include "device/DeviceRequester.h"
#include "device/DeviceSettings.h"
#include "device/DeviceTable.h"

#include <QObject>
#include <QString>

#include <set>

namespace olvo {

class DeviceSession;

constexpr int kGeneratorLevels = 40;      // code 0..40, level = code - 30 dBu
constexpr int kGeneratorLevelOffset = 30;
constexpr int kGeneratorOfferedTypes = 2; // white and pink noise
constexpr int kGeneratorTypes = 6;
constexpr int kGeneratorModes = 3;

struct GeneratorBytes {
    uint8_t enable = 0;
    uint8_t type = 0;
    uint8_t level = 0;
    uint8_t mask = 0;
    uint8_t mode = 0;
    bool operator==(const GeneratorBytes&) const = default;
};
GeneratorBytes ReadGeneratorBytes(const DeviceSettings& settings);
// The generator command's eight parameter bytes.
DeviceParams GeneratorCommandParams(const GeneratorBytes& bytes);

class GeneratorControl : public QObject {
    Q_OBJECT
public:
    explicit GeneratorControl(DeviceSession& session, QObject* parent = nullptr);
    ~GeneratorControl() override;

    // The device served (GeneratorDevice); 0 none.
    int Device() const { return device_; }
    bool Serves(int slot) const { return device_ != 0 && device_ == slot; }
    GeneratorBytes Bytes() const;

    // The window serves the device from now on; nothing is sent.
    void Serve(int slot);
    // The window closes: every signal it switched on is switched off.
    void Close();
    // The signals the window switched on that still run are switched off
    // (the window's close and the program's exit).
    void StopStarted();

    // The window's controls. Each sends all five bytes, except a type or
    // mode that is already set.
    void ToggleEnable();
    void ToggleChannel(int input);
    void SelectType(int type);
    void SelectMode(int mode);
    void SetLevelCode(int code);
    // A level typed in dBu, clamped to -30..+10; false (nothing changed)
    // when the text is no number.
    bool SetLevelText(const QString& text);

signals:
    void DeviceChanged(int slot);

private:
    void Write(int slot, SettingsFieldId field, uint8_t value);

    DeviceSession& session_;
    int device_ = 0;
    std::set<int> started_;
};

} // namespace olvo
