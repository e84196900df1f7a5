// Writes the measurement's test signals, the sweep and its inverse, into the
// folder given: SW.wav and ISW.wav, mono 32-bit float at 48 kHz.

#include "platform/SweepFiles.h"
#include "platform/SweepSignal.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const olvo::SweepDesign design;
    const olvo::SweepSignal signal = olvo::MakeSweep(design);
    const struct { const char* name; const std::vector<float>& samples; } files[] = {
        {"SW.wav", signal.sweep}, {"ISW.wav", signal.inverse}};
    for (const auto& f : files) {
        const std::string error = olvo::WriteSweepFile((folder / f.name).string(), f.samples, design.sampleRate);
        if (!error.empty()) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
