#pragma once
// The fixed, language-independent tables of the main program: model names,
// channel labels and colours, file-dialog filters, PEQ type short names,
// factory routing and EQ defaults, smoothing fractions and crossover slope
// factors. The language-dependent name tables live with the language code.

#include "common/ChannelLabels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace olvo {

constexpr int kModelCodeCount = 37;

// Index = model code; codes 15..31 have no name.
constexpr std::array<std::string_view, kModelCodeCount> kModelTable = {
    "2Q4",     "4Q4",     "2Q6",     "3Q6",     "4Q8",     "Zul240A", "Zul440A", "Zul260A",
    "Zul360A", "Zul480A", "Zul240A", "Zul440A", "Zul260A", "Zul360A", "Zul480A", "",
    "",        "",        "",        "",        "",        "",        "",        "",
    "",        "",        "",        "",        "",        "",        "",        "",
    "Zul240E", "Zul440E", "Zul260E", "Zul360E", "Zul480E"};

// The add-device dialog's model choice right after start-up.
constexpr int kDefaultAddDeviceModel = 2;


struct Rgb {
    uint8_t red, green, blue;
    // The colour value red + 256 green + 65536 blue.
    constexpr uint32_t Value() const { return red + 256u * green + 65536u * blue; }
};

constexpr std::array<Rgb, 12> kChannelColours = {{{255, 0, 0},
                                                  {0, 0, 255},
                                                  {255, 0, 255},
                                                  {255, 255, 0},
                                                  {0, 192, 192},
                                                  {0, 255, 0},
                                                  {0, 0, 192},
                                                  {255, 128, 0},
                                                  {255, 128, 128},
                                                  {255, 192, 128},
                                                  {0, 128, 0},
                                                  {192, 0, 192}}};

// Program file filters by model code ("description|pattern"). Code 35's pattern
// follows its description: a pattern of "*.s6" hid the model's own program files.
constexpr std::array<std::string_view, kModelCodeCount> kProgramFileFilters = {
    "(*.O24)|*.o24", "(*.O44)|*.o44", "(*.O26)|*.o26", "(*.O36)|*.o36", "(*.O48)|*.o48",
    "(*.A24)|*.a24", "(*.A44)|*.a44", "(*.A26)|*.a26", "(*.A36)|*.a36", "(*.A48)|*.a48",
    "(*.R24)|*.r24", "(*.R44)|*.r44", "(*.R26)|*.r26", "(*.R36)|*.r36", "(*.R48)|*.r48",
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
    "(*.S24)|*.s24", "(*.S44)|*.s44", "(*.S26)|*.s26", "(*.S36)|*.s36", "(*.S48)|*.s48"};

constexpr std::array<std::string_view, 2> kEqFileFilters = {"(*.Peq)|*.Peq", "(*.Trg)|*.trg"};

// Index = PEQ filter type code.
constexpr std::array<std::string_view, 17> kPeqTypeShortNames = {
    "Bell", "HS-1", "HS-2", "HSVQ", "LS1",  "LS2", "LSVQ",  "LP-1", "LP-2",
    "LPVQ", "HP-1", "HP-2", "HPVQ", "BP",   "Notch", "AP-1", "AP-2"};
// Rows of the language-dependent PEQ type names (and of the PEQ menu).
constexpr int kPeqTypeNameCount = 17;

// Entry = crossover slope code - 15, for slope codes 15..22.
constexpr int kFirstFactorSlopeCode = 15;
constexpr std::array<double, 8> kXoverSlopeFactors = {1.66, 1.5, 1.39, 1.3, 1.23, 1.19, 1.15, 1};

// Smoothing of an imported measured response in octaves, by smoothing choice.
constexpr std::array<double, 6> kSmoothingFractions = {0, 1, 0.5, 0.33, 0.166, 0.083};
constexpr int kDefaultSmoothingChoice = 2;

// Factory routing and EQ. A routing entry is 158 (bit 7 set, level 30) where
// the input feeds the output, else 30.
constexpr uint8_t kRouteOn = 158;
constexpr uint8_t kRouteOff = 30;
constexpr int kFactoryRoutingGroups = 5;
using RoutingTable = std::array<uint8_t, 32>; // entry [output * 4 + input]

// Group 0..4 of the factory tables for a model code (0 and 32 -> 0, ...,
// 4 and 36 -> 4); -1 for any other code.
constexpr int FactoryModelGroup(int modelCode)
{
    if (modelCode >= 0 && modelCode <= 4) {
        return modelCode;
    }
    if (modelCode >= 32 && modelCode <= 36) {
        return modelCode - 32;
    }
    return -1;
}

constexpr std::array<RoutingTable, kFactoryRoutingGroups> MakeFactoryRoutingTables()
{
    // Outputs fed by each input, per group; -1 ends a list.
    constexpr int kFeeds[kFactoryRoutingGroups][4][4] = {
        {{0, 1, -1}, {2, 3, -1}, {-1}, {-1}},
        {{0, -1}, {1, -1}, {2, -1}, {3, -1}},
        {{0, 1, 2, -1}, {3, 4, 5, -1}, {-1}, {-1}},
        {{0, 1, -1}, {2, 3, -1}, {4, 5, -1}, {-1}},
        {{0, 1, -1}, {2, 3, -1}, {4, 5, -1}, {6, 7, -1}},
    };
    std::array<RoutingTable, kFactoryRoutingGroups> tables{};
    for (int g = 0; g < kFactoryRoutingGroups; ++g) {
        tables[g].fill(kRouteOff);
        for (int input = 0; input < 4; ++input) {
            for (int k = 0; k < 4 && kFeeds[g][input][k] >= 0; ++k) {
                tables[g][static_cast<size_t>(kFeeds[g][input][k] * 4 + input)] = kRouteOn;
            }
        }
    }
    return tables;
}
constexpr std::array<RoutingTable, kFactoryRoutingGroups> kFactoryRoutingTables = MakeFactoryRoutingTables();

constexpr int kInputPeqBands = 31;
constexpr int kOutputPeqBands = 8;
constexpr int kInputEqModes = 4;

// Per input EQ mode 0..3 and band 0..30, entry [mode * 31 + band]: the band's
// frequency high and low byte and its Q code.
struct FactoryInputEqTables {
    std::array<uint8_t, kInputEqModes * kInputPeqBands> freqHigh{};
    std::array<uint8_t, kInputEqModes * kInputPeqBands> freqLow{};
    std::array<uint8_t, kInputEqModes * kInputPeqBands> q{};
};

constexpr FactoryInputEqTables MakeFactoryInputEqTables()
{
    constexpr int kThirdOctave[31] = {20,   25,   31,   40,   50,   63,    80,    100,  125,  160, 200,
                                      250,  315,  400,  500,  630,  800,   1000,  1250, 1600, 2000, 2500,
                                      3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
    constexpr int kOctaves[7] = {62, 125, 250, 500, 1000, 2000, 4000};
    constexpr int kMode1Upper[24] = {27,  35,   47,   62,   82,   110,  140,  190,  250,  330,   430,   570,
                                     750, 1000, 1320, 1740, 2300, 3000, 4000, 5300, 7000, 9200, 12125, 16000};
    constexpr int kMode2[13] = {125, 180, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000};
    constexpr int kMode3Upper[6] = {125, 250, 500, 1000, 2000, 4000};

    FactoryInputEqTables t{};
    auto set = [&t](int mode, int band, int freq, int q) {
        const auto k = static_cast<size_t>(mode * kInputPeqBands + band);
        t.freqHigh[k] = static_cast<uint8_t>(freq / 256);
        t.freqLow[k] = static_cast<uint8_t>(freq % 256);
        t.q[k] = static_cast<uint8_t>(q);
    };
    for (int b = 0; b < kInputPeqBands; ++b) {
        set(0, b, kThirdOctave[b], 56);
        set(1, b, b < 7 ? kOctaves[b] : kMode1Upper[b - 7], b < 7 ? 21 : 56);
        set(2, b, b < 13 ? kMode2[b] : 1000, 56);
        set(3, b, b < 7 ? kOctaves[b] : b < 13 ? kMode3Upper[b - 7] : 1000, b < 7 ? 21 : 56);
    }
    return t;
}
constexpr FactoryInputEqTables kFactoryInputEqTables = MakeFactoryInputEqTables();

// Output PEQ bands 0..7: 31, 62, 125, 250, 500, 1000, 2000, 4000 Hz.
constexpr std::array<uint8_t, kOutputPeqBands> kFactoryOutputEqFreqHigh = {0, 0, 0, 0, 1, 3, 7, 15};
constexpr std::array<uint8_t, kOutputPeqBands> kFactoryOutputEqFreqLow = {31, 62, 125, 250, 244, 232, 208, 160};

} // namespace olvo
