#pragma once
// The frames a device received, as short steps a test can compare.

#include "device/DeviceRequester.h"

#include <cstdint>
#include <string>
#include <vector>

namespace olvo::test {

using Steps = std::vector<std::string>;

// "21@address/length" for a memory write, "10" for the compressor's long
// command, else the command and its eight parameter bytes.
inline Steps Describe(const std::vector<std::vector<uint8_t>>& frames)
{
    Steps out;
    for (const std::vector<uint8_t>& f : frames) {
        if (f.size() < 5) {
            continue;
        }
        const uint8_t command = f[3];
        if (command == kCmdWriteMemory) {
            const int address = f[4] << 16 | f[5] << 8 | f[6];
            out.push_back("21@" + std::to_string(address) + "/" + std::to_string(f[7] << 8 | f[8]));
        } else if (command == kCmdCompressor) {
            out.push_back("10");
        } else {
            std::string s = std::to_string(command);
            for (size_t k = 4; k < 12 && k < f.size(); ++k) {
                s += " " + std::to_string(f[k]);
            }
            out.push_back(s);
        }
    }
    return out;
}

} // namespace olvo::test
