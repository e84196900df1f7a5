#pragma once
// Two emulated LAN devices read whole into the program (slot 3: 4 inputs and
// 8 outputs, slot 7: 2 inputs and 6 outputs), the shipped language file, a
// preset folder of the program's own, and a writer of hand-made preset files.

#include "channel/ChannelFileFormats.h"
#include "device/FactoryRecords.h"
#include "editor/EditorFixture.h"
#include "support/DeviceEmulator.h"

#include <QDir>
#include <QFile>

#include <array>
#include <string>

namespace olvo::test {

class PresetFixture : public ::testing::Test {
protected:
    static constexpr int kSlots[2] = {3, 7};

    PresetFixture()
    {
        EXPECT_TRUE(context.language.table.LoadFromBytes(ShippedLanguageFile()));
        context.language.RefreshLanguage();
        emulator.AddDevice(EmulatedIdentity{.address = 6, .modelCode = 2, .name = "MONITORS"});
        LinkHub& hub = Access(context.session).Links();
        hub.Lan().Initialize(kDeviceSlots);
        for (int d = 0; d < 2; ++d) {
            const int slot = kSlots[d];
            emulator.FillFactoryImage(d);
            EXPECT_EQ(hub.Lan().Connect(slot, QStringLiteral("127.0.0.1"), emulator.StartTcp(d), 2000), 0);
            hub.DeviceAddress[static_cast<size_t>(slot)] = static_cast<uint8_t>(5 + d);
            DeviceRecord& r = Access(context.session).Devices()[slot];
            r.Present = true;
            r.Active = true;
            r.Link = LinkType::Lan;
            r.ModelCode = static_cast<int16_t>(d == 0 ? 4 : 2);
            r.Name = d == 0 ? "Main PA" : "Monitors";
            r.IpAddress = d == 0 ? "192.168.1.20" : "192.168.1.21";
            r.UniqueId = d == 0 ? "001122334455" : "001122334456";
            shown[d] = context.session.HoldDeviceCurves(slot);
            EXPECT_TRUE(context.session.ReadDeviceImages(slot));
        }
        presetFolder = dir.path() + QStringLiteral("/Preset/");
        QDir().mkpath(presetFolder);
        context.shell.lastPath = presetFolder;
    }

    // A preset saved from output `channel` in crossover mode `mode`: a
    // factory program with the output's band 1 gain code, its name and, for
    // the FIR modes, taps that start with `tap0`.
    static QByteArray PresetBytes(int channel, int mode, uint8_t gain, const std::string& name, int32_t tap0 = 0x200000)
    {
        ParameterRecord r;
        BuildFactoryParameters(4, r);
        const int o = channel - 4;
        r.Elem(param::OutputXoverMode, o) = static_cast<uint8_t>(mode);
        r.Cell(param::OutputPeqGain, o, 1) = gain;
        for (int k = 0; k < param::OutputNames.cols; ++k) {
            r.Cell(param::OutputNames, o, k) = static_cast<uint8_t>(k < static_cast<int>(name.size()) ? name[static_cast<size_t>(k)] : ' ');
        }
        std::array<int32_t, kFirTapsPerChannel> taps{};
        for (int t = 0; t < 64; ++t) {
            taps[static_cast<size_t>(t)] = (tap0 - 0x1000 * t) & 0xFFFFFF;
        }
        DeviceSettings settings;
        return WriteChannelPresetFile(ChannelPresetData{static_cast<int16_t>(channel), BuildPresetBlock(settings, r, taps)});
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void WritePreset(const QString& name, int channel, int mode, uint8_t gain, const std::string& outputName,
                     int32_t tap0 = 0x200000, const QString& folder = QString())
    {
        WriteFile((folder.isEmpty() ? presetFolder : folder) + name + QStringLiteral(".chn"),
                  PresetBytes(channel, mode, gain, outputName, tap0));
    }

    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    FakeMessageSink messages;
    ScopedServices services{&context.language.table, &messages};
    DeviceEmulator emulator{EmulatedIdentity{.address = 5, .modelCode = 4, .name = "MAIN PA"}};
    QString presetFolder;
    // What the windows showing the devices hold.
    std::array<CurveHold, 2> shown;
};

} // namespace olvo::test
