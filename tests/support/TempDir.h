// A scratch folder under the system's temporary folder, removed with everything in it when the
// owner goes out of scope: at the end of a test (also after a failed ASSERT, which returns from
// the test body) or, held in a function-local static, when a benchmark program ends.
// Header-only: the benchmark programs (bench/), which do not link the test support library,
// use it too.
#pragma once

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

#include <errno.h>
#include <unistd.h>

namespace testsupport {

class TempDir {
public:
    // <under>/<prefix>-<process id>-<random number>, made fresh (never an existing folder); under
    // is the system's temporary folder unless given.
    explicit TempDir(const std::string& prefix = "kvta-test", const std::filesystem::path& under = {})
    {
        const std::filesystem::path parent = under.empty() ? std::filesystem::temp_directory_path() : under;
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            auto candidate = parent /
                             (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(candidate, ec)) {
                path_ = candidate;
                owner_ = ::getpid();
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir()
    {
        // A forked child that ends through exit (a death test's statement) runs the destructors
        // of its parent's objects too: the folder stays for the process that made it.
        if (::getpid() != owner_)
            return;
        std::error_code ec;
        // KVTA_KEEP_DXF=<folder> keeps every drawing a test wrote, for outside readers to open later
        // (scripts/check-dxf-librecad.sh).
        if (const char* keep = std::getenv("KVTA_KEEP_DXF"); keep && *keep) {
            static std::atomic<int> kept{0};
            const std::filesystem::path into(keep);
            std::filesystem::create_directories(into, ec);
            for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                std::string ext = it->path().extension().string();
                for (char& c : ext)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                if (ext == ".dxf" && it->is_regular_file(ec))
                    std::filesystem::copy_file(it->path(),
                                               into / (std::to_string(::getpid()) + "-" + std::to_string(kept++) + "-" +
                                                       it->path().filename().string()),
                                               ec);
            }
            ec.clear();
        }
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // A name inside the folder, as a string.
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
    pid_t owner_ = -1;
};

// One scratch folder for the whole program, named after it, made on first use and removed when
// the program ends (with the statics, after main returns or exit is called; not after a crash).
inline const std::filesystem::path& programTempDir()
{
    static const TempDir dir(program_invocation_short_name);
    return dir.path();
}

}  // namespace testsupport
