// Start-up of the real OlvoProcessor: launched offscreen on a program folder
// with the shipped language file and system data, it shows its splash, loads
// its main window and ends at once through its exit sequence
// (--quit-after 0). The time reported is the program's own: the processor
// time of the whole run (what the machine's load does not stretch); beside
// it the wall time beyond the splash's 2000 ms timer, which the load does
// stretch. Target: under 1 s of program time to a usable main window.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr double kSplashSeconds = 2.0;

// A program folder of its own, removed at the end.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "olvo_startup_XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        fs::create_directories(path_ / "data");
        fs::copy_file(fs::path(OLVO_SOURCE_DIR) / "data" / "sysdata.bin", path_ / "data" / "sysdata.bin");
        fs::copy_file(fs::path(OLVO_SOURCE_DIR) / "data" / "OlvoLanguages.ini", path_ / "OlvoLanguages.ini");
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

struct RunTimes {
    double cpuSeconds = 0.0;
    double wallSeconds = 0.0;
    int status = -1;
};

RunTimes RunOnce(const fs::path& home)
{
    std::vector<std::string> args = {OLVO_PROCESSOR_PATH, "--home", home.string(), "--quit-after", "0"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    RunTimes t;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return t;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    t.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto seconds = [](const timeval& v) { return static_cast<double>(v.tv_sec) + v.tv_usec / 1e6; };
    t.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return t;
}

void BM_StartupToMainWindow(benchmark::State& state)
{
    ProgramFolder home;
    RunOnce(home.Path());  // the first run makes the folders and the session
    double wallBeyondSplash = 0.0;
    for (auto _ : state) {
        const RunTimes t = RunOnce(home.Path());
        if (t.status != 0) {
            state.SkipWithError("the program did not end cleanly");
            return;
        }
        state.SetIterationTime(t.cpuSeconds);
        wallBeyondSplash += t.wallSeconds - kSplashSeconds;
    }
    state.counters["wall_beyond_splash_ms"] =
        benchmark::Counter(1000.0 * wallBeyondSplash / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StartupToMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
