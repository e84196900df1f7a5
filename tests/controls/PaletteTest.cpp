#include "controls/SkinCommon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace olvo {
namespace {

TEST(PaletteBitmapTest, TheImageTakesTheControlsPaletteAndBlackBeyondIt)
{
    PaletteBitmap bitmap;
    bitmap.Dimension(4, 1);
    bitmap.Set(0, 0, 18);   // the active orange
    bitmap.Set(1, 0, 22);
    bitmap.Set(2, 0, 24);   // the first entry the controls do not use
    bitmap.Set(3, 0, 255);
    const QImage image = bitmap.ToImage();
    ASSERT_EQ(image.colorCount(), 256);
    EXPECT_EQ(image.pixel(0, 0), qRgb(250, 160, 28));
    EXPECT_EQ(image.pixel(1, 0), qRgb(36, 39, 49));
    EXPECT_EQ(image.pixel(2, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0));
}

} // namespace
} // namespace olvo
