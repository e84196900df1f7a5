// The open editor carries the level meters: status rows in the session's
// status table show on its meters and LEDs through the poll's meters, which
// let go of the editor when it closes. Its own part of each poll follows the
// session's signal.

#include "EditorFixture.h"

#include "controls/BarMeter.h"
#include "controls/SkinCommon.h"
#include "shell/MeterPollTimer.h"
#include "support/SessionTestAccess.h"
#include "support/ShellAround.h"

#include <QDir>
#include <QImage>

namespace olvo::test {
namespace {

QImage MeterAt(const QWidget& like, double db)
{
    UCBarMeterHCtrl meter;
    meter.resize(like.size());
    meter.printMeter(static_cast<float>(db));
    return meter.Bitmap().ToImage();
}

QImage Shown(const UCBarMeterHCtrl* meter) { return meter->Bitmap().ToImage(); }

// The colour in the middle of an LED: its picture, stretched.
QColor LedColour(QWidget& led)
{
    const QImage image = led.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

QColor PictureColour(LedPicture picture)
{
    const QImage image = frmImages::ImageClip(static_cast<int>(picture)).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

class EditorMeters : public EditorFixture {
protected:
    EditorMeters()
    {
        around.setMeterSurface = [this](MeterSurface* surface) {
            registered = surface;
            poll.SetMeterSurface(surface);
        };
    }
    // The poll view goes before the editor host that would still call it.
    ~EditorMeters() override { around.setMeterSurface = [](MeterSurface*) {}; }

    test::ShellAround generator;
    PollMeters poll{context.session, context.view, generator};
    MeterSurface* registered = nullptr;
    static constexpr int kSlot = 2;
    static constexpr uint8_t kClipAt10 = 0x80 | 100;  // -10 dB, clip
    static constexpr uint8_t kAt20 = 80;              // -20 dB
};

TEST_F(EditorMeters, AllChannelPageShowsLevelsAndLeds)
{
    FrmEditDevice& e = Open(kSlot, 4);
    StatusColumn& status = test::Access(context.session).Status(kSlot);
    status[0] = kClipAt10;
    status[36] = 0x80;  // input A's dynamics active
    poll.PrintMeterLevels(kSlot);

    EXPECT_EQ(Shown(e.UCMeterLev[0]), MeterAt(*e.UCMeterLev[0], MeterValueDb(kClipAt10)));
    EXPECT_NE(Shown(e.UCMeterLev[0]), MeterAt(*e.UCMeterLev[0], -60));
    EXPECT_EQ(LedColour(*e.ImageLedClip[0]), PictureColour(LedPicture::Clip));
    EXPECT_EQ(LedColour(*e.ImageLedLimCmp[0]), PictureColour(LedPicture::Dynamics));
    EXPECT_EQ(LedColour(*e.ImageLedClip[1]), PictureColour(LedPicture::Off));
}

TEST_F(EditorMeters, StripMetersShowTheShownInput)
{
    FrmEditDevice& e = Open(kSlot, 4);
    StatusColumn& status = test::Access(context.session).Status(kSlot);
    status[1] = kAt20;         // input B before gain
    status[12 + 1] = kClipAt10;
    poll.PrintMeterInput(kSlot, 1);
    EXPECT_EQ(Shown(e.UCMeterLev[12]), MeterAt(*e.UCMeterLev[12], MeterValueDb(kAt20)));
    EXPECT_EQ(Shown(e.UCMeterLev[13]), MeterAt(*e.UCMeterLev[13], MeterValueDb(kClipAt10)));
}

TEST_F(EditorMeters, StripLedsAndReductionBarsFollowTheStatus)
{
    FrmEditDevice& e = Open(kSlot, 4);
    e.SetPageTab(kSlot, 1);
    StatusColumn& status = test::Access(context.session).Status(kSlot);
    status[12 + 1] = kClipAt10;
    status[36 + 1] = 0x80 | 119;  // compressor active, -0.5 dB
    poll.PrintMeterInput(kSlot, 1);
    EXPECT_EQ(e.ShapeLedClip->Fill(), QColor(255, 0, 0));
    EXPECT_EQ(e.ShapeLedLim->Fill(), QColor(255, 255, 0));
    EXPECT_EQ(LedColour(*e.ImageLedLim[0]), PictureColour(LedPicture::Dynamics));
    EXPECT_FALSE(e.LabelCmpMeter[0]->isHidden());
    EXPECT_NEAR(Top(e.LabelCmpMeter[0]), 375, 0.01);
    EXPECT_NEAR(Height(e.LabelCmpMeter[0]), 32, 0.01);
    EXPECT_EQ(e.LabelActivity[0]->Caption(), QStringLiteral("-0.5"));

    status[12 + 1] = kAt20;
    status[36 + 1] = 120;  // no reduction: the bar goes
    poll.PrintMeterInput(kSlot, 1);
    EXPECT_EQ(e.ShapeLedClip->Fill(), QColor(64, 64, 64));
    EXPECT_EQ(e.ShapeLedLim->Fill(), QColor(64, 64, 64));
    EXPECT_TRUE(e.LabelCmpMeter[0]->isHidden());
    EXPECT_EQ(e.LabelActivity[0]->Caption(), QStringLiteral("0"));

    e.SetPageTab(kSlot, 5);
    status[48 + 1] = 0x80;  // the limiter at -60 dB: the bar's full travel
    poll.PrintMeterOutput(kSlot, 5);
    EXPECT_NEAR(Height(e.LabelCmpMeter[2]), 1930, 0.01);
    EXPECT_EQ(e.LabelActivity[2]->Caption(), QStringLiteral("-30"));
    EXPECT_EQ(e.ShapeLedLim->Fill(), QColor(255, 255, 0));
    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(e.grab().save(folder + QStringLiteral("/eq-strip-meters.png")));
}

TEST_F(EditorMeters, ClosedEditorIsNoLongerDrawnOn)
{
    FrmEditDevice& e = Open(kSlot, 4);
    EXPECT_EQ(registered, static_cast<MeterSurface*>(&e));
    if (host.Window()) host.Window()->close();
    EXPECT_EQ(registered, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(host.Window(), nullptr);
    test::Access(context.session).Status(kSlot)[0] = kClipAt10;
    poll.PrintMeterLevels(kSlot);  // would draw on the deleted window
    poll.PrintMeterInput(kSlot, 0);
}

// The editor's part of a status poll runs from the session's StatusPollDone,
// for the device it shows, and only while it is open.
TEST_F(EditorMeters, PollPartFollowsTheSessionsSignal)
{
    AddDevice(3, 4);
    FrmEditDevice& e = Open(kSlot, 4);
    DeviceSession& session = context.session;
    const QStringList& online = context.language.names.onlineStateNames;
    const QColor orange(255, 128, 0), grey(192, 192, 192);
    const auto generator = [&](uint8_t on) {
        test::Access(session).Images().Settings(kSlot)[64] = on;
    };

    struct Case {
        const char* name;
        bool active;
        uint8_t generatorOn;
        QColor caption;
        QColor onlineColour;
    };
    const Case cases[] = {
        {"online, generator on", true, 1, orange, QColor(0, 255, 0)},
        {"offline, generator off", false, 0, grey, QColor(128, 128, 128)},
    };
    for (const Case& c : cases) {
        test::Access(session).Devices()[kSlot].Active = c.active;
        generator(c.generatorOn);
        test::Access(session).RecordResult(RequestResult::Failed);
        emit session.StatusPollDone(kSlot);
        EXPECT_EQ(e.LblBtn[7]->TextColour(), c.caption) << c.name;
        EXPECT_EQ(e.LabelStatusEdit->Caption(), online.value(c.active ? 1 : 0)) << c.name;
        EXPECT_EQ(e.LabelStatusEdit->TextColour(), c.onlineColour) << c.name;
        // The output-sum phase check ran last: its result is the tick's status.
        EXPECT_EQ(session.LastResult(), RequestResult::Ok) << c.name;
    }
    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(e.grab().save(folder + QStringLiteral("/poll-offline.png")));

    // Another device's poll leaves the editor alone.
    generator(1);
    test::Access(session).RecordResult(RequestResult::Failed);
    emit session.StatusPollDone(3);
    EXPECT_EQ(e.LblBtn[7]->TextColour(), grey);
    EXPECT_EQ(session.LastResult(), RequestResult::Failed);

    // Closed, the editor does nothing on the signal.
    if (host.Window()) host.Window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(host.Window(), nullptr);
    emit session.StatusPollDone(kSlot);
    EXPECT_EQ(session.LastResult(), RequestResult::Failed);
}

} // namespace
} // namespace olvo::test
