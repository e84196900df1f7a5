#include "controls/Palette.h"

#include <gtest/gtest.h>

#include <array>

namespace olvo {
namespace {

TEST(PaletteBitmapInfoTest, HeaderEveryCallPaletteOnlyOnTheFirst)
{
    PaletteBitmapInfo info;
    InitPaletteBitmapInfo(info, 120, 30);
    EXPECT_EQ(info.headerSize, 40u);
    EXPECT_EQ(info.width, 120);
    EXPECT_EQ(info.height, 30);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_EQ(info.colorsUsed, 256u);
    EXPECT_EQ(info.colorsImportant, 256u);
    EXPECT_TRUE(info.paletteReady);
    const auto orange = info.palette[18];
    EXPECT_EQ((std::array<int, 4>{orange.red, orange.green, orange.blue, orange.reserved}),
              (std::array<int, 4>{250, 160, 28, 0}));
    EXPECT_EQ(info.palette[22].blue, 49);
    EXPECT_EQ(info.palette[24].red + info.palette[255].green, 0);

    info.palette[18].red = 1;  // a second call must not refill the palette
    InitPaletteBitmapInfo(info, 64, 64);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 64);
    EXPECT_EQ(info.palette[18].red, 1);
}

} // namespace
} // namespace olvo
