#pragma once
// The frame every maintenance window shares: a modal window without the
// system's title bar, its own title bar that moves it when dragged, a close
// picture, and the few controls the windows build themselves from, placed
// in twips in the dark look.

#include <QColor>
#include <QDialog>
#include <QPixmap>

#include <initializer_list>
#include <vector>

class QProgressBar;

namespace olvo {

class SkinLabel;
class UCButton;

class MaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    MaintenanceDialog(QWidget* parent, int widthTwips, int heightTwips);

    void SetTitle(const QString& title);
    QString Title() const;

    // The picture buttons of the firmware and restore windows.
    enum class Glyph { Open, Load };
    static QPixmap GlyphPicture(Glyph glyph);

protected:
    // A caption label, light grey on the dark face unless told otherwise.
    SkinLabel* Caption(int left, int top, int width, int height = 240, const QColor& colour = QColor(192, 192, 192),
                       Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
    UCButton* Button(const QString& caption, int left, int top, int width = 1125, int height = 330);
    QProgressBar* Progress(int left, int top, int width, int height = 180);
    SkinLabel* PictureButton(Glyph glyph, int left, int top, int size = 450);
    // One row per title key from `top` on: the title on the left, an empty
    // value label from `valueLeft` to the right margin; the value labels.
    std::vector<SkinLabel*> ValueRows(std::initializer_list<const char*> titleKeys, int top, int pitch, int valueLeft);
    // The close picture asks as the window system's close does.
    SkinLabel* CloseButton() const { return close_; }

private:
    int widthTwips_;
    SkinLabel* titleBar_ = nullptr;
    SkinLabel* title_ = nullptr;
    SkinLabel* close_ = nullptr;
    bool dragging_ = false;
    QPointF dragOrigin_;
};

} // namespace olvo
