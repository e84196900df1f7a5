#pragma once
// The AEQ page's twins: the target and post-EQ PEQ bands (PeqTwin), the
// magnitude and phase smoothing (SmoothTwin) and the magnitude and phase
// correction with its bands, amount points and ranges (CorrTwin). Each is
// one handler class made twice with its own policy; each changes the work
// state through the page's owner of it.

#include "aeq/AeqParamObjects.h"
#include "aeq/GridRowTable.h"
#include "wizard/state/AeqWorkStateOwner.h"

#include <QString>

#include <vector>

class QLineEdit;

namespace olvo::wizard {

class AeqPage;
class GridTab;

// One PEQ family: the target (mode 0) or the post EQ (mode 1).
class PeqTwin {
public:
    PeqTwin(AeqPage& page, int mode) : page_(page), mode_(mode) {}
    void CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3);
    void Dragged(int plot, int band, double frequency, double gain);
    void Picked(int plot, int band);
    void Select(int row);
    void Add();
    void Remove();
    void LostFocus();
    // LoadPEQRemove / LoadPEQPostRemove with the bands and rows given.
    void SendAndShow(const std::vector<aeq::PeqBand>& bands);
    int currentBand = 0;

private:
    AeqRowTable Table() const { return mode_ == 0 ? AeqRowTable::TargetPeq : AeqRowTable::PostPeq; }
    GridTab* Grid() const;
    std::vector<aeq::PeqBand> Bands() const;
    void Send(const std::vector<aeq::PeqBand>& bands);
    // ApplyTargetPeqBand / ApplyPostPeqBand.
    void Apply(int plot, const std::vector<aeq::PeqBand>& bands, int band);
    void ShowCursorsExcept(int plot);
    void Marked();
    AeqPage& page_;
    int mode_;
};

// One smoothing family: magnitude (0) or phase (1).
class SmoothTwin {
public:
    SmoothTwin(AeqPage& page, int family) : page_(page), family_(family) {}
    // SendSmoothMagn / SendSmoothPhase from `rows` (refilled with the default
    // row when none is taken).
    void Send(aeq::GridRowTable rows);
    void CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3);
    void Dragged(double start, double stop);
    void Select(int row);
    void Add();
    void Remove();
    void LostFocus();

private:
    AeqRowTable Table() const { return family_ == 0 ? AeqRowTable::SmoothMagn : AeqRowTable::SmoothPhase; }
    GridTab* Grid() const;
    void Focus(int row);
    void LostFocusAll();
    AeqPage& page_;
    int family_;
};

// One correction family: magnitude (0) or phase (1): its band tables and
// points, its range boxes and Auto Range, its Show button.
class CorrTwin {
public:
    CorrTwin(AeqPage& page, int family) : page_(page), family_(family) {}
    // Bands.
    void Add();
    void Remove();
    void Auto();
    void CurveChanged(int row, const QString& t1, const QString& t2, const QString& t3);
    void Select(int row);
    void LostFocus();
    // Amount points.
    void PointPressed(int plot, int row);
    void PointDragged(int plot, int row, double frequency, double amount);
    // The engine's proposal into the automatic table's texts.
    void FillAuto();
    // Ranges.
    void RangeEntered(int box);
    void ToggleAutoRange();
    void RangeDropped(int plot, double low, double high);
    void ToggleShow();
    void ApplyShowCorrCursors();
    void FocusCorrCursors();
    // The boxes and buttons from the object.
    void ShowRange();

private:
    const aeq::Correction& Object() const;
    void Hand(const aeq::Correction& c);
    AeqRowTable Manual() const { return family_ == 0 ? AeqRowTable::CorrMagn : AeqRowTable::CorrPhase; }
    AeqRowTable Automatic() const { return family_ == 0 ? AeqRowTable::AutoCorrMagn : AeqRowTable::AutoCorrPhase; }
    GridTab* Grid() const;
    // Leave automatic mode: the proposal becomes the user's table.
    void LeaveAuto(aeq::Correction& c, aeq::GridRowTable& manual);
    void SendBands(aeq::Correction& c, const aeq::GridRowTable& rows);
    void PlotsLostFocusAndShow();
    QLineEdit* Box(int k) const;
    AeqPage& page_;
    int family_;
};

} // namespace olvo::wizard
