#include <benchmark/benchmark.h>

#include <cstdint>

#include "display/progress_text.h"

namespace {

using lundrove::display::ProgressText;

constexpr std::uint32_t kBlock = 1U << 20;

// One step() per byte of a 16 MiB copy: what a byte-at-a-time copy pays.
void BM_ProgressStepPerByte(benchmark::State& state) {
  const std::uint32_t total = 16U * kBlock;
  for (auto _ : state) {
    ProgressText progress;
    progress.setTotal(total);
    bool any = false;
    for (std::uint32_t value = 1; value <= total; ++value) {
      any = progress.step(value) || any;
    }
    benchmark::DoNotOptimize(any);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_ProgressStepPerByte)->Unit(benchmark::kMillisecond);

// One stepTo() per 1 MiB block of a 4 GiB - 1 copy: the cost the copies pay.
void BM_ProgressStepToBlocks(benchmark::State& state) {
  const std::uint32_t total = 0xFFFFFFFFU;
  for (auto _ : state) {
    ProgressText progress;
    progress.setTotal(total);
    bool any = false;
    for (std::uint64_t done = kBlock; done < total; done += kBlock) {
      any = progress.stepTo(static_cast<std::uint32_t>(done)) || any;
    }
    any = progress.stepTo(total) || any;
    benchmark::DoNotOptimize(any);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * total);
}
BENCHMARK(BM_ProgressStepToBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace
