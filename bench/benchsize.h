#pragma once

#include <benchmark/benchmark.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// The data size of a benchmark: the whole number in the environment variable when
// it is set, the size compiled into the benchmark otherwise. bench/README.md lists
// the variables and what each sizes. A value that is not a positive whole number
// ends the run with a message, so that no one reads figures of a size they did not
// ask for.
inline int BenchSize(const char *variable, int compiled)
{
    const char *text = std::getenv(variable);
    if (text == nullptr || *text == '\0')
        return compiled;
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || errno != 0 || value <= 0 || value > INT_MAX || *text < '0' || *text > '9') {
        std::fprintf(stderr, "%s=%s: the size must be a positive whole number\n", variable, text);
        std::exit(2);
    }
    return static_cast<int>(value);
}

// The size a benchmark ran at, as a counter of that name ("items", "sale_lines").
inline void ShowSize(benchmark::State &state, const std::string &name, double size)
{
    state.counters[name] = benchmark::Counter(size);
}

// The variables: the items of a catalogue, an item file or an item list, the sales
// lines a database or a file holds, the stored documents, the rows of a table or a
// report, the lines of one document, receipt or device job, the records written to
// or read from a device.
inline constexpr const char *BenchItems = "HESTOVA_BENCH_ITEMS";
inline constexpr const char *BenchSaleLines = "HESTOVA_BENCH_SALE_LINES";
inline constexpr const char *BenchDocuments = "HESTOVA_BENCH_DOCUMENTS";
inline constexpr const char *BenchRows = "HESTOVA_BENCH_ROWS";
inline constexpr const char *BenchDocumentLines = "HESTOVA_BENCH_DOCUMENT_LINES";
inline constexpr const char *BenchDeviceRecords = "HESTOVA_BENCH_DEVICE_RECORDS";
// The branches a head office imports in one night.
inline constexpr const char *BenchBranches = "HESTOVA_BENCH_BRANCHES";
