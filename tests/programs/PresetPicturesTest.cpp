// The preset window and the timed notice offscreen: the window with a small
// library and some ticks, its device panel and its scroll bar with many
// devices, and the notice, each in English and Spanish; the notice's size and
// its closing by itself. Pictures are saved under the build's
// pictures/programs to be looked at.

#include "controls/Buttons.h"
#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"
#include "editor/EditorFixture.h"
#include "programs/FrmPresetChDevice.h"
#include "programs/FrmSavedInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QListWidget>
#include <QTimer>

namespace olvo::test {
namespace {

// Writes a grab of the widget into the pictures folder, creating the folder first.
void SavePicture(QWidget& w, const QString& name)
{
    const QString folder = QStringLiteral(OLVO_PROGRAMS_PICTURES);
    QDir().mkpath(folder);
    w.grab().save(folder + QLatin1Char('/') + name);
}

// Language index 1 gets the Spanish suffix, and every other index the English one.
QString Suffix(int language) { return language == 1 ? QStringLiteral("_es.png") : QStringLiteral("_en.png"); }

class PresetPictures : public ::testing::Test {
protected:
    // Loads the shipped language file and makes a fresh Preset folder under the temporary
    // directory the last used path, so preset windows list only what a test writes.
    PresetPictures()
    {
        EXPECT_TRUE(context.language.table.LoadFromBytes(ShippedLanguageFile()));
        context.language.RefreshLanguage();
        QDir().mkpath(dir.path() + QStringLiteral("/Preset"));
        context.shell.lastPath = dir.path() + QStringLiteral("/Preset/");
    }
    void SetLanguage(int index)
    {
        context.language.table.SetLanguageIndex(index);
        context.language.RefreshLanguage();
    }
    // Fills slots 1 to `count`: names cycle over five, every fifth device gets model code 2, and
    // addresses run from .20. A second call with a larger count rewrites the earlier slots and
    // adds the rest; for example, 20 and then 21 adds slot 21.
    void AddDevices(int count)
    {
        const char* names[] = {"Main PA L", "Main PA R", "Front fill", "Delay tower", "Monitors"};
        for (int k = 0; k < count; ++k) {
            const int slot = 1 + k;
            DeviceRecord& d = Access(context.session).Devices()[slot];
            d.Present = true;
            d.Active = true;
            d.Link = LinkType::Lan;
            d.ModelCode = static_cast<int16_t>(k % 5 == 4 ? 2 : 4);
            d.Name = names[k % 5];
            d.IpAddress = "192.168.1." + std::to_string(20 + k);
            d.UniqueId = "0011223344" + std::to_string(10 + k);
        }
    }
    // A default record with only the crossover mode of the output at `channel - 4` set, and no
    // taps.
    void WritePreset(const QString& name, int channel, int mode)
    {
        ParameterRecord r;
        r.Elem(param::OutputXoverMode, channel - 4) = static_cast<uint8_t>(mode);
        QFile file(context.shell.lastPath + name + QStringLiteral(".chn"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WriteChannelPresetFile(ChannelPresetData{static_cast<int16_t>(channel), BuildPresetBlock(DeviceSettings{}, r, {})}));
    }
    // Opens the window with no FIR or EQ-compare callbacks.
    std::unique_ptr<FrmPresetChDevice> Open()
    {
        auto w = std::make_unique<FrmPresetChDevice>(FrmPresetChDeviceSetup{.session = &context.session,
                                                                            .passwords = &context.passwords,
                                                                            .lastPresetFolder = &context.shell.lastPath,
                                                                            .programFolder = dir.path(),
                                                                            .computeAndSendFir = {},
                                                                            .clearEqCompare = {}});
        w->show();
        return w;
    }

    QTemporaryDir dir;
    ProcessorContext context{dir.path()};
    FakeMessageSink messages;
    ScopedServices services{&context.language.table, &messages};
};

TEST_F(PresetPictures, TheWindowWithASmallLibraryInBothLanguages)
{
    AddDevices(5);
    WritePreset(QStringLiteral("Sub 18in cardioid"), 4, 0);
    WritePreset(QStringLiteral("Top 12in"), 5, 2);
    WritePreset(QStringLiteral("Front fill"), 6, 0);
    WritePreset(QStringLiteral("Delay tower 40m"), 4, 3);
    WritePreset(QStringLiteral("Sidefill Zul"), 7, 1);
    for (int language : {0, 1}) {
        SetLanguage(language);
        const std::unique_ptr<FrmPresetChDevice> w = Open();
        ASSERT_EQ(w->List1->count(), 5);
        EXPECT_EQ(w->windowTitle(), Text("StrMsgboxChn_5"));
        // Finds a row by the end of its text, so any prefix the list adds does not matter.
        const auto row = [&w](const QString& name) {
            for (int k = 0; k < w->List1->count(); ++k) {
                if (w->List1->item(k)->text().endsWith(name)) {
                    return k;
                }
            }
            return -1;
        };
        w->ListClick(row(QStringLiteral("Sub 18in cardioid")));
        // The ticks 1*8+0 and 1*8+1 are the ones InfoPressed(1) later lists as the device's
        // presets 1 and 2.
        w->CheckClick(1 * 8 + 0);
        w->CheckClick(2 * 8 + 0);
        w->ListClick(row(QStringLiteral("Delay tower 40m")));
        w->CheckClick(1 * 8 + 1);
        w->CheckClick(5 * 8 + 3);
        w->ListClick(row(QStringLiteral("Sub 18in cardioid")));
        // Everything fits the window.
        for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isVisible()) {
                EXPECT_TRUE(w->rect().contains(child->geometry())) << child->metaObject()->className();
            }
        }
        SavePicture(*w, QStringLiteral("preset_window") + Suffix(language));
        w->InfoPressed(1);
        EXPECT_TRUE(w->FrameTabInfo->isVisible());
        EXPECT_EQ(w->LabelPresetName[0]->Caption(), QStringLiteral("1: Sub 18in cardioid"));
        EXPECT_EQ(w->LabelPresetName[1]->Caption(), QStringLiteral("2: Delay tower 40m"));
        SavePicture(*w, QStringLiteral("preset_window_device") + Suffix(language));
        w->InfoReleased();
        EXPECT_FALSE(w->FrameTabInfo->isVisible());
    }
}

// Twenty devices fit without the scroll bar. The twenty-first gives a maximum of one row, and one
// step moves the device frame up 300 twips.
TEST_F(PresetPictures, MoreThanTwentyDevicesScrollByRows)
{
    AddDevices(20);
    {
        const std::unique_ptr<FrmPresetChDevice> w = Open();
        EXPECT_FALSE(w->UCvScroll1->isVisible());
    }
    AddDevices(21);
    const std::unique_ptr<FrmPresetChDevice> w = Open();
    EXPECT_TRUE(w->UCvScroll1->isVisible());
    EXPECT_EQ(w->UCvScroll1->ucmMax(), 1);
    EXPECT_EQ(w->FrameMobile->y(), 0);
    emit w->UCvScroll1->ValueChanged(1);
    EXPECT_EQ(w->FrameMobile->y(), -TwipsToPixels(300));
    EXPECT_TRUE(w->rect().contains(w->UCBtn[0]->geometry()));
    SavePicture(*w, QStringLiteral("preset_window_21_devices.png"));
}

// Each notice uses a 1000 ms single-shot timer and is 180 twips wider than its label, in both
// languages.
TEST_F(PresetPictures, TheNoticeIsItsLabelWideAndClosesByItself)
{
    for (int language : {0, 1}) {
        SetLanguage(language);
        const QString loaded = language == 1 ? QStringLiteral("  CARGADO   ") : QStringLiteral("   LOADED   ");
        const QString saved = QStringLiteral(" ") + Text("StrSAVED") + QStringLiteral(" ");
        for (const QString& text : {loaded, saved}) {
            FrmSavedInfo notice(text, QPoint(40, 40), nullptr);
            EXPECT_EQ(notice.Timer1()->interval(), 1000);
            EXPECT_TRUE(notice.Timer1()->isSingleShot());
            EXPECT_EQ(notice.Label1()->Caption(), text);
            EXPECT_EQ(notice.width(), notice.Label1()->width() + TwipsToPixels(180));
            EXPECT_EQ(notice.windowTitle(), QStringLiteral("Info"));
            notice.show();
            SavePicture(notice, (text == loaded ? QStringLiteral("notice_loaded") : QStringLiteral("notice_saved")) +
                                    Suffix(language));
        }
    }
    // Modal: the opener goes on once the notice has closed, without a click.
    QElapsedTimer clock;
    clock.start();
    // ShowTimedNotice blocks until its 30 ms timer closes the notice, so the elapsed time sits
    // between the timer's length, allowing some slack, and a second.
    ShowTimedNotice(QStringLiteral(" SAVED "), QPoint(10, 10), nullptr, 30);
    EXPECT_GE(clock.elapsed(), 25);
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
} // namespace olvo::test
