// The engine judged by the loudspeaker: every design is scored on the whole
// measured IR, corrected by what the device would hold and smoothed after
// the correction (synth/Scoring.h), against baselines built here on the same
// measurement and settings. The corpus: seeded loudspeakers in rooms that
// ring like real ones, noise at -60 dB, the settings a user would choose.
//
// Every figure is printed. The engine's medians are held against the
// checked-in table LoudspeakerFigures.tsv: a median more than 5 % worse
// fails. OLVO_AEQ_CORPUS sets the corpus size (the table holds the default);
// OLVO_AEQ_WRITE_FIGURES=1 writes this run's medians into the table.

#include "EngineRun.h"

#include "aeq/DeviceBell.h"
#include "aeq/IirDesigner.h"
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

namespace olvo::aeq {
namespace {

using namespace synth;

constexpr int kDefaultCorpus = 48;
constexpr size_t kIrLength = 52800;  // 1.1 s
constexpr double kMaxBoost = 20.0;
constexpr int kTaps = 512;
constexpr double kFirDelay = 240.0;  // 5 ms

int CorpusSize()
{
    const char* v = std::getenv("OLVO_AEQ_CORPUS");
    return v ? std::max(1, std::atoi(v)) : kDefaultCorpus;
}

System Corpus(uint64_t seed)
{
    System s;
    s.speaker = RandomSpeaker(seed * 31 + 7);
    s.room = RingingRoom(seed);
    s.delay = 0.002 + 0.001 * static_cast<double>(seed % 7);
    return s;
}

// What one system gives: each design's residual (dB) and its side figures.
struct IirFigures {
    double ours = 0.0, b1 = 0.0, b2 = 0.0, b4 = 0.0;
    double search = 0.0;            // the engine's search alone, on the baselines' problem
    double quantisationLoss = 0.0;  // the engine's own, quantised minus continuous
    double b2RoundingLoss = 0.0;    // B2's, rounded minus continuous
    double overshoot = 0.0;         // largest sum of the bands beyond Max Boost, dB
    int outside = 0;                // bands centred outside the range
    int bands = 0;
};

struct SystemFigures {
    IirFigures bass, full;
    double fir = 0.0, b3 = 0.0, b5 = 0.0;
    double preRinging = 0.0, b5PreRinging = 0.0, firOvershoot = 0.0;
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

double Overshoot(const std::vector<IirBandCode>& bands)
{
    std::vector<double> dense;
    for (double f = 10.0; f <= 24000.0; f *= std::exp2(1.0 / 192.0)) {
        dense.push_back(f);
    }
    std::vector<double> sum(dense.size(), 0.0);
    const GridTrig trig(dense);
    for (const IirBandCode& b : bands) {
        AddSectionDb(BellBand(b.freq, PeqCodeQ(b.q), PeqCodeGainDb(b.gain)), trig, sum);
    }
    return sum.empty() ? 0.0 : *std::max_element(sum.begin(), sum.end()) - kMaxBoost;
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
    f.overshoot = Overshoot(ours);
    f.bands = static_cast<int>(ours.size());
    f.outside = static_cast<int>(
        std::count_if(ours.begin(), ours.end(), [&](const IirBandCode& b) { return b.freq < lo || b.freq > hi; }));
    const IirDesignInput in = BaselineIirProblem(speaker, lo, hi, kMaxBoost, 10);
    f.b1 = ScoreDesign(speaker, {}, BaselineB1(in), lo, hi, bassOnly);
    f.b2 = ScoreDesign(speaker, {}, BaselineB2(in, &f.b2RoundingLoss), lo, hi, bassOnly);
    f.b4 = ScoreDesign(speaker, {}, BaselineB4(in, seed), lo, hi, bassOnly);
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
    const Table t = TableOf(ir);
    engine.LoadIr(t.freq, t.magnDb, t.phaseDeg);

    f.bass = JudgeIir(engine, speaker, 20.0, 300.0, seed);
    f.full = JudgeIir(engine, speaker, 20.0, 20000.0, seed);

    ParamSnapshot p = FirSettings();
    const ResultSet fir = test::RunOnce(engine, p);
    f.fir = ScoreDesign(speaker, fir.aeq.firTaps, {}, 300.0, 18000.0, false);
    f.preRinging = PreRingingDb(fir.aeq.firTaps, fir.aeq.latencySamples);
    f.firOvershoot = engine.LastDesign().firResult.overshootDb;
    const FirDesignInput in = BaselineFirProblem(speaker, 300.0, 18000.0, kMaxBoost, kTaps);
    const std::vector<double> b5 = BaselineB5(in, kFirDelay);
    f.b5 = ScoreDesign(speaker, b5, {}, 300.0, 18000.0, false);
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

// The reference medians, as checked in.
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
            // Name, median, 95th percentile; a figure may be -inf (a
            // pre-ringing with no energy at all).
            std::istringstream row(line);
            std::string name, median;
            if (row >> name >> median) {
                rows_[name] = std::strtod(median.c_str(), nullptr);
            }
        }
        return !rows_.empty();
    }

    std::optional<double> Median(const std::string& name) const
    {
        auto it = rows_.find(name);
        return it == rows_.end() ? std::nullopt : std::optional<double>(it->second);
    }

private:
    std::map<std::string, double> rows_;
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
            out << "# The engine's loudspeaker quality figures on the default seeded corpus: name, median, 95th\n"
                   "# percentile. The quality tests fail when a median is more than 5 % worse than here.\n"
                   "# Written by OLVO_AEQ_WRITE_FIGURES=1 build/tests/aeq/aeq_loudspeaker_tests\n";
            for (const auto& [name, v] : written_) {
                char line[128];
                std::snprintf(line, sizeof line, "%s\t%.4f\t%.4f\n", name.c_str(), v.first, v.second);
                out << line;
            }
        }
    }

    // Prints a figure and holds the engine's median against the table: worse
    // by more than 5 % (or 0.005 dB, for a figure near zero) fails; a
    // reference of -inf holds only -inf.
    static void Hold(const std::string& name, const std::vector<double>& values)
    {
        const double median = Median(values), p95 = Percentile95(values);
        written_[name] = {median, p95};
        const auto ref = table_.Median(name);
        std::printf("  %-28s median %8.3f  p95 %8.3f   reference %s\n", name.c_str(), median, p95,
                    ref ? std::to_string(*ref).c_str() : "none");
        if (CorpusSize() != kDefaultCorpus || std::getenv("OLVO_AEQ_WRITE_FIGURES")) {
            return;
        }
        ASSERT_TRUE(ref) << name << " has no reference figure in " << FigureTable::Path();
        ASSERT_FALSE(std::isnan(median)) << name;
        if (std::isinf(*ref) && *ref < 0.0) {
            EXPECT_EQ(median, *ref) << name << " regressed";
        } else {
            EXPECT_LE(median, *ref + std::max(0.05 * std::fabs(*ref), 0.005)) << name << " regressed";
        }
    }

    static std::vector<SystemFigures> all_;
    static FigureTable table_;
    static std::map<std::string, std::pair<double, double>> written_;
};

std::vector<SystemFigures> LoudspeakerQuality::all_;
FigureTable LoudspeakerQuality::table_;
std::map<std::string, std::pair<double, double>> LoudspeakerQuality::written_;

void PrintIir(const char* title, const std::vector<SystemFigures>& all, IirFigures SystemFigures::*part)
{
    auto col = [&](double IirFigures::*m) { return Column(all, [&](const SystemFigures& s) { return (s.*part).*m; }); };
    std::printf("%s, %zu systems, 10 bands, device codes, FLAT target (residual dB, median / p95):\n", title,
                all.size());
    for (auto [name, m] : {std::pair{"ours", &IirFigures::ours}, std::pair{"B1", &IirFigures::b1},
                           std::pair{"B2", &IirFigures::b2}, std::pair{"B4", &IirFigures::b4},
                           std::pair{"our search on the baselines' problem", &IirFigures::search}}) {
        std::printf("  %-4s %.3f / %.3f\n", name, Median(col(m)), Percentile95(col(m)));
    }
    std::printf("  ours/B2 %.3f  ours/B4 %.3f  ours at or below B2 in %.0f %% of systems, within 5 %% of B4 in "
                "%.0f %%\n",
                Median(col(&IirFigures::ours)) / Median(col(&IirFigures::b2)),
                Median(col(&IirFigures::ours)) / Median(col(&IirFigures::b4)),
                Share(all, [&](const SystemFigures& s) { return (s.*part).ours <= (s.*part).b2; }),
                Share(all, [&](const SystemFigures& s) { return (s.*part).ours <= 1.05 * (s.*part).b4; }));
    const auto overshoot = col(&IirFigures::overshoot);
    std::printf("  quantisation loss median %.4f dB (B2's rounding loss %.4f dB); largest overshoot on a 1/192-octave "
                "grid %.3f dB; bands median %.0f\n",
                Median(col(&IirFigures::quantisationLoss)), Median(col(&IirFigures::b2RoundingLoss)),
                *std::max_element(overshoot.begin(), overshoot.end()),
                Median(Column(all, [&](const SystemFigures& s) { return static_cast<double>((s.*part).bands); })));
}

// IIR over 20-300 Hz, where the room's modes live: the bass must meet the
// rest of the loudspeaker, no band leaves the range, the boost holds.
TEST_F(LoudspeakerQuality, IirBassAgainstBaselines)
{
    PrintIir("IIR 20-300 Hz", all_, &SystemFigures::bass);
    const auto ours = Column(all_, [](const SystemFigures& s) { return s.bass.ours; });
    EXPECT_LE(Median(ours), Median(Column(all_, [](const SystemFigures& s) { return s.bass.b2; })));
    Hold("iir_bass_residual_db", ours);
    for (const SystemFigures& s : all_) {
        EXPECT_EQ(s.bass.outside, 0);
        EXPECT_LE(s.bass.overshoot, 0.05);
    }
}

TEST_F(LoudspeakerQuality, IirFullRangeAgainstBaselines)
{
    PrintIir("IIR 20 Hz-20 kHz", all_, &SystemFigures::full);
    const auto ours = Column(all_, [](const SystemFigures& s) { return s.full.ours; });
    EXPECT_LE(Median(ours), 0.95 * Median(Column(all_, [](const SystemFigures& s) { return s.full.b2; })));
    Hold("iir_full_residual_db", ours);
    for (const SystemFigures& s : all_) {
        EXPECT_EQ(s.full.outside, 0);
        EXPECT_LE(s.full.overshoot, 0.05);
    }
}

// FIR of 512 taps over 300 Hz-18 kHz at 5 ms, against least squares at the
// exact taps (B5) and the truncated inverse (B3), with pre-ringing kept down.
TEST_F(LoudspeakerQuality, FirAtFiveMillisecondsAgainstBaselines)
{
    const auto ours = Column(all_, [](const SystemFigures& s) { return s.fir; });
    const auto b3 = Column(all_, [](const SystemFigures& s) { return s.b3; });
    const auto b5 = Column(all_, [](const SystemFigures& s) { return s.b5; });
    const auto pre = Column(all_, [](const SystemFigures& s) { return s.preRinging; });
    std::printf("FIR 300 Hz-18 kHz, %zu systems, 512 taps at 5 ms (residual dB, median / p95):\n", all_.size());
    std::printf("  ours %.3f / %.3f   B3 %.3f / %.3f   B5 %.3f / %.3f   ours/B5 %.3f  ours/B3 %.3f\n", Median(ours),
                Percentile95(ours), Median(b3), Percentile95(b3), Median(b5), Percentile95(b5),
                Median(ours) / Median(b5), Median(ours) / Median(b3));
    const auto overshoot = Column(all_, [](const SystemFigures& s) { return s.firOvershoot; });
    std::printf("  pre-ringing (taps earlier than 1 ms before the delay, re the peak tap; -inf: all zero) ours "
                "%.1f / %.1f dB, B5 %.1f dB; ours within 5 %% of B5 in %.0f %% of systems; largest overshoot %.3f dB\n",
                Median(pre), Percentile95(pre), Median(Column(all_, [](const SystemFigures& s) { return s.b5PreRinging; })),
                Share(all_, [](const SystemFigures& s) { return s.fir <= 1.05 * s.b5; }),
                *std::max_element(overshoot.begin(), overshoot.end()));
    EXPECT_LE(Median(ours), 1.05 * Median(b5));
    EXPECT_LE(Median(pre), -40.0);
    Hold("fir_residual_db", ours);
    Hold("fir_pre_ringing_db", pre);
    for (const SystemFigures& s : all_) {
        EXPECT_LE(s.firOvershoot, 0.05);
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
