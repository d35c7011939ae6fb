// The fixed cost of every frame: clearing and presenting the 640x480 back buffer
// (headless: the present copies the picture out, as the SDL backend uploads it).
#include <benchmark/benchmark.h>

#include "kit/headless.h"
#include "kit/kit.h"

namespace {

void BM_ClearAndPresent(benchmark::State& state) {
  kit::headless::Harness harness;
  kit::Start();
  for (auto _ : state) {
    kit::ClearDrawTarget();
    kit::Present();
  }
  kit::Shutdown();
}
BENCHMARK(BM_ClearAndPresent)->Unit(benchmark::kMicrosecond);

}  // namespace
