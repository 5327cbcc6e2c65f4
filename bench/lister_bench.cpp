// The directory lister on directories of 300 to 30000 entries, as KORMA
// uses it to find a station's horizontal channels: a pattern that matches
// one entry. Its cost grows with the directory, so a run that searches the
// horizontals of every station grows with stations x directory size.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_util.h"
#include "libQLN.h"
#include "test_temp_dir.h"

namespace {

void BM_list_dir_one_match(benchmark::State &state)
{
    const int entries = static_cast<int>(state.range(0));
    TempDir dir;
    ScopedEnv list_tmp{"TMP", dir.path().c_str()};
    const std::string data = dir.file("data");
    mkdir(data.c_str(), 0700);
    for (int i = 0; i < entries; i++) {
        char name[64];
        snprintf(name, sizeof name, "/2011.166.09.31.XQ.S%05d.00.LH%c.SAC", i / 3, "ZEN"[i % 3]);
        write_file(data + name, "");
    }
    static char names[500][QLN_PATH];
    QuietStdout quiet;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            list_dir_unix3(500, data.c_str(), "2011.166.*.XQ.S00042.00.LHN.*", names));
    state.SetComplexityN(entries);
    state.SetItemsProcessed(state.iterations() * entries);
}

} // namespace

BENCHMARK(BM_list_dir_one_match)->Arg(300)->Arg(3000)->Arg(30000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
