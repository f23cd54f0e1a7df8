#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// What a path costs the whole process while it runs: the CPU time of every thread
// (the embedded database engine works on the caller's thread and on threads of its
// own) and the resident memory. The kernel's high-water mark of the resident
// memory is reset when the path starts (/proc/self/clear_refs), so each path shows
// its own peak, and the rise of that peak over the memory the path started with is
// what the path itself held: a rise that grows with the data is a path that keeps
// the data.
class TPathMeter final
{
public:
    void Start()
    {
        if (std::FILE *clear = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", clear);
            std::fclose(clear);
        }
        m_startMb = StatusMb("VmRSS:");
        m_startCpu = ProcessCpuSeconds();
    }

    void Stop()
    {
        m_cpuSeconds += ProcessCpuSeconds() - m_startCpu;
        const double peak = std::max(StatusMb("VmHWM:"), StatusMb("VmRSS:"));
        m_peakMb = std::max(m_peakMb, peak);
        m_riseMb = std::max(m_riseMb, peak - m_startMb);
        ++m_runs;
    }

    double CpuSeconds() const { return m_cpuSeconds; }

    // Counters "<prefix>cpu_s" (CPU seconds a run), "<prefix>peak_mb" and
    // "<prefix>rise_mb" (the highest of the runs).
    void Report(benchmark::State &state, const std::string &prefix, bool withPeak = true) const
    {
        if (m_runs == 0)
            return;
        state.counters[prefix + "cpu_s"] = benchmark::Counter(m_cpuSeconds / m_runs);
        if (withPeak)
            state.counters[prefix + "peak_mb"] = benchmark::Counter(m_peakMb);
        state.counters[prefix + "rise_mb"] = benchmark::Counter(m_riseMb);
    }

    // "cpu_ratio": the CPU time of one path over the other's, the way round the
    // bench's "ratio" takes the times. On a machine shared with other work it moves
    // less than the ratio of the times, which also holds the time each path waited
    // for a core.
    static void ReportCpuRatio(benchmark::State &state, const TPathMeter &over, const TPathMeter &under)
    {
        if (under.m_cpuSeconds > 0)
            state.counters["cpu_ratio"] = benchmark::Counter(over.m_cpuSeconds / under.m_cpuSeconds);
    }

private:
    static double ProcessCpuSeconds()
    {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    // A "kB" line of /proc/self/status in megabytes.
    static double StatusMb(const char *key)
    {
        std::FILE *status = std::fopen("/proc/self/status", "r");
        if (status == nullptr)
            return 0.0;
        char line[256];
        double kb = 0.0;
        const std::size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, status) != nullptr) {
            if (std::strncmp(line, key, length) == 0) {
                std::sscanf(line + length, "%lf", &kb);
                break;
            }
        }
        std::fclose(status);
        return kb / 1024.0;
    }

    double m_startMb = 0.0;
    double m_startCpu = 0.0;
    double m_cpuSeconds = 0.0;
    double m_peakMb = 0.0;
    double m_riseMb = 0.0;
    int m_runs = 0;
};
