/*
 * Builds the factory images of a device without talking to it. Settings start from an all-zero
 * record and receive a fixed list of field values. Program parameters are first zeroed field by
 * field, then filled with input, output, EQ, crossover, dynamics and routing defaults. The model
 * code picks the device name and, through its model group, the routing table and generator output
 * mask. The two loaders take the slot's model from the device table and write into the slot's own
 * image or the spare one.
 */
#include "device/FactoryRecords.h"

#include "device/DeviceImages.h"
#include "device/DeviceTable.h"
#include "device/FieldLayout.h"
#include "device/ProgramSettings.h"
#include "device/StartupTables.h"

#include <algorithm>

namespace olvo {

namespace {

using Id = SettingsFieldId;

// Element k of the field gets the k-th listed byte, so a call writes as many elements as it lists;
// IpAddress gets four.
void PutBytes(DeviceSettings& s, Id id, std::initializer_list<uint8_t> bytes)
{
    int k = 0;
    for (uint8_t b : bytes) {
        s.At(id, k++) = b;
    }
}

// Copies the blank-padded or cut text straight into the raw bytes at the field's offset, exactly
// the field's width long.
void PutText(DeviceSettings& s, Id id, std::string_view text)
{
    const std::vector<uint8_t> bytes = TextToFieldBytes(text, SettingsWidth(id));
    std::copy(bytes.begin(), bytes.end(), s.bytes.begin() + SettingsOffset(id));
}

// 3, 7 and 15 have the low two, three and four bits set. Any other group, a negative one included,
// gets 0.
uint8_t GeneratorOutputMask(int modelCode)
{
    switch (FactoryModelGroup(modelCode)) {
    case 0:
    case 2:
        return 3;
    case 1:
    case 4:
        return 15;
    case 3:
        return 7;
    default:
        return 0;
    }
}

// Every element of every row the image carries.
void Fill(ParameterRecord& r, const ParamField& f, uint8_t value)
{
    for (int i = 0; i < f.rows; ++i) {
        for (int j = 0; j < f.cols; ++j) {
            r.Cell(f, i, j) = value;
        }
    }
}

// Overwrites all cols elements of the row, so a short name is followed by blanks.
void PutRowText(ParameterRecord& r, const ParamField& f, int row, std::string_view text)
{
    const std::vector<uint8_t> bytes = TextToFieldBytes(text, f.cols);
    for (int j = 0; j < f.cols; ++j) {
        r.Cell(f, row, j) = bytes[static_cast<size_t>(j)];
    }
}

// Inputs use labels 0..3 and outputs use labels 4..11, so every channel name comes from the one
// label table.
std::string ChannelName(int channel) { return "CH-" + std::string(kChannelLabels[static_cast<size_t>(channel)]); }

} // namespace

std::optional<DeviceSettings> FactorySettings(int modelCode, const ProgramSettings& settings)
{
    // Keeps the index into kModelTable below in range.
    if (modelCode < 0 || modelCode >= kModelCodeCount) {
        return std::nullopt;
    }
    DeviceSettings s; // every byte not named below is 0
    PutBytes(s, Id::FirmwareMajor, {1});
    PutText(s, Id::DeviceName, kModelTable[static_cast<size_t>(modelCode)]);
    PutBytes(s, Id::LanMode, {1});
    PutBytes(s, Id::IpAddress, {192, 168, 0, 100});
    PutBytes(s, Id::SubnetMask, {255, 255, 255, 0});
    PutBytes(s, Id::Gateway, {192, 168, 0, 1});
    PutBytes(s, Id::BusId, {1});
    PutText(s, Id::AdminPassword, settings.factoryAdminPassword);
    PutText(s, Id::UserPassword, settings.factoryUserPassword);
    PutBytes(s, Id::RecallMode, {10});
    PutBytes(s, Id::GeneratorType, {1});
    // Each High/Low pair forms one 16-bit value, high byte first, as the crossover frequencies
    // further down show. Here 2 and 88 give 2 * 256 + 88 = 600 for each of the four inputs.
    PutBytes(s, Id::InputGroupGainHigh, {2, 2, 2, 2});
    PutBytes(s, Id::InputGroupGainLow, {88, 88, 88, 88});
    PutBytes(s, Id::PreventClip, {1});
    PutBytes(s, Id::GeneratorOutputMask, {GeneratorOutputMask(modelCode)});
    return s;
}

void BuildFactoryParameters(int modelCode, ParameterRecord& r)
{
    using namespace param;
    // Zero first: the table below names only the fields that are not 0.
    for (const ParamField& f : kParameterFields) {
        Fill(r, f, 0);
    }

    PutRowText(r, ProgramName, 0, "FACTORY PRESET");
    for (int i = 0; i < 4; ++i) {
        PutRowText(r, InputNames, i, ChannelName(i));
        PutRowText(r, InputFirNames, i, "FLAT");
    }
    Fill(r, InputGainHigh, 2);
    Fill(r, InputGainLow, 88);
    Fill(r, InputGateTimeA, 19);
    Fill(r, InputGateTimeB, 137);
    Fill(r, InputEqMode, 1);
    Fill(r, InputEqOnMask, 255);
    // Must match the 1 filled into InputEqMode above. Band b of mode 1 reads table entry
    // kInputPeqBands + b, which is the second block of each table.
    constexpr int kFactoryEqMode = 1;
    for (int i = 0; i < 4; ++i) {
        for (int b = 0; b < kInputPeqBands; ++b) {
            const auto k = static_cast<size_t>(kFactoryEqMode * kInputPeqBands + b);
            r.Cell(InputPeqFreqHigh, i, b) = kFactoryInputEqTables.freqHigh[k];
            r.Cell(InputPeqFreqLow, i, b) = kFactoryInputEqTables.freqLow[k];
            r.Cell(InputPeqQ, i, b) = kFactoryInputEqTables.q[k];
        }
    }
    Fill(r, InputPeqGain, 30);
    Fill(r, InputFirTapsLow, 1);
    Fill(r, InputFirStateMask, 15);
    Fill(r, InputCompThreshold, 200);
    Fill(r, InputCompRatio, 12);
    Fill(r, InputCompAttack, 146);
    Fill(r, InputCompRelease, 30);
    Fill(r, InputLoudness1, 218);
    Fill(r, InputLoudness2, 70);
    Fill(r, InputLoudness3, 2);
    Fill(r, InputLoudness4, 2);

    // A group of -1 or lower sets every routing cell to kRouteOff. Otherwise cell (o, i) reads
    // entry o * 4 + i of the group's 32-entry row, so output 2, input 1 reads entry 9.
    const int group = FactoryModelGroup(modelCode);
    for (int o = 0; o < 8; ++o) {
        for (int i = 0; i < 4; ++i) {
            r.Cell(RoutingMatrix, o, i) =
                group >= 0 ? kFactoryRoutingTables[static_cast<size_t>(group)][static_cast<size_t>(o * 4 + i)]
                           : kRouteOff;
        }
        PutRowText(r, OutputNames, o, ChannelName(4 + o));
        PutRowText(r, OutputFirNames, o, "FLAT");
        for (int b = 0; b < kOutputPeqBands; ++b) {
            r.Cell(OutputPeqFreqHigh, o, b) = kFactoryOutputEqFreqHigh[static_cast<size_t>(b)];
            r.Cell(OutputPeqFreqLow, o, b) = kFactoryOutputEqFreqLow[static_cast<size_t>(b)];
        }
        // Stored high byte first: 11 * 256 + 184 = 3000 and 3 * 256 + 232 = 1000.
        r.Cell(OutputFirXoverFreqA, o, 0) = 11; // 3000 Hz
        r.Cell(OutputFirXoverFreqA, o, 1) = 184;
        r.Cell(OutputFirXoverFreqB, o, 0) = 3; // 1000 Hz
        r.Cell(OutputFirXoverFreqB, o, 1) = 232;
        // Only the diagonal is on, so each output sums nothing but itself.
        for (int b = 0; b < 8; ++b) {
            r.Cell(OutputSumMatrix, o, b) = o == b ? kRouteOn : kRouteOff;
        }
    }
    Fill(r, OutputGainHigh, 2);
    Fill(r, OutputGainLow, 88);
    Fill(r, OutputEqOnMask, 255);
    Fill(r, OutputPeqQ, 56);
    Fill(r, OutputPeqGain, 30);
    Fill(r, OutputHpFreqLow, 20);   // 20 Hz
    Fill(r, OutputLpFreqHigh, 78);  // 20000 Hz: off
    Fill(r, OutputLpFreqLow, 32);
    Fill(r, OutputFirTapsLow, 1);
    Fill(r, OutputFirStateMask, 255);
    Fill(r, OutputFirXoverKind, 4);
    Fill(r, OutputFirXoverParam1, 59);
    Fill(r, OutputFirXoverParam2, 1);
    Fill(r, OutputCompThreshold, 200);
    Fill(r, OutputCompRatio, 12);
    Fill(r, OutputCompAttack, 146);
    Fill(r, OutputCompRelease, 30);
    Fill(r, OutputLimThreshold, 200);
    Fill(r, OutputLimAttack, 9);
    Fill(r, OutputLimRelease, 155);
    Fill(r, OutputHardLimitText, 2);
}

bool LoadFactorySettings(DeviceImages& images, const DeviceTable& devices, const ProgramSettings& settings,
                         int slot, int option)
{
    // The slot is looked up before option is used. A failed build returns before either record is
    // touched.
    const std::optional<DeviceSettings> s = FactorySettings(devices[slot].ModelCode, settings);
    if (!s) {
        return false;
    }
    (option == kOwnRecord ? images.Settings(slot) : images.SpareSettings()) = *s;
    return true;
}

void LoadFactoryParameters(DeviceImages& images, const DeviceTable& devices, int slot, int option)
{
    const int model = devices[slot].ModelCode;
    // There is no model check here. BuildFactoryParameters turns an unknown code's routing off and
    // fills every other field as for any model.
    BuildFactoryParameters(model, option == kOwnRecord ? images.Parameters(slot) : images.SpareParameters());
}

} // namespace olvo
