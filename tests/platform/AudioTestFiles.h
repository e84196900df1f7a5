#pragma once
// A temporary folder of the test's own with test signals in it, removed at
// the end.

#include "platform/SweepFiles.h"
#include "platform/SweepSignal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace olvo::test {

class SweepFolder {
public:
    // A sweep of about 1.4 s (enough for the files' minimum) unless given.
    explicit SweepFolder(SweepDesign design = ShortSweep())
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "olvo-audio-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        path_ = pattern;
        signal_ = MakeSweep(design);
        EXPECT_EQ(WriteSweepFile(Sweep(), signal_.sweep, design.sampleRate), "");
        EXPECT_EQ(WriteSweepFile(Inverse(), signal_.inverse, design.sampleRate), "");
    }
    ~SweepFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    SweepFolder(const SweepFolder&) = delete;
    SweepFolder& operator=(const SweepFolder&) = delete;

    static SweepDesign ShortSweep()
    {
        SweepDesign d;
        d.nominalFrames = 1 << 16;
        return d;
    }

    std::string File(const char* name) const { return (path_ / name).string(); }
    std::string Sweep() const { return File("SW.wav"); }
    std::string Inverse() const { return File("ISW.wav"); }
    const SweepSignal& Signal() const { return signal_; }

private:
    std::filesystem::path path_;
    SweepSignal signal_;
};

} // namespace olvo::test
