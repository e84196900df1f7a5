#pragma once
// What the AEQ page's files share: the colours and panel numbers of its
// column, the texts of numbers in the row tables, the row-table helpers,
// the questions and refusals, the check pictures, the bandwidth and width
// names, and the placing of controls in twips (every write only when it
// changes something).

#include "aeq/GridRowTable.h"
#include "common/NumericText.h"
#include "common/Services.h"
#include "controls/SkinCommon.h"
#include "wizard/frame/WindowGeometry.h"
#include "wizard/frame/WizardImages.h"
#include "wizard/grids/GridRowOps.h"

#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace olvo::wizard::aeqpage {

inline const QColor kOrange = skin::kActive;
inline const QColor kLightGrey{160, 160, 160};
inline const QColor kGrey = skin::kGrey;
inline const QColor kDarkFill = skin::kIdleFace;

inline constexpr int kSmoothPanel = 2;
inline constexpr int kTargetPanel = 3;
inline constexpr int kAeqPanel = 4;
inline constexpr int kPostEqPanel = 5;
inline constexpr int kCheckPixels = 15;

inline char Sep() { return DecimalCommaFlag() ? ',' : '.'; }

// A table's texts are numbers written by the grids or the files.
inline double Num(const std::string& text) { return ReadNumber(QString::fromStdString(text)).value_or(0.0); }
inline std::string Txt(double v) { return FormatNumber(v).toStdString(); }

// The grid that only follows the owner's tables (the procedures' own grid
// writes are replaced by the owner's RowsChanged).
class NoGrid final : public RowGrid {
public:
    void AddRow(int, const QString&, const QString&, const QString&, int16_t, int16_t, int16_t) override {}
    void RemoveRowNotUsed(int) override {}
};

// The bands of a PEQ family while a removal shifts them: one hand-over at
// the end instead of one per band value.
class LocalBands final : public PeqBandList {
public:
    explicit LocalBands(std::vector<aeq::PeqBand>& b) : b_(b) {}
    int Count() const override { return static_cast<int>(b_.size()); }
    bool On(int i) const override { return b_[At(i)].BandOn; }
    void SetOn(int i, bool on) override { b_[At(i)].BandOn = on; }
    double Frequency(int i) const override { return b_[At(i)].BandFreq; }
    void SetFrequency(int i, double v) override { b_[At(i)].BandFreq = v; }
    double Gain(int i) const override { return b_[At(i)].BandGain; }
    void SetGain(int i, double v) override { b_[At(i)].BandGain = v; }
    double Q(int i) const override { return b_[At(i)].BandQ; }
    void SetQ(int i, double v) override { b_[At(i)].BandQ = v; }

private:
    static size_t At(int i) { return static_cast<size_t>(i); }
    std::vector<aeq::PeqBand>& b_;
};

inline aeq::GridRow* RowAt(aeq::GridRowTable& t, int i)
{
    return i >= 0 && static_cast<size_t>(i) < t.Rows.size() ? &t.Rows[static_cast<size_t>(i)] : nullptr;
}

// A grid's row chosen: the table's flags cleared and `row` marked as the
// one chosen; the row, none (nothing chosen) outside the table.
inline aeq::GridRow* ChooseRow(aeq::GridRowTable& rows, int row)
{
    ClearGridRowFlags(rows);
    aeq::GridRow* r = RowAt(rows, row);
    if (r != nullptr) {
        rows.SelectedItem = static_cast<int16_t>(row);
        r->RowSelected = true;
    }
    return r;
}

// FindSelectedRow: the first row added and selected, -1 when none.
inline int FindSelectedRow(const aeq::GridRowTable& t)
{
    for (size_t i = 0; i < t.Rows.size(); ++i) {
        if (t.Rows[i].RowAdded && t.Rows[i].RowSelected) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

inline void ClearAll(aeq::GridRowTable& t)
{
    for (aeq::GridRow& r : t.Rows) {
        r = aeq::GridRow{};
    }
    t.LastItem = -1;
}

inline bool AskRemove(bool all)
{
    return ShowMessage(GetLanguageText(all ? QStringLiteral("StrMsgBox_4") : QStringLiteral("StrMsgBox_5")),
                       GetLanguageText(QStringLiteral("StrRemoveuc")), MessageIcon::Question,
                       MessageButtons::YesNo) == kMessageYes;
}

inline void WrongValue(const char* titleKey, MessageIcon icon)
{
    ShowMessage(GetLanguageText(QStringLiteral("StrWrongValue")), GetLanguageText(QString::fromLatin1(titleKey)), icon);
}

inline void PutText(QLineEdit* box, const QString& text)
{
    if (box != nullptr && box->text() != text) {
        box->setText(text);
    }
}

inline void Check(SkinLabel* picture, SkinLabel* caption, bool checked, bool enabled, const QColor& onColour,
           const QColor& offColour)
{
    if (picture != nullptr) {
        picture->SetPicture(CheckImage(checked, std::max(picture->width(), kCheckPixels)));
        picture->setEnabled(enabled);
    }
    if (caption != nullptr) {
        caption->SetTextColour(!enabled ? kGrey : checked ? onColour : offColour);
        caption->setEnabled(enabled);
    }
}

// The bandwidth names of the correction bands and their octave values.
inline constexpr std::array<std::pair<const char*, double>, 4> kBandwidths = {
    {{"1", 1.0}, {"1/2", 0.5}, {"1/3", 0.333}, {"1/6", 0.166}}};

inline std::optional<double> BwValue(const std::string& text)
{
    for (const auto& [name, value] : kBandwidths) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

inline std::optional<std::string> BwText(double value)
{
    for (const auto& [name, v] : kBandwidths) {
        if (v == value) {
            return std::string(name);
        }
    }
    return std::nullopt;
}

// The smoothing widths' names and the values sent.
inline constexpr std::array<std::pair<const char*, double>, 8> kWidths = {{{"OFF", 0.0},
                                                                    {"1", 1.0},
                                                                    {"1/2", 0.5},
                                                                    {"1/3", 0.333},
                                                                    {"1/6", 0.166},
                                                                    {"1/12", 0.0833},
                                                                    {"1/24", 0.0416},
                                                                    {"1/48", 0.0208}}};

inline double WidthValue(const std::string& name)
{
    for (const auto& [n, v] : kWidths) {
        if (name == n) {
            return v;
        }
    }
    return 0.0;
}

// The panels' own layouts work in twips on the controls' present places;
// every write happens only when it changes something.
inline double BottomOf(const QWidget* w) { return PixelsToTwips(w->y() + w->height()); }

inline void PutTop(QWidget* w, double twips)
{
    const int y = TwipsToPixels(twips);
    if (w->y() != y) {
        w->move(w->x(), y);
    }
}

inline void PutHeight(QWidget* w, double twips)
{
    const int h = TwipsToPixels(twips);
    if (w->height() != h) {
        w->resize(w->width(), h);
    }
}

inline void PutShown(QWidget* w, bool shown)
{
    if (w->isVisibleTo(w->parentWidget()) != shown) {
        w->setVisible(shown);
    }
}

// `controls` placed top to bottom, each `gap` twips below the bottom of the
// one before, from `top`; the bottom of the last.
inline double StackDown(double top, const std::vector<std::pair<QWidget*, double>>& controls)
{
    double y = top;
    for (const auto& [control, gap] : controls) {
        PutTop(control, y + gap);
        y = BottomOf(control);
    }
    return y;
}

} // namespace olvo::wizard::aeqpage
