/*
 * Declares the push buttons. ButtonBase holds the caption, status and enable flag plus two caption
 * labels and the face, border and back colours, and leaves the look for each status to its
 * subclasses through the pure virtual ApplyStateLook. UCButton and UCButtonPage supply that look;
 * UCButton also lets the host change the mouse pointer. UCStateButtonCtrl stands apart from the
 * base: it keeps its own state and draws from a PaletteBitmap into a QImage surface. Each button
 * raises Click, and each exposes its labels to the host.
 */
#pragma once
// Push buttons with a caption and a two-state look. A click only raises
// Click; the host sets the new look.

#include "controls/SkinCommon.h"

namespace olvo {

// The constructor is protected and ApplyStateLook is pure virtual, so the host can create only a
// concrete subclass.
class ButtonBase : public QWidget {
    Q_OBJECT
public:
    void Initialize(const QString& tCaption, short tFontSize, const QString& ttoolTip,
                    short tStatus, const QColor& tBackColor, const QColor& tForeColor,
                    bool tEnable, double tHeight, double tWidth);
    void cCaption(const QString& tCaption);
    void eEnabled(bool tEnable);
    void eStatus(short tStatus, const QString& tCaption);

    short myStatus() const { return myStatus_; }
    QString MyCaption() const { return myCaption_; }
    bool myEnable() const { return myEnable_; }
    QColor FaceColour() const { return face_; }
    QColor BorderColour() const { return border_; }
    SkinLabel* Label1() const { return label1_; }
    SkinLabel* Label1Fix() const { return label1Fix_; }

signals:
    void Click();

protected:
    explicit ButtonBase(QWidget* parent);
    // Each concrete button decides here which colours a status value maps to.
    virtual void ApplyStateLook(short status) = 0;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Both labels are handed out by Label1 and Label1Fix so the host can reach them directly.
    SkinLabel* label1_;
    SkinLabel* label1Fix_;
    QColor face_;
    QColor border_;
    // The back colour starts at the skin background until something sets it.
    QColor back_{skin::kBackground};

private:
    void CentreCaption();

    short myStatus_ = 0;
    QString myCaption_;
    bool myEnable_ = true;
};

// The general button: state 1 lit orange, any other state grey.
class UCButton : public ButtonBase {
    Q_OBJECT
public:
    explicit UCButton(QWidget* parent = nullptr);
    // This just forwards the same pointer code to MousePointer.
    void myWait(short tMousePointer) { MousePointer(tMousePointer); }
    void MousePointer(short mpointer);

protected:
    void ApplyStateLook(short status) override;
};

// The editor's page tabs: state 1 orange border and caption on black.
class UCButtonPage : public ButtonBase {
    Q_OBJECT
public:
    explicit UCButtonPage(QWidget* parent = nullptr);

protected:
    void ApplyStateLook(short status) override;
};

// The arguments of UCStateButtonCtrl::Inizialize by name.
struct StateButtonSetup {
    short fontSize = 0;
    short active = 0;
    QString label;
    QString toolTip;
    QColor labelColour;
    double height = 0.0;
    double width = 0.0;
};

// Bitmap-drawn two-state lamp button.
class UCStateButtonCtrl : public QWidget {
    Q_OBJECT
public:
    explicit UCStateButtonCtrl(QWidget* parent = nullptr);
    void Inizialize(short tFontSize, short tActived, const QString& tlabel,
                    const QString& ttoolTip, const QColor& tLabelColor, double tHeight,
                    double tWidth);
    // Passes the struct's fields in the order the positional overload takes them: fontSize to
    // tFontSize, active to tActived, label to tlabel, and so on.
    void Inizialize(const StateButtonSetup& s)
    {
        Inizialize(s.fontSize, s.active, s.label, s.toolTip, s.labelColour, s.height, s.width);
    }
    // The tooltip and the enabled flag act on label1_, not on the control widget itself.
    void ToolTip(const QString& ttoolTip) { label1_->setToolTip(ttoolTip); }
    void PrintBtn(short tActived, const QString& tlabel);
    void eCaption(const QString& tlabel);
    void Enabled(bool tEnabled) { label1_->setEnabled(tEnabled); }

    short State() const { return state_; }
    const PaletteBitmap& Bitmap() const { return bitmap_; }
    SkinLabel* Label1() const { return label1_; }
    SkinLabel* Label1Fix() const { return label1Fix_; }

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();

    SkinLabel* label1_;
    SkinLabel* label1Fix_;
    short state_ = 0;
    // The font size defaults to 8 before any initialisation.
    int fontSize_ = 8;
    bool redraw_ = false;
    PaletteBitmap bitmap_;
    QImage surface_;
};

} // namespace olvo
