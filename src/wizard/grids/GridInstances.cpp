/*
 * Holds a fixed table of eight grid definitions and turns one into a GridSetup. Titles and
 * tooltips are stored as short keys that Piece resolves on each call, so language text is looked
 * up when the setup is built. MakeWizardTable builds a GridTabFile for the session table and a
 * GridTab for every other table. GridOf and SessionGrid recover those concrete types from the
 * form's table slots by dynamic_cast, giving null when a slot holds another type.
 */
#include "wizard/grids/GridInstances.h"

#include "common/Services.h"
#include "wizard/frame/WizardForm.h"
#include "wizard/grids/GridTabFile.h"

namespace olvo::wizard {

namespace {

// Short aliases for the column kinds, so each row of the table fits on a line.
constexpr int16_t T = kTypedColumn;
constexpr int16_t M = kMenuColumn;

using Tip = std::array<const char*, 4>;
// A Tip holds up to four pieces; the unused trailing entries are null, and GridSetupFor skips
// them.
constexpr Tip kSegStart{"StrSTARTlc", "F"};
constexpr Tip kSegStop{"StrSTOPlc", "F"};
constexpr Tip kPeqFreq{"EQ ", "F"};
constexpr Tip kPeqGain{"EQ ", "StrGainlc", " [dB]"};
constexpr Tip kPeqQ{"EQ Q"};
constexpr Tip kIirFreq{"StrFilterlc", " ", "F"};
constexpr Tip kIirGain{"StrFilterlc", " ", "StrGainlc", " [dB]"};
constexpr Tip kIirQ{"StrFilterlc", " Q"};

// "F" becomes the frequency text plus " [Hz]", keys starting with "Str" are looked up, and
// anything else stays literal. For example, kPeqGain becomes "EQ " + the StrGainlc text + " [dB]".
QString Piece(const char* piece)
{
    const QString p = QString::fromLatin1(piece);
    if (p == QLatin1String("F"))
        return GetLanguageText(QStringLiteral("StrFrequencylc")) + QStringLiteral(" [Hz]");
    return p.startsWith(QLatin1String("Str")) ? GetLanguageText(p) : p;
}

} // namespace

const std::array<GridInstance, 8>& GridInstances()
{
    // A function-local static, built once on the first call; C++ makes that first initialisation
    // thread-safe.
    static const std::array<GridInstance, 8> instances{{
        {kGridTargetSeg, 40, {"StrSTART", "StrSTOPuc", "dB/Oct"}, {T, T, T},
         {{{0, 24000}, {0, 24000}, {-100, 100}}}, kSegmentGridType, 2, true,
         {kSegStart, kSegStop, Tip{"StrSlopelc", " [dB/Oct]"}}},
        {kGridEQTarget, 10, {"StrFREQuc", "StrGAIN", "Q"}, {T, T, T}, {{{20, 20000}, {-15, 15}, {0.1, 50}}}, 0, 2,
         true, {kPeqFreq, kPeqGain, kPeqQ}},
        {kGridEQpostTarget, 10, {"StrFREQuc", "StrGAIN", "Q"}, {T, T, T}, {{{20, 20000}, {-15, 15}, {0.1, 50}}}, 0,
         2, true, {kPeqFreq, kPeqGain, kPeqQ}},
        {kGridSmoothMagn, 31, {"StrSTART", "StrSTOPuc", "OCT"}, {T, T, M}, {{{0, 24000}, {0, 24000}, {0, 7}}}, 0, 2,
         true, {kSegStart, kSegStop, Tip{"StrSmoothinglc", " [Oct]"}}},
        {kGridSmoothPhase, 31, {"StrSTART", "StrSTOPuc", "OCT"}, {T, T, M}, {{{0, 24000}, {0, 24000}, {0, 7}}}, 1,
         2, true, {kSegStart, kSegStop, Tip{"StrSmoothinglc", " [Oct]"}}},
        {kGridAEQMagn, 10, {"StrFREQuc", "BW", "AEQ%"}, {T, M, T}, {{{20, 20000}, {0, 3}, {0, 100}}}, 0, 3, true,
         {Tip{"F"}, Tip{"StrBandwidthlc", " [Oct]"}, Tip{"StrCorrectionlc", " [%]"}}},
        {kGridAEQPhase, 10, {"StrFREQuc", "BW", "AEQ%"}, {T, M, T}, {{{20, 20000}, {0, 3}, {0, 100}}}, 1, 3, true,
         {Tip{"F"}, Tip{"StrBandwidthlc", " [Oct]"}, Tip{"StrCorrectionlc", " [%]"}}},
        {kGridIIRAeq, 50, {"StrFREQuc", "StrGAIN", "Q"}, {T, T, T}, {{{20, 20000}, {-15, 15}, {0.4, 120}}}, 0, 0,
         false, {kIirFreq, kIirGain, kIirQ}},
    }};
    return instances;
}

GridSetup GridSetupFor(const GridInstance& g)
{
    GridSetup s;
    // nItemMax is the last row index: 40 rows give 39.
    s.nItemMax = g.rows - 1;
    for (size_t c = 0; c < 3; ++c) {
        s.titles[c] = Piece(g.titles[c]);
        s.types[c] = g.types[c];
        s.minima[c] = g.limits[c][0];
        s.maxima[c] = g.limits[c][1];
        // The pieces of each column's tooltip are concatenated in order.
        for (const char* piece : g.tooltips[c]) {
            if (piece != nullptr)
                s.tooltips[c] += Piece(piece);
        }
    }
    s.nbtns = g.nbtns;
    s.tGridType = g.gridType;
    s.tEditEnable = g.editable;
    return s;
}

WizardTableFace* MakeWizardTable(WheelTable table, QWidget* parent)
{
    if (table == kGridTabSession)
        return new GridTabFile(parent);
    return new GridTab(parent);
}

GridTab* GridOf(const WizardForm& form, WheelTable table)
{
    // Out-of-range values return null before the array is indexed.
    if (table < 0 || table >= kWheelTableCount)
        return nullptr;
    return dynamic_cast<GridTab*>(form.tables[static_cast<size_t>(table)]);
}

GridTabFile* SessionGrid(const WizardForm& form) { return dynamic_cast<GridTabFile*>(form.tables[kGridTabSession]); }

} // namespace olvo::wizard
