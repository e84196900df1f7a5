#pragma once
// A device session with one device (model 4: four inputs, eight outputs) in
// slot 3, the channel commands and handlers over it, the binding drawing on
// recording editor views, a tile listening for mutes, and fake message boxes. WithEmulator() puts the device on line on the device
// emulator over loopback TCP, through the real link; without it the device
// is present but off line.

#include "channel/ChannelBinding.h"
#include "channel/ChannelCommands.h"
#include "channel/ChannelHandlers.h"
#include "device/DeviceMemory.h"
#include "device/ProgramSettings.h"
#include "language/NameTables.h"
#include "session/DeviceSession.h"
#include "session/ViewState.h"
#include "support/ChannelAround.h"
#include "support/DeviceEmulator.h"
#include "support/FakeServices.h"
#include "channel/FakeEditorViews.h"
#include "support/SessionTestAccess.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace olvo::test {

using Bytes = std::vector<uint8_t>;

constexpr int kSlot = 3;
constexpr uint8_t kAddress = 5;

class ChannelFixture : public ::testing::Test {
protected:
    ChannelFixture()
    {
        for (const char* key : {"StrMUTE", "StrINV", "StrOFF", "StrON", "StrSLOW", "StrMID", "StrFAST", "StrOUT",
                                "StrWrongValue", "StrGAIN", "StrGATE", "StrLOUDNESSFILTER", "StrRMSCOMPRESSOR",
                                "StrPEAKLIMITER", "StrDELAY", "StrMsgphasemismatches", "StrOutputSum",
                                "StrEqInpMode_4", "StrEqInpMode_5", "StrEqInpMode_2", "StrEqInpMode_3"}) {
            services.lookup.texts.insert(QString::fromLatin1(key), QString::fromLatin1(key + 3));
        }
        FillNameTables(names, services.lookup);
        DeviceRecord& d = test::Access(session).Devices()[kSlot];
        d.Present = true;
        d.ModelCode = 4;
        d.Link = LinkType::Lan;
        display.ListenAsTile(session);
    }

    void WithEmulator()
    {
        const uint16_t port = emulator.StartTcp();
        ASSERT_NE(port, 0);
        LinkHub& hub = test::Access(session).Links();
        settings.deviceTcpPort = port;
        hub.Lan().Initialize(kDeviceSlots);
        ASSERT_EQ(hub.Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000), 0);
        hub.DeviceAddress[kSlot] = kAddress;
        test::Access(session).Devices()[kSlot].Active = true;
    }

    // The editor shows the device at this page (0..11 a channel).
    void OpenEditor(int page)
    {
        display.shownSlot = kSlot;
        view.SetEditorPage(kSlot, page);
        test::Access(session).Devices()[kSlot].EditorOpen = true;
    }

    void Set(const ParamField& field, int k, uint8_t value)
    {
        session.SetParameterCell(kSlot, field, 0, k, value, WriteMode::ImageOnly);
    }
    void SetCell(const ParamField& field, int row, int col, uint8_t value)
    {
        session.SetParameterCell(kSlot, field, row, col, value, WriteMode::ImageOnly);
    }
    void Link(std::initializer_list<int> channels)
    {
        for (int c : channels) {
            session.SetWorkWord(kSlot, WorkWord::ChannelLink, c, 1);
        }
    }
    uint8_t Byte(int recordOffset) const { return session.Parameters(kSlot)[recordOffset]; }

    // The frames the emulator received since the last call.
    std::vector<Bytes> TakeFrames() { return emulator.TakeFrameBytes(); }

    // A short command's frame as the device receives it.
    static Bytes Frame(uint8_t command, std::initializer_list<uint8_t> params)
    {
        return CommandFrame(kAddress, command, params);
    }

    // What a poll does for these blocks: reads the device's current program,
    // runs the reconciles, then takes the polled program over the image.
    void Poll()
    {
        DeviceMemory memory(test::Access(session).Requester(), session.Devices(), test::Access(session).Links(), test::Access(session).Images());
        std::vector<uint8_t> image(kParameterImageSize);
        ASSERT_TRUE(memory.ReadDeviceBlock(kSlot, kProgramAddress, image));
        ParameterRecord polled = session.Parameters(kSlot);
        UnpackParameterImage(image.data(), polled);
        commands.ReconcileChannelBlocks(kSlot, polled);
        session.ReplaceImages(kSlot, kFromEdit, ImageSet{.parameters = polled});
    }

    // The device's front panel changes element k of a one-row field.
    void FrontPanel(const ParamField& field, int i, int j, uint8_t value)
    {
        const uint8_t b[] = {value};
        emulator.SetMemory(0, kProgramAddress + static_cast<uint32_t>(field.ImageIndex(i, j)), b);
    }

    // The device memory holds the session's current program.
    void DeviceHoldsTheImage()
    {
        std::vector<uint8_t> image(kParameterImageSize);
        PackParameterImage(session.Parameters(kSlot), image.data());
        emulator.SetMemory(0, kProgramAddress, image);
    }

    FakeServices services;
    LanguageNameTables names;
    ProgramSettings settings;
    DeviceSession session{DeviceSessionSetup{&settings}};
    ViewState view{session};
    FakeEditorViews display;
    LatencyChecks latencyChecks;
    ChannelCommands commands{ChannelCommandsSetup{.session = &session, .view = &view, .names = &names}, latencyChecks};
    ChannelHandlers handlers{session, commands};
    std::unique_ptr<ChannelBinding> binding = std::make_unique<ChannelBinding>(BindingSetup(nullptr));

    ChannelBindingSetup BindingSetup(EqCommands* eq)
    {
        return ChannelBindingSetup{.session = &session,
                                   .channel = &commands,
                                   .eq = eq,
                                   .draw = [this](int slot, const std::function<void(ChannelView&, EqView&)>& draw) {
                                       display.Draw(slot, draw);
                                   }};
    }
    DeviceEmulator emulator{EmulatedIdentity{.address = kAddress, .modelCode = 4}};
};

} // namespace olvo::test
