// The web model's upload package against zlib's compress2 of the same bytes: a 100 MB project
// file and 5,000 pictures packed into the two deflated in-memory archives, and the same bytes
// compressed in one call. The counters give the package's size and the process's peak resident
// size against the input.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "export/ProjectUploadPackage.h"
#include "../../tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kProjectBytes = size_t(100) << 20;
constexpr int kPictures = 5000;
constexpr size_t kPictureBytes = 2048;

struct Input {
    const testsupport::TempDir scratch{"upload-bench"};
    fs::path projectFile;
    std::string project;
    zel::UploadContent content;
    size_t total = 0;

    Input()
    {
        std::mt19937 random(7);
        // Project data: repeating records with varying numbers, about as compressible as a model.
        project.reserve(kProjectBytes);
        while (project.size() < kProjectBytes)
            project += "member " + std::to_string(random() % 100000) + " 0.06 3.000 1.200 C30\n";
        project.resize(kProjectBytes);
        projectFile = scratch.path() / "upload_bench.kvtx";
        std::ofstream(projectFile, std::ios::binary) << project;
        content.sceneJson = R"({"object":{"type":"Scene","children":[]}})";
        for (int i = 0; i < kPictures; ++i) {
            std::string png(kPictureBytes, '\0');
            for (char& c : png)
                c = char(random());
            content.images.push_back(std::move(png));
        }
        total = project.size() + size_t(kPictures) * kPictureBytes;
    }
};

Input& input()
{
    static Input in;
    return in;
}

double peakResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) * 1024.0;
}

void BM_UploadPackage(benchmark::State& state)
{
    Input& in = input();
    size_t packed = 0;
    for (auto _ : state) {
        std::string json, resources;
        if (!zel::buildUploadArchives(in.content, in.projectFile.string(), json, resources))
            state.SkipWithError("packing failed");
        packed = json.size() + resources.size();
        benchmark::DoNotOptimize(resources.data());
    }
    state.counters["packageMB"] = double(packed) / double(1 << 20);
    state.counters["peakOverInput"] = peakResidentBytes() / double(in.total);
}
BENCHMARK(BM_UploadPackage)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Compress2(benchmark::State& state)
{
    Input& in = input();
    std::string all = in.project;
    for (const auto& png : in.content.images)
        all += png;
    size_t packed = 0;
    for (auto _ : state) {
        uLongf size = compressBound(uLong(all.size()));
        std::string out(size, '\0');
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(all.data()),
                      uLong(all.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("compress2 failed");
        packed = size;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["packageMB"] = double(packed) / double(1 << 20);
}
BENCHMARK(BM_Compress2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
