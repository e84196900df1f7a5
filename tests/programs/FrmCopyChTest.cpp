// The channel copy dialog as the editor's copy button opens it, driven
// against the device emulator: choices, refusals, locks, the copies in
// ascending order, a failed copy told to the user; and offscreen pictures of
// the dialog and of the editor's latency panel.

#include "editor/EditorEmulatorFixture.h"

#include "common/Services.h"
#include "controls/Buttons.h"
#include "controls/LatencyLink.h"
#include "programs/FrmCopyCh.h"
#include "support/SessionTestAccess.h"

#include <QDir>

#include <memory>

namespace olvo::test {
namespace {

// The fixture replaces `showCopyDialog` so the dialog it builds is owned here and the tests can
// drive it directly.
class CopyDialogTest : public EditorEmulatorFixture {
protected:
    CopyDialogTest()
    {
        around.showCopyDialog = [this](int slot) {
            dialog = std::make_unique<FrmCopyCh>(FrmCopyChSetup{.session = &context.session,
                                                                .passwords = &context.passwords,
                                                                .names = &context.language.names,
                                                                .memory = &memory,
                                                                .copy = &host.Copy()},
                                                 slot);
            dialog->show();
        };
    }

    FrmCopyCh& OpenDialog()
    {
        FrmEditDevice& e = Open(kSlot, 4);
        // Image button 16 is the editor's copy button. Its click reaches the hook set in the
        // constructor, which fills `dialog`.
        emit e.ImageBtn[16]->Clicked();
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    QString Last() const { return messages.shown.isEmpty() ? QString() : messages.shown.back().text; }
    // Sets a user lock bit in the device settings: bits 0–7 live in byte 48, bits 8–15 in byte 47.
    // For example, bit 15 becomes mask 0x80 in byte 47.
    void UserLock(int bit)
    {
        const uint8_t byte = bit < 8 ? 48 : 47;
        DeviceSettings& s = test::Access(context.session).Images().Settings(kSlot);
        s[byte] = static_cast<uint8_t>(s[byte] | (1 << (bit % 8)));
    }
    // Pictures to look at, kept with the build.
    static void SavePicture(QWidget& w, const QString& name)
    {
        const QString folder = QStringLiteral(OLVO_PROGRAMS_PICTURES);
        QDir().mkpath(folder);
        w.grab().save(folder + QLatin1Char('/') + name);
    }

    CopyDialogMemory memory;
    std::unique_ptr<FrmCopyCh> dialog;
};

// Destinations are clicked 2, 1 and then 0, which is the source. The gain frames must come out for
// outputs 1 and 2 in ascending order, each carrying 700 = 0x02BC.
TEST_F(CopyDialogTest, TheCopyButtonOpensTheDialogAndCopiesToEachDestinationInOrder)
{
    FrmCopyCh& d = OpenDialog();
    d.SideClick(1);
    d.SourceClick(0);
    d.DestinationClick(2);
    d.DestinationClick(1);
    d.DestinationClick(0);  // the source itself: no change
    d.SectionClick(kCopyGain);
    // Writes the source gain straight into the image, so the copied value is known.
    test::Access(context.session).Images().Parameters(kSlot).SetWord(param::OutputGainHigh, param::OutputGainLow, 0, 0, 700);
    // The confirmation (a Yes/No box titled for output copies) is answered Yes.
    messages.answer = kMessageYes;
    TakeFrames();

    d.CopyClick();

    std::vector<Bytes> gains;
    for (const Bytes& f : TakeFrames()) {
        if (f[3] == kCmdGain) {
            gains.push_back(f);
        }
    }
    EXPECT_EQ(gains, (std::vector<Bytes>{Frame(kCmdGain, {1, 1, 0x02, 0xBC}), Frame(kCmdGain, {1, 2, 0x02, 0xBC})}));
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].title, GetLanguageText(QStringLiteral("StrCopyOutput")));
    EXPECT_EQ(messages.shown[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(d.isVisible()) << "the dialog stays open for more copies";
    EXPECT_TRUE(d.Destination(1) && d.Destination(2));
    SavePicture(d, QStringLiteral("copy_dialog_outputs.png"));
}

// With no section, and then with only the source as destination, the copy is refused and the
// chosen section stays. Once a real destination is chosen, answering No sends nothing.
TEST_F(CopyDialogTest, RefusalsLeaveTheChoicesAsTheyWere)
{
    FrmCopyCh& d = OpenDialog();
    d.CopyClick();
    EXPECT_EQ(Last(), GetLanguageText(QStringLiteral("StrPleaseselectaparameter")));
    d.SectionClick(kCopyDelay);
    d.DestinationClick(d.Source());
    d.CopyClick();
    EXPECT_EQ(Last(), GetLanguageText(QStringLiteral("StrPleaseselectadestinationchannel")));
    EXPECT_EQ(messages.shown.back().title, GetLanguageText(QStringLiteral("StrCantCopy")));
    EXPECT_EQ(d.CurrentSections()[kCopyDelay], 1);

    messages.answer = kMessageNo;
    d.DestinationClick(1);
    TakeFrames();
    d.CopyClick();
    EXPECT_TRUE(TakeFrames().empty()) << "No stops before any copy";
}

// Lock bit 7 refuses the input EQ section by its caption. On the output side, lock bit 5 refuses a
// copy whose message names both GAIN and POLARITY. Lock bit 15 refuses switching to outputs, and
// the side stays 0.
TEST_F(CopyDialogTest, LockedSectionsAreRefused)
{
    FrmCopyCh& d = OpenDialog();
    UserLock(7);
    d.SectionClick(kCopyInputEqualizer);
    d.DestinationClick(1);
    d.CopyClick();
    EXPECT_EQ(Last(), d.UCBtnEn[kCopyInputEqualizer]->MyCaption() + QStringLiteral("\r\nLocked"));

    d.SideClick(1);
    UserLock(5);
    d.SectionClick(kCopyPolarity);
    d.CopyClick();
    EXPECT_EQ(Last(), GetLanguageText(QStringLiteral("StrThefollowingparameter")) + QLatin1Char(' ') +
                          GetLanguageText(QStringLiteral("StrGAIN")) + QStringLiteral(", ") +
                          GetLanguageText(QStringLiteral("StrPOLARITY")) + QStringLiteral(", ") +
                          GetLanguageText(QStringLiteral("Strarelocked")));

    UserLock(15);
    d.SideClick(0);
    d.SideClick(1);
    EXPECT_EQ(Last(), GetLanguageText(QStringLiteral("StrOutputchannelsareLocked")));
    EXPECT_EQ(d.Side(), 0);
}

// The input side shows source buttons 0–3 only, so source 6 from the output side falls back to 0.
// Section button 7 is shown for inputs and hidden for outputs.
TEST_F(CopyDialogTest, ASideWithFewerChannelsShowsOnlyItsButtonsAndFallsBackToTheFirstSource)
{
    FrmCopyCh& d = OpenDialog();
    d.SideClick(1);
    d.SourceClick(6);
    d.SideClick(0);
    EXPECT_EQ(d.Source(), 0);
    EXPECT_TRUE(d.UCBtnSrc[3]->isVisibleTo(&d));
    EXPECT_FALSE(d.UCBtnSrc[4]->isVisibleTo(&d));
    EXPECT_TRUE(d.UCBtnEn[7]->isVisibleTo(&d));
    d.SideClick(1);
    EXPECT_FALSE(d.UCBtnEn[7]->isVisibleTo(&d)) << "the hard limiter is not offered";
    SavePicture(d, QStringLiteral("copy_dialog_inputs.png"));
}

// With the link dropped, the last message is the failed-copy notice, after at least the
// confirmation, and the device is marked inactive.
TEST_F(CopyDialogTest, AFailedCopyIsToldToTheUser)
{
    FrmCopyCh& d = OpenDialog();
    d.SectionClick(kCopyGain);
    d.DestinationClick(2);
    messages.answer = kMessageYes;
    emulator.SetFault(0, EmulatorFault::DropLink);
    d.CopyClick();
    ASSERT_GE(messages.shown.size(), 2);
    EXPECT_EQ(messages.shown.back().title, GetLanguageText(QStringLiteral("StrCantCopy")));
    EXPECT_EQ(messages.shown.back().text, GetLanguageText(QStringLiteral("StrCopyNotComplete")));
    EXPECT_FALSE(messages.shown.back().text.isEmpty());
    EXPECT_FALSE(context.session.Device(kSlot).Active);
}

// Output 0 is set up as a 1000-sample FIR crossover, with latency link mask 0x03 linking outputs 0
// and 1. Both linked outputs then show 20.83 and unlinked output 2 shows 0. The one message and
// the delay frame of 19 come from the alignment.
TEST_F(CopyDialogTest, TheLatencySideSelectorShowsTheOutputsAligned)
{
    ParameterRecord& p = test::Access(context.session).Images().Parameters(kSlot);
    p.Elem(param::OutputXoverMode, 0) = 2;
    p.SetWord(param::OutputFirLatencyHigh, param::OutputFirLatencyLow, 0, 0, 1000);
    p[param::LatencyLinkMask.record] = 0x03;
    FrmEditDevice& e = Open(kSlot, 4);
    e.SetPageTab(kSlot, 13);
    TakeFrames();
    emit e.LabelLatencySel[1]->Clicked();

    EXPECT_EQ(context.shell.latencyViewSide[kSlot], 1);
    EXPECT_EQ(e.UCLatencyShow->LabelInfoOutLatency(0)->Caption(), QStringLiteral("20.83"));
    EXPECT_EQ(e.UCLatencyShow->LabelInfoOutLatency(1)->Caption(), QStringLiteral("20.83"));
    EXPECT_EQ(e.UCLatencyShow->LabelInfoOutLatency(2)->Caption(), QStringLiteral("0"));
    EXPECT_EQ(e.ShapeLatencySel[1]->Fill(), QColor(0xFA, 0xA0, 0x1C));
    EXPECT_EQ(e.ShapeLatencySel[0]->Fill(), QColor(0x64, 0x64, 0x64));
    EXPECT_EQ(messages.shown.size(), 1) << "1000 samples need more than 19 ms";
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(kCmdDelay, {4, 1, 19, 0})});
    SavePicture(*e.FrameParam[28], QStringLiteral("editor_latency_outputs.png"));
    SavePicture(e, QStringLiteral("editor_latency_window.png"));

    // The panel's channel toggles its link: both masks go to the device.
    emit e.UCLatencyShow->LatencyClick(1);
    EXPECT_EQ(context.session.Parameters(kSlot)[param::LatencyLinkMask.record], 0x01);
    EXPECT_EQ(e.UCLatencyShow->LabelInfoOutLatency(1)->Caption(), QStringLiteral("0"));
}

} // namespace
} // namespace olvo::test
