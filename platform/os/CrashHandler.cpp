#include "os/CrashHandler.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os {

namespace {

// Everything the handler needs is prepared before a crash: it runs with no allocation.
struct PreparedReport {
    char folder[2048] = {};
    char prefix[128] = {};
    char user[256] = {};
    long utcOffsetSeconds = 0;
};

PreparedReport gPrepared;
std::atomic<int> gCrashing{0};
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kAltStackSize = 64 * 1024;

void copyText(char* out, size_t size, const std::string& text)
{
    const size_t n = std::min(size - 1, text.size());
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Small writers that only use write(2).
struct Writer {
    char buffer[4096];
    size_t used = 0;
    void add(const char* text)
    {
        while (*text && used < sizeof buffer)
            buffer[used++] = *text++;
    }
    void addNumber(unsigned long long value, int width = 0)
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value && n < 24);
        for (int i = n; i < width; ++i)
            add("0");
        while (n > 0 && used < sizeof buffer)
            buffer[used++] = digits[--n];
    }
    void addHex(unsigned long long value)
    {
        add("0x");
        char digits[17];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 15];
            value >>= 4;
        } while (value && n < 17);
        while (n > 0 && used < sizeof buffer)
            buffer[used++] = digits[--n];
    }
    void flush(int fd)
    {
        size_t done = 0;
        while (done < used) {
            const ssize_t n = ::write(fd, buffer + done, used - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        used = 0;
    }
};

// Civil date from days since 1970-01-01 (Howard Hinnant's algorithm), safe inside a handler.
void civilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
    }
}

// Opens a new report file; a name taken by an earlier crash in the same second gets "_2", "_3"...
int openReport(char* path, size_t size, char* name, size_t nameSize)
{
    const time_t now = ::time(nullptr) + gPrepared.utcOffsetSeconds;
    long long days = now / 86400;
    long long seconds = now % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    int year = 0;
    unsigned month = 0, day = 0;
    civilFromDays(days, year, month, day);
    for (int attempt = 1; attempt < 100; ++attempt) {
        Writer w;
        w.add(gPrepared.prefix);
        w.addNumber(static_cast<unsigned long long>(year), 4);
        w.addNumber(month, 2);
        w.addNumber(day, 2);
        w.add("-");
        w.addNumber(static_cast<unsigned long long>(seconds / 3600), 2);
        w.addNumber(static_cast<unsigned long long>(seconds / 60 % 60), 2);
        w.addNumber(static_cast<unsigned long long>(seconds % 60), 2);
        w.add("_");
        w.add(gPrepared.user);
        if (attempt > 1) {
            w.add("_");
            w.addNumber(static_cast<unsigned long long>(attempt));
        }
        w.add(".dmp");
        if (w.used >= nameSize)
            return -1;
        std::memcpy(name, w.buffer, w.used);
        name[w.used] = '\0';
        Writer p;
        p.add(gPrepared.folder);
        p.add("/");
        p.add(name);
        if (p.used >= size)
            return -1;
        std::memcpy(path, p.buffer, p.used);
        path[p.used] = '\0';
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The report's text: reason, thread, process, fault address, backtrace and load map.
void writeReportTo(int fd, const char* reason, int signal, const void* faultAddress)
{
    Writer w;
    w.add("KVTA crash report\nreason: ");
    w.add(reason);
    if (signal) {
        w.add(" (");
        w.addNumber(static_cast<unsigned long long>(signal));
        w.add(")");
    }
    w.add("\nthread: ");
    w.addNumber(static_cast<unsigned long long>(::syscall(SYS_gettid)));
    w.add("\nprocess: ");
    w.addNumber(static_cast<unsigned long long>(::getpid()));
    if (faultAddress) {
        w.add("\nfault address: ");
        w.addHex(reinterpret_cast<unsigned long long>(faultAddress));
    }
    w.add("\nbacktrace:\n");
    w.flush(fd);
    void* frames[128];
    const int count = ::backtrace(frames, 128);
    ::backtrace_symbols_fd(frames, count, fd);
    // The load map (addresses and file names, no contents) lets addr2line turn the addresses
    // above into functions and lines.
    w.add("maps:\n");
    w.flush(fd);
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps >= 0) {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(maps, chunk, sizeof chunk);
            if (n <= 0)
                break;
            ssize_t done = 0;
            while (done < n) {
                const ssize_t k = ::write(fd, chunk + done, static_cast<size_t>(n - done));
                if (k <= 0)
                    break;
                done += k;
            }
        }
        ::close(maps);
    }
}

void writeReport(const char* reason, int signal, const void* faultAddress)
{
    // No folder: the report goes to standard error only (the test programs' way).
    if (gPrepared.folder[0] == '\0') {
        writeReportTo(2, reason, signal, faultAddress);
        return;
    }
    char path[2400];
    char name[512];
    const int fd = openReport(path, sizeof path, name, sizeof name);
    if (fd < 0)
        return;
    writeReportTo(fd, reason, signal, faultAddress);
    ::close(fd);
    // The marker asks the next start to offer the report.
    char marker[2500];
    Writer m;
    m.add(path);
    m.add(".ask");
    if (m.used < sizeof marker) {
        std::memcpy(marker, m.buffer, m.used);
        marker[m.used] = '\0';
        const int markerFd = ::open(marker, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (markerFd >= 0)
            ::close(markerFd);
    }
    Writer e;
    e.add("KVTA crashed; report written to ");
    e.add(path);
    e.add("\n");
    e.flush(2);
}

void signalHandler(int signal, siginfo_t* info, void*)
{
    if (gCrashing.exchange(1) == 0)
        writeReport(signalName(signal), signal, info ? info->si_addr : nullptr);
    // Let the default action end the process (and make a core file where the system wants one).
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
    ::raise(signal);
}

void terminateHandler()
{
    if (gCrashing.exchange(1) == 0)
        writeReport("std::terminate", 0, nullptr);
    struct sigaction action{};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGABRT, &action, nullptr);
    std::abort();
}

}  // namespace

std::string safeFileNamePart(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        const bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
                          c == '_' || c >= 0x80;
        out += keep ? static_cast<char>(c) : '_';
    }
    return out;
}

std::string crashReportName(const std::string& prefix, const std::tm& local, const std::string& userName)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d_", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return prefix + stamp + safeFileNamePart(userName) + ".dmp";
}

namespace {

// A thread's alternate signal stack: handed to the kernel while the thread lives, taken back and
// freed when the thread ends (the main thread's at exit), so that nothing is left held by the
// kernel alone, which a leak check counts as lost.
struct CrashStack {
    std::unique_ptr<char[]> memory;
    CrashStack() = default;
    CrashStack(const CrashStack&) = delete;
    CrashStack& operator=(const CrashStack&) = delete;
    ~CrashStack() { release(); }
    void release()
    {
        if (!memory)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        memory.reset();
    }
};
thread_local CrashStack tCrashStack;

}  // namespace

void installCrashStackForThisThread()
{
    // A second call on the same thread replaces the stack it gave before.
    tCrashStack.release();
    tCrashStack.memory = std::make_unique<char[]>(kAltStackSize);
    stack_t stack{};
    stack.ss_sp = tCrashStack.memory.get();
    stack.ss_size = kAltStackSize;
    stack.ss_flags = 0;
    ::sigaltstack(&stack, nullptr);
}

void setCrashReportUser(const std::string& userName)
{
    copyText(gPrepared.user, sizeof gPrepared.user, safeFileNamePart(userName));
}

void installCrashHandler(const CrashReportSettings& settings)
{
    std::error_code ec;
    if (!settings.folder.empty())
        std::filesystem::create_directories(settings.folder, ec);
    copyText(gPrepared.folder, sizeof gPrepared.folder, settings.folder);
    copyText(gPrepared.prefix, sizeof gPrepared.prefix, safeFileNamePart(settings.namePrefix));
    setCrashReportUser(settings.userName);
    const time_t now = ::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    gPrepared.utcOffsetSeconds = local.tm_gmtoff;
    // backtrace loads libgcc on its first call, which allocates: do that now, not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    installCrashStackForThisThread();
    for (int signal : kSignals) {
        struct sigaction action{};
        action.sa_sigaction = signalHandler;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    std::set_terminate(terminateHandler);
}

std::vector<std::string> pendingCrashReports(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.size() > 8 && file.compare(file.size() - 8, 8, ".dmp.ask") == 0) {
            const std::string report = file.substr(0, file.size() - 4);
            std::error_code existsError;
            if (std::filesystem::is_regular_file(std::filesystem::path(folder) / report, existsError))
                names.push_back(report);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

void markCrashReportOffered(const std::string& folder, const std::string& name)
{
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(folder) / (name + ".ask"), ec);
}

}  // namespace os
