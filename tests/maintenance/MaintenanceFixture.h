#pragma once
// The editor's emulator fixture (a 4-in/8-out device on loopback in slot 2)
// with what the maintenance windows need: the device's images taken from
// the emulator's memory, the device tiles and the usage lock, the group
// operations, a password throttle on a clock of the test's own, and the
// settings window.

#include "editor/EditorEmulatorFixture.h"

#include "device/ParameterRecord.h"
#include "devicelist/DeviceTiles.h"
#include "groups/GroupOperations.h"
#include "maintenance/DeviceUsageLock.h"
#include "maintenance/FrmSettings.h"
#include "maintenance/PasswordThrottle.h"
#include "support/ShellAround.h"

#include <QMdiArea>

#include <memory>

namespace olvo::test {

class MaintenanceFixture : public EditorEmulatorFixture {
protected:
    MaintenanceFixture()
    {
        emulator.FillFactoryImage(0);
        AddDevice(kSlot, 4);
        TakeImagesFromEmulator();
        messages.answer = kMessageYes;
    }

    // The session's images of the slot as the device's memory holds them.
    void TakeImagesFromEmulator()
    {
        const std::vector<uint8_t> settings = emulator.Memory(0, 0, kSettingsSize);
        std::copy(settings.begin(), settings.end(), Access(context.session).Images().Settings(kSlot).bytes.begin());
        const std::vector<uint8_t> program = emulator.Memory(0, 192, kParameterImageSize);
        UnpackParameterImage(program.data(), Access(context.session).Images().Parameters(kSlot));
    }

    FrmSettings& OpenSettings()
    {
        window = std::make_unique<FrmSettings>(
            SettingsWindowSetup{.context = &context, .usageLock = &usageLock, .groups = &groups, .throttle = &throttle},
            kSlot);
        TakeFrames();
        return *window;
    }

    // A page's edit applied as the user does it: its page in front, the
    // watcher's tick, then Apply.
    void Apply(int pair)
    {
        window->LblSetupClick(pair == kUserLocksPair ? kUserPage : pair);
        window->WatcherTick();
        window->LabelApplyClick(pair);
    }

    std::vector<uint8_t> DeviceMemory(uint32_t address, size_t length) { return emulator.Memory(0, address, length); }
    QStringList Shown()
    {
        QStringList texts;
        for (const MessageRequest& m : messages.shown) {
            texts << m.text;
        }
        messages.shown.clear();
        return texts;
    }

    int64_t now = 1'000'000;
    PasswordThrottle throttle{[this] { return now; }};
    ShellAround shellParts;
    QMdiArea tileArea;
    DeviceTiles tiles{context, shellParts, host.Handlers(), &tileArea};
    DeviceUsageLock usageLock{context, tiles};
    GroupOperations groups{context.session, context.store};
    std::unique_ptr<FrmSettings> window;
};

} // namespace olvo::test
