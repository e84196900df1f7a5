#pragma once
// The fixed palette of the skinned controls: entries 0..23 are the colours
// the controls paint with; every other entry is black.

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

} // namespace olvo
