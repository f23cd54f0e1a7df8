// The partner exchange benchmarks: each area's file adds its own.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
