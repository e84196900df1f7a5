/*
 * Helpers the grids share: scrolling one step, a frame that fills its background, and guarded
 * writes. Each Put call converts twips to pixels, compares with the widget's current value and
 * writes and counts only on a difference, or always while `always` is set.
 */
#include "wizard/grids/GridWrites.h"

#include "controls/ScrollBar.h"
#include "controls/SkinCommon.h"

namespace olvo::wizard {

// Only the sign of direction matters: at 0 going up, at the maximum going down, or for 0 itself,
// the bar is left alone.
std::optional<int> StepScroll(UCvScroll& bar, int direction)
{
    int v = bar.ucmValue();
    if (direction < 0 && v > 0)
        --v;
    else if (direction > 0 && v < bar.ucmMax())
        ++v;
    else
        return std::nullopt;
    bar.SetUcmValue(v);
    return v;
}

QWidget* FilledFrame(QWidget* parent, const QColor& back)
{
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    w->setPalette(p);
    return w;
}

void GuardedWrites::Put(QWidget* w, double left, double top, double width, double height)
{
    const QRect r(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
    if (always || w->geometry() != r) {
        w->setGeometry(r);
        ++count;
    }
}

void GuardedWrites::PutLeft(QWidget* w, double left)
{
    const int x = TwipsToPixels(left);
    if (always || w->x() != x) {
        w->move(x, w->y());
        ++count;
    }
}

void GuardedWrites::PutTop(QWidget* w, double top)
{
    const int y = TwipsToPixels(top);
    if (always || w->y() != y) {
        w->move(w->x(), y);
        ++count;
    }
}

void GuardedWrites::PutSize(QWidget* w, double width, double height)
{
    const QSize s(TwipsToPixels(width), TwipsToPixels(height));
    if (always || w->size() != s) {
        w->resize(s);
        ++count;
    }
}

// isHidden is the widget's own hidden state, so a write happens when a hidden widget is to show or
// a shown one is to hide.
void GuardedWrites::Show(QWidget* w, bool shown)
{
    if (always || w->isHidden() == shown) {
        w->setVisible(shown);
        ++count;
    }
}

// Shown rows are packed without gaps: with rows 0, 2 and 3 used, their tops are 0, pitch and 2 ×
// pitch. Hidden rows keep their old position.
int GuardedWrites::StackRows(const std::vector<QWidget*>& rows, const std::function<bool(int)>& used, double pitch)
{
    int shown = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (used(static_cast<int>(i))) {
            Show(rows[i], true);
            PutTop(rows[i], pitch * shown);
            ++shown;
        } else {
            Show(rows[i], false);
        }
    }
    return shown;
}

void GuardedWrites::Enable(QWidget* w, bool enabled)
{
    // WA_Disabled is the widget's own disabled state, so a write happens only when it disagrees
    // with the request.
    if (always || w->testAttribute(Qt::WA_Disabled) == enabled) {
        w->setEnabled(enabled);
        ++count;
    }
}

} // namespace olvo::wizard
