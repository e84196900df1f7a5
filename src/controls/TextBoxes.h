#pragma once
// The two framed boxes for typed numbers. The host writes the shown text;
// the user types and confirms with Enter, and the box hands the typed text
// to the host in KeyPress (a carriage return when it is no number).

#include "controls/SkinCommon.h"

namespace olvo {

// The arguments of the text boxes' Inizialize by name.
struct TextBoxSetup {
    short fontSize = 0;
    QString text;
    bool decimal = false;
    double height = 0.0;
    double width = 0.0;
};

class TextBoxBase : public QWidget {
    Q_OBJECT
public:
    void Inizialize(short tFontSize, const QString& tText, bool tDecimal, double tHeight,
                    double tWidth);
    void Inizialize(const TextBoxSetup& s) { Inizialize(s.fontSize, s.text, s.decimal, s.height, s.width); }
    void Text(const QString& tText);
    virtual void Enabled(bool tEnable) = 0;

    QString LastText() const { return lastText_; }
    int FontSize() const { return fontSize_; }
    NumericLineEdit* Text1() const { return text1_; }

signals:
    void KeyPress(const QString& text);

protected:
    explicit TextBoxBase(QWidget* parent);
    virtual void AfterInizialize() = 0;

    NumericLineEdit* text1_;
    QString lastText_;
    int fontSize_ = 8;
    bool decimal_ = false;

private:
    void OnEnter();
};

// Bitmap-drawn: counts in pixels inside.
class UCShapeTextCtrl : public TextBoxBase {
    Q_OBJECT
public:
    explicit UCShapeTextCtrl(QWidget* parent = nullptr);
    void Enabled(bool tEnable) override;
    const PaletteBitmap& Bitmap() const { return bitmap_; }

protected:
    void AfterInizialize() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Redraw();

    bool redraw_ = false;
    PaletteBitmap bitmap_;
    QImage surface_;
};

// Shape-drawn: counts in twips inside; the value box of the faders.
class UCShapeText : public TextBoxBase {
    Q_OBJECT
public:
    explicit UCShapeText(QWidget* parent = nullptr);
    void Enabled(bool tEnable) override;

protected:
    void AfterInizialize() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void Layout();
};

} // namespace olvo
