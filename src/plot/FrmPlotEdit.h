#pragma once
// The response plot window: the magnitude or phase of the editor's channel
// over a log grid from 10 Hz to 20 kHz, the channel's trace buttons and
// imported response, and one handle per PEQ band that drags the band (and its
// Q) on the device. One instance, docked in the editor's plot frame or free
// over the main window. It reads the device images and never writes to a
// device except for a band the user drags.

#include "dsp/ResponseImport.h"
#include "plotcore/PlotAxes.h"
#include "plot/PlotEditorState.h"
#include "plotcore/PlotHandles.h"
#include "plotcore/PlotPainter.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QTimer;

namespace olvo {

class DspToolObject;
class ProcessorContext;
class PlotButton;
class PlotCanvas;

constexpr int kPlotHandles = 39;

struct PlotBandEdit {
    int index = 0;
    int freq = 0;
    int gainCode = 0;
    bool operator==(const PlotBandEdit&) const = default;
};

class FrmPlotEdit : public QWidget {
    Q_OBJECT
public:
    FrmPlotEdit(ProcessorContext& context, PlotEditorView& view,
                DspToolObject* fft = nullptr, QWidget* mainWindow = nullptr);
    ~FrmPlotEdit() override;

    // Hooks the editor fills; unset ones keep the window's own defaults.
    PlotEditorHooks& Hooks() { return hooks_; }
    // The import window's open dialog, when set (tests answer it here).
    std::function<QString(QWidget*, const QString&, const QString&)> chooseImportFile;
    // The last import and the smoothing choice, kept while the program runs.
    ResponseImportState& ImportState() { return importState_; }

    // The window's interface, as the editor and the channel commands use it.
    void Expander();
    void Dock(QWidget* frame);   // the docking steps of the tile and group windows
    void PlotInitialize(int dev);
    void SetLabelCursor(int value);
    void SetPosCursor(int dev, int idx);
    void SetAllPosCursor(int dev, int ch);
    void ResetCursorBig();
    void HidePlot(int tidx, bool tvisible);
    void InizializeGrigliaPlot() { LayoutAxisLabels(); }
    void RefreshPlot(int tidx, int ch);
    void PlotMenuItemSelected(int index);
    void PrintExtIR(int idx, int pages);
    void RefreshTrakes(int dev, int ch);
    void PlotLock(bool fPlotLock) { setEnabled(fPlotLock); }

    // Recomputes a channel's curves and redraws (UpdatePlot).
    void UpdatePlot(int dev, int ch);
    // The channel the plot shows for the device: the editor's, or the first.
    int EditorChannelOf(int dev) const;

    // Mapping of the plot picture (pixels of Pic).
    double ValueToY(double v) const;
    double YToValue(double y) const;
    double FreqToX(double f) const { return freqAxis_.FreqToX(f); }
    double XToFreq(double x) const { return freqAxis_.XToFreq(x); }

    // State a test or the editor looks at.
    int PlotDevice() const { return plotDevice_; }
    int PlotType() const { return plotType_; }
    int DockState() const { return dockState_; }
    double ViewDbMin() const { return viewDbMin_; }
    double ViewDbMax() const { return viewDbMax_; }
    double DisplayOffsetDb() const { return displayOffsetDb_; }
    bool HandleVisible(int i) const { return handles_[static_cast<size_t>(i)].rect.visible; }
    plot::HandleRect HandleRect(int i) const { return handles_[static_cast<size_t>(i)].rect; }
    QString HandleCaption(int i) const { return handles_[static_cast<size_t>(i)].caption; }
    // The right (Label2) or left (Label3) Q handle of the band pressed last.
    plot::HandleRect QHandle(bool right) const { return right ? qRight_ : qLeft_; }
    QWidget* Pic() const;
    QString ReadoutText() const;
    bool ReadoutVisible() const;
    QString ExtIrCaption() const;
    QString ExtIrToolTip() const;
    bool TraceBoxVisible() const;
    std::vector<int> TraceButtonsShown() const;
    int PlotBitmapWidth() const { return bitmapWidth_; }
    int PlotBitmapHeight() const { return bitmapHeight_; }

    void ZoomView(bool zoomIn);
    void ShiftView(bool up);
    void ToOriginal();
    void ClickCursorButton();
    void ClickTrace(int index);
    // What a trace click does without the editor: toggles the trace of the
    // plot's device and channel and redraws.
    void DefaultClickTrace(int index);
    // Trace `index` of input `ch` of the device toggled, traces, handles and curves redrawn.
    void ToggleTrace(int dev, int ch, int index);
    void ClickExtIr(int index);
    void ClickView();

    // Drawing on the picture; the canvas calls it.
    void PaintPicture(QPainter& painter);
    void PicMousePress(QPointF p);
    void PicMouseMove(QPointF p, bool buttonDown);
    void PicMouseRelease(QPointF p);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Handle {
        plot::HandleRect rect;     // the label
        double markerSize = 12;
        QString caption;
        QColor border{255, 128, 0};
        bool enlarged = false;
        bool enabled = true;
    };

    void LayoutPlotWindow();
    void PlaceShowAxisLabel();
    void LayoutAxisLabels();
    void DrawPlot();
    void ShowViewButtons();
    void PlaceHandle(int idx, double value, double freq);
    void PlacePageHandles();
    void PlaceQHandles(int idx);
    void ShrinkOrEnlarge(int i, bool enlarge);
    void SetQHandlesVisible(bool visible);
    int BandTypeCode(int idx) const;
    QString BandQText(int idx, int qCode) const;
    QString FormatReadout(double x, double y) const;
    QString DragCaption(double freq, double gain, const QString& qText) const;
    void SendBand(const PlotBandEdit& edit);
    void DefaultReceivePeq(int index, int freq, int gainCode);
    void DefaultReceivePeqQ(int index, int qCode);
    void StoreBandByte(int dev, int ch, int index, int offset, uint8_t value);
    void SendBandCommand(int dev, int ch, int index);
    void ReleaseHandle();
    void ReleaseQHandle();
    bool Locked() const { return view_.userLocked || view_.frameLocked; }
    void TimerCursorTick();
    void RepeatTick();
    void ShowPlotTypeMenu();
    void SetReadout(const QString& text, bool visible);

    ProcessorContext& context_;
    PlotEditorView& view_;
    DspToolObject* fft_;
    QWidget* mainWindow_;
    PlotEditorHooks hooks_;
    ResponseImportState importState_;

    // Form-level state.
    int plotDevice_ = 1;
    bool plotReady_ = false;
    int plotType_ = 0;
    bool axisLabelsDirty_ = true;
    int dockState_ = 2;
    int bitmapWidth_ = 943;
    int bitmapHeight_ = 284;
    double viewDbMin_ = -30.0, viewDbMax_ = 30.0, displayOffsetDb_ = 0.0;
    plot::LogFrequencyAxis freqAxis_;
    double valueSpan_ = 60.0, pixelsPerUnit_ = 1.0, zeroLevelY_ = 0.0;
    std::array<QString, 13> yLabels_;

    std::array<Handle, kPlotHandles> handles_;
    int cursorMode_ = 0;
    int activeBand_ = 0;
    int activeBandType_ = 0;
    int dragQCode_ = 0;
    bool pointerHeld_ = false;
    bool picHeld_ = false;
    int heldHandle_ = -1;
    bool qHandleDragging_ = false;
    int qHandleSide_ = 0;          // 2 right (Label2), 3 left (Label3)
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
    std::unique_ptr<plot::LatestValueSender<PlotBandEdit>> bandSender_;
    std::unique_ptr<plot::LatestValueSender<std::pair<int, int>>> qSender_;

    // Repeat of the zoom and shift buttons.
    int repeatButtonIndex_ = 0;
    bool zoomRepeating_ = false, shiftRepeating_ = false;
    int repeatTickCount_ = 0, shiftStepCount_ = 1;

    // Children.
    PlotCanvas* pic_ = nullptr;
    QWidget* frameTraces_ = nullptr;
    std::array<PlotButton*, 5> traceButtons_{};
    PlotButton* plotTypeButton_ = nullptr;
    QLabel* unitLabel_ = nullptr;
    PlotButton* viewButton_ = nullptr;
    PlotButton* cursorButton_ = nullptr;
    PlotButton* extIrSwitch_ = nullptr;
    PlotButton* extIrImport_ = nullptr;
    QWidget* extIrFrame_ = nullptr;
    std::array<PlotButton*, 5> viewImages_{};   // original, zoom out, zoom in, shift down, shift up
    PlotButton* expander_ = nullptr;
    QLabel* showAxis_ = nullptr;
    QWidget* cover_ = nullptr;
    QMenu* plotMenu_ = nullptr;
    QTimer* timerCursor_ = nullptr;
    QTimer* timerIncrDecr_ = nullptr;
    QWidget* dockFrame_ = nullptr;
};

} // namespace olvo
