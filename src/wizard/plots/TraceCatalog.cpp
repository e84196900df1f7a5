/*
 * Holds tables of trace names for each family and colour group, with matching slots into the
 * eleven user trace colours. From these it builds the per-family colour lists that
 * TraceColorTables serves by plot kind. Name and slot arrays pair by index, so trace n of a list
 * takes its colour from slot n of the matching slot array. The remaining functions map short trace
 * names to tool-tip names, colours to and from decimal text, level tables to an auto-fit range,
 * and levels to an index on the 0.5 dB grid.
 */
#include "wizard/plots/TraceCatalog.h"

#include <QHash>

namespace olvo {

namespace {

using Names = std::span<const char* const>;

// Each name array lists one family's traces for one colour group in selector order; the index is
// the trace number that the drawing code uses.
constexpr const char* kCalcTime[] = {"IR", "IR-C", "IR-C Win", "AEQ", "IR-C Equalized"};
constexpr const char* kCalcMagn[] = {"IR",  "IR-C",           "IR-S",   "IR-CS",           "Target",
                                     "AEQ", "IR-C Equalized", "PostEQ", "Target + PostEQ", "IR-CS Equalized"};
constexpr const char* kCalcPhase[] = {"IR", "IR-C", "IR-S", "IR-CS", "AEQ", "IR-C Equalized", "IR-CS Equalized"};
constexpr const char* kListenTime[] = {"IR-C", "AEQ", "IR-C Equalized"};
constexpr const char* kListenMagn[] = {"IR-C",           "IR-CS",  "Target",          "AEQ",
                                       "IR-C Equalized", "PostEQ", "Target + PostEQ", "IR-CS Equalized"};
constexpr const char* kListenPhase[] = {"IR-C", "IR-CS", "AEQ", "IR-C Equalized", "IR-CS Equalized"};
constexpr const char* kVerifyTime[] = {"IR-C Before", "IR-C After", "IR-C Equalized"};
constexpr const char* kVerifyOther[] = {"IR-C Before",  "IR-C After",     "IR-CS Before",
                                        "IR-CS After", "IR-C Equalized", "IR-CS Equalized"};

// Each slot array has one entry per name in the array with the same suffix; calculation magnitude
// trace 4 ("Target") takes slot 8, kTargetColorSlot, and trace 7 ("PostEQ") takes slot 9,
// kPostEqColorSlot.
constexpr int kCalcTimeSlots[] = {0, 1, 2, 3, 4};
constexpr int kCalcMagnSlots[] = {0, 1, 6, 7, 8, 3, 4, 9, 10, 5};
constexpr int kCalcPhaseSlots[] = {0, 1, 6, 7, 3, 4, 5};
constexpr int kListenTimeSlots[] = {1, 3, 4};
constexpr int kListenMagnSlots[] = {1, 7, 8, 3, 4, 9, 10, 5};
constexpr int kListenPhaseSlots[] = {1, 7, 3, 4, 5};
constexpr int kVerifyTimeSlots[] = {1, 3, 4};
constexpr int kVerifyOtherSlots[] = {1, 3, 7, 8, 4, 5};

} // namespace

int ColourGroupOfKind(int kind)
{
    // Kinds 2, 3 and 4 fall into one group, so phase, unwrapped phase and group delay share names
    // and colours.
    if (kind == 0)
        return kColourGroupTime;
    if (kind == 1)
        return kColourGroupMagnitude;
    if (kind >= 2 && kind <= 4)
        return kColourGroupPhase;
    return -1;
}

const TraceColors& DefaultTraceColors()
{
    static const TraceColors kDefaults = {16744576, 16711935, 33023, 255,   16776960, 14729696,
                                          65535,    8454143,  65280, 16711680, 4227327};
    return kDefaults;
}

std::span<const char* const> TraceNames(PlotFamily family, int kind)
{
    const int group = ColourGroupOfKind(kind);
    // A kind outside 0..4 gives an empty span, and therefore a TraceCount of 0.
    if (group < 0)
        return {};
    switch (family) {
    case PlotFamily::Calculation: return group == 0 ? Names(kCalcTime) : group == 1 ? Names(kCalcMagn) : Names(kCalcPhase);
    case PlotFamily::Listen:
        return group == 0 ? Names(kListenTime) : group == 1 ? Names(kListenMagn) : Names(kListenPhase);
    // Verify uses one list for magnitude and for all the phase kinds.
    case PlotFamily::Verify: return group == 0 ? Names(kVerifyTime) : Names(kVerifyOther);
    }
    return {};
}

int TraceCount(PlotFamily family, int kind)
{
    return static_cast<int>(TraceNames(family, kind).size());
}

std::span<const int> TraceColourSlots(PlotFamily family, int group)
{
    using Slots = std::span<const int>;
    switch (family) {
    case PlotFamily::Calculation:
        // A group outside 0..2 gives an empty span, which leaves that colour list empty.
        return group == 0 ? Slots(kCalcTimeSlots) : group == 1 ? Slots(kCalcMagnSlots) : group == 2 ? Slots(kCalcPhaseSlots) : Slots();
    case PlotFamily::Listen:
        return group == 0 ? Slots(kListenTimeSlots) : group == 1 ? Slots(kListenMagnSlots) : group == 2 ? Slots(kListenPhaseSlots) : Slots();
    case PlotFamily::Verify:
        // Verify's magnitude and phase groups share the same slots, in line with their shared name
        // list.
        return group == 0 ? Slots(kVerifyTimeSlots) : group == 1 || group == 2 ? Slots(kVerifyOtherSlots) : Slots();
    }
    return {};
}

TraceColorTables::TraceColorTables(const TraceColors& colours) : source_(colours)
{
    // Time lists of the three families, then the magnitude and the phase-group lists.
    for (int group = 0; group < 3; ++group) {
        for (int family = 0; family < 3; ++family) {
            std::vector<uint32_t>& list = lists_[static_cast<size_t>(family)][static_cast<size_t>(group)];
            list.clear();
            // Each slot is looked up in the given colours, so a list holds copies, and a change of
            // colours needs a new TraceColorTables.
            for (int slot : TraceColourSlots(static_cast<PlotFamily>(family), group))
                list.push_back(colours[static_cast<size_t>(slot)]);
        }
    }
}

std::span<const uint32_t> TraceColorTables::Colours(PlotFamily family, int kind) const
{
    const int group = ColourGroupOfKind(kind);
    if (group < 0)
        return {};
    // Lists are indexed [family][group], with the enum value of the family as the first index.
    return lists_[static_cast<size_t>(family)][static_cast<size_t>(group)];
}

uint32_t TraceColorTables::Colour(PlotFamily family, int kind, int trace) const
{
    const std::span<const uint32_t> list = Colours(family, kind);
    // A negative trace, or one beyond the list, gives colour 0.
    if (trace < 0 || trace >= static_cast<int>(list.size()))
        return 0;
    return list[static_cast<size_t>(trace)];
}

QString TraceLongName(PlotFamily family, const QString& shortName, const QString& irCutWinText)
{
    static const QHash<QString, QString> kCalcListen = {
        {QStringLiteral("IR"), QStringLiteral("IR")},
        {QStringLiteral("IR-C"), QStringLiteral("IR Cut")},
        {QStringLiteral("AEQ"), QStringLiteral("AEQ")},
        {QStringLiteral("IR-C Equalized"), QStringLiteral("IR Cut Equalized")},
        {QStringLiteral("IR-CS Equalized"), QStringLiteral("IR Cut Smooth Equalized")},
        {QStringLiteral("IR-CS"), QStringLiteral("IR Cut Smooth")},
        {QStringLiteral("Target"), QStringLiteral("Target")},
        {QStringLiteral("PostEQ"), QStringLiteral("PostEQ")},
        {QStringLiteral("Target + PostEQ"), QStringLiteral("Target + PostEQ")},
    };
    static const QHash<QString, QString> kVerify = {
        {QStringLiteral("IR-C Equalized"), QStringLiteral("IR Cut Equalized")},
        {QStringLiteral("IR-CS Equalized"), QStringLiteral("IR Cut Smooth Equalized")},
        {QStringLiteral("IR-C Before"), QStringLiteral("IR Cut Before")},
        {QStringLiteral("IR-C After"), QStringLiteral("IR Cut After")},
        {QStringLiteral("IR-CS Before"), QStringLiteral("IR Cut Smooth Before")},
        {QStringLiteral("IR-CS After"), QStringLiteral("IR Cut Smooth After")},
    };
    // Verify names are looked up only in their own table, so a calculation name such as "IR" gives
    // an empty string there.
    if (family == PlotFamily::Verify)
        return kVerify.value(shortName);
    // Outside verify, the window trace takes the caller's text rather than a table entry.
    if (shortName == QLatin1String("IR-C Win"))
        return irCutWinText;
    // A name missing from the table, such as "IR-S", gives an empty QString.
    return kCalcListen.value(shortName);
}

QString ColourText(uint32_t colour)
{
    return QString::number(colour);
}

uint32_t ColourFromText(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // The parsed value keeps only its low 32 bits, so "-1" becomes 0xFFFFFFFF; text that does not
    // parse gives 0.
    return ok ? static_cast<uint32_t>(v) : 0U;
}

TraceLevelRange GetTraceMinMax(const TraceLevelTables& levels)
{
    // The range starts at ±20 dB, so levels that all stay inside ±20 dB return exactly that; for
    // example, maxima of at most -30 leave MaxLevel at -20.
    TraceLevelRange r{-20.0, 20.0};
    // All ten curves are scanned, including those still holding their reset values.
    for (size_t i = 0; i < 10; ++i) {
        if (levels.TraceMaxLevels[i] > r.MaxLevel)
            r.MaxLevel = levels.TraceMaxLevels[i];
        if (levels.TraceMinLevels[i] < r.MinLevel)
            r.MinLevel = levels.TraceMinLevels[i];
    }
    return r;
}

void RememberAeqItem(DeviceAeqItemRecord& record, const QString& session, const QString& item)
{
    record.DeviceAeqSession = session;
    record.DeviceAeqItem = item;
}

bool IsRememberedAeqItem(const DeviceAeqItemRecord& record, const QString& session, const QString& item)
{
    return session == record.DeviceAeqSession && item == record.DeviceAeqItem;
}

int NearestHalfDbIndex(double level)
{
    int prev = 0;
    // Grid value g = n/2 - 50, so n = 100 is 0 dB and n = 200 is +50 dB.
    for (int n = 0; n <= 200; ++n) {
        const double g = n / 2.0 - 50.0;
        if (g < level) {
            prev = n;
            continue;
        }
        if (g == level)
            return n;
        const double gPrev = prev / 2.0 - 50.0;
        // Picks the closer of the two neighbours, and a tie goes to prev: 3.3 dB lies between 3.0
        // (106) and 3.5 (107) and gives 107, 0.25 dB gives 100, and any level below -50 gives 0.
        return g - level < level - gPrev ? n : prev;
    }
    // Only a level above +50 dB reaches this point, and it takes the top index.
    return 200;
}

} // namespace olvo
