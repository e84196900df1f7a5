#pragma once
// The measured-response import window: loads a measurement text file, shows
// its magnitude and phase smoothed by the chosen octave fraction (red) over
// the channel's stored imported response (cyan), and on confirmation stores
// it as the channel's imported response. Modal; closing it any other way
// stores nothing.

#include "platform/FileDialogs.h"
#include "dsp/ResponseImport.h"

#include <QDialog>

#include <functional>

class QLabel;
class QMenu;
class QTimer;

namespace olvo {

class DspToolObject;
class ProcessorContext;
class PlotButton;
class ImportPlotCanvas;

class FrmImportFdt : public QDialog {
    Q_OBJECT
public:
    FrmImportFdt(ProcessorContext& context, ResponseImportState& state, int device, int channel, DspToolObject& fft,
                 QWidget* parent = nullptr);
    ~FrmImportFdt() override;

    // The open dialog: folder and "description|pattern" filter in, the chosen
    // path out (empty when cancelled). Tests answer it here.
    // The class sets it itself: the platform's open dialog.
    std::function<QString(QWidget* parent, const QString& folder, const QString& filter)> chooseFile =
        [](QWidget* parent, const QString& folder, const QString& filter) {
            return ChooseFileName(parent, false, folder, filter);
        };

    // The load button, the smoothing menu and the confirm label.
    bool ImportMeasuredResponse();
    void SmoothingMenuItemSelected(int index);
    void Confirm();

    bool ConfirmVisible() const;
    bool SmoothingVisible() const;
    QString SmoothingText() const;
    // Which trace each picture shows: true red (an import), false cyan (stored).
    bool ShowsImport() const { return showsImport_; }

    static QString SmoothingMenuText(int index);

signals:
    // A confirmed import is stored; the channel's curves need a rebuild.
    void Confirmed(int device, int channel);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    friend class ImportPlotCanvas;
    void ShowChannelExtIr();
    void ApplyImportedExtIr();
    void BlinkTick();
    void PaintPicture(QPainter& painter, int index, int width, int height);

    ProcessorContext& context_;
    ResponseImportState& state_;
    int device_;
    int channel_;
    DspToolObject& fft_;
    bool importDone_ = false;
    bool blink_ = false;
    bool showsImport_ = false;
    // What the pictures draw: the frequencies and the magnitude (dB) and
    // phase (degrees) of the trace shown.
    std::vector<double> frequencies_, magnitude_, phase_;
    std::array<ImportPlotCanvas*, 2> pictures_{};
    PlotButton* loadButton_ = nullptr;
    QWidget* frameSmoothing_ = nullptr;
    PlotButton* smoothingButton_ = nullptr;
    QLabel* smoothingFix_ = nullptr;
    PlotButton* confirm_ = nullptr;
    QMenu* smoothingMenu_ = nullptr;
    QTimer* timer1_ = nullptr;
};

} // namespace olvo
