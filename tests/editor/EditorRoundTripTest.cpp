// Every edit a user makes in the editor reaches the device as the device
// keeps it: the editor is driven through one edit per command on the device
// emulator, the emulator's memory is compared with the program's images after
// each edit, and at the end a fresh program reads the whole device back and
// finds the first program's images, byte for byte.

#include "support/SessionTestAccess.h"
#include "EditorPopupFixture.h"

#include "controls/ChannelBlocks.h"
#include "controls/Combos.h"
#include "controls/Faders.h"
#include "controls/LatencyLink.h"
#include "controls/RoutingCell.h"
#include "controls/SkinCommon.h"
#include "controls/TextBoxes.h"
#include "controls/UpDown.h"
#include "device/DeviceMemory.h"
#include "device/FieldLayout.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace olvo::test {
namespace {

// Drives the editor through one user edit per device command on the emulator. After each edit it
// checks that the command went out, that the device stays active, and that the emulator's
// settings, program and twelve FIR areas equal the session's images. A second session then reads
// the device back and must hold the same packed image block, FIRs and program slot names. The
// fixture seeds the emulator with a factory image and room FIRs on input indexes 1 to 3 before the
// editor reads anything. kFirBytes, 1536, is one channel's FIR area as compared here, room for 512
// three-byte taps.
constexpr int kFirBytes = 1536;

// Where the device's memory and the program's images part, as readable lines.
std::string Differences(const std::vector<uint8_t>& device, const std::vector<uint8_t>& image, const char* area,
                        uint32_t base)
{
    std::string out;
    int shown = 0;
    // Only the common length is compared, so two areas of different sizes that agree over the
    // shorter one give no lines.
    for (size_t i = 0; i < device.size() && i < image.size(); ++i) {
        // shown++ counts only mismatches and only the first 12 become lines; later ones are still
        // scanned but dropped, so any non-empty result already fails the test.
        if (device[i] != image[i] && shown++ < 12) {
            // Addresses are printed as base plus offset, so a program mismatch at offset 5 reads
            // as kProgramAddress + 5, the device address.
            out += std::string(area) + " address " + std::to_string(base + i) + ": device " +
                   std::to_string(device[i]) + ", program " + std::to_string(image[i]) + "\n";
        }
    }
    return out;
}

// Packs a channel's work-record taps into the device's FIR layout: each tap as three bytes, most
// significant first, at offset 3*t. Bytes past the last tap stay zero from the vector's start
// value. For example, a code 0x17AF00 becomes 0x17, 0xAF, 0x00.
std::vector<uint8_t> FirBytes(const DeviceWorkRecord& work, int channel)
{
    std::vector<uint8_t> bytes(kFirBytes);
    for (int t = 0; t < kFirTapsPerChannel; ++t) {
        // The cast to uint32_t makes a negative tap shift as its two's-complement bit pattern, so
        // its low 24 bits still land in the three bytes.
        const auto code = static_cast<uint32_t>(work.FirTap(t, channel));
        bytes[static_cast<size_t>(3 * t)] = static_cast<uint8_t>(code >> 16);
        bytes[static_cast<size_t>(3 * t + 1)] = static_cast<uint8_t>(code >> 8);
        bytes[static_cast<size_t>(3 * t + 2)] = static_cast<uint8_t>(code);
    }
    return bytes;
}

class EditorRoundTrip : public EditorPopupFixture {
protected:
    // Builds the device as an earlier session left it, writing the FIR fields of input indexes 1
    // to 3 straight into emulator memory so the program meets them only through its own read of
    // the device.
    EditorRoundTrip()
    {
        emulator.FillFactoryImage(0);
        AddDevice(kSlot, 4);
        // Inputs 1 and 2 hold a room FIR (EQ mode 2), input 3 one it does not
        // use (mode 0), as a wizard upload in an earlier session left them.
        for (int i = 1; i < 4; ++i) {
            // Maps a field's image index to its emulator address inside the program area; col
            // defaults to 0 for fields addressed by row alone, such as the FIR names.
            const auto address = [](const ParamField& f, int row, int col = 0) {
                return kProgramAddress + static_cast<uint32_t>(f.ImageIndex(row, col));
            };
            const std::vector<uint8_t> name = TextToFieldBytes("ROOM " + std::to_string(i), 16);
            // Indexes 1 and 2 get EQ mode 2 and index 3 gets mode 0.
            emulator.SetMemory(0, address(param::InputEqMode, 0, i), std::vector<uint8_t>{static_cast<uint8_t>(i < 3 ? 2 : 0)});
            emulator.SetMemory(0, address(param::InputFirNames, i), name);
            emulator.SetMemory(0, address(param::InputFirTapsHigh, 0, i), std::vector<uint8_t>{2});
            emulator.SetMemory(0, address(param::InputFirTapsLow, 0, i), std::vector<uint8_t>{0});
            // Latency low bytes 91, 92 and 93, one per input, so a value landing on the wrong
            // input shows as a difference.
            emulator.SetMemory(0, address(param::InputFirLatencyLow, 0, i), std::vector<uint8_t>{static_cast<uint8_t>(90 + i)});
            std::vector<uint8_t> fir(kFirBytes, 0);
            // Only the first 64 taps are set. Each falls from 0x180000 by a step that depends on
            // the input: input 1 steps by 0x5100, so its tap 1 is 0x17AF00. No two inputs get the
            // same table.
            for (int t = 0; t < 64; ++t) {
                const uint32_t code = 0x180000u - static_cast<uint32_t>(t * (0x5000 + 0x100 * i));
                fir[static_cast<size_t>(3 * t)] = static_cast<uint8_t>(code >> 16);
                fir[static_cast<size_t>(3 * t + 1)] = static_cast<uint8_t>(code >> 8);
                fir[static_cast<size_t>(3 * t + 2)] = static_cast<uint8_t>(code);
            }
            emulator.SetMemory(0, ChannelFirAddress(i), fir);
        }
        // Puts 0x01 in the first byte of the input FIR state mask in emulator program memory.
        const uint32_t state = kProgramAddress + static_cast<uint32_t>(param::InputFirStateMask.image);
        emulator.SetMemory(0, state, std::vector<uint8_t>{0x01});
    }

    // The device's memory against the program's settings, program and FIRs.
    std::string DeviceAgainstImages(const DeviceSession& session)
    {
        // Settings are compared raw from address 0, and the program after PackParameterImage fills
        // a kParameterImageSize buffer. Each of the 12 channels' FIR areas is compared against
        // FirBytes of the work record. An empty string means all agree.
        std::string out = Differences(emulator.Memory(0, 0, kSettingsSize),
                                      std::vector<uint8_t>(session.Settings(kSlot).bytes.begin(),
                                                           session.Settings(kSlot).bytes.end()),
                                      "settings", 0);
        std::vector<uint8_t> image(kParameterImageSize);
        PackParameterImage(session.Parameters(kSlot), image.data());
        out += Differences(emulator.Memory(0, kProgramAddress, kParameterImageSize), image, "program", kProgramAddress);
        for (int c = 0; c < 12; ++c) {
            // The area label is a temporary string; its c_str() stays valid until the end of the
            // full expression, which includes the Differences call.
            out += Differences(emulator.Memory(0, ChannelFirAddress(c), kFirBytes), FirBytes(session.Work(kSlot), c),
                               ("FIR " + std::to_string(c)).c_str(), ChannelFirAddress(c));
        }
        return out;
    }

    // Sends the signal each control kind answers a click with: Click for combos and buttons, and
    // Clicked for anything else, which is taken to be a SkinLabel.
    void Click(QWidget* control)
    {
        // ASSERT_NE inside a void helper returns from the helper, not the test, when the control
        // is null; the test then goes on to its own checks.
        ASSERT_NE(control, nullptr);
        if (auto* combo = qobject_cast<ComboBase*>(control)) {
            emit combo->Click();
        } else if (auto* button = qobject_cast<ButtonBase*>(control)) {
            emit button->Click();
        } else {
            emit static_cast<SkinLabel*>(control)->Clicked();
        }
    }
    // Puts the text in the box, then emits EnterPressed, the way a user commits a typed value.
    void Type(NumericLineEdit* box, const QString& text)
    {
        ASSERT_NE(box, nullptr);
        box->setText(text);
        emit box->EnterPressed();
    }
};

TEST_F(EditorRoundTrip, EveryEditReadsBackFromTheDeviceByteForByte)
{
    // The session reads the emulator's images before the editor opens, so the first comparison
    // checks that the seeded state reads back unchanged before any edit.
    ASSERT_TRUE(context.session.ReadDeviceImages(kSlot));
    host.Open(kSlot);
    FrmEditDevice& e = *host.Window();
    ASSERT_EQ(DeviceAgainstImages(context.session), "");

    // The page to show before the edit, the command byte that must appear at byte 3 of at least
    // one frame the edit sends, and the action itself.
    struct Edit {
        const char* what;
        int page;
        uint8_t command;  // among the frames sent
        std::function<void()> act;
    };
    // A CopySections with every entry 1 selects every section for the two channel copies below.
    CopySections everything{};
    everything.fill(1);
    // Edits run in list order and the device is never reset between them, so each comparison also
    // covers every earlier edit's effect on device and images.
    const std::vector<Edit> edits = {
        {"mute", 1, 3, [&] { Click(e.UCBtnMute[12]); }},
        {"polarity", 1, 5, [&] { Click(e.UCBtnPolarity); }},
        {"gain fader", 1, 4, [&] { emit e.UCSliderGain[12]->SliderValueChanged(250); }},
        {"noise gate fader", 1, 13, [&] { emit e.UCSliderNG[0]->SliderValueChanged(20); }},
        {"noise gate on", 1, 13, [&] { Click(e.UCBtnNGByp); }},
        {"loudness fader", 1, 34, [&] { emit e.UCSliderLF[1]->SliderValueChanged(40); }},
        {"loudness speed", 1, 34, [&] { Click(e.UCBtnAtkRel[2]); }},
        {"input compressor fader", 1, 10, [&] { emit e.UCSliderCMP[0]->SliderValueChanged(150); }},
        {"input compressor on", 1, 10, [&] { Click(e.UCBtnCmpByp[0]); }},
        {"input delay typed", 1, 6, [&] { Type(e.TextDly, QStringLiteral("12,5")); }},
        {"input band gain typed", 1, 9, [&] { Type(e.Inp.TextPeqGain[5], QStringLiteral("3")); }},
        {"input band Q arrow", 1, 9, [&] {
             // Both press and release are emitted, as a real click of the arrow label delivers
             // them.
             emit e.Inp.LabelQUp[6]->MouseDown(Qt::LeftButton, Qt::NoModifier, QPointF());
             emit e.Inp.LabelQUp[6]->MouseUp(Qt::LeftButton, Qt::NoModifier, QPointF());
         }},
        {"input band switched off", 1, 9, [&] { Click(e.Inp.LabelPeqsByp[7]); }},
        {"input EQ section off", 1, 8, [&] { Click(e.UCBtnInpEqByp[0]); }},
        {"output gain fader", 6, 4, [&] { emit e.UCSliderGain[12]->SliderValueChanged(150); }},
        {"output compressor fader", 6, 10, [&] { emit e.UCSliderCMP[8]->SliderValueChanged(30); }},
        {"limiter fader", 6, 11, [&] { emit e.UCSliderLim[0]->SliderValueChanged(100); }},
        {"limiter on", 6, 11, [&] { Click(e.UCBtnLimByp); }},
        {"output delay typed", 6, 6, [&] { Type(e.TextDly, QStringLiteral("3")); }},
        {"output band frequency typed", 6, 9, [&] { Type(e.Out.TextPeqFreq[2], QStringLiteral("250")); }},
        {"output band type from the pop-up", 6, 9, [&] {
             // Clicking the type label brings up the shared PEQ pop-up for band 3. Choose hides it
             // and triggers item 7, which the fixture routes through RoutePopupChoice to the menu
             // owner.
             Click(e.Out.LabelPeqType[3]);
             Choose(peq, 7);
         }},
        {"output EQ off", 6, 8, [&] { Click(e.UCBtnOutEqByp); }},
        {"crossover frequency typed", 6, 12, [&] {
             emit e.UCTextHpLpF[0]->KeyPress(QStringLiteral("120"));
         }},
        {"crossover slope from the pop-up", 6, 12, [&] {
             // Same route through the shared generic menu: the slope combo opens it and item 4 is
             // chosen.
             Click(e.UCComboHpLpS[1]);
             Choose(generic, 4);
         }},
        {"routing cell", 6, 7, [&] { emit e.UCRoutOut[13]->StateChanged(1); }},
        {"output sum cell", 6, 7, [&] { emit e.UCRoutOutOut[10]->StateChanged(1); }},
        {"output EQ flat", 5, 9, [&] { Click(e.UCBtnOutEqFlat); }},
        {"crossover mode 3 (FIR with IIR sections)", 7, 17, [&] {
             Click(e.UCComboXoverMode);
             Choose(generic, 3);
         }},
        {"crossover mode 1 (designed FIR)", 8, 17, [&] {
             Click(e.UCComboXoverMode);
             Choose(generic, 1);
         }},
        {"designed crossover frequency typed: filter data", 8, 16, [&] {
             emit e.UCTextHpLpF[1]->KeyPress(QStringLiteral("3000"));
         }},
        {"low latency", 8, 16, [&] { Click(e.UCBtnLatency); }},
        {"crossover mode 2 (FIR)", 9, 17, [&] {
             Click(e.UCComboXoverMode);
             Choose(generic, 2);
         }},
        {"output FIR bypass", 9, 33, [&] { Click(e.UCBtnFirByp[1]); }},
        {"inputs 2 and 3 linked", 2, 21, [&] {
             // Both link buttons are clicked, one per channel of the pair.
             Click(e.UCBtnLink[2]);
             Click(e.UCBtnLink[3]);
         }},
        {"input EQ mode from the pop-up (its FIR and the linked input's go flat)", 2, 17, [&] {
             Click(e.UCComboEqMode[0]);
             Choose(generic, 3);
         }},
        {"input FIR bypass", 2, 33, [&] { Click(e.UCBtnFirByp[0]); }},
        {"input EQ flat", 3, 9, [&] { Click(e.UCBtnInpEqFlat[0]); }},
        {"outputs 4 and 5 linked", 4, 21, [&] {
             Click(e.UCBtnLink[4]);
             Click(e.UCBtnLink[5]);
         }},
        {"a linked gain", 4, 4, [&] { emit e.UCSliderGain[12]->SliderValueChanged(180); }},
        {"latency link of the outputs", 4, 21, [&] {
             // The side is picked first, then two latency cells are clicked on the latency
             // display.
             e.LatencySideClick(1);
             emit e.UCLatencyShow->LatencyClick(1);
             emit e.UCLatencyShow->LatencyClick(5);
         }},
        {"channel copy of every section, output 6 onto output 11", 4, 18, [&] {
             // Goes through the host's copy helper rather than the copy window, which the editor
             // only opens.
             EXPECT_TRUE(host.Copy().CopyChannel(kSlot, 6, 11, everything));
         }},
        {"channel copy of every section, input 1 onto input 3", 4, 9, [&] {
             EXPECT_TRUE(host.Copy().CopyChannel(kSlot, 1, 3, everything));
         }},
        {"program name (the store dialog's write)", 4, 21, [&] {
             const std::vector<uint8_t> name = TextToFieldBytes("SUNDAY SERVICE", 16);
             // Writes the name through the session as the store dialog would, so the send and
             // image update come from the session's own write.
             context.session.SetParameterRow(kSlot, param::ProgramName, 0, name);
         }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.what);
        // Pages below 4 also open the first input's band editor, as Show does in the fixture.
        e.SetPageTab(kSlot, edit.page);
        if (edit.page < 4) {
            emit e.UCBtnOpenInpEQ[0]->Click();
        }
        // Drains frames from the page change so only the edit's own frames are checked.
        TakeFrames();
        edit.act();
        const std::vector<Bytes> frames = TakeFrames();
        // Byte 3 of each frame is read as its command; one matching frame is enough, since an edit
        // may send several.
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [&](const Bytes& f) { return f[3] == edit.command; }))
            << "command " << int(edit.command) << " was not sent";
        // Active must stay true: no edit may leave the device off line.
        EXPECT_TRUE(context.session.Device(kSlot).Active);
        EXPECT_EQ(DeviceAgainstImages(context.session), "");
    }

    // A fresh program reads the whole device and holds what the first one does.
    QTemporaryDir freshDir;
    // The second program gets its own temporary directory and reaches the same emulator over
    // loopback on the same port.
    ProcessorContext fresh{freshDir.path()};
    fresh.settings.deviceTcpPort = port;
    test::Access(fresh.session).Links().Lan().Initialize(kDeviceSlots);
    ASSERT_EQ(test::Access(fresh.session).Links().Lan().Connect(kSlot, QStringLiteral("127.0.0.1"), port, 1000), 0);
    test::Access(fresh.session).Links().DeviceAddress[kSlot] = kAddress;
    DeviceRecord& d = test::Access(fresh.session).Devices()[kSlot];
    // Copies the first session's device record so the fresh read expects the same device, with the
    // editor marked closed.
    d = context.session.Device(kSlot);
    d.EditorOpen = false;
    ASSERT_TRUE(fresh.session.ReadDeviceImages(kSlot));
    // The packed image blocks must match byte for byte; the FIR taps and program slot names are
    // compared separately below.
    EXPECT_EQ(fresh.session.PackImageBlock(kSlot), context.session.PackImageBlock(kSlot));
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(FirBytes(fresh.session.Work(kSlot), c), FirBytes(context.session.Work(kSlot), c)) << "FIR " << c;
    }
    EXPECT_EQ(fresh.session.Work(kSlot).ProgramSlotNames, context.session.Work(kSlot).ProgramSlotNames);
}

} // namespace
} // namespace olvo::test
