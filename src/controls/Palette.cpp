/*
 * Fills the header of an 8-bit, 256-colour device-independent bitmap. It also copies the fixed
 * palette into it in blue-green-red-reserved order.
 */
#include "controls/Palette.h"

namespace olvo {

void InitPaletteBitmapInfo(PaletteBitmapInfo& info, int width, int height)
{
    info.headerSize = 40;
    info.width = width;
    info.height = height;
    info.planes = 1;
    info.bitCount = 8;
    info.compression = 0;
    info.sizeImage = 0;
    info.xPelsPerMeter = 0;
    info.yPelsPerMeter = 0;
    info.colorsUsed = 256;
    info.colorsImportant = 256;
    // The palette is copied only once per info; later calls refresh only the header fields.
    if (info.paletteReady) {
        return;
    }
    info.paletteReady = true;
    for (int i = 0; i < kPaletteSize; ++i) {
        const PaletteColor c = PaletteEntry(i);
        info.palette[static_cast<size_t>(i)] = {c.blue, c.green, c.red, 0};
    }
}

} // namespace olvo
