#pragma once
// What the response plot does, without a widget: the value range with its
// zoom and shift, the mapping between the picture's pixels and frequency and
// value, one handle per PEQ band placed from the image, the drag of a band
// (and of its Q) into the image and to the device, the read-out under the
// pointer, and the last import's state. The window paints from it, hands it
// the mouse and its buttons' clicks, and does what its callbacks ask (repaint,
// show the read-out, the pointer's shape, the cursor timer).

#include "common/Hook.h"
#include "common/LatestValueSender.h"
#include "dsp/ResponseImport.h"
#include "plot/PlotEditorState.h"
#include "plotcore/PlotAxes.h"
#include "plotcore/PlotHandles.h"

#include <QColor>
#include <QPointF>
#include <QString>

#include <array>
#include <functional>
#include <memory>

namespace olvo {

class PlotEditorLink;

class DeviceSession;
class ViewState;

constexpr int kPlotHandles = 39;  // 0..30 input bands, 31..38 output bands

// 0x00BBGGRR colours.
inline QColor BgrColour(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
constexpr uint32_t kPlotOrange = 0x80FF;
constexpr uint32_t kPlotGreen = 0xFF00;

struct PlotBandEdit {
    int index = 0;
    int freq = 0;
    int gainCode = 0;
    bool operator==(const PlotBandEdit&) const = default;
};

struct PlotHandle {
    plot::HandleRect rect;  // the label
    double markerSize = 12;
    QString caption;
    QColor border{255, 128, 0};
    bool enlarged = false;
};

// What the cursor timer (which shrinks a big handle after a while) is told.
enum class CursorTimer { Stop, Start, Start5s, Interval5s };

class PlotController {
public:
    // Band drags go to `editor`, for the device the plot shows.
    PlotController(DeviceSession& session, ViewState& view, PlotEditorView& editorView, PlotEditorLink& editor);
    ~PlotController();
    PlotController(const PlotController&) = delete;
    PlotController& operator=(const PlotController&) = delete;

    // ---- What the window does for it ----
    std::function<void()> repaint = Unwired{"PlotController::repaint"};
    std::function<void(const QString& text, bool visible)> readout = Unwired{"PlotController::readout"};
    std::function<void(bool cross)> crossPointer = Unwired{"PlotController::crossPointer"};
    std::function<void(CursorTimer)> cursorTimer = Unwired{"PlotController::cursorTimer"};

    // ---- The picture and what it shows ----
    void SetPictureSize(int width, int height);
    int PictureWidth() const { return width_; }
    int PictureHeight() const { return height_; }
    // A new device: the original range, magnitude, the handles placed anew.
    void Reset(int device);
    int PlotDevice() const { return plotDevice_; }
    void SetPlotDevice(int device) { plotDevice_ = device; }
    // The channel the plot shows for the device: the editor's, or the first.
    int EditorChannelOf(int device) const;
    int PlotType() const { return plotType_; }  // 0 magnitude, 1 phase
    // False when the type is the same or unknown.
    bool SetPlotType(int type);

    // ---- Mapping (pixels of the picture) and the value axis ----
    double ValueToY(double v) const;
    double YToValue(double y) const;
    double FreqToX(double f) const { return freqAxis_.FreqToX(f); }
    double XToFreq(double x) const { return freqAxis_.XToFreq(x); }
    const plot::LogFrequencyAxis& FreqAxis() const { return freqAxis_; }
    double ViewDbMin() const { return viewDbMin_; }
    double ViewDbMax() const { return viewDbMax_; }
    double DisplayOffsetDb() const { return displayOffsetDb_; }
    double PixelsPerUnit() const { return pixelsPerUnit_; }
    double ZeroLevelY() const { return zeroLevelY_; }
    // The 13 value labels, bottom up, with the grid's scale.
    const std::array<QString, 13>& ValueLabels() const { return valueLabels_; }
    void LayoutValueAxis();

    // ---- Zoom and shift of the magnitude range ----
    void ZoomView(bool zoomIn);
    void ShiftView(bool up);
    // A shift button pressed, and each repeat while it is held: the step grows.
    void BeginShift(bool up);
    void RepeatShift(bool up);
    void ToOriginal();

    // ---- Handles ----
    const PlotHandle& Handle(int i) const { return handles_[static_cast<size_t>(i)]; }
    int CursorMode() const { return cursorMode_; }
    // The cursor button: the band handles of the channel shown or hidden.
    void ToggleCursorMode();
    void SetCursorMode(int mode) { cursorMode_ = mode; }
    void SetAllPosCursor(int device, int channel);
    void SetPosCursor(int device, int index);
    void PlacePageHandles();
    void ResetCursorBig();
    void CursorTick();
    bool HandleDragging() const { return handleDragging_; }
    // The Q handles of the band pressed last.
    bool QVisible() const { return qVisible_; }
    const QColor& QColour() const { return qColour_; }
    plot::HandleRect QHandle(bool right) const { return right ? qRight_ : qLeft_; }
    struct QLines {
        double x1a, x2a, x1b, x2b, y;
    };
    QLines QHandleLines() const { return {line1X1_, line1X2_, line2X1_, line2X2_, lineY_}; }

    // ---- The mouse on the picture ----
    void Press(QPointF p);
    void Move(QPointF p, bool buttonDown);
    void Release();

    // ---- The imported response ----
    ResponseImportState& ImportState() { return importState_; }

private:
    void PlaceHandle(int idx, double value, double freq);
    void PlaceQHandles(int idx);
    void ShrinkOrEnlarge(int i, bool enlarge);
    void SetQHandlesVisible(bool visible);
    int BandTypeCode(int idx) const;
    QString BandQText(int idx, int qCode) const;
    QString FormatReadout(double x, double y) const;
    QString DragCaption(double freq, double gain, const QString& qText) const;
    void ReleaseHandle();
    void ReleaseQHandle();
    bool Locked() const { return editorView_.userLocked || editorView_.frameLocked; }

    DeviceSession& session_;
    ViewState& view_;
    PlotEditorView& editorView_;
    PlotEditorLink& editor_;
    ResponseImportState importState_;

    int width_ = 943;
    int height_ = 284;
    int plotDevice_ = 1;
    int plotType_ = 0;
    bool axisLabelsDirty_ = true;
    double viewDbMin_ = -30.0, viewDbMax_ = 30.0, displayOffsetDb_ = 0.0;
    plot::LogFrequencyAxis freqAxis_;
    double valueSpan_ = 60.0, pixelsPerUnit_ = 1.0, zeroLevelY_ = 0.0;
    std::array<QString, 13> valueLabels_;
    int repeatTickCount_ = 0, shiftStepCount_ = 1;

    std::array<PlotHandle, kPlotHandles> handles_;
    int cursorMode_ = 0;
    int activeBand_ = 0;
    int activeBandType_ = 0;
    int dragQCode_ = 0;
    bool pointerHeld_ = false;
    bool picHeld_ = false;
    int heldHandle_ = -1;
    bool qHandleDragging_ = false;
    int qHandleSide_ = 0;  // 2 right, 3 left
    bool handleMoved_ = false;
    bool handleDragging_ = false;
    plot::HandleDrag drag_;
    double dragFreq_ = 0.0, dragGain_ = 0.0;
    double qDragFreq_ = 0.0, qDragGain_ = 0.0;
    double qGrabX_ = 0.0;
    bool qVisible_ = false;
    QColor qColour_{255, 128, 0};
    plot::HandleRect qRight_{0, 0, 8, false}, qLeft_{0, 0, 8, false};
    double line1X1_ = 0, line1X2_ = 0, line2X1_ = 0, line2X2_ = 0, lineY_ = 0;
    std::unique_ptr<LatestValueSender<PlotBandEdit>> bandSender_;
    std::unique_ptr<LatestValueSender<std::pair<int, int>>> qSender_;
};

} // namespace olvo
