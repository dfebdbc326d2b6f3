// The component upload's posts against curl's command line posting the same bodies: 1,950 slab
// component records in 39 requests of 50 to a loopback HTTP server of this program that reads
// each request and answers {"code":0}.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "online/HttpJsonClient.h"
#include "online/PlatformRequest.h"
#include "../../tests/support/TempDir.h"

// POSIX leaves the declaration of environ to the program. It is handed to posix_spawn so that curl
// runs with this process's environment.
extern char** environ;

namespace {

// Has to stay a multiple of kBatch: bodies() emits a request only when a batch is full, so a
// remainder would not be sent. 1950 / 50 gives 39 full requests.
constexpr int kRecords = 1950;
constexpr int kBatch = 50;

// Answers every request on 127.0.0.1 until stopped; one connection at a time, closed after the answer.
class LoopbackServer {
public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. The thread starts after listen, and connections made before its first accept
    // wait in the backlog.
    LoopbackServer()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 64);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        // Set before the shutdown, which on Linux makes a blocked accept fail and so lets serve()
        // return. The join is required, as destroying a joinable std::thread ends the program.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void serve()
    {
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            std::string in;
            char buf[65536];
            // npos means that the end of the header has not been seen yet. Afterwards this is the
            // size of the whole request: a header ending at 200 with a body of 1000 bytes gives
            // 200 + 4 + 1000 = 1204.
            size_t want = std::string::npos;
            while (true) {
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                in.append(buf, size_t(n));
                // Searched in everything received so far, because the blank line may be split
                // between two recv calls.
                const size_t head = in.find("\r\n\r\n");
                if (head != std::string::npos && want == std::string::npos) {
                    size_t length = 0;
                    // The comparison is case-sensitive, hence the two spellings. A match counts
                    // only before the end of the header, so text in the body cannot set the
                    // length; with no such header the length stays 0.
                    for (const char* key : {"Content-Length: ", "content-length: "})
                        if (const size_t at = in.find(key); at != std::string::npos && at < head)
                            length = std::stoul(in.substr(at + std::strlen(key)));
                    want = head + 4 + length;
                }
                if (want != std::string::npos && in.size() >= want)
                    break;
            }
            const std::string body = R"({"code":0})";
            // The answer announces the close that follows it, so each post needs a connection of
            // its own, for curl and postJson alike.
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int fd_ = -1;
    int port_ = 0;
    // Written by the destroying thread and read by the serving one, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The 39 request bodies, each the styled JSON of 50 component records.
std::vector<std::string> bodies()
{
    std::vector<std::string> out;
    std::vector<zel::JsonRecord> pending;
    for (int i = 0; i < kRecords; ++i) {
        zel::JsonRecord r;
        r.values = {{"spuGroupName", "叠合板"}, {"spuCode", "DB" + std::to_string(i)}, {"volume", "0.216"},
                    {"weight", "0.540"},      {"spuCol4", ""},                     {"spuCol5", "0.216"},
                    {"spuCol6", ""},          {"length", "3000"},                  {"width", "1200"},
                    {"height", "60"}};
        zel::JsonRecord req;
        req.values = {{"building", "3#"}, {"count", "1"}, {"startFloor", "2"}, {"endFloor", "2"}};
        r.setList("spuRequired", {req});
        pending.push_back(r);
        // The batch is turned into text before pending is cleared for the next 50 records.
        if (pending.size() == size_t(kBatch)) {
            zel::PlatformRequest request(1);
            request.values["projectId"] = "prj-77";
            request.setList("spuList", pending);
            out.push_back(request.toStyledText());
            pending.clear();
        }
    }
    return out;
}

void BM_PostJsonBatches(benchmark::State& state)
{
    LoopbackServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/request/pro/Project/addSpus/?ticket=T";
    // Built ahead of the loop, so making the JSON is not part of the measured time.
    const auto all = bodies();
    for (auto _ : state)
        for (const auto& body : all) {
            std::string reply;
            long status = 0;
            // A post counts as done only if the transfer succeeded and the HTTP status is 200; the
            // reply text is not looked at.
            if (zel::postJson(url, body, reply, &status) != zel::kPostDone || status != 200)
                state.SkipWithError("post failed");
        }
    // A plain counter, not a rate: it shows the 39 posts that one iteration makes.
    state.counters["posts"] = double(all.size());
}
BENCHMARK(BM_PostJsonBatches)->Unit(benchmark::kMillisecond);

void BM_CurlCommandLine(benchmark::State& state)
{
    LoopbackServer server;
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/request/pro/Project/addSpus/?ticket=T";
    const auto all = bodies();
    std::vector<std::string> files;
    for (size_t i = 0; i < all.size(); ++i) {
        files.push_back((testsupport::programTempDir() / ("platform_bench_" + std::to_string(i) + ".json")).string());
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before curl opens it.
        std::ofstream(files.back(), std::ios::binary) << all[i];
    }
    for (auto _ : state)
        for (const auto& file : files) {
            // --data-binary posts the file unchanged, whereas curl's -d would drop its line breaks
            // and send a different body.
            std::vector<std::string> argv{"/usr/bin/curl", "-s", "-o", "/dev/null", "-H", "Accept:application/json",
                                          "-H", "Content-Type: application/json", "--data-binary", "@" + file, url};
            std::vector<char*> cargv;
            // These pointers refer to the strings in argv, which must stay unchanged until
            // posix_spawn returns. The list has to end with a null pointer.
            for (auto& a : argv)
                cargv.push_back(a.data());
            cargv.push_back(nullptr);
            pid_t pid = 0;
            if (posix_spawn(&pid, cargv[0], nullptr, nullptr, cargv.data(), environ) != 0) {
                state.SkipWithError("curl did not start");
                break;
            }
            // Waiting for the child keeps the posts one after another and reaps it. The time
            // therefore includes starting and ending one curl process per post.
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    for (const auto& file : files)
        ::unlink(file.c_str());
    state.counters["posts"] = double(files.size());
}
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
