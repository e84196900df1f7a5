#pragma once
// What the input and the output FIR window share: the plot with its view
// options (magnitude, phase, group delay; phase wrapped or unwrapped, its Y
// range, linear or logarithmic axis, latency removed), the display
// threshold, the FIR being edited with its response, the store button that
// blinks while that FIR is not stored, the store itself with its progress
// and the question before closing on an unstored FIR.
//
// The window reads its channel's FIR through the session when it opens and
// keeps only the FIR the user edits until a store writes it through the
// session. Modal; the editor opens it for one channel.

#include "common/Hook.h"
#include "channel/ChannelFirTransfer.h"
#include "fir/FirAnalysis.h"
#include "fir/FirImport.h"
#include "fir/FirPlotView.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QTimer;

namespace olvo {

class DeviceSession;
class DspToolObject;
class SkinLabel;
struct LanguageNameTables;

struct FirWindowSetup {
    DeviceSession* session = nullptr;            // required
    int slot = 0;
    int channel = 0;                             // 0..3 input window, 4..11 output window
    DspToolObject* fft = nullptr;                // the spectra; none: the grid only
    DspToolObject* xoverDesigner = nullptr;      // the output window's crossover designer
    const LanguageNameTables* names = nullptr;   // required: FIR types and windows, the taps limit text
    QString programFolder;                       // the open dialog starts in its "/FIR"
    // The class sets it itself: the platform's open dialog.
    FirFileChooser chooseFile = ChooseFirFileOverModalWindow;
    // An output in crossover mode 2 asks before a store (the warning box,
    // with the program's remembered answers).
    std::function<bool()> confirmStoreInFirMode = Unwired{"FirWindowSetup::confirmStoreInFirMode"};
};

// The A/B memories, told of each channel a FIR window stored: its EQ
// changed under them.
class FirEqChanges {
public:
    virtual ~FirEqChanges() = default;
    virtual void FirStored(int slot, int channel) = 0;
};

class FirWindow : public QDialog {
    Q_OBJECT
public:
    ~FirWindow() override;

    // ---- View options (OptionGraph, the phase frames, the threshold slider) ----
    void OptionGraphClick(int index);
    void ScaleXClick(int index);
    void ModePhaseClick(int index);
    void ZoomYClick(int index);
    void LatencyClick(bool checked);
    void SliderThrPhaseChanged(int position);

    // ---- Store ----
    void StoreClick();
    // One tick of the blink timer.
    void BlinkTick();

    bool FirNotStored() const { return firNotStored_; }
    // The name the FIR is shown and stored under.
    QString FirName() const { return firName_; }
    bool StoreShown() const;
    bool StoreLit() const { return storeLit_; }
    const FirTapSet& Fir() const { return fir_; }
    const FirResponse& Response() const { return response_; }
    FirPlotView* Plot() const { return plot_; }
    const FirViewOptions& View() const { return plot_->View(); }
    bool FrameShown(const QString& name) const;
    QString ThresholdText() const;
    QProgressBar* Progress() const { return progressBar1_; }

protected:
    FirWindow(const FirWindowSetup& setup, FirEqChanges& eqChanges, QWidget* parent);

    // The FIR shown becomes `fir` (taps as the device will hold them): its
    // response is computed and drawn. False, nothing changed, when there is
    // no tap or no analysis object.
    bool ShowFir(const FirTapSet& fir);
    // The FIR shown, under its name, as a channel would hold it.
    ChannelFir ShownFir() const;
    // The channel's FIR and its name as the image holds them become the
    // ones shown, under the caption "Current FIR - name".
    void ShowChannelFirFromImage();
    // A coefficient file chosen by the user becomes the FIR shown, with its
    // name, and waits to be stored. The file, or nothing when none was loaded.
    std::optional<ImportedFirFile> ImportFirFile();
    // The store controls become visible (after the first new FIR).
    void ShowStoreControls();
    void PlaceStoreButton(int left);
    void SetFirNotStored(bool notStored) { firNotStored_ = notStored; }

    // The channel's FIR as the device image holds it becomes the one shown;
    // again whenever the image changes while the user has not made a new one.
    virtual void LoadChannelFir() = 0;
    // The FIR to store, and a last question before it (the output window's
    // warning); false ends the store with nothing sent.
    virtual ChannelFir FirToStore() const = 0;
    virtual bool ConfirmStore() { return true; }

    // Control helpers of the window's own layout.
    QLabel* Label(const QString& text, const QRect& geometry, QWidget* parent = nullptr);
    SkinLabel* ImageButton(const QPixmap& picture, const QString& tip, const QRect& geometry);

    // Where the derived window lays out its own controls.
    static constexpr int kControlsTop = 426;
    static constexpr QSize kPictureSize{882, 384};

    FirWindowSetup setup_;
    FirEqChanges& eqChanges_;
    DeviceSession& session_;
    const int slot_;
    const int channel_;
    FirFileImport import_;
    bool suppressControlEvents_ = false;
    QString firName_;

private:
    void BuildViewControls();
    void BuildStoreControls();
    void ApplyView(const FirViewOptions& view);
    // One option of the phase view set and drawn; false while the window
    // sets its controls itself.
    bool ChangeOption(int index, int FirViewOptions::*option);
    void ShowGraphKind(int index);
    void MarkStored(int channel);
    void reject() override;

    FirTapSet fir_;
    FirResponse response_;
    bool firNotStored_ = false;
    bool storeBlinkOn_ = false;
    bool storeLit_ = false;
    bool edited_ = false;   // a new FIR was made since the window opened

    FirPlotView* plot_ = nullptr;
    QWidget* frameModeView_ = nullptr;
    QRadioButton* optionGraph_[3] = {};
    QLabel* labelUnit_[3] = {};
    QWidget* frameScaleX_ = nullptr;
    QWidget* frameModePhase_ = nullptr;
    QWidget* frameZoomY_ = nullptr;
    QWidget* frameModeLatency_ = nullptr;
    QWidget* frameThrPhase_ = nullptr;
    QComboBox* comboScaleX_ = nullptr;
    QComboBox* comboModePhase_ = nullptr;
    QComboBox* comboZoomY_ = nullptr;
    QCheckBox* checkModeLatency_ = nullptr;
    QSlider* sliderThrPhase_ = nullptr;
    QLineEdit* textThrPhase_ = nullptr;
    SkinLabel* imageBtnStore_ = nullptr;
    QLabel* labelBtnStore_ = nullptr;
    QTimer* timer1_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    QLabel* labelTaps_ = nullptr;
    QLabel* labelNameFir_ = nullptr;
};

// The pictures of the windows' image buttons: the store button and the load
// button, and the FIR type buttons (0 low pass, 1 high pass, 2 band pass,
// 4 imported), each lit (on) or not.
QPixmap FirStorePicture(bool on);
QPixmap FirLoadPicture();
QPixmap FirTypePicture(int type, bool on);

} // namespace olvo
