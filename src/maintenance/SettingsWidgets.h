#pragma once
// What the settings window, the password prompt and the unlock dialog are
// built from: the two-state skinned toggle (a caption over a shape, lit
// while selected, set or pending), captions and frames placed in twips, the
// text boxes of names and passwords, and the frameless dialog with its
// dragged title bar.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QWidget>

namespace olvo {

class SkinLabel;

namespace settings_look {
// Lit: fill and border orange; unlit: grey fill with a blue-grey border.
inline const QColor kLit{0xFA, 0xA0, 0x1C};
inline const QColor kUnlitFill{0x64, 0x64, 0x64};
inline const QColor kUnlitBorder{0x52, 0x63, 0x83};
inline const QColor kBack{20, 20, 20};
inline const QColor kFrameBack{30, 30, 34};
inline const QColor kFrameBorder{70, 70, 76};
inline const QColor kTitle{250, 160, 28};
inline const QColor kCaption{200, 200, 200};
} // namespace settings_look

// A caption over a shape, drawn lit or unlit; a click anywhere on it is one
// click of the control (selectors, toggles, Apply and Cancel).
class LitLabel : public QWidget {
    Q_OBJECT
public:
    explicit LitLabel(QWidget* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetLit(bool lit);
    bool Lit() const { return lit_; }
    // What a mouse click does (nothing while disabled or hidden).
    void Click();

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString caption_;
    bool lit_ = false;
};

// The settings window's page area and where a page's Apply/Cancel pair sits
// (twips, within the page).
constexpr int kPageWidth = 5865;
constexpr int kPageHeight = 8835;
constexpr int kPairLeft = 1380;
constexpr int kPairTop = 8190;
constexpr int kPairButtonWidth = 1380;
constexpr int kPairButtonHeight = 390;
constexpr int kPairGap = 180;

LitLabel* MakeLitLabel(QWidget* parent, int left, int top, int width, int height);
// The page's title, from its key.
SkinLabel* MakePageTitle(QWidget* page, const char* key);
// A 7-point caption; bold for titles.
SkinLabel* MakeCaption(QWidget* parent, const QColor& colour, int left, int top, int width, int height = 210,
                       bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A caption of several lines, wrapped at word ends.
QLabel* MakeWrappedText(QWidget* parent, int left, int top, int width, int height);
// A bordered panel.
QWidget* MakePanel(QWidget* parent, int left, int top, int width, int height);
// A one-line box of at most maxLength characters; masked boxes show "*".
QLineEdit* MakeTextBox(QWidget* parent, int maxLength, bool masked, int left, int top, int width, int height = 285);
// The dark look of those boxes, for a box made elsewhere.
void ApplyTextBoxLook(QLineEdit* box);

// A frameless modal dialog: a title bar that moves the window when dragged,
// a close image, and the body below it.
class SkinnedDialog : public QDialog {
    Q_OBJECT
public:
    SkinnedDialog(QWidget* parent, int widthTwips, int heightTwips);
    void SetTitle(const QString& title);
    QString Title() const;
    // The title bar's height in twips; the body starts below it.
    static constexpr int kTitleHeight = 420;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    SkinLabel* titleBar_ = nullptr;
    SkinLabel* title_ = nullptr;
    SkinLabel* close_ = nullptr;
    bool dragging_ = false;
    QPointF dragOrigin_;
};

} // namespace olvo
