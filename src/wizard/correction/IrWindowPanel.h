#pragma once
// The IR WINDOW panel of the AEQ page: the cut start and stop boxes, the
// length, the taper box with its spinner and the Auto Win button, and the
// two window markers dragged on the calculation plots.
//
// While Auto Win is on the panel shows the engine's automatic window of the
// AEQ mode's pair (A in mode 0, B otherwise) and its taper; every window or
// taper the user types, spins or drags turns Auto Win off, is stored in the
// mode's pair of the window object and handed to the engine once.

#include <QObject>

class QLineEdit;

namespace olvo::wizard {

class AeqPage;

class IrWindowPanel : public QObject {
    Q_OBJECT
public:
    explicit IrWindowPanel(AeqPage& page);

    // The Auto Win button: flips AutoWin, shows the window that applies and
    // hands the object to the engine.
    void ToggleAutoIrWindow();
    // The Auto Win state and the window that applies (automatic or manual);
    // also after an AEQ mode change.
    void ApplyAutoIrWindow();
    // The engine's automatic window and taper of the AEQ mode (also on each
    // new result while Auto Win is on); writes nothing to the object.
    void ShowAutoIrWindow();
    void ShowManualIrWindow();
    // The window curve on the three plots and the three texts (s).
    void DrawIrWindow(double start, double stop);
    // A window set by the user (s): Auto Win off, the typed taper, the mode's
    // pair, the engine.
    void SetIrWindow(double start, double stop);
    // A taper set by the user (percent): while Auto Win is on the window on
    // the screen becomes the manual one first.
    void SetIrWindowTaper(int taper);
    // Enter in a cut box (0 start, 1 stop) or in the taper box.
    void CutEntered(int index);
    void TaperEntered();
    void TaperStepped(int value);
    // UpdateIrCutWindow of a calculation plot (s).
    void MarkersDragged(double start, double stop);

private:
    // The mode's manual pair (s).
    std::pair<double, double> ManualPair() const;
    // The mode's automatic pair (s) from the engine's last result.
    std::pair<double, double> AutoPair() const;
    void ShowTaperText(const QString& text);
    void ShowButton();
    QLineEdit* Box(int index) const;
    AeqPage& page_;
};

} // namespace olvo::wizard
