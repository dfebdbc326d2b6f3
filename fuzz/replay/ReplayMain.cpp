// Replays saved inputs through a fuzz target without libFuzzer: every file named on the command
// line, and every file below a folder named there, goes once through LLVMFuzzerTestOneInput.
// The everyday test run builds each target with this main and replays its seeds and kept crash
// reproducers, so a regression fails the tests without a coverage-guided build.
//
//   fuzz_NAME [-timeout=SECONDS] PATH...
//
// Exits 0 when every input returned; a crash or sanitizer report ends the process as usual, and an
// input that runs longer than the time limit (default 2 s, or KVTA_REPLAY_TIMEOUT) ends it with
// exit code 70 after naming the input. Missing paths are an error (exit 2), so a renamed seed
// folder cannot silently replay nothing.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

// Ends the process when one input runs past the limit: a stalled input must fail the run rather
// than hold the test stage until CI's own limit.
class Watchdog {
public:
    explicit Watchdog(double seconds) : limit_(std::chrono::duration<double>(seconds))
    {
        thread_ = std::thread([this] { watch(); });
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void begin(const std::string& name)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        current_ = name;
        started_ = std::chrono::steady_clock::now();
        running_ = true;
        wake_.notify_all();
    }

    void end()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stop_) {
            if (!running_) {
                wake_.wait(lock);
                continue;
            }
            const auto deadline = started_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(limit_);
            if (wake_.wait_until(lock, deadline) == std::cv_status::timeout && running_ &&
                std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "replay: %s ran longer than %.1f s\n", current_.c_str(), limit_.count());
                std::fflush(stderr);
                ::_exit(70);
            }
        }
    }

    std::chrono::duration<double> limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::thread thread_;
    std::string current_;
    std::chrono::steady_clock::time_point started_{};
    bool running_ = false;
    bool stop_ = false;
};

bool collect(const fs::path& path, std::vector<fs::path>& files)
{
    std::error_code error;
    if (fs::is_regular_file(path, error)) {
        files.push_back(path);
        return true;
    }
    if (!fs::is_directory(path, error))
        return false;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (it->is_regular_file(error))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return !error;
}

}  // namespace

int main(int argc, char** argv)
{
    double timeout = 2.0;
    if (const char* env = std::getenv("KVTA_REPLAY_TIMEOUT"))
        timeout = std::atof(env);
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("-timeout=", 0) == 0) {
            timeout = std::atof(arg.c_str() + 9);
            continue;
        }
        if (!arg.empty() && arg[0] == '-')
            continue;  // libFuzzer options are accepted and ignored
        if (!collect(arg, files)) {
            std::fprintf(stderr, "replay: cannot read %s\n", arg.c_str());
            return 2;
        }
    }
    if (timeout <= 0)
        timeout = 2.0;

    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    Watchdog watchdog(timeout);
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.eof() && in.fail()) {
            std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
            return 2;
        }
        // A buffer of exactly the input's size, as libFuzzer passes it, so an overread is a read
        // past an allocation that a sanitizer build reports.
        std::unique_ptr<uint8_t[]> data(new uint8_t[bytes.size() ? bytes.size() : 1]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        watchdog.begin(file.string());
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
        watchdog.end();
    }
    std::printf("replay: %zu input(s) passed\n", files.size());
    return 0;
}
