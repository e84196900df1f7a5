#pragma once
// The grid of 36 cells in the main window's client area in which device
// tiles stand: cell geometry, the tile position of a cell, the cell under a
// point (a floor rule, clamped to the grid), the choice of a free cell and
// the swap at the end of a drag. Positions are twips.

#include "device/DeviceTable.h"

#include <array>

namespace olvo {

constexpr int kTileCells = 36;
constexpr int kTileGridRows = 6;
constexpr int kGridTop = 100;
constexpr int kGridLeft = 100;
constexpr int kGridRowStep = 1500;
constexpr int kGridColumnStep = 4100;
constexpr int kTileOffsetTop = 60;
constexpr int kTileOffsetLeft = 100;
// A placed tile whose cell word is not a cell goes here (when it is free).
constexpr int kFallbackCell = 20;

struct GridPoint {
    int top = 0;
    int left = 0;
    bool operator==(const GridPoint&) const = default;
};

class TileGrid {
public:
    TileGrid();  // InitTileGrid: the cells never change afterwards

    // The cell's corner; cell must lie in 0..35.
    GridPoint Cell(int cell) const { return cells_.at(static_cast<size_t>(cell)); }
    // Where the window of a tile in that cell stands.
    GridPoint TilePosition(int cell) const;

private:
    std::array<GridPoint, kTileCells> cells_{};
};

bool IsTileCell(int cell);
// The cell a tile whose corner lies at (top, left) falls into: the last
// corner at or above and at or left of it, clamped to the grid.
int FindTileCellAt(int top, int left);
// Lowest cell no other present device uses; written into the slot's cell
// word. Stays 0 when all cells are taken.
int AssignTileCell(DeviceTable& devices, int slot);
// The cell a tile is placed in: its own cell word when it is a cell;
// otherwise the fallback cell when no other present device holds it, else the
// lowest free cell (written into the cell word).
int CellForPlacing(DeviceTable& devices, int slot);
// A drop of the dragged slot's tile into `newCell`: the first other present
// device holding that cell takes the dragged device's cell word and the
// dragged device takes `newCell`. Returns the displaced slot, or 0.
int DropTileInCell(DeviceTable& devices, int slot, int newCell);

} // namespace olvo
