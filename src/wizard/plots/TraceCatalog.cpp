#include "wizard/plots/TraceCatalog.h"

#include <QHash>

namespace olvo {

namespace {

using Names = std::span<const char* const>;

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
    if (group < 0)
        return {};
    switch (family) {
    case PlotFamily::Calculation: return group == 0 ? Names(kCalcTime) : group == 1 ? Names(kCalcMagn) : Names(kCalcPhase);
    case PlotFamily::Listen:
        return group == 0 ? Names(kListenTime) : group == 1 ? Names(kListenMagn) : Names(kListenPhase);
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
        return group == 0 ? Slots(kCalcTimeSlots) : group == 1 ? Slots(kCalcMagnSlots) : group == 2 ? Slots(kCalcPhaseSlots) : Slots();
    case PlotFamily::Listen:
        return group == 0 ? Slots(kListenTimeSlots) : group == 1 ? Slots(kListenMagnSlots) : group == 2 ? Slots(kListenPhaseSlots) : Slots();
    case PlotFamily::Verify:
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
    return lists_[static_cast<size_t>(family)][static_cast<size_t>(group)];
}

uint32_t TraceColorTables::Colour(PlotFamily family, int kind, int trace) const
{
    const std::span<const uint32_t> list = Colours(family, kind);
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
    if (family == PlotFamily::Verify)
        return kVerify.value(shortName);
    if (shortName == QLatin1String("IR-C Win"))
        return irCutWinText;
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
    return ok ? static_cast<uint32_t>(v) : 0U;
}

const std::array<const char*, 14>& ChannelLetters()
{
    static const std::array<const char*, 14> kLetters = {"A", "B", "C", "D", "1", "2", "3",
                                                         "4", "5", "6", "7", "8", "R", "G"};
    return kLetters;
}

const std::array<double, 101>& IirQValues()
{
    // A fixed list, not a formula.
    static const std::array<double, 101> kQ = {
        0.4,  0.42, 0.45, 0.47, 0.5,  0.53, 0.56, 0.59, 0.63, 0.67, 0.71, 0.75, 0.79, 0.84, 0.89, 0.94, 1,
        1.06, 1.12, 1.19, 1.26, 1.3,  1.4,  1.5,  1.6,  1.7,  1.8,  1.9,  2,    2.1,  2.2,  2.4,  2.5,  2.7,
        2.8,  3,    3.2,  3.4,  3.6,  3.8,  4,    4.2,  4.5,  4.8,  5,    5.3,  5.7,  6,    6.3,  6.7,  7.1,
        7.6,  8,    8.5,  9,    9.5,  10.1, 10.7, 11.3, 12,   12.7, 13.5, 14,   15,   16,   17,   18,   19,
        20,   21,   23,   24,   25,   27,   29,   30,   32,   34,   36,   38,   40,   43,   45,   48,   51,
        54,   57,   60,   64,   68,   72,   76,   81,   85,   91,   96,   102,  108,  114,  121,  128};
    return kQ;
}

const std::array<int, 10>& OctaveBandFreqs()
{
    static const std::array<int, 10> kFreqs = {31, 63, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
    return kFreqs;
}

const std::array<const char*, 8>& SmoothingOctNames()
{
    static const std::array<const char*, 8> kNames = {"OFF", "1", "1/2", "1/3", "1/6", "1/12", "1/24", "1/48"};
    return kNames;
}

const std::array<double, 8>& SmoothingOctValues()
{
    // These literals, not the fractions.
    static const std::array<double, 8> kValues = {0, 1, 0.5, 0.333, 0.166, 0.0833, 0.0416, 0.0208};
    return kValues;
}

const std::array<const char*, 4>& BWCorrNames()
{
    static const std::array<const char*, 4> kNames = {"1", "1/2", "1/3", "1/6"};
    return kNames;
}

const std::array<double, 4>& BWCorrValues()
{
    static const std::array<double, 4> kValues = {1, 0.5, 0.333, 0.166};
    return kValues;
}

TraceLevelRange GetTraceMinMax(const TraceLevelTables& levels)
{
    TraceLevelRange r{-20.0, 20.0};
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
    for (int n = 0; n <= 200; ++n) {
        const double g = n / 2.0 - 50.0;
        if (g < level) {
            prev = n;
            continue;
        }
        if (g == level)
            return n;
        const double gPrev = prev / 2.0 - 50.0;
        return g - level < level - gPrev ? n : prev;
    }
    return 200;
}

} // namespace olvo
