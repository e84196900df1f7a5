#pragma once
// The correction-parameter markers over one calculation plot: the target
// segment (two handles and a dotted line), the target and post-EQ PEQ bands
// (ten grips each), the magnitude and phase smoothing bands and correction
// ranges (a pair of vertical lines each), the magnitude and phase correction
// amount points (ten each) and the IR window's two edges.
//
// Every marker is a widget on the plot's picture. A press is resolved to the
// family's marker in front through the plot core's hit tests; moves go
// through the plot's deferred drag, whose tick runs the family's drag step;
// each step places the marker within its family's limit (MarkerClamps.h)
// and reports the value of the place it got to the window (CalcPlotHost),
// which stores it and places the twins on the other two plots.
//
// The markers read the window's row tables and band lists (CalcPlotShared::
// rows) and never write them.

#include "plotcore/DeferredDrag.h"
#include "plotcore/PlotHandles.h"
#include "wizard/plots/CalcPlotHost.h"
#include "wizard/plots/MarkerClamps.h"

#include <QColor>
#include <QObject>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace olvo {

namespace markers {
// A marker shown or hidden, touched only when that changes.
void SetShown(QWidget* w, bool shown);
} // namespace markers

class UCPlotCalcolate;
class UCverticalLine;
class UCCursor;
class DragReporter;

// A round or rounded-square grip of the segment and PEQ markers: its mark
// (fill, yellow border) and its hit area in one. It reports the mouse in
// twips of itself, moves only between its own press and release.
class MarkerGrip : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Circle, RoundedSquare };
    MarkerGrip(Shape shape, QWidget* parent);
    void SetFill(const QColor& colour);
    QColor Fill() const { return fill_; }
    // Its top-left corner in pixels of the picture, kept unrounded.
    void Place(double left, double top);
    double Left() const { return left_; }
    double Top() const { return top_; }

signals:
    void mMouseDown(int button, int shift, double x, double y);
    void mMouseMove(int button, int shift, double x, double y);
    void mMouseUp(int button, int shift, double x, double y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Shape shape_;
    QColor fill_{Qt::black};
    bool held_ = false;
    double left_ = 0.0;
    double top_ = 0.0;
};

// The segment's dotted line between its two handle centres; it takes no mouse.
class MarkerLine : public QWidget {
public:
    explicit MarkerLine(QWidget* parent);
    void SetEnds(QPointF a, QPointF b);
    QPointF End(int i) const { return i == 0 ? a_ : b_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF a_, b_;
};

// Options of one pair of vertical lines (a smoothing band or a correction
// range); everything else of the two families is one behaviour.
struct VerticalPairOptions {
    bool correctionRange = false;   // held between 20 Hz and 20 kHz, limits 20..20000; else 0..24000
    bool readoutBeforeLimits = true;
};

// A pair of vertical lines over the plot: line 0 the low (start) frequency,
// line 1 the high (stop) one. Its owner raises the events.
class VerticalPairMarker {
public:
    VerticalPairMarker(UCPlotCalcolate& plot, const VerticalPairOptions& options);

    // Both lines at the columns of two frequencies (either order, no limit).
    void Place(double low, double high);
    void SetVisible(bool visible);
    bool Visible() const;
    void SetHeight(int height);
    UCverticalLine* Line(int i) const { return lines_[static_cast<size_t>(i)]; }
    double Left(int i) const { return left_[static_cast<size_t>(i)]; }
    // The line's column: its left plus the half width.
    double LineColumn(int i) const;

    // Press: both values from the lines, limited, shown in the read-out.
    void Press(int index, double xTwips);
    // One drag step: the band to report, nothing when the pointer's X
    // repeats the last step's.
    std::optional<markers::Band> Step(int index, double xTwips);
    const markers::Band& Values() const { return values_; }

private:
    void SetLeft(int i, double left);
    markers::Band Limited(markers::Band b) const;
    void ShowValues(const markers::Band& b);

    UCPlotCalcolate& plot_;
    VerticalPairOptions options_;
    std::array<UCverticalLine*, 2> lines_{};
    std::array<double, 2> left_{};
    markers::Band values_;
};

class CalcParamMarkers : public QObject, public CalcPlotMarkers {
    Q_OBJECT
public:
    CalcParamMarkers(UCPlotCalcolate& plot, CalcPlotShared& shared, CalcPlotHost& host);
    ~CalcParamMarkers() override;
    // Whoever takes the markers' events from now on (the page that shows them).
    void SetHost(CalcPlotHost& host) { host_ = &host; }

    // ---- Target segment ----
    void HideCursorSeg();
    void SetCursorSeg(int indexSeg);
    bool SegmentShown() const;

    // ---- Target (mode 0) and post-EQ (mode 1) PEQ bands ----
    void ShowCursor(bool fmode) override;
    void ShowCursorPost(bool fmode) override;
    void SetFocusPEQ(int index);
    void LostFocusPEQ();
    void SetFocusPEQPost(int index);
    void LostFocusPEQPost();
    bool IsPEQSelected() const override;
    bool IsPEQPostSelected() const override;
    void RecolourPeqMarks(int mode, uint32_t colour) override;

    // ---- Smoothing bands ----
    void ShowCursorSmooth(bool fmode, int tipeGrid) override;
    void SetCursorSmooth(int modeSmooth, double curFreqS, double curFreqE);
    void SetFocusSmoothMagn(int index);
    void LostFocusSmoothMagn();
    void SetFocusSmoothPhase(int index);
    void LostFocusSmoothPhase();

    // ---- Correction ranges ----
    void SetCursorCorr(int modeSmooth, double curFreqS, double curFreqE) override;
    void SetFocusCorrMagn() override;
    void SetFocusCorrPhase() override;
    void LostFocusCorrMagn() {}
    void LostFocusCorrPhase() {}
    void SetCorrRangeMarkersVisible(int family, bool visible) override;

    // ---- Correction amount points ----
    void ShowCursorAeqCorrCur() override;
    void ShowCursorAeqCorrCurPhase() override;
    void SetCursorAeqCorrCur(int nCursor, double curFreq, double curGain);
    void SetCursorAeqCorrCurPhase(int nCursor, double curFreq, double curGain);
    void SetFocusAeqCorrCur(int index);
    void LostFocusAeqCorrCur();
    void SetFocusAeqCorrCurPhase(int index);
    void LostFocusAeqCorrCurPhase();
    void UpdateAmountPoints(int family) override;
    void HideAmountPoints(int family) override;

    // ---- IR window ----
    void SetIrWindowMarkersVisible(bool visible) override;
    void PlaceIrWindowMarkers(double startColumn, double stopColumn) override;

    // The row of an amount on the amount scale (0 % at three quarters of
    // the picture, 100 % at a quarter) and its inverse.
    double AmountToY(double amount) const;
    double AmountAtRow(double row) const;

    // The widgets, for the window's layout and tests.
    MarkerGrip* SegHandle(int i) const { return segHandle_[static_cast<size_t>(i)]; }
    MarkerLine* SegLine() const { return segLine_; }
    MarkerGrip* PeqGrip(int mode, int i) const { return peq_[static_cast<size_t>(mode)].grip[static_cast<size_t>(i)]; }
    VerticalPairMarker& SmoothPair(int family) { return *smooth_[static_cast<size_t>(family)]; }
    VerticalPairMarker& CorrPair(int family) { return *corr_[static_cast<size_t>(family)]; }
    UCCursor* AmountPoint(int family, int i) const
    {
        return amount_[static_cast<size_t>(family)][static_cast<size_t>(i)];
    }
    UCverticalLine* IrWindowLine(int i) const { return irLine_[static_cast<size_t>(i)]; }

    // Half sizes in pixels of the picture.
    static constexpr double kGripHalf = 4.0;      // segment and PEQ grips (120 twips)
    static constexpr double kLineHalf = 8.0;      // vertical lines (240 twips)
    static constexpr double kPointHalf = 4.0;     // amount points

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PeqFamily {
        std::array<MarkerGrip*, 10> grip{};
        QColor highlight;
    };
    // The marker a press took: its widget and index, and the event's family.
    struct Held {
        QWidget* widget = nullptr;
        int index = 0;
    };

    // Shared pieces.
    int Index() const;
    int Kind() const;
    QChar Separator() const;
    QString Number(double value, int digits = 15) const;
    std::optional<double> FrequencyAt(double column) const;
    const CorrectionRows* Rows() const { return shared_.rows; }
    // The pointer in twips of the held marker, from an event of `source`.
    QPointF HeldTwips(QWidget* source, QPointF local) const;
    // A marker's mouse events (`source`: the widget whose coordinates they
    // carry) to the family's press, move and release.
    void Connect(QWidget* sender, QWidget* source, int index, int dragKind, const std::function<int(QPointF)>& choose,
                 const std::function<QWidget*(int)>& widgetOf, const std::function<void(int, QPointF)>& down,
                 const std::function<void(int)>& up);
    void Down(QWidget* source, QPointF local, int pressed, const std::function<int(QPointF)>& choose,
              const std::function<QWidget*(int)>& widgetOf, const std::function<void(int, QPointF)>& down);
    void Move(QWidget* source, QPointF local, int dragKind, int button, int shift);
    // A press: the pointer kept as the drag's origin, the read-out shown.
    void PressAt(QPointF twips);
    void HideReadout();
    void KeepSelectorInFront();

    // Segment.
    void SegmentDown(int index, QPointF twips);
    void SegmentStep(const plot::DragMove& move);
    void SegmentUp();
    void UpdateSegLine();
    double SegLevelAt(double row) const;
    double SegFrequencyAt(double column) const;

    // PEQ.
    void ShowPeq(int mode, bool fmode);
    void SetPeqCursor(int mode, int n, double f, double g);
    void SetFocusPeq(int mode, int index);
    void LostFocusPeq(int mode);
    bool PeqSelected(int mode) const;
    bool PeqTraceOn(int mode) const;
    bool PeqShowFlag(int mode) const;
    void PeqDown(int mode, int index, QPointF twips);
    void PeqStep(int mode, const plot::DragMove& move);
    void PeqUp(int mode, int index);

    // Smoothing bands and correction ranges.
    void PairDown(bool correction, int family, int index, QPointF twips);
    void PairStep(bool correction, int family, const plot::DragMove& move);
    void PairUp(bool correction, int family);
    void SetFocusCorr(int family);
    bool SetFocusSmooth(int family, int index);
    static bool PhaseKind(int kind) { return kind >= 2 && kind <= 4; }

    // Amount points.
    void ShowAmount(int family);
    void SetAmountCursor(int family, int n, double f, double amount);
    void SetFocusAmount(int family, int index);
    void AmountDown(int family, int index, QPointF twips);
    void AmountStep(int family, const plot::DragMove& move);
    void AmountUp(int family, int index);
    bool AmountKind(int family) const { return family == 0 ? Kind() == 1 : PhaseKind(Kind()); }
    void PlaceAmountPoint(int family, int i, double left, double top);

    // IR window.
    void IrDown(int index, QPointF twips);
    void IrStep(const plot::DragMove& move);
    void IrUp();
    double IrColumnOf(double seconds) const;
    double IrTimeOf(double column) const;
    void ShowIrReadout();
    void PlaceIrLine(int i, double left);

    // Hit tests through the plot core: the family's marker in front at a
    // point of the picture (the pressed one when none is hit).
    int GripInFront(const std::vector<MarkerGrip*>& inFrontOrder, const std::vector<int>& indexes, int pressed,
                    QPointF at) const;
    int LineInFront(const VerticalPairMarker& pair, int pressed, QPointF at) const;

    UCPlotCalcolate& plot_;
    CalcPlotShared& shared_;
    CalcPlotHost* host_;
    plot::DeferredDrag& drag_;
    Held held_;

    // Segment.
    std::array<MarkerGrip*, 2> segHandle_{};
    MarkerLine* segLine_ = nullptr;
    int segIndex_ = 0;
    double segStartFreq_ = 0.0, segStopFreq_ = 0.0, segOctaves_ = 0.0, segRise_ = 0.0;
    double segYScale_ = 1.0, segYZeroRow_ = 0.0;
    double rowPlus100_ = 0.0, rowMinus100_ = 0.0;

    // PEQ.
    std::array<PeqFamily, 2> peq_;

    // Pairs.
    std::array<std::unique_ptr<VerticalPairMarker>, 2> smooth_;
    std::array<std::unique_ptr<VerticalPairMarker>, 2> corr_;

    // Amount points.
    std::array<std::array<UCCursor*, 10>, 2> amount_{};
    std::array<std::array<markers::GripPosition, 10>, 2> amountPos_{};

    // IR window.
    std::array<UCverticalLine*, 2> irLine_{};
    std::array<double, 2> irLeft_{};
    double windowTimeScale_ = 0.0;
    bool irHeld_ = false;
};

} // namespace olvo
