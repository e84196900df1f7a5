#pragma once
// The response plot window: the magnitude or phase of the editor's channel
// over a log grid from 10 Hz to 20 kHz, the channel's trace buttons and
// imported response, and one handle per PEQ band that drags the band (and its
// Q) on the device. One instance, docked in the editor's plot frame or free
// over the main window. It reads the device images and never writes to a
// device except for a band the user drags.

#include "platform/FileDialogs.h"
#include "plot/PlotController.h"
#include "plot/PlotEditorState.h"
#include "plotcore/PlotPainter.h"

#include <QPointer>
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
class PlotEditorLink;

class FrmPlotEdit : public QWidget {
    Q_OBJECT
public:
    // Band drags and the panel's trace and view buttons go to `editor`.
    FrmPlotEdit(ProcessorContext& context, PlotEditorView& view, PlotEditorLink& editor,
                DspToolObject* fft = nullptr, QWidget* mainWindow = nullptr);
    ~FrmPlotEdit() override;

    // The import window's open dialog (tests answer it here).
    // The class sets it itself: the platform's open dialog.
    std::function<QString(QWidget*, const QString&, const QString&)> chooseImportFile =
        [](QWidget* parent, const QString& folder, const QString& filter) {
            return ChooseFileName(parent, false, folder, filter);
        };
    // The last import and the smoothing choice, kept while the program runs.
    ResponseImportState& ImportState() { return controller_.ImportState(); }
    // What the plot does, apart from its widgets.
    PlotController& Controller() { return controller_; }
    const PlotController& Controller() const { return controller_; }

    // The window's interface, as the editor and the channel commands use it.
    void Expander();
    // The free window's caption: device name, link and channel letter.
    void ShowFreeCaption();
    void Dock(QWidget* frame);   // the docking steps of the tile and group windows
    void PlotInitialize(int dev);
    void SetLabelCursor(int value);
    void SetPosCursor(int dev, int idx) { controller_.SetPosCursor(dev, idx); }
    void SetAllPosCursor(int dev, int ch) { controller_.SetAllPosCursor(dev, ch); }
    void ResetCursorBig() { controller_.ResetCursorBig(); }
    void InizializeGrigliaPlot() { DrawPlot(); }
    void RefreshPlot(int tidx, int ch);
    void PlotMenuItemSelected(int index);
    void PrintExtIR(int idx, int pages);
    void RefreshTrakes(int dev, int ch);
    void PlotLock(bool fPlotLock) { setEnabled(fPlotLock); }

    // Recomputes a channel's curves and redraws (UpdatePlot).
    void UpdatePlot(int dev, int ch);
    // The channel the plot shows for the device: the editor's, or the first.
    int EditorChannelOf(int dev) const { return controller_.EditorChannelOf(dev); }

    // Mapping of the plot picture (pixels of Pic).
    double ValueToY(double v) const { return controller_.ValueToY(v); }
    double YToValue(double y) const { return controller_.YToValue(y); }
    double FreqToX(double f) const { return controller_.FreqToX(f); }
    double XToFreq(double x) const { return controller_.XToFreq(x); }

    // State a test or the editor looks at.
    int PlotDevice() const { return controller_.PlotDevice(); }
    int PlotType() const { return controller_.PlotType(); }
    int DockState() const { return dockState_; }
    double ViewDbMin() const { return controller_.ViewDbMin(); }
    double ViewDbMax() const { return controller_.ViewDbMax(); }
    double DisplayOffsetDb() const { return controller_.DisplayOffsetDb(); }
    bool HandleVisible(int i) const { return controller_.Handle(i).rect.visible; }
    plot::HandleRect HandleRect(int i) const { return controller_.Handle(i).rect; }
    QString HandleCaption(int i) const { return controller_.Handle(i).caption; }
    // The right (Label2) or left (Label3) Q handle of the band pressed last.
    plot::HandleRect QHandle(bool right) const { return controller_.QHandle(right); }
    QWidget* Pic() const;
    QString ReadoutText() const;
    bool ReadoutVisible() const;
    QString ExtIrCaption() const;
    QString ExtIrToolTip() const;
    bool TraceBoxVisible() const;
    std::vector<int> TraceButtonsShown() const;
    int PlotBitmapWidth() const { return bitmapWidth_; }
    int PlotBitmapHeight() const { return bitmapHeight_; }

    void ZoomView(bool zoomIn) { controller_.ZoomView(zoomIn); }
    void ShiftView(bool up) { controller_.ShiftView(up); }
    void ToOriginal() { controller_.ToOriginal(); }
    void ClickCursorButton();
    void ClickTrace(int index);
    // Trace `index` of input `ch` of the device toggled, traces, handles and curves redrawn.
    void ToggleTrace(int dev, int ch, int index);
    void ClickExtIr(int index);
    void ClickView();

    // Drawing on the picture; the canvas calls it.
    void PaintPicture(QPainter& painter);
    void PicMousePress(QPointF p) { controller_.Press(p); }
    void PicMouseMove(QPointF p, bool buttonDown) { controller_.Move(p, buttonDown); }
    void PicMouseRelease(QPointF) { controller_.Release(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void LayoutPlotWindow();
    void PlaceShowAxisLabel();
    void DrawPlot();
    void ShowViewButtons();
    void TimerCursor(CursorTimer what);
    void RepeatTick();
    void ShowPlotTypeMenu();
    void SetReadout(const QString& text, bool visible);

    ProcessorContext& context_;
    PlotEditorView& view_;
    PlotEditorLink& editor_;
    DspToolObject* fft_;
    QWidget* mainWindow_;
    PlotController controller_;

    // Form-level state.
    bool plotReady_ = false;
    int dockState_ = 2;
    int bitmapWidth_ = 943;
    int bitmapHeight_ = 284;

    // Repeat of the zoom and shift buttons.
    int repeatButtonIndex_ = 0;
    bool zoomRepeating_ = false, shiftRepeating_ = false;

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
    QMenu* plotMenu_ = nullptr;
    QTimer* timerCursor_ = nullptr;
    QTimer* timerIncrDecr_ = nullptr;
    QWidget* dockFrame_ = nullptr;
    // Stands in the editor's plot panel while the plot is free: where the
    // plot went, and the way back. The panel owns it.
    QPointer<QLabel> dockBack_;
    void ShowDockBack();
};

} // namespace olvo
