/*
 * Builds the settings window's controls: the lit toggle that paints itself and turns a release
 * inside it into a click, factory functions that create captions, wrapped text, bordered panels
 * and dark text boxes and place them in twips, and the frameless dialog. The dialog's title bar
 * sits below its caption and close image; dragging the bar moves the window, and each resize
 * rebuilds the bar's picture at the new width and puts the close image at the right end.
 */
#include "maintenance/SettingsWidgets.h"

#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "devicelist/DeviceListLook.h"
#include "groups/GroupPictures.h"
#include "groups/GroupWidgets.h"

#include <QMouseEvent>
#include <QPainter>

namespace olvo {

using namespace settings_look;

LitLabel::LitLabel(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }

void LitLabel::SetCaption(const QString& caption)
{
    // Repaints only when the caption actually changes; SetLit below follows the same rule.
    if (caption_ != caption) {
        caption_ = caption;
        update();
    }
}

void LitLabel::SetLit(bool lit)
{
    if (lit_ != lit) {
        lit_ = lit;
        update();
    }
}

void LitLabel::Click()
{
    // Clicks from code and from the mouse both pass here, so a disabled label, or one hidden
    // within its parent, emits nothing.
    if (isEnabled() && isVisibleTo(parentWidget() ? parentWidget() : this)) {
        emit Clicked();
    }
}

void LitLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Shrunk by one pixel so that drawRect's border stays inside the widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, lit_ ? kLit : kUnlitFill);
    p.setPen(lit_ ? kLit : kUnlitBorder);
    p.drawRect(r);
    // A longer caption (another language) gets a smaller type, not a cut.
    QFont font = p.font();
    font.setBold(true);
    const QRect room = rect().adjusted(3, 1, -3, -1);
    // Tries 7 down to 5 points in half-point steps and keeps the first size at which the wrapped
    // caption fits; when none fits, the font stays at 5 points, the last size set before the loop
    // ends.
    for (double points = 7.0; points >= 5.0; points -= 0.5) {
        font.setPointSizeF(points);
        const QRect needed = QFontMetrics(font).boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, caption_);
        if (needed.width() <= room.width() && needed.height() <= room.height()) {
            break;
        }
    }
    p.setFont(font);
    const QColor text = lit_ ? QColor(20, 20, 20) : QColor(230, 230, 230);
    // A disabled label draws grey text whether it is lit or not.
    p.setPen(isEnabled() ? text : QColor(150, 150, 150));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
}

void LitLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // Acts on release, and only when the pointer is still inside, so pressing and then dragging
    // off the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Click();
    }
}

LitLabel* MakeLitLabel(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new LitLabel(parent);
    PlaceTwips(label, left, top, width, height);
    return label;
}

SkinLabel* MakePageTitle(QWidget* page, const char* key)
{
    // A 120-twip margin on each side: the width is the page width less 240.
    SkinLabel* title = MakeCaption(page, kTitle, 120, 90, kPageWidth - 240, 300, true);
    title->SetFontPointSize(9);
    title->SetCaption(GetLanguageText(QString::fromLatin1(key)));
    return title;
}

SkinLabel* MakeCaption(QWidget* parent, const QColor& colour, int left, int top, int width, int height, bool bold,
                       Qt::Alignment align)
{
    SkinLabel* label = TextLabel(parent, colour, left, top, width, height, align);
    label->SetBold(bold);
    return label;
}

QLabel* MakeWrappedText(QWidget* parent, int left, int top, int width, int height)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, kCaption);
    label->setPalette(pal);
    QFont font = label->font();
    font.setPointSizeF(7);
    label->setFont(font);
    PlaceTwips(label, left, top, width, height);
    return label;
}

namespace {

// Reached only through MakePanel: it fills with the frame colour and draws a one-pixel border
// inside its rectangle.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, kFrameBack);
        p.setPen(kFrameBorder);
        p.drawRect(r);
    }
};

} // namespace

QWidget* MakePanel(QWidget* parent, int left, int top, int width, int height)
{
    auto* panel = new Panel(parent);
    PlaceTwips(panel, left, top, width, height);
    return panel;
}

void ApplyTextBoxLook(QLineEdit* box)
{
    box->setFrame(false);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, QColor(44, 44, 48));
    pal.setColor(QPalette::Text, QColor(235, 235, 235));
    // The disabled group gets its own darker base and grey text, so a disabled box looks different
    // from an editable one.
    pal.setColor(QPalette::Disabled, QPalette::Base, QColor(34, 34, 36));
    pal.setColor(QPalette::Disabled, QPalette::Text, QColor(150, 150, 150));
    box->setPalette(pal);
    QFont font = box->font();
    font.setPointSizeF(8);
    box->setFont(font);
}

QLineEdit* MakeTextBox(QWidget* parent, int maxLength, bool masked, int left, int top, int width, int height)
{
    auto* box = new QLineEdit(parent);
    box->setMaxLength(maxLength);
    box->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    ApplyTextBoxLook(box);
    PlaceTwips(box, left, top, width, height);
    return box;
}

SkinnedDialog::SkinnedDialog(QWidget* parent, int widthTwips, int heightTwips)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setModal(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kBack);
    setPalette(pal);
    setAutoFillBackground(true);
    setFixedSize(TwipsToPixels(widthTwips), TwipsToPixels(heightTwips));

    titleBar_ = new SkinLabel(this);
    // Leaves 700 twips at the right of the title for the close image.
    title_ = MakeCaption(this, Qt::white, 120, 0, widthTwips - 700, kTitleHeight, true);
    title_->SetFontPointSize(8);
    // Mouse events pass through the title text to the bar beneath it, so a press anywhere on the
    // bar starts a drag.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    close_ = new SkinLabel(this);
    close_->SetPicture(pictures::WindowButtonPicture(pictures::WindowButton::Close));
    close_->SetHandPointer(true);
    connect(close_, &SkinLabel::Clicked, this, &QDialog::reject);
    // Drag state: the press records where on the bar it landed, each move shifts the window by the
    // distance from that point, and the release ends the drag.
    connect(titleBar_, &SkinLabel::MouseDown, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        dragging_ = true;
        dragOrigin_ = at;
    });
    connect(titleBar_, &SkinLabel::MouseMove, this, [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF at) {
        if (dragging_) {
            move(pos() + (at - dragOrigin_).toPoint());
        }
    });
    connect(titleBar_, &SkinLabel::MouseUp, this,
            [this](Qt::MouseButtons, Qt::KeyboardModifiers, QPointF) { dragging_ = false; });
}

void SkinnedDialog::SetTitle(const QString& title)
{
    title_->SetCaption(title);
    setWindowTitle(title);
}

QString SkinnedDialog::Title() const { return title_->Caption(); }

void SkinnedDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const int bar = TwipsToPixels(kTitleHeight);
    titleBar_->setGeometry(0, 0, width(), bar);
    titleBar_->SetPicture(pictures::TitleBar(width(), bar));
    // Lowered so that the title text and the close image stay above the bar's picture.
    titleBar_->lower();
    const int side = pictures::WindowButtonPicture(pictures::WindowButton::Close).height();
    // A square close image, 6 pixels from the right edge and centred in the bar's height.
    close_->setGeometry(width() - side - 6, (bar - side) / 2, side, side);
}

} // namespace olvo
