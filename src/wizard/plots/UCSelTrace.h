#pragma once
// The trace selector of the wizard's plots: a small collapsible legend,
// titled "TRACES", in the top right corner of a plot, one row per trace of
// the kind the plot shows: a colour swatch, the short name and a tick box. A
// click on a name brings that trace to the top (drawn over the others), a
// click on a tick box shows or hides it; after either the selector writes its
// list back into its family's shared list and raises UpdateTraceList. One
// class serves the three families; the calculation variant hides the row of
// trace 2 ("IR-S") while its plot shows a frequency kind.

#include "wizard/plots/TraceCatalog.h"
#include "wizard/plots/WizardPlotData.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace olvo {

class SkinLabel;

enum class SelectorVariant { Calculation, Listen, Verify };

constexpr int kSelectorRows = 12;

// Moves row `row` to position 0: it climbs one place at a time, swapping
// with the row above; rows below it keep their places.
void BringTraceToTopPositions(std::vector<int16_t>& positions, int row);
// The expanded height (twips) of a list whose last row is `lastRow`.
int SelectorFullHeightTwips(int lastRow, bool row2Hidden);
// Top (twips) of a row's frame at `position`.
constexpr int SelectorRowTopTwips(int position) { return 220 * position + 225; }
constexpr int kSelectorWidthTwips = 2040;
constexpr int kSelectorCollapsedTwips = 210;

class UCSelTrace : public QWidget {
    Q_OBJECT
public:
    UCSelTrace(SelectorVariant variant, SharedTraceList& shared, QWidget* parent = nullptr);

    // The calculation variant asks its host for the kind shown by plot `idPlot`.
    void SetHostKindLookup(std::function<int(int idPlot)> lookup) { hostKind_ = std::move(lookup); }

    // Takes the family's shared list, lays the rows out and expands the panel.
    void InizializeTraceSelector(int idPlot);
    // Sets the shown flags of the leading rows; raises nothing.
    void setCheckbox(const std::vector<int16_t>& valCheckbox);

    // What the user's clicks do.
    void ClickName(int row);
    void ClickTick(int row);
    void ToggleCollapse();

    SelectorVariant Variant() const { return variant_; }
    int PlotIndex() const { return idPlot_; }
    int LastRow() const { return lastRow_; }
    const std::vector<TraceRecord>& Rows() const { return rows_; }
    const std::vector<int16_t>& RowPositions() const { return positions_; }
    int TopTrace() const { return topTrace_; }
    bool Expanded() const { return expanded_ == 1; }
    int FullHeightTwips() const { return fullHeight_; }
    bool RowShown(int row) const;
    QWidget* RowFrame(int row) const { return rowWidgets_[static_cast<size_t>(row)].frame; }
    SkinLabel* NameLabel(int row) const { return rowWidgets_[static_cast<size_t>(row)].click; }
    SkinLabel* TickBox(int row) const { return rowWidgets_[static_cast<size_t>(row)].tick; }
    QString RowCaption(int row) const;
    QString RowToolTip(int row) const;
    uint32_t RowColour(int row) const;
    int TickPicture(int row) const { return rowWidgets_[static_cast<size_t>(row)].tickElement; }
    SkinLabel* CollapseImage() const { return imageEdit_; }
    SkinLabel* TitleLabel() const { return label1_; }

signals:
    void UpdateTraceList(int tplot, int tsel);

private:
    struct RowWidgets {
        QWidget* frame = nullptr;
        QWidget* swatch = nullptr;
        SkinLabel* name = nullptr;
        SkinLabel* click = nullptr;
        SkinLabel* tick = nullptr;
        uint32_t colour = 0;
        int tickElement = -1;
    };

    void BringTraceToTop(int row);
    void RefreshRows();
    void WriteBack();
    void SetTick(int row);
    bool Row2Hidden() const;

    SelectorVariant variant_;
    SharedTraceList& shared_;
    std::function<int(int)> hostKind_;
    SkinLabel* label1_ = nullptr;
    SkinLabel* imageEdit_ = nullptr;
    std::array<RowWidgets, kSelectorRows> rowWidgets_;
    std::vector<TraceRecord> rows_;
    std::vector<int16_t> positions_;
    int idPlot_ = 0;
    int lastRow_ = -1;
    int topTrace_ = 0;
    int expanded_ = 1;
    int fullHeight_ = 0;
    bool hideRow2_ = false;
};

} // namespace olvo
