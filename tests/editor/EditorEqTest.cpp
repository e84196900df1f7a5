// The editor's EQ controls driven as a user drives them, against the device
// emulator on loopback: the band command on the wire, the image and the band
// column after it.

#include "EditorEmulatorFixture.h"

#include "controls/SkinCommon.h"

#include <QDir>

namespace olvo::test {
namespace {

using EditorEq = EditorEmulatorFixture;

TEST_F(EditorEq, ATypedBandGainGoesOutAsCommandNineAndLandsInTheImage)
{
    FrmEditDevice& e = Open(kSlot, 4);
    ParameterRecord& image = context.session.MutableImages().Parameters(kSlot);
    image.Cell(param::InputPeqType, 1, 5) = 0;
    image.Cell(param::InputPeqFreqHigh, 1, 5) = 3;  // 1000 Hz
    image.Cell(param::InputPeqFreqLow, 1, 5) = 232;
    image.Cell(param::InputPeqQ, 1, 5) = 20;
    image.Cell(param::InputPeqGain, 1, 5) = 0x80 | 30;  // band off, 0 dB
    e.SetPageTab(kSlot, 1);
    TakeFrames();

    NumericLineEdit* gain = e.Inp.TextPeqGain[5];
    ASSERT_NE(gain, nullptr);
    // A text that is no number sends nothing and leaves the image.
    gain->setText(QStringLiteral("abc"));
    emit gain->EnterPressed();
    EXPECT_TRUE(TakeFrames().empty());
    EXPECT_EQ(image.Cell(param::InputPeqGain, 1, 5), 0x80 | 30);

    // +3 dB is code 36; the band's off bit stays with it.
    gain->setText(QStringLiteral("3"));
    emit gain->EnterPressed();
    EXPECT_EQ(TakeFrames(), std::vector<Bytes>{Frame(9, {0, 1, 5, 0, 3, 232, 20, 0x80 | 36})});
    EXPECT_EQ(image.Cell(param::InputPeqGain, 1, 5), 0x80 | 36);
    EXPECT_EQ(gain->text(), QStringLiteral("3"));

    const QString folder = QStringLiteral(OLVO_EDITOR_PICTURES);
    QDir().mkpath(folder);
    EXPECT_TRUE(e.grab().save(folder + QStringLiteral("/eq-band-gain.png")));
}

} // namespace
} // namespace olvo::test
