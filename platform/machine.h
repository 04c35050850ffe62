#pragma once

#include <ctime>
#include <string>
#include <vector>

// The machine and the build that results come from, as the copied results and
// tembrel-bench name them.
struct MachineFacts {
    std::string processor;          // its model, as the processor names itself
    unsigned logicalProcessors = 0; // all the machine's logical processors that are online
    unsigned usableProcessors = 0;  // those of them this process may run on (its affinity)
    std::string governors;          // Linux: their cpufreq governors (FrequencyGovernors); else empty
    std::string system;             // the operating system and its kernel
    std::string compiler;           // the compiler and the build type
};
MachineFacts ThisMachine();

// The same as the results give them, a labelled row each, in this order: Processor, Logical
// processors, Processors this program may use, Frequency governor (only where the system
// tells it), System, Compiler.
struct MachineRow {
    const char* label;
    std::string value;
    bool count = false; // a count (the processors), which JSON writes as a number; else a name
};
std::vector<MachineRow> MachineRows();

// The cpufreq governors of these CPUs, read from cpuFolder/cpuN/cpufreq/scaling_governor
// (cpuFolder is /sys/devices/system/cpu): one name where every one of them tells the same,
// else each name with the CPUs that told it ("performance on CPUs 0-3, powersave on CPU 4");
// empty where none tells one. Anything but performance alone is followed by a warning, as
// Google Benchmark warns: such a governor changes the processors' speed during a run.
std::string FrequencyGovernors(const std::string& cpuFolder, const std::vector<unsigned>& cpus);

// A moment as the results write it: local time in ISO 8601 with its offset from UTC,
// "2027-01-04T09:14:32+01:00". The copy's Copied and tembrel-bench's Started rows.
std::string LocalTimeText(std::time_t moment);

// The unit of the results' microsecond figures wherever they name it: "us", as Google
// Benchmark and its compare.py write it, and plain ASCII, which a Windows console or a CSV
// file opened in the ANSI code page shows as written.
inline constexpr char MicrosecondsUnit[] = "us";

// The program's version, as the build was given it.
const char* ProgramVersion();
