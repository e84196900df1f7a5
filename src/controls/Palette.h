#pragma once
// The fixed palette of the skinned controls: entries 0..23 are the colours
// the controls paint with; every other entry is black. With it the 8-bit
// bitmap description the controls draw through.

#include <array>
#include <cstddef>
#include <cstdint>

namespace olvo {

struct PaletteColor {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

constexpr int kPaletteSize = 256;
constexpr int kPaletteUsed = 24;

constexpr std::array<PaletteColor, kPaletteUsed> kPalette = {{
    {20, 20, 20},    {64, 64, 64},   {192, 192, 192}, {57, 87, 128},  // 0..3
    {78, 119, 175},  {32, 32, 32},   {0, 0, 0},       {0, 0, 0},      // 4..7
    {0, 0, 0},       {0, 0, 0},      {57, 87, 128},   {255, 0, 255},  // 8..11
    {0, 255, 0},     {255, 0, 0},    {255, 255, 0},   {255, 128, 0},  // 12..15
    {0, 0, 0},       {130, 129, 132}, {250, 160, 28}, {250, 160, 28}, // 16..19
    {82, 99, 131},   {100, 100, 100}, {36, 39, 49},   {70, 70, 70},   // 20..23
}};

constexpr PaletteColor PaletteEntry(int index)
{
    return index >= 0 && index < kPaletteUsed ? kPalette[static_cast<size_t>(index)]
                                              : PaletteColor{0, 0, 0};
}

// The 8-bit bitmap description of the skinned controls: the header fields
// and the 256-entry palette (blue, green, red, reserved as the format keeps
// them).
struct PaletteBitmapInfo {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t colorsUsed = 0;
    uint32_t colorsImportant = 0;
    struct Quad {
        uint8_t blue = 0;
        uint8_t green = 0;
        uint8_t red = 0;
        uint8_t reserved = 0;
    };
    std::array<Quad, 256> palette{};
    bool paletteReady = false;
};

// Sets the header for a bitmap of that size; fills the palette on the first call.
void InitPaletteBitmapInfo(PaletteBitmapInfo& info, int width, int height);

} // namespace olvo
