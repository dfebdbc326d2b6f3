// Timing rounds of a python3 script run beside a benchmark (ezdxf against our DXF code): the
// script times its own work and writes the figures to a file, so python's start-up is left out.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace benchsupport {

// Runs `command` once a round; `readRound` takes the round's figures from `output` and returns
// the seconds the round is timed at (the benchmark uses manual time).
template <class ReadRound>
void runEzdxfRounds(benchmark::State& state, const std::string& command, const std::string& output,
                    ReadRound readRound)
{
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("ezdxf could not run");
            break;
        }
        std::ifstream in(output);
        state.SetIterationTime(readRound(in));
    }
}

}  // namespace benchsupport
