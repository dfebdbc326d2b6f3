// A program that crashes on purpose after installing the crash handler, for the test of crash
// reports: argv[1] is the report folder ("-": none, the report goes to standard error);
// "terminate" as argv[2] throws past main instead.
#include <stdexcept>
#include <string>

#include "os/CrashHandler.h"

void kvtaProbeCrashHere(int value);
void kvtaProbeThrowHere();

// External linkage, so that the exported symbol table names them in the backtrace.
volatile int* kvtaProbeNowhere = nullptr;

[[gnu::noinline]] void kvtaProbeCrashHere(int value)
{
    *kvtaProbeNowhere = value;
}

[[gnu::noinline]] void kvtaProbeThrowHere()
{
    throw std::runtime_error("probe");
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string folder = argv[1];
    os::installCrashHandler({folder == "-" ? std::string() : folder, "DumpV2600_1-", argc > 3 ? argv[3] : "probe"});
    if (argc > 2 && std::string(argv[2]) == "terminate")
        kvtaProbeThrowHere();
    kvtaProbeCrashHere(argc);
    return 0;
}
