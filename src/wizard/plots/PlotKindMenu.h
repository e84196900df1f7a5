#pragma once
// The plot-kind pop-up menu that every wizard plot shares. A plot that opens
// it records its family (the owner: 0 calculation, 1 measurement, 2 listen,
// 3 verify) and its index; a chosen item is routed to the family's handler
// with that index. Captions are the plot kind names in the current language;
// item 5 is hidden and no item carries a check mark.

#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>

class QMenu;
class QAction;
class QWidget;

namespace olvo {

enum PlotMenuOwnerFamily : int {
    kMenuOwnerCalculation = 0,
    kMenuOwnerMeasurement = 1,
    kMenuOwnerListen = 2,
    kMenuOwnerVerify = 3,
};

// Language key and text of a plot kind's name (0..5); empty outside.
QString PlotKindNameKey(int kind);
QString PlotKindName(int kind);

class PlotKindMenu : public QObject {
    Q_OBJECT
public:
    using Route = std::function<void(int plotIndex, int kind)>;

    explicit PlotKindMenu(QWidget* parent);
    ~PlotKindMenu() override;

    // The handler of a family: called with the opening plot's index and the
    // chosen kind.
    void SetRoute(int owner, Route route);

    // Records the opener and pops the menu up (non-blocking) at a global point.
    void Popup(int owner, int plotIndex, const QPoint& globalPosition);
    int PlotMenuOwner() const { return owner_; }
    int PlotMenuIdx() const { return plotIndex_; }

    // What a click on item `index` does: the owner's handler with the
    // recorded index; an unknown owner does nothing.
    void MenuPopUpItemClick(int index);

    QMenu* Menu() const { return menu_; }
    QAction* Item(int index) const { return items_[static_cast<size_t>(index)]; }

private:
    QMenu* menu_;
    std::array<QAction*, 6> items_{};
    std::array<Route, 4> routes_;
    int owner_ = 0;
    int plotIndex_ = 0;
};

} // namespace olvo
