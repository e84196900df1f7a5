#pragma once
// One channel of the editor's block diagram as a strip: mute square, block
// titles in signal order, the channel name, and the signal line behind them.
// Everything shown is set by the host; clicks are reported by index.

#include "controls/SkinCommon.h"

#include <QStringList>

namespace olvo {

class ChannelBlockBase : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTitles = 8;

    // Design place of a title (twips).
    struct Title {
        const char* caption;
        double left;
        double width;
        double top;
        double shapeLeft;
        double shapeTop;
    };

    void cCaption(short tStatus, const QString& tCaption);
    // Sets title i to entry i of the language's block titles (eight).
    void RefreshCaptions(const QStringList& titles);

    // Twips.
    QRectF TitleRect(int index) const { return titleRects_[index]; }
    QRectF ShapeRect(int index) const { return shapeRects_[index]; }
    QRectF MuteRect() const { return muteRect_; }
    QColor MuteFill() const { return muteFill_; }
    QColor MuteBorder() const { return muteBorder_; }
    QColor LineColour() const { return lineColour_; }
    SkinLabel* LabelBlockTitle(int index) const { return titles_[index]; }
    SkinLabel* LabelBlockMute() const { return muteClick_; }
    SkinLabel* LabelBlockMuteFix() const { return muteCaption_; }
    SkinLabel* Label300() const { return name_; }

signals:
    void MuteClick();
    void TitleClick(short index);

protected:
    ChannelBlockBase(QWidget* parent, const Title (&design)[kTitles], QRectF line,
                     QRectF muteShape, QRectF muteClick, QRectF muteCaption, QString name,
                     QSizeF surface);
    void InitializeCommon(const QString& tCaption, short tStatus, const QColor& tLineColor,
                          const QString& tNameCaption);
    void SetName(const QString& caption, const QColor& colour);
    void PlaceTitle(int index, double left, double width);
    void PlaceMute(double left);
    void paintEvent(QPaintEvent* event) override;

    SkinLabel* titles_[kTitles];
    QRectF titleRects_[kTitles];
    QRectF shapeRects_[kTitles];

private:
    void ApplyMuteLook(short status);
    void Place(SkinLabel* label, const QRectF& twips);

    QRectF line_;
    QRectF muteRect_;
    QColor lineColour_{skin::kText};
    QColor muteFill_{skin::kIdleFace};
    QColor muteBorder_{skin::kFrameGrey};
    SkinLabel* muteClick_;
    SkinLabel* muteCaption_;
    SkinLabel* name_;
};

class UCBlockInput : public ChannelBlockBase {
    Q_OBJECT
public:
    explicit UCBlockInput(QWidget* parent = nullptr);
    void Initialize(const QString& tCaption, short tStatus, const QColor& tLineColor,
                    const QString& tNameCaption, short ntipodev);
    void cCaptionInp(const QString& tCaption, const QColor& tColor) { SetName(tCaption, tColor); }
    void ShowHideEq(bool tvisible) { titles_[4]->setVisible(tvisible); }
    void ShowHideAppDsp(bool tvisible) { titles_[7]->setVisible(tvisible); }

private:
    void LayoutTitles(short ntipodev);
};

class UCBlockOutput : public ChannelBlockBase {
    Q_OBJECT
public:
    explicit UCBlockOutput(QWidget* parent = nullptr);
    void Initialize(const QString& tCaption, short tStatus, const QColor& tLineColor,
                    const QString& tNameCaption);
    void cCaptionOut(const QString& tCaption, const QColor& tColor) { SetName(tCaption, tColor); }
    // Index 8 or more: all titles.
    void ShowBlock(short Index, bool tvisible);
};

} // namespace olvo
