#pragma once
// What the parameter grid and the session list share: their colours, a
// filled frame, and the writes to their controls that happen only where a
// value differs (every write while `always` is set, during a set-up) and
// are counted, so a test can see that an unchanged refresh writes nothing.

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace olvo {
class UCvScroll;
}

namespace olvo::wizard {

inline const QColor kTableBack(0x20, 0x20, 0x20);
inline const QColor kTableRowBack(0x14, 0x14, 0x14);
inline const QColor kTableText(0xC0, 0xC0, 0xC0);
inline const QColor kRowFrameNormal(0x82, 0x81, 0x84);
inline const QColor kRowFrameSelected(0xFA, 0xA0, 0x1C);

// One row up (negative) or down (positive) within the bar's range: the new
// position, written to the bar; nothing at either end or for 0.
std::optional<int> StepScroll(UCvScroll& bar, int direction);

// A borderless frame with its own background.
QWidget* FilledFrame(QWidget* parent, const QColor& back);

class GuardedWrites {
public:
    bool always = false;
    int count = 0;

    // Places and sizes in twips.
    void Put(QWidget* w, double left, double top, double width, double height);
    void PutLeft(QWidget* w, double left);
    void PutTop(QWidget* w, double top);
    void PutSize(QWidget* w, double width, double height);
    void Show(QWidget* w, bool shown);
    void Enable(QWidget* w, bool enabled);
    // The rows in use shown one under the other at `pitch` twips, the
    // others hidden; how many are shown.
    int StackRows(const std::vector<QWidget*>& rows, const std::function<bool(int)>& used, double pitch);
    // A write the caller made itself (it compared first).
    void Wrote() { ++count; }
};

} // namespace olvo::wizard
