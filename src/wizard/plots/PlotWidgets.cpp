/*
 * Helpers and small widgets for the wizard's plots: colour and font conversion, mouse and modifier
 * codes, set-up and placement of labels and selection lines, and the verdict on a limit-box key.
 * PlotPicture passes painting and every mouse event to its PlotPictureOwner in the picture's own
 * pixels. PlotToolImage renders its tool picture again only when the element changes. PlotLimitBox
 * runs each typed key through its keyFilter callback and reports focus loss through lostFocus.
 */
#include "wizard/plots/PlotWidgets.h"

#include "common/NumericText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace olvo {

QColor BgrColour(uint32_t c)
{
    // The low byte is red, the next byte green and the third blue; the top byte is dropped, so
    // 0x0000FF gives pure red and 0xFF0000 pure blue.
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

QFont PlotLabelFont(int pixelSize, bool bold)
{
    // Held in points (a pixel is 0.75 point on the 96 dpi the layout is
    // made for), so that labels that fit their captions can scale them.
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setPointSizeF(pixelSize * 0.75);
    f.setBold(bold);
    return f;
}

int PlotButtonCode(Qt::MouseButtons b)
{
    // Each pressed button sets its own bit, so left with middle held gives 1 | 4 = 5.
    return (b & Qt::LeftButton ? 1 : 0) | (b & Qt::RightButton ? 2 : 0) | (b & Qt::MiddleButton ? 4 : 0);
}

int PlotShiftCode(Qt::KeyboardModifiers m)
{
    // Modifiers use the same bit scheme, so Shift with Alt gives 5; any other modifier is ignored.
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

SkinLabel* MakeAxisLabel(QWidget* parent, Qt::Alignment alignment, int width, int height)
{
    auto* l = new SkinLabel(parent);
    l->setFont(PlotLabelFont(10));
    l->SetTextColour(QColor(0xC0, 0xC0, 0xC0));
    l->SetAlignment(alignment | Qt::AlignVCenter);
    l->resize(width, height);
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

void ApplyGridLabel(SkinLabel* label, const plot::GridLabel& g)
{
    // isHidden() equal to the wanted visibility means the two disagree, so visibility is changed
    // only then.
    if (label->isHidden() == g.visible)
        label->setVisible(g.visible);
    // An unplaced label keeps its caption and position, and only its visibility follows the grid.
    if (!g.placed)
        return;
    if (label->Caption() != g.text)
        label->SetCaption(g.text);
    // Grid coordinates are fractional and are rounded to whole pixels before the move.
    const QPoint at(static_cast<int>(std::lround(g.left)), static_cast<int>(std::lround(g.top)));
    if (label->pos() != at)
        label->move(at);
}

QWidget* MakeSelectionLine(QWidget* pic)
{
    auto* line = new QWidget(pic);
    line->setAutoFillBackground(true);
    QPalette lp = line->palette();
    lp.setColor(QPalette::Window, BgrColour(0xFFC0FF));
    line->setPalette(lp);
    line->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->setVisible(false);
    return line;
}

void PlaceSelectionLines(const std::array<QWidget*, 2>& lines, bool vertical, double a, double b)
{
    // Both lines take their size from the first line's parent, so the two must share the picture
    // as parent.
    const QWidget* pic = lines[0]->parentWidget();
    const double at[2] = {a, b};
    for (size_t i = 0; i < 2; ++i) {
        // Each edge is rounded to the nearest pixel and is one pixel thick across the whole
        // picture.
        const int p = static_cast<int>(std::lround(at[i]));
        if (vertical)
            lines[i]->setGeometry(p, 0, 1, pic->height());
        else
            lines[i]->setGeometry(0, p, pic->width(), 1);
    }
}

void ShowReadoutLabel(SkinLabel* label, const QWidget* pic, const QString& caption)
{
    label->SetCaption(caption);
    // The new x puts the label's right edge on the picture's right edge, in the coordinates of
    // their shared parent; y is kept.
    label->move(pic->x() + pic->width() - label->width(), label->y());
    if (label->isHidden())
        label->setVisible(true);
    // Raised so that it stays above sibling widgets such as the selection lines.
    label->raise();
}

LimitKey JudgeLimitKey(int key, QChar decimalSeparator)
{
    if ((key >= '0' && key <= '9') || key == kKeyBackspace || key == '-')
        return {LimitKey::Pass, key};
    // Both separator keys become the given separator, so with a ',' separator a typed '.' is
    // inserted as ','.
    if (key == ',' || key == '.')
        return {LimitKey::Replace, decimalSeparator.unicode()};
    if (key == kKeyEnter)
        return {LimitKey::Enter, 0};
    return {LimitKey::Wrong, 0};
}

PlotPicture::PlotPicture(PlotPictureOwner* owner, QWidget* parent) : QWidget(parent), owner_(owner)
{
    setMouseTracking(true);
    // With this attribute Qt does not clear the background before paintEvent, so the owner's
    // PaintPic must cover the whole picture.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    owner_->PaintPic(p);
}

void PlotPicture::mousePressEvent(QMouseEvent* e)
{
    // On a press, button() is ORed in so that the pressed button is always part of the code.
    owner_->PicMouseDown(PlotButtonCode(e->buttons() | e->button()), PlotShiftCode(e->modifiers()), e->position().x(),
                         e->position().y());
}

void PlotPicture::mouseMoveEvent(QMouseEvent* e)
{
    // During a move button() reports no button, so only the held buttons are passed on.
    owner_->PicMouseMove(PlotButtonCode(e->buttons()), PlotShiftCode(e->modifiers()), e->position().x(),
                         e->position().y());
}

void PlotPicture::mouseReleaseEvent(QMouseEvent* e)
{
    // After a release the button has left buttons(), so only the released one is reported.
    owner_->PicMouseUp(PlotButtonCode(e->button()), PlotShiftCode(e->modifiers()), e->position().x(),
                       e->position().y());
}

void PlotToolImage::SetElement(int element)
{
    // element_ starts at -1, so the first call with any real element loads a picture, and repeated
    // calls skip the rendering.
    if (element == element_)
        return;
    element_ = element;
    // The picture is rendered at the widget's current size.
    SetPicture(PlotToolPicture(tool_, element, size()));
}

PlotLimitBox::PlotLimitBox(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, QColor(192, 192, 192));
    setPalette(p);
    setFont(PlotLabelFont(11));
}

int PlotLimitBox::KeyCode(const QKeyEvent& e)
{
    switch (e.key()) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    default: break;
    }
    // A Ctrl+letter maps to 1..26, so Ctrl+C gives 3.
    if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return e.key() - Qt::Key_A + 1;
    const QString text = e.text();
    // Delete, Escape and Tab can carry text, but they are reported as 0 so that the line edit
    // handles them itself.
    if (text.isEmpty() || e.key() == Qt::Key_Delete || e.key() == Qt::Key_Escape || e.key() == Qt::Key_Tab)
        return 0;
    return text.at(0).unicode();
}

void PlotLimitBox::keyPressEvent(QKeyEvent* e)
{
    const int code = KeyCode(*e);
    // A key with code 0, or any key while no filter is set, gets the line edit's normal handling.
    if (code == 0 || !keyFilter) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const int result = keyFilter(code);
    // A filter result of 0 swallows the key.
    if (result == 0) {
        e->accept();
        return;
    }
    // An unchanged code lets QLineEdit do its own editing, which is how Backspace and Enter keep
    // working.
    if (result == code) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    // Any other result is inserted as a single character in place of the typed key.
    insert(QString(QChar(result)));
}

void PlotLimitBox::focusOutEvent(QFocusEvent* e)
{
    // The base class finishes its own focus handling before the owner is told.
    QLineEdit::focusOutEvent(e);
    if (lostFocus)
        lostFocus();
}

} // namespace olvo
