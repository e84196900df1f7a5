/*
 * Lays out the fixed grid column by column and rewrites devices' cell words when tiles are placed
 * or dropped; only present devices count as holding a cell.
 */
#include "devicelist/TileGrid.h"

namespace olvo {

TileGrid::TileGrid()
{
    for (int c = 0; c < kTileCells / kTileGridRows; ++c) {
        for (int r = 0; r < kTileGridRows; ++r) {
            // Column-major: cell 7 is column 1, row 1, with its corner at (1600, 4200) and its
            // tile at (1660, 4300).
            cells_[static_cast<size_t>(kTileGridRows * c + r)] = {kGridTop + kGridRowStep * r,
                                                                 kGridLeft + kGridColumnStep * c};
        }
    }
}

GridPoint TileGrid::TilePosition(int cell) const
{
    const GridPoint corner = Cell(cell);
    return {corner.top + kTileOffsetTop, corner.left + kTileOffsetLeft};
}

bool IsTileCell(int cell) { return cell >= 0 && cell < kTileCells; }

namespace {

// Index of the last step at or before value: 0 below origin, and never more than last.
int FloorStep(int value, int origin, int step, int last)
{
    if (value < origin) {
        return 0;
    }
    const int index = (value - origin) / step;
    return index > last ? last : index;
}

bool CellTakenByOther(const DeviceTable& devices, int slot, int cell)
{
    for (int d = 1; d <= kMaxDevices; ++d) {
        if (d != slot && devices[d].Present && devices[d].TileCell == cell) {
            return true;
        }
    }
    return false;
}

} // namespace

// For (3200, 9000): row 3100/1500 = 2, column 8900/4100 = 2, so the cell is 6*2+2 = 14; a point
// past the grid lands in the last row or column.
int FindTileCellAt(int top, int left)
{
    const int row = FloorStep(top, kGridTop, kGridRowStep, kTileGridRows - 1);
    const int column = FloorStep(left, kGridLeft, kGridColumnStep, kTileCells / kTileGridRows - 1);
    return kTileGridRows * column + row;
}

int AssignTileCell(DeviceTable& devices, int slot)
{
    DeviceRecord& device = devices[slot];
    // The cell word is reset first, so with every cell taken the result is 0.
    device.TileCell = 0;
    for (int c = 0; c < kTileCells; ++c) {
        if (!CellTakenByOther(devices, slot, c)) {
            device.TileCell = static_cast<int16_t>(c);
            break;
        }
    }
    return device.TileCell;
}

int CellForPlacing(DeviceTable& devices, int slot)
{
    DeviceRecord& device = devices[slot];
    if (IsTileCell(device.TileCell)) {
        return device.TileCell;
    }
    // Two tiles in one cell would hide one of them; the fallback yields to
    // the lowest free cell when another device stands there.
    if (!CellTakenByOther(devices, slot, kFallbackCell)) {
        device.TileCell = kFallbackCell;
        return kFallbackCell;
    }
    return AssignTileCell(devices, slot);
}

int DropTileInCell(DeviceTable& devices, int slot, int newCell)
{
    // The dragged device swaps with the first occupant, and the caller must move the displaced
    // device's tile as well.
    for (int d = 1; d <= kMaxDevices; ++d) {
        if (d != slot && devices[d].Present && devices[d].TileCell == newCell) {
            devices[d].TileCell = devices[slot].TileCell;
            devices[slot].TileCell = static_cast<int16_t>(newCell);
            return d;
        }
    }
    devices[slot].TileCell = static_cast<int16_t>(newCell);
    return 0;
}

} // namespace olvo
