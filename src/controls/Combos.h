/*
 * Declares the drop-down field family. ComboBase owns the click and caption labels, an optional
 * arrow, and the stored caption, enable flag and back colour. Subclasses only say how far the
 * caption is lifted: UCCombo has the arrow and a lift set by Center, while UCComboLabel has no
 * arrow and a fixed 15-twip lift.
 */
#pragma once
// Drop-down fields: show the current choice and raise Click; the host shows
// the list and sets the chosen caption.

#include "controls/SkinCommon.h"

namespace olvo {

class ComboBase : public QWidget {
    Q_OBJECT
public:
    void Initialize(const QString& tCaption, short tFontSize, const QString& ttoolTip,
                    const QColor& tBackColor, const QColor& tForeColor, bool tEnable,
                    double tHeight, double tWidth);
    void cCaption(const QString& tCaption);
    void eEnabled(bool tEnable);

    QString MyCaption() const { return myCaption_; }
    bool myEnable() const { return myEnable_; }
    SkinLabel* LabelCombo() const { return labelCombo_; }
    SkinLabel* LabelComboFix() const { return labelComboFix_; }

signals:
    void Click();

protected:
    ComboBase(QWidget* parent, bool withArrow);
    // Twips taken off the centred caption top in Layout; a larger value moves the caption up.
    virtual double CaptionLiftTwips() const = 0;
    // Called by Initialize before the caption is placed; by default it does nothing.
    virtual void ResetLift() {}
    void Layout();
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    SkinLabel* labelCombo_;
    SkinLabel* labelComboFix_;
    // Stays null when the base is built with withArrow false, and Layout checks for that.
    SkinLabel* imageArrow_ = nullptr;

private:
    QString myCaption_;
    bool myEnable_ = true;
    QColor back_{skin::kBackground};
};

class UCCombo : public ComboBase {
    Q_OBJECT
public:
    explicit UCCombo(QWidget* parent = nullptr);
    void Center(short tCenter);
    // The cursor changes on the click label only, mapped from the pointer code by
    // CursorForPointer.
    void MousePointer(short mpointer) { labelCombo_->setCursor(CursorForPointer(mpointer)); }
    SkinLabel* ImageArrow() const { return imageArrow_; }

protected:
    // 15 twips per unit of lift.
    double CaptionLiftTwips() const override { return 15.0 * lift_; }
    void ResetLift() override { lift_ = 0; }

private:
    short lift_ = 0;
};

class UCComboLabel : public ComboBase {
    Q_OBJECT
public:
    explicit UCComboLabel(QWidget* parent = nullptr);

protected:
    double CaptionLiftTwips() const override { return 15.0; }
};

} // namespace olvo
