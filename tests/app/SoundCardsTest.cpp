// The program's own sound cards list the loopback test card only when the
// program folder's settings ask for it.
#include "app/WizardWiring.h"
#include "platform/LoopbackAudioBackend.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace olvo::wizard {
namespace {

TEST(SoundCards, TheLoopbackTestCardIsListedWhenTheSettingsAskForIt)
{
    QTemporaryDir dir;
    // What the card would play through does not matter to the list.
    struct CabledStraight final : LoopbackProcessing {
        LoopbackChain Chain(int) override { return {}; }
    } straight;
    const auto listsLoopback = [&](const char* settings) {
        QFile ini(dir.filePath(QStringLiteral("Settings.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(settings);
        ini.close();
        for (const std::unique_ptr<AudioBackend>& cards : MachineSoundCards(dir.path(), straight))
            for (const AudioDeviceInfo& card : cards->Devices())
                if (card.name == LoopbackAudioBackend::kDeviceName)
                    return true;
        return false;
    };
    EXPECT_TRUE(listsLoopback("[Audio]\nLoopbackDevice=1\n"));
    EXPECT_FALSE(listsLoopback("[Audio]\nLoopbackDevice=0\n"));
    EXPECT_FALSE(listsLoopback(""));
}

} // namespace
} // namespace olvo::wizard
