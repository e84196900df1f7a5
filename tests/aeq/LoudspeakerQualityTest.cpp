// The engine judged by the loudspeaker: every design is scored on the whole
// measured IR, corrected by what the device would hold and smoothed after
// the correction (synth/Scoring.h), against baselines built here on the same
// measurement and settings. The corpus: seeded loudspeakers in rooms that
// ring like real ones, noise at -60 dB, the settings a user would choose.
//
// Every figure is printed. The medians and 95th percentiles of the engine's
// figures, of the baselines' and of each system's ratio to every baseline
// are held against the checked-in table LoudspeakerFigures.tsv: a figure
// more than 5 % worse fails (a weakened baseline too). OLVO_AEQ_CORPUS sets
// the corpus size and OLVO_AEQ_WRITE_FIGURES=1 writes this run's figures
// into the table; either run fails, as it holds nothing.

#include "EngineRun.h"

#include "aeq/DeviceBell.h"
#include "aeq/IirDesigner.h"
#include "aeq/SpectrumMath.h"
#include "aeq/synth/Baselines.h"
#include "aeq/synth/Scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

namespace olvo::aeq {
namespace {

using namespace synth;

constexpr int kDefaultCorpus = 60;
constexpr size_t kIrLength = 52800;  // 1.1 s
constexpr double kMaxBoost = 20.0;
constexpr int kTaps = 512;
constexpr double kFirDelay = 240.0;  // 5 ms
// How far the corrected bass (1/3 octave) may rise above the target where
// the loudspeaker lay below it, dB.
constexpr double kBassLiftDb = 2.0;

int CorpusSize()
{
    const char* v = std::getenv("OLVO_AEQ_CORPUS");
    return v ? std::max(1, std::atoi(v)) : kDefaultCorpus;
}

// One system in five is a loudspeaker whose own roll-off lies inside the
// bass range; the others roll off around 35-80 Hz.
System Corpus(uint64_t seed)
{
    System s;
    s.speaker = seed % 5 == 0 ? RolledOffSpeaker(seed * 31 + 7) : RandomSpeaker(seed * 31 + 7);
    s.room = RingingRoom(seed);
    s.delay = 0.002 + 0.001 * static_cast<double>(seed % 7);
    return s;
}

// What one system gives: each design's residual (dB) and its side figures.
struct IirFigures {
    double ours = 0.0, b1 = 0.0, b2 = 0.0, b2w = 0.0, b4 = 0.0, b4w = 0.0;
    double search = 0.0;            // the engine's search alone, on the baselines' problem
    double quantisationLoss = 0.0;  // the engine's own, quantised minus continuous
    double b2RoundingLoss = 0.0;    // B2's, rounded minus continuous
    double overshoot = 0.0;         // largest sum of the bands beyond Max Boost, dB
    double level = 0.0;             // corrected passband less the target's level, dB
    double lift = 0.0, b2wLift = 0.0;  // LiftAboveTargetDb over 20-300 Hz
    int outside = 0;                // bands centred outside the range
    int narrowBoosts = 0, cancellingPairs = 0, fightingPairs = 0;
    int bands = 0;
};

struct SystemFigures {
    IirFigures bass, full;
    double fir = 0.0, firWide = 0.0, firLevel = 0.0, b3 = 0.0, b5 = 0.0, b5Wide = 0.0;
    double preRinging = 0.0, b5PreRinging = 0.0, firOvershoot = 0.0;
    int reportedDelay = 0;
    double autoResidual = 0.0, bestFixed = 0.0;
    int autoDelay = 0, bestDelay = 0;
};

ParamSnapshot IirSettings(double lo, double hi)
{
    ParamSnapshot p = DefaultSnapshot();
    p.AeqMode = 0;
    p.CorrectionType = 1;
    p.MaxBoost = kMaxBoost;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = lo;
    p.magnCorr.MaxFreq = hi;
    p.iir.IirCount = 10;
    return p;
}

ParamSnapshot FirSettings()
{
    ParamSnapshot p = DefaultSnapshot();
    p.AeqMode = 0;
    p.CorrectionType = 0;
    p.MaxBoost = kMaxBoost;
    p.magnCorr.AutoRange = false;
    p.magnCorr.MinFreq = 300.0;
    p.magnCorr.MaxFreq = 18000.0;
    p.phaseCorr.On = false;
    p.fir.Taps = kTaps;
    p.fir.AutoLatency = false;
    p.fir.Latency = kFirDelay / 48.0;
    return p;
}

std::vector<IirBandCode> BandsOf(const AeqFamily& a)
{
    std::vector<IirBandCode> bands;
    for (size_t b = 0; b < a.iirFreq.size(); ++b) {
        bands.push_back({a.iirFreq[b], a.iirGain[b], a.iirQ[b]});
    }
    return bands;
}

IirFigures JudgeIir(CorrectionEngine& engine, const Loudspeaker& speaker, double lo, double hi, uint64_t seed)
{
    IirFigures f;
    const bool bassOnly = hi <= 300.0;
    const ResultSet r = test::RunOnce(engine, IirSettings(lo, hi));
    const std::vector<IirBandCode> ours = BandsOf(r.aeq);
    const auto& d = engine.LastDesign();
    f.ours = ScoreDesign(speaker, {}, ours, lo, hi, bassOnly);
    f.quantisationLoss = d.iirResult.rmsDb - d.iirResult.continuousRmsDb;
    f.overshoot = BoostOvershootDb({}, ours, kMaxBoost);
    f.level = LevelOffsetDb(speaker, {}, ours);
    f.lift = LiftAboveTargetDb(speaker, ours, 20.0, 300.0);
    f.narrowBoosts = NarrowBoosts(ours);
    f.cancellingPairs = CancellingPairs(ours);
    f.fightingPairs = FightingPairs(ours);
    f.bands = static_cast<int>(ours.size());
    f.outside = static_cast<int>(
        std::count_if(ours.begin(), ours.end(), [&](const IirBandCode& b) { return b.freq < lo || b.freq > hi; }));
    const IirDesignInput in = BaselineIirProblem(speaker, lo, hi, kMaxBoost, 10);
    f.b1 = ScoreDesign(speaker, {}, BaselineB1(in), lo, hi, bassOnly);
    f.b2 = ScoreDesign(speaker, {}, BaselineB2(in, &f.b2RoundingLoss), lo, hi, bassOnly);
    const std::vector<IirBandCode> b2w = BaselineB2(in, nullptr, true);
    f.b2w = ScoreDesign(speaker, {}, b2w, lo, hi, bassOnly);
    f.b2wLift = LiftAboveTargetDb(speaker, b2w, 20.0, 300.0);
    f.b4 = ScoreDesign(speaker, {}, BaselineB4(in, seed), lo, hi, bassOnly);
    f.b4w = ScoreDesign(speaker, {}, BaselineB4(in, seed, true), lo, hi, bassOnly);
    IirDesignInput same = in;
    same.minFreq = lo;
    same.maxFreq = hi;
    same.minGainCode = MinGainCodeFor(-15.0);
    same.maxGainCode = MaxGainCodeFor(15.0);
    f.search = ScoreDesign(speaker, {}, DesignIir(same).bands, lo, hi, bassOnly);
    return f;
}

SystemFigures Judge(uint64_t seed)
{
    SystemFigures f;
    const std::vector<double> ir = SystemIr(Corpus(seed), kIrLength, -60.0, seed);
    const Loudspeaker speaker(ir);
    CorrectionEngine engine;
    // Handed on as the wizard hands on a measurement: its spectrum table.
    std::vector<double> freq, magnDb, phaseDeg;
    if (!IrToSpectrum(ir, 48000.0, freq, magnDb, phaseDeg)) {
        ADD_FAILURE() << "system " << seed << ": no spectrum table";
        return f;
    }
    engine.LoadIr(freq, magnDb, phaseDeg);

    f.bass = JudgeIir(engine, speaker, 20.0, 300.0, seed);
    f.full = JudgeIir(engine, speaker, 20.0, 20000.0, seed);

    // The FIR as the user hears it: its level, the whole band, the boost
    // and the pre-ringing all from its taps, at the delay the user typed.
    ParamSnapshot p = FirSettings();
    const ResultSet fir = test::RunOnce(engine, p);
    const std::vector<double>& taps = fir.aeq.firTaps;
    f.fir = ScoreDesign(speaker, taps, {}, 300.0, 18000.0, false);
    f.firWide = ScoreWideband(speaker, taps, {}, 300.0, 18000.0);
    f.firLevel = LevelOffsetDb(speaker, taps, {});
    f.preRinging = PreRingingDb(taps, kFirDelay);
    f.reportedDelay = fir.aeq.latencySamples;
    f.firOvershoot = BoostOvershootDb(taps, {}, kMaxBoost);
    const FirDesignInput in = BaselineFirProblem(speaker, 300.0, 18000.0, kMaxBoost, kTaps);
    const std::vector<double> b5 = BaselineB5(in, kFirDelay);
    f.b5 = ScoreDesign(speaker, b5, {}, 300.0, 18000.0, false);
    f.b5Wide = ScoreWideband(speaker, b5, {}, 300.0, 18000.0);
    f.b5PreRinging = PreRingingDb(b5, kFirDelay);
    f.b3 = ScoreDesign(speaker, BaselineB3(in, kFirDelay), {}, 300.0, 18000.0, false);

    // Auto Latency with its default switches, against the best of the
    // delays a user could type, every half millisecond.
    p.fir.AutoLatency = true;
    const ResultSet automatic = test::RunOnce(engine, p);
    f.autoResidual = ScoreDesign(speaker, automatic.aeq.firTaps, {}, 300.0, 18000.0, false);
    f.autoDelay = automatic.aeq.latencySamples;
    p.fir.AutoLatency = false;
    f.bestFixed = 1e9;
    for (int tau = 0; tau <= kTaps - 48; tau += 24) {
        p.fir.Latency = tau / 48.0;
        const ResultSet fixed = test::RunOnce(engine, p);
        const double e = ScoreDesign(speaker, fixed.aeq.firTaps, {}, 300.0, 18000.0, false);
        if (e < f.bestFixed) {
            f.bestFixed = e;
            f.bestDelay = tau;
        }
    }
    return f;
}

template <typename Get>
std::vector<double> Column(const std::vector<SystemFigures>& all, Get get)
{
    std::vector<double> v;
    for (const SystemFigures& s : all) {
        v.push_back(get(s));
    }
    return v;
}

template <typename Get>
double Share(const std::vector<SystemFigures>& all, Get holds)
{
    int n = 0;
    for (const SystemFigures& s : all) {
        n += holds(s) ? 1 : 0;
    }
    return 100.0 * n / static_cast<double>(all.size());
}

// The reference figures, as checked in: a median and a 95th percentile each.
class FigureTable {
public:
    static std::string Path() { return OLVO_AEQ_FIGURES; }

    bool Load()
    {
        std::ifstream in(Path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') {
                continue;
            }
            // A figure may be -inf (a pre-ringing with no energy at all).
            std::istringstream row(line);
            std::string name, median, p95;
            if (row >> name >> median >> p95) {
                rows_[name] = {std::strtod(median.c_str(), nullptr), std::strtod(p95.c_str(), nullptr)};
            }
        }
        return !rows_.empty();
    }

    std::optional<std::pair<double, double>> Row(const std::string& name) const
    {
        auto it = rows_.find(name);
        return it == rows_.end() ? std::nullopt : std::optional<std::pair<double, double>>(it->second);
    }

private:
    std::map<std::string, std::pair<double, double>> rows_;
};

class LoudspeakerQuality : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const int n = CorpusSize();
        all_.assign(static_cast<size_t>(n), {});
        std::atomic<int> next{0};
        std::vector<std::thread> workers;
        const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned w = 0; w < threads; ++w) {
            workers.emplace_back([&] {
                for (int i = next++; i < n; i = next++) {
                    all_[static_cast<size_t>(i)] = Judge(static_cast<uint64_t>(i + 1));
                }
            });
        }
        for (std::thread& w : workers) {
            w.join();
        }
        table_.Load();
    }

    static void TearDownTestSuite()
    {
        if (std::getenv("OLVO_AEQ_WRITE_FIGURES") && CorpusSize() == kDefaultCorpus) {
            std::ofstream out(FigureTable::Path());
            out << "# The loudspeaker quality figures on the default seeded corpus: name, median, 95th\n"
                   "# percentile. The quality tests fail when either is more than 5 % worse than here.\n"
                   "# Written by OLVO_AEQ_WRITE_FIGURES=1 build/tests/aeq/aeq_loudspeaker_tests\n";
            for (const auto& [name, v] : written_) {
                char line[128];
                std::snprintf(line, sizeof line, "%s\t%.4f\t%.4f\n", name.c_str(), v.first, v.second);
                out << line;
            }
        }
    }

    // Prints a figure and holds its median and 95th percentile against the
    // table: either worse by more than 5 % (or 0.005 dB, for a figure near
    // zero) fails; a reference of -inf holds only -inf. A run that cannot
    // hold (another corpus size, or one that writes the table) fails too,
    // so that no setting passes quietly.
    static void Hold(const std::string& name, const std::vector<double>& values)
    {
        const double median = Median(values), p95 = Percentile95(values);
        written_[name] = {median, p95};
        const auto ref = table_.Row(name);
        std::printf("  %-30s median %8.3f  p95 %8.3f   reference %s\n", name.c_str(), median, p95,
                    ref ? (std::to_string(ref->first) + " / " + std::to_string(ref->second)).c_str() : "none");
        if (CorpusSize() != kDefaultCorpus) {
            ADD_FAILURE() << name << " not held: the table holds the corpus of " << kDefaultCorpus << " systems, not "
                          << CorpusSize();
            return;
        }
        if (std::getenv("OLVO_AEQ_WRITE_FIGURES")) {
            ADD_FAILURE() << name << " written to " << FigureTable::Path() << ", not held";
            return;
        }
        ASSERT_TRUE(ref) << name << " has no reference figure in " << FigureTable::Path();
        ASSERT_FALSE(std::isnan(median)) << name;
        for (auto [got, want, what] : {std::tuple{median, ref->first, "median"}, std::tuple{p95, ref->second, "p95"}}) {
            if (std::isinf(want) && want < 0.0) {
                EXPECT_EQ(got, want) << name << " " << what << " regressed";
            } else {
                EXPECT_LE(got, want + std::max(0.05 * std::fabs(want), 0.005)) << name << " " << what << " regressed";
            }
        }
    }

    static std::vector<SystemFigures> all_;
    static FigureTable table_;
    static std::map<std::string, std::pair<double, double>> written_;
};

std::vector<SystemFigures> LoudspeakerQuality::all_;
FigureTable LoudspeakerQuality::table_;
std::map<std::string, std::pair<double, double>> LoudspeakerQuality::written_;

// Each system's residual over a baseline's.
std::vector<double> Ratios(const std::vector<SystemFigures>& all, double SystemFigures::*ours,
                           double SystemFigures::*base)
{
    std::vector<double> v;
    for (const SystemFigures& s : all) {
        v.push_back(s.*ours / (s.*base));
    }
    return v;
}

void PrintIir(const char* title, const std::vector<SystemFigures>& all, IirFigures SystemFigures::*part)
{
    auto col = [&](double IirFigures::*m) { return Column(all, [&](const SystemFigures& s) { return (s.*part).*m; }); };
    std::printf("%s, %zu systems, 10 bands, device codes, FLAT target (residual dB, median / p95):\n", title,
                all.size());
    for (auto [name, m] : {std::pair{"ours", &IirFigures::ours}, std::pair{"B1", &IirFigures::b1},
                           std::pair{"B2", &IirFigures::b2}, std::pair{"B2w", &IirFigures::b2w},
                           std::pair{"B4", &IirFigures::b4}, std::pair{"B4w", &IirFigures::b4w},
                           std::pair{"our search on the baselines' problem", &IirFigures::search}}) {
        std::printf("  %-4s %.3f / %.3f\n", name, Median(col(m)), Percentile95(col(m)));
    }
    const double ours = Median(col(&IirFigures::ours));
    std::printf("  ours/B2w %.3f  ours/B4w %.3f  (unconstrained: ours/B2 %.3f  ours/B4 %.3f)  ours at or below B2w in "
                "%.0f %% of systems, within 5 %% of B4w in %.0f %%\n",
                ours / Median(col(&IirFigures::b2w)), ours / Median(col(&IirFigures::b4w)),
                ours / Median(col(&IirFigures::b2)), ours / Median(col(&IirFigures::b4)),
                Share(all, [&](const SystemFigures& s) { return (s.*part).ours <= (s.*part).b2w; }),
                Share(all, [&](const SystemFigures& s) { return (s.*part).ours <= 1.05 * (s.*part).b4w; }));
    const auto overshoot = col(&IirFigures::overshoot);
    const auto lift = col(&IirFigures::lift), b2wLift = col(&IirFigures::b2wLift);
    std::printf("  quantisation loss median %.4f dB (B2's rounding loss %.4f dB); largest overshoot on a 1/192-octave "
                "grid %.3f dB; bands median %.0f\n",
                Median(col(&IirFigures::quantisationLoss)), Median(col(&IirFigures::b2RoundingLoss)),
                *std::max_element(overshoot.begin(), overshoot.end()),
                Median(Column(all, [&](const SystemFigures& s) { return static_cast<double>((s.*part).bands); })));
    std::printf("  bass above the target where the loudspeaker lay below (1/3 octave, 20-300 Hz): largest %.2f dB "
                "(B2w %.2f dB), more than %.0f dB in %.0f %% of systems (B2w %.0f %%)\n",
                *std::max_element(lift.begin(), lift.end()), *std::max_element(b2wLift.begin(), b2wLift.end()),
                kBassLiftDb, Share(all, [&](const SystemFigures& s) { return (s.*part).lift > kBassLiftDb; }),
                Share(all, [&](const SystemFigures& s) { return (s.*part).b2wLift > kBassLiftDb; }));
}

// What every IIR design must keep on every system: its bands inside the
// range, the boost bound, broad boosts only, no pair of bands that cancel
// or fight, and a bass that never rises more than kBassLiftDb above the
// target where the loudspeaker lay below it; a design over the passband,
// the passband's level.
void CheckEveryIirDesign(const std::vector<SystemFigures>& all, IirFigures SystemFigures::*part, bool passband)
{
    for (size_t i = 0; i < all.size(); ++i) {
        const IirFigures& f = all[i].*part;
        SCOPED_TRACE("system " + std::to_string(i + 1));
        EXPECT_EQ(f.outside, 0);
        EXPECT_LE(f.overshoot, 0.05);
        if (passband) {
            EXPECT_LE(std::fabs(f.level), kLevelToleranceDb);
        }
        EXPECT_EQ(f.narrowBoosts, 0);
        EXPECT_EQ(f.cancellingPairs, 0);
        EXPECT_EQ(f.fightingPairs, 0);
        EXPECT_LE(f.lift, kBassLiftDb);
    }
}

// Holds a design's figures and those of the baselines beside it, and each
// system's ratio to every baseline.
void HoldIir(const std::string& prefix, const std::vector<SystemFigures>& all, IirFigures SystemFigures::*part,
             void (*hold)(const std::string&, const std::vector<double>&))
{
    auto col = [&](double IirFigures::*m) { return Column(all, [&](const SystemFigures& s) { return (s.*part).*m; }); };
    hold(prefix + "_residual_db", col(&IirFigures::ours));
    for (auto [name, m] : {std::pair{"b1", &IirFigures::b1}, std::pair{"b2", &IirFigures::b2},
                           std::pair{"b2w", &IirFigures::b2w}, std::pair{"b4", &IirFigures::b4},
                           std::pair{"b4w", &IirFigures::b4w}}) {
        hold(prefix + "_" + name + "_db", col(m));
        std::vector<double> ratio;
        for (const SystemFigures& s : all) {
            ratio.push_back((s.*part).ours / ((s.*part).*m));
        }
        hold(prefix + "_over_" + name, ratio);
    }
}

// IIR over 20-300 Hz, where the room's modes live: the bass must meet the
// rest of the loudspeaker and never rise above it where it lay below.
TEST_F(LoudspeakerQuality, IirBassAgainstBaselines)
{
    PrintIir("IIR 20-300 Hz", all_, &SystemFigures::bass);
    const auto col = [](double IirFigures::*m) { return Column(all_, [&](const SystemFigures& s) { return s.bass.*m; }); };
    const double ours = Median(col(&IirFigures::ours));
    EXPECT_LE(ours, 1.0 * Median(col(&IirFigures::b2w)));
    EXPECT_LE(ours, 1.05 * Median(col(&IirFigures::b4w)));
    HoldIir("iir_bass", all_, &SystemFigures::bass, &LoudspeakerQuality::Hold);
    Hold("iir_bass_lift_db", col(&IirFigures::lift));
    // What the bass bands do to the passband's level (their skirts and the
    // range's fade reach above 300 Hz), held.
    Hold("iir_bass_passband_shift_db",
         Column(all_, [](const SystemFigures& s) { return std::fabs(s.bass.level); }));
    CheckEveryIirDesign(all_, &SystemFigures::bass, false);
}

TEST_F(LoudspeakerQuality, IirFullRangeAgainstBaselines)
{
    PrintIir("IIR 20 Hz-20 kHz", all_, &SystemFigures::full);
    const auto col = [](double IirFigures::*m) { return Column(all_, [&](const SystemFigures& s) { return s.full.*m; }); };
    EXPECT_LE(Median(col(&IirFigures::ours)), 0.95 * Median(col(&IirFigures::b2w)));
    HoldIir("iir_full", all_, &SystemFigures::full, &LoudspeakerQuality::Hold);
    Hold("iir_full_lift_db", col(&IirFigures::lift));
    CheckEveryIirDesign(all_, &SystemFigures::full, true);
}

// FIR of 512 taps over 300 Hz-18 kHz at 5 ms, against least squares at the
// exact taps (B5) and the truncated inverse (B3), with pre-ringing kept down,
// at the target's level and no worse than uncorrected outside its range.
TEST_F(LoudspeakerQuality, FirAtFiveMillisecondsAgainstBaselines)
{
    const auto ours = Column(all_, [](const SystemFigures& s) { return s.fir; });
    const auto wide = Column(all_, [](const SystemFigures& s) { return s.firWide; });
    const auto b3 = Column(all_, [](const SystemFigures& s) { return s.b3; });
    const auto b5 = Column(all_, [](const SystemFigures& s) { return s.b5; });
    const auto b5Wide = Column(all_, [](const SystemFigures& s) { return s.b5Wide; });
    const auto pre = Column(all_, [](const SystemFigures& s) { return s.preRinging; });
    const auto level = Column(all_, [](const SystemFigures& s) { return std::fabs(s.firLevel); });
    std::printf("FIR 300 Hz-18 kHz, %zu systems, 512 taps at 5 ms (residual dB, median / p95):\n", all_.size());
    std::printf("  ours %.3f / %.3f   B3 %.3f / %.3f   B5 %.3f / %.3f   ours/B5 %.3f  ours/B3 %.3f\n", Median(ours),
                Percentile95(ours), Median(b3), Percentile95(b3), Median(b5), Percentile95(b5),
                Median(ours) / Median(b5), Median(ours) / Median(b3));
    std::printf("  20 Hz-20 kHz against the target inside, the uncorrected response outside: ours %.3f / %.3f  "
                "B5 %.3f / %.3f\n",
                Median(wide), Percentile95(wide), Median(b5Wide), Percentile95(b5Wide));
    const auto overshoot = Column(all_, [](const SystemFigures& s) { return s.firOvershoot; });
    std::printf("  pre-ringing (taps earlier than 1 ms before the delay, re the peak tap; -inf: all zero) ours "
                "%.1f / %.1f dB, B5 %.1f dB; ours within 5 %% of B5 in %.0f %% of systems; largest overshoot %.3f dB; "
                "passband level off the target by %.3f dB at most\n",
                Median(pre), Percentile95(pre), Median(Column(all_, [](const SystemFigures& s) { return s.b5PreRinging; })),
                Share(all_, [](const SystemFigures& s) { return s.fir <= 1.05 * s.b5; }),
                *std::max_element(overshoot.begin(), overshoot.end()), *std::max_element(level.begin(), level.end()));
    // No worse than least squares at the exact taps, though B5 fills the
    // narrow dips the FIR leaves.
    EXPECT_LE(Median(ours), 1.0 * Median(b5));
    EXPECT_LE(Median(pre), -40.0);
    Hold("fir_residual_db", ours);
    Hold("fir_wide_residual_db", wide);
    Hold("fir_pre_ringing_db", pre);
    Hold("fir_b3_db", b3);
    Hold("fir_b5_db", b5);
    Hold("fir_over_b3", Ratios(all_, &SystemFigures::fir, &SystemFigures::b3));
    Hold("fir_over_b5", Ratios(all_, &SystemFigures::fir, &SystemFigures::b5));
    for (size_t i = 0; i < all_.size(); ++i) {
        const SystemFigures& s = all_[i];
        SCOPED_TRACE("system " + std::to_string(i + 1));
        EXPECT_LE(s.firOvershoot, 0.05);
        EXPECT_LE(std::fabs(s.firLevel), kLevelToleranceDb);
        EXPECT_LE(s.preRinging, -40.0);
        // Auto Latency off: the delay reported is the one typed.
        EXPECT_EQ(s.reportedDelay, static_cast<int>(kFirDelay));
    }
}

// Auto Latency (its default switches) loses little against the best delay
// a user could type.
TEST_F(LoudspeakerQuality, AutoLatencyAgainstTheBestFixedDelay)
{
    const auto loss = Column(all_, [](const SystemFigures& s) { return s.autoResidual - s.bestFixed; });
    std::printf("Auto Latency, %zu systems: residual above the best fixed delay (every 0.5 ms) median %.3f dB, "
                "p95 %.3f dB, more than 0.05 dB in %.0f %% of systems; delay median %.2f ms (best fixed %.2f ms)\n",
                all_.size(), Median(loss), Percentile95(loss), Share(all_, [](const SystemFigures& s) {
                    return s.autoResidual - s.bestFixed > 0.05;
                }),
                Median(Column(all_, [](const SystemFigures& s) { return s.autoDelay / 48.0; })),
                Median(Column(all_, [](const SystemFigures& s) { return s.bestDelay / 48.0; })));
    EXPECT_LE(Median(loss), 0.05);
    Hold("auto_latency_loss_db", loss);
}

} // namespace
} // namespace olvo::aeq
