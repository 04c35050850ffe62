#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What Google Benchmark's JSON says of the machine in its "context", read as the library
// reads it, for tembrel-bench's JSON written without the library (which Windows builds
// lack): the same fields with the same meaning on every platform.

struct CacheFacts {
    std::string type; // "Data", "Instruction" or "Unified"
    int level = 0;
    std::int64_t bytes = 0;
    int sharing = 0; // the logical processors that share it
};

struct LibraryContext {
    std::string hostName;
    int cpus = 0;                   // logical processors, as the library's num_cpus
    std::int64_t mhzPerCpu = 0;     // 0 where the system does not say
    bool cpuScalingEnabled = false; // a frequency governor other than "performance"
    std::vector<CacheFacts> caches;
    std::vector<double> loadAverage; // 1, 5 and 15 minutes; none on Windows
};
LibraryContext ReadLibraryContext();

// The CPU time of the calling thread in microseconds, as the library's cpu_time counts it.
std::int64_t ThreadCpuMicroseconds();
