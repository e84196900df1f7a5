/*
 * Checks how factory settings and parameter records are built for each model and loaded into the
 * device images. FactorySettings returns an optional settings block, and LoadFactorySettings puts
 * it into the device's own record or the spare one, depending on the target.
 * BuildFactoryParameters writes in place into a ParameterRecord, leaving bytes outside the image
 * alone. LoadFactoryParameters does the same through the images, which PackParameterRecord then
 * lays out in the transfer buffer.
 */
#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/FactoryRecords.h"
#include "device/ProgramSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace olvo {
namespace {

// Reads SettingsWidth bytes from the field's offset as text, so the padding blanks are part of the
// result.
std::string Text(const DeviceSettings& s, SettingsFieldId id)
{
    const int at = SettingsOffset(id);
    return {s.bytes.begin() + at, s.bytes.begin() + at + SettingsWidth(id)};
}

// Reads one row of a two-dimensional field, one byte per column, using the field's column count as
// the width.
std::string RowText(const ParameterRecord& r, const ParamField& f, int row)
{
    std::string text;
    for (int j = 0; j < f.cols; ++j) {
        text.push_back(static_cast<char>(r.Cell(f, row, j)));
    }
    return text;
}

class FactoryRecordsTest : public ::testing::Test {
protected:
    DeviceTable devices;
    DeviceImages images;
    ProgramSettings settings;
};

TEST_F(FactoryRecordsTest, SettingsOfModelTwoByteByByte)
{
    // Passwords come from the program settings, not from the model, so setting them here shows
    // they are copied into the block.
    settings.factoryAdminPassword = "482913";
    settings.factoryUserPassword = "551177";
    const auto s = FactorySettings(2, settings);
    ASSERT_TRUE(s.has_value());

    std::vector<uint8_t> expected(kSettingsSize, 0);
    auto put = [&expected](int at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), expected.begin() + at);
    };
    // Every byte not set here must be zero. Offsets 3, 40 and 49 are the name and password fields
    // that FieldLayoutTest also checks. The block at 25 covers the LAN mode byte and the IP fields
    // after it.
    put(1, {1, 0});
    put(3, {'2', 'Q', '6', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    put(25, {1, 192, 168, 0, 100, 255, 255, 255, 0, 192, 168, 0, 1, 1});
    put(40, {'4', '8', '2', '9', '1', '3'});
    put(49, {'5', '5', '1', '1', '7', '7'});
    put(58, {10});
    put(65, {1});
    put(67, {2, 2, 2, 2, 88, 88, 88, 88});
    put(92, {1, 3});
    EXPECT_EQ(std::vector<uint8_t>(s->bytes.begin(), s->bytes.end()), expected);
}

TEST_F(FactoryRecordsTest, SettingsByModel)
{
    struct Case {
        int model;
        const char* name;
        uint8_t generatorMask;
    } cases[] = {{0, "2Q4             ", 3},  {33, "Zul440E         ", 15}, {35, "Zul360E         ", 7},
                 {4, "4Q8             ", 15}, {34, "Zul260E         ", 3},  {20, "                ", 0},
                 {7, "Zul260A         ", 0}};
    for (const Case& c : cases) {
        const auto s = FactorySettings(c.model, settings);
        ASSERT_TRUE(s.has_value()) << c.model;
        EXPECT_EQ(Text(*s, SettingsFieldId::DeviceName), c.name) << c.model;
        EXPECT_EQ(s->At(SettingsFieldId::GeneratorOutputMask), c.generatorMask) << c.model;
        // With the program settings left at their defaults, every model gets the default factory
        // passwords.
        EXPECT_EQ(Text(*s, SettingsFieldId::AdminPassword), ProgramSettings::kDefaultFactoryAdminPassword);
        EXPECT_EQ(Text(*s, SettingsFieldId::UserPassword), ProgramSettings::kDefaultFactoryUserPassword);
    }
    // Models with no factory settings return an empty optional rather than a zeroed block.
    EXPECT_FALSE(FactorySettings(37, settings).has_value());
    EXPECT_FALSE(FactorySettings(-1, settings).has_value());
}

TEST_F(FactoryRecordsTest, LoadSettingsTargetsOwnOrSpareAndRefusesUnknownModel)
{
    devices[6].ModelCode = 1;
    images.Settings(6)[0] = 0x77;
    // The spare target leaves slot 6's own record untouched and fills the spare settings from the
    // slot's model (code 1).
    ASSERT_TRUE(LoadFactorySettings(images, devices, settings, 6, kSpareRecord));
    EXPECT_EQ(images.Settings(6)[0], 0x77);
    EXPECT_EQ(images.SpareSettings().At(SettingsFieldId::GeneratorOutputMask), 15);

    ASSERT_TRUE(LoadFactorySettings(images, devices, settings, 6, kOwnRecord));
    // The own target then gives the slot the same bytes as the spare record built just before.
    EXPECT_EQ(images.Settings(6), images.SpareSettings());

    devices[7].ModelCode = 99;
    images.Settings(7)[3] = 'X';
    // An unknown model returns false and leaves the existing record as it was.
    EXPECT_FALSE(LoadFactorySettings(images, devices, settings, 7, kOwnRecord));
    EXPECT_EQ(images.Settings(7)[3], 'X');
}

TEST_F(FactoryRecordsTest, ParametersOfModel33)
{
    using namespace param;
    ParameterRecord r;
    // Byte 21 is inside the spare name row and the last byte is reserved. BuildFactoryParameters
    // must leave both alone while clearing the password.
    r[21] = 0x5A;                                  // spare name row: not part of the image
    r[kParameterRecordSize - 1] = 0x5A;            // reserved tail
    r.Elem(ProgramPassword, 0) = '9';              // an old password must go
    BuildFactoryParameters(33, r);

    EXPECT_EQ(RowText(r, ProgramName, 0), "FACTORY PRESET  ");
    EXPECT_EQ(RowText(r, InputNames, 2), "CH-C  ");
    EXPECT_EQ(RowText(r, OutputNames, 7), "CH-8  ");
    EXPECT_EQ(RowText(r, OutputFirNames, 3), "FLAT            ");
    EXPECT_EQ(r.Elem(ProgramPassword, 0), 0);
    EXPECT_EQ(r[21], 0x5A);
    EXPECT_EQ(r[kParameterRecordSize - 1], 0x5A);

    for (int o = 0; o < 8; ++o) {
        for (int i = 0; i < 4; ++i) {
            // In both matrices the diagonal is set to 158 and every other cell to 30. For model
            // 33, all eight outputs and four inputs follow this pattern.
            EXPECT_EQ(r.Cell(RoutingMatrix, o, i), o == i ? 158 : 30) << o << "," << i;
        }
        for (int b = 0; b < 8; ++b) {
            EXPECT_EQ(r.Cell(OutputSumMatrix, o, b), o == b ? 158 : 30);
        }
        // Two-byte values are stored as separate high and low fields. For example, high * 256 +
        // low gives 4000 for the last output PEQ band.
        EXPECT_EQ(r.Cell(OutputPeqFreqHigh, o, 7) * 256 + r.Cell(OutputPeqFreqLow, o, 7), 4000);
        EXPECT_EQ(r.Elem(OutputLpFreqHigh, o) * 256 + r.Elem(OutputLpFreqLow, o), 20000);
        EXPECT_EQ(r.Cell(OutputFirXoverFreqA, o, 0) * 256 + r.Cell(OutputFirXoverFreqA, o, 1), 3000);
        EXPECT_EQ(r.Elem(OutputLimRelease, o), 155);
        EXPECT_EQ(r.Elem(OutputHardLimitText, o), 2);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.Cell(InputPeqFreqHigh, i, 29), 47);
        EXPECT_EQ(r.Cell(InputPeqFreqLow, i, 29), 93);
        EXPECT_EQ(r.Cell(InputPeqQ, i, 0), 21);
        EXPECT_EQ(r.Cell(InputPeqQ, i, 7), 56);
        EXPECT_EQ(r.Cell(InputPeqGain, i, 30), 30);
        EXPECT_EQ(r.Elem(InputGainHigh, i) * 256 + r.Elem(InputGainLow, i), 600);
        EXPECT_EQ(r.Elem(InputGateTimeB, i), 137);
        EXPECT_EQ(r.Elem(InputLoudness1, i), 218);
    }
    EXPECT_EQ(r.Elem(InputFirStateMask, 0), 15);
    EXPECT_EQ(r.Elem(OutputFirStateMask, 0), 255);
}

TEST_F(FactoryRecordsTest, RoutingByModelGroup)
{
    struct Case {
        int model;
        std::vector<std::pair<int, int>> routes; // (output, input)
    } cases[] = {
        {0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {34, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}}},
        {3, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {36, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}}},
        {9, {}}, // no model group: nothing routed
    };
    for (const Case& c : cases) {
        ParameterRecord r;
        BuildFactoryParameters(c.model, r);
        // Counts every routed cell, so a model cannot route more than its listed pairs.
        int on = 0;
        for (int o = 0; o < 8; ++o) {
            for (int i = 0; i < 4; ++i) {
                on += r.Cell(param::RoutingMatrix, o, i) == 158;
            }
        }
        EXPECT_EQ(on, static_cast<int>(c.routes.size())) << c.model;
        for (auto [o, i] : c.routes) {
            EXPECT_EQ(r.Cell(param::RoutingMatrix, o, i), 158) << c.model << " " << o << "," << i;
        }
    }
}

TEST_F(FactoryRecordsTest, LoadParametersIntoSpareLeavesDeviceAlone)
{
    devices[2].ModelCode = 4;
    images.Parameters(2)[0] = 'M';
    // Loading into the spare record keeps slot 2's own record unchanged. The spare record starts
    // with the 'F' of the factory program name.
    LoadFactoryParameters(images, devices, 2, kSpareRecord);
    EXPECT_EQ(images.Parameters(2)[0], 'M');
    EXPECT_EQ(images.SpareParameters()[0], 'F');

    LoadFactoryParameters(images, devices, 2, kOwnRecord);
    images.PackParameterRecord(2, kOwnRecord);
    const TransferBuffer& t = images.Transfer();
    // In the packed transfer image the input names start at offset 17, six bytes per row, one row
    // after another.
    EXPECT_EQ(std::string(t.begin() + 17, t.begin() + 23), "CH-A  "); // names run row by row in the image
    EXPECT_EQ(std::string(t.begin() + 23, t.begin() + 29), "CH-B  ");
    // Slot 33 has no image, so the load throws out_of_range instead of writing.
    EXPECT_THROW(LoadFactoryParameters(images, devices, 33, kOwnRecord), std::out_of_range);
}

} // namespace
} // namespace olvo
