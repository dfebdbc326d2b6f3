// python3 runs served by the process's one interpreter (tests/support/reader_server.py) against
// the same runs by an interpreter of their own (runProgramAlone): the same exit status and the
// same output, byte for byte, over many random runs of scripts and -c code, with arguments,
// standard input, folders and environments of their own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "DrawingFacts.h"
#include "ServedPython.h"
#include "TestPaths.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// A script that does what its first argument says: print its arguments, standard input, folder,
// an environment variable, a file named relative to the folder, or a helper module of its own
// folder; exit by a number, a text or nothing; raise; print bytes or nothing at all.
constexpr const char* kScript = R"(import os, sys
import helper


def main(argv):
    what = argv[1] if len(argv) > 1 else ""
    if what == "args":
        print(repr(argv[1:]), sys.argv[0].endswith("script.py"))
    elif what == "stdin":
        print(repr(sys.stdin.read()))
    elif what == "folder":
        print(os.path.basename(os.getcwd()))
    elif what == "env":
        print(repr(os.environ.get("KVTA_SERVED_PROBE")))
    elif what == "relative":
        with open(argv[2], encoding="utf-8") as f:
            print(f.read(), end="")
    elif what == "helper":
        print(helper.NAME, helper.counter())
    elif what == "exit":
        print("exits", argv[2])
        sys.exit(int(argv[2]))
    elif what == "exit text":
        print("partly", end="")
        sys.exit("a message")
    elif what == "exit none":
        sys.exit()
    elif what == "raise":
        print("before")
        raise ValueError("broken")
    elif what == "bytes":
        sys.stdout.flush()
        sys.stdout.buffer.write("墙\t\n".encode("utf-8") + bytes(range(32, 127)))
    elif what == "global":
        # A run of its own starts without the search path and environment an earlier run set.
        print(sys.path[0] == os.path.dirname(os.path.realpath(__file__)), "/nonexistent" in sys.path)
        sys.path.insert(0, "/nonexistent")
        os.environ["KVTA_SERVED_LEFT"] = "1"
    elif what == "left":
        print(repr(os.environ.get("KVTA_SERVED_LEFT")), "/nonexistent" in sys.path)
    elif what == "empty":
        pass
    else:
        print("楼梯\t%s\n第二行" % what)
        print("x" * 70000)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
)";

// The helper module beside a script, named the same in every folder.
std::string helperModule(const std::string& name)
{
    return "NAME = '" + name + "'\n_count = [0]\n\n\ndef counter():\n    _count[0] += 1\n    return _count[0]\n";
}

struct PythonRun {
    std::vector<std::string> argv;
    std::string input;
    fs::path folder;
    std::string probe;  // KVTA_SERVED_PROBE, unset when empty
};

void expectSame(const PythonRun& run)
{
    const fs::path before = fs::current_path();
    fs::current_path(run.folder);
    if (run.probe.empty())
        ::unsetenv("KVTA_SERVED_PROBE");
    else
        ::setenv("KVTA_SERVED_PROBE", run.probe.c_str(), 1);
    std::string served, alone;
    const int servedStatus = testsupport::runProgram(run.argv, &served, run.input);
    const int aloneStatus = testsupport::runProgramAlone(run.argv, &alone, run.input);
    ::unsetenv("KVTA_SERVED_PROBE");
    fs::current_path(before);
    std::string shown;
    for (const std::string& a : run.argv)
        shown += "[" + a.substr(0, 80) + "] ";
    EXPECT_EQ(servedStatus, aloneStatus) << shown << "\n" << served.substr(0, 500);
    EXPECT_TRUE(served == alone) << shown << "\nserved:\n" << served.substr(0, 500) << "\nalone:\n" << alone.substr(0, 500);
}

TEST(ServedPython, RandomRunsGiveTheStatusAndOutputOfARunAlone)
{
    testsupport::TempDir dir;
    // Two folders, each with the script and a helper of the same module name.
    std::vector<fs::path> scripts;
    for (const char* name : {"one", "two"}) {
        const fs::path folder = dir.path() / name;
        fs::create_directories(folder);
        testsupport::writeFileBytes(folder / "script.py", kScript);
        testsupport::writeFileBytes(folder / "helper.py", helperModule(name));
        testsupport::writeFileBytes(folder / "note.txt", std::string("note of ") + name + "\n");
        scripts.push_back(folder / "script.py");
    }
    const std::vector<std::string> kinds = {"args",      "stdin",     "folder", "env",   "relative", "helper",
                                            "exit",      "exit text", "exit none", "raise", "bytes",   "global",
                                            "left",      "empty",     "text",   ""};
    const std::vector<std::string> codes = {
        "import sys\nprint(sys.argv)\n",
        "import sys\nsys.exit(int(sys.argv[1]) if len(sys.argv) > 1 else 0)\n",
        "print(undefined_name)\n",
        "import sys\nprint(repr(sys.stdin.read()), end='')\n",
        "import os\nprint(os.path.basename(os.getcwd()), repr(os.environ.get('KVTA_SERVED_PROBE')))\n",
        "",
        "import ezdxf, sys\nprint(type(ezdxf.new('R2010')).__name__, sys.argv[1:])\n",
    };
    const std::vector<std::string> words = {"", "a b", "墙体", "line\nbreak", "-c", "--x=1", "0", "3", "255", "256"};
    std::mt19937 random(20261231);
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    for (int i = 0; i < 150; ++i) {
        SCOPED_TRACE(i);
        PythonRun run;
        run.folder = dir.path() / (pick(2) == 0 ? "one" : "two");
        if (pick(4) == 0)
            run.folder = dir.path();
        if (pick(3) == 0)
            run.probe = words[1 + pick(words.size() - 1)];
        if (pick(3) == 0)
            run.input = pick(2) == 0 ? "" : "input 窗\nsecond\r\nthird";
        if (pick(4) == 0) {
            run.argv = {testsupport::debianPython(), "-c", codes[pick(codes.size())]};
        } else {
            // By its absolute path, or relative to the folder the run starts in.
            const fs::path script = scripts[pick(scripts.size())];
            std::string path = script.string();
            if (pick(3) == 0 && script.parent_path() == run.folder)
                path = "script.py";
            run.argv = {testsupport::debianPython(), path};
            const std::string kind = kinds[pick(kinds.size())];
            if (!kind.empty() || pick(2) == 0)
                run.argv.push_back(kind);
            if (kind == "exit")
                run.argv.push_back(words[6 + pick(4)]);
            else if (kind == "relative")
                run.argv.push_back(pick(4) == 0 ? "missing.txt" : "note.txt");
        }
        for (size_t extra = pick(3); extra > 0; --extra)
            run.argv.push_back(words[pick(words.size())]);
        expectSame(run);
    }
}

TEST(ServedPython, TheDrawingReaderGivesWhatItGivesAlone)
{
    for (const char* name : {"mixed_2000.dxf", "mixed_2007_binary.dxf", "mixed_2007.dxf", "missing.dxf"}) {
        const std::string file = (testsupport::dataDir() / "dxf" / name).string();
        expectSame({{testsupport::debianPython(), zel::drawingtest::drawingCheckScript(), file}, "", fs::current_path(), ""});
    }
}

TEST(ServedPython, RunsAreServedByOneInterpreter)
{
    // The same process id twice: both runs went to the interpreter that stays.
    std::string first, second;
    const std::vector<std::string> argv = {testsupport::debianPython(), "-c", "import os\nprint(os.getpid())\n"};
    ASSERT_EQ(testsupport::runProgram(argv, &first), 0);
    ASSERT_EQ(testsupport::runProgram(argv, &second), 0);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, std::to_string(::getpid()) + "\n");
}

TEST(ServedPython, ARunThatEndsTheInterpreterIsRunAlone)
{
    // os._exit ends the served interpreter without an answer: the run is made again alone, and
    // the next run starts a new server.
    std::string out;
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", "import os\nprint('gone')\nos._exit(7)\n"}, &out),
              7);
    EXPECT_EQ(out, "gone\n");
    EXPECT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", "print('back')"}, &out), 0);
    EXPECT_EQ(out, "back\n");
}

}  // namespace
