/*
 * Reads what the operating system tells of the machine (host name, processor count and clock rate,
 * caches, load) and gathers it into one record, and reads the calling thread's CPU time. Two
 * implementations share the function names and one is compiled: Windows asks system calls and the
 * registry, other systems mostly read one-line files under /sys. A source that is absent leaves
 * its fact empty, 0 or false, and the record is still returned. A thread clock that cannot be read
 * ends the program instead.
 */
#include "librarycontext.h"

#include <algorithm>
#include <thread>

#include "failure.h"

#if defined(_WIN32)
#include <windows.h>

static std::string HostName()
{
    char name[MAX_COMPUTERNAME_LENGTH + 1] = "";
    DWORD size = sizeof name;
    return GetComputerNameA(name, &size) ? name : "";
}

// The registry's "~MHz" of the first processor, as the library reads it on Windows.
static std::int64_t MhzPerCpu()
{
    DWORD mhz = 0;
    // The size goes in as the room in `mhz` and comes out as the bytes written. RRF_RT_REG_DWORD
    // refuses a value of another type, so `mhz` is used only when it holds a number.
    DWORD size = sizeof mhz;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", "~MHz",
                     RRF_RT_REG_DWORD, nullptr, &mhz, &size)
        != ERROR_SUCCESS)
        return 0;
    return mhz;
}

// The first processor's caches, as on Linux: each core lists its own.
static std::vector<CacheFacts> Caches()
{
    DWORD bytes = 0;
    // Called without a buffer, this fails on purpose and leaves in `bytes` the size that the whole
    // list needs.
    GetLogicalProcessorInformation(nullptr, &bytes);
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (entries.empty() || !GetLogicalProcessorInformation(entries.data(), &bytes))
        return {};
    std::vector<CacheFacts> caches;
    for (const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry : entries) {
        // Bit 0 of the mask is the first processor; without this test the caches of the other
        // cores would be listed too.
        if (entry.Relationship != RelationCache || !(entry.ProcessorMask & 1))
            continue;
        const CACHE_DESCRIPTOR& cache = entry.Cache;
        const char* type = cache.Type == CacheData ? "Data" : cache.Type == CacheInstruction ? "Instruction"
                                                            : cache.Type == CacheUnified     ? "Unified"
                                                                                             : nullptr;
        if (!type)
            continue;
        int sharing = 0;
        // Each step clears the lowest bit set, so it runs once for each processor: 0101 becomes
        // 0100, then 0, which makes 2.
        for (ULONG_PTR mask = entry.ProcessorMask; mask; mask &= mask - 1)
            ++sharing;
        caches.push_back({type, cache.Level, static_cast<std::int64_t>(cache.Size), sharing});
    }
    return caches;
}

LibraryContext ReadLibraryContext()
{
    return {HostName(), static_cast<int>(std::thread::hardware_concurrency()), MhzPerCpu(), false, Caches(), {}};
}

std::int64_t ThreadCpuMicroseconds()
{
    FILETIME creation, exit, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user))
        ReportFailure("the thread's CPU time cannot be read");
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<std::int64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return (ticks(kernel) + ticks(user)) / 10; // in units of 100 ns
}

#else
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <fstream>

// A file that is missing or cannot be read gives an empty string, which the callers take as "not
// told".
static std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

static std::string HostName()
{
    // One byte less than the buffer is offered, so the last stays zero and ends even a name that
    // was cut short.
    char name[256] = "";
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

// The time stamp counter's frequency where the kernel gives it, else the first
// processor's "cpu MHz" in /proc/cpuinfo, as the library reads them.
static std::int64_t MhzPerCpu()
{
    // Adding 500 rounds to the nearest MHz: 2899886 kHz gives 2900.
    if (const std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/tsc_freq_khz"); !khz.empty())
        return (std::stoll(khz) + 500) / 1000;
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("cpu MHz", 0) == 0)
            if (const auto colon = line.find(':'); colon != std::string::npos)
                return static_cast<std::int64_t>(std::stod(line.substr(colon + 1)) + 0.5);
    return 0;
}

// As the library judges it: some processor's governor is not "performance".
static bool CpuScalingEnabled(int cpus)
{
    for (int cpu = 0; cpu < cpus; ++cpu) {
        const std::string governor =
            FirstLine("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor");
        // A processor without a governor file counts as not scaled.
        if (!governor.empty() && governor != "performance")
            return true;
    }
    return false;
}

// The bits set in a processor mask as sysfs writes it: hexadecimal words, commas between.
static int ProcessorsInMask(const std::string& mask)
{
    int count = 0;
    // Each digit is converted alone, so a mask of any length fits: "00000000,00000003" gives 2, an
    // empty one 0.
    for (char digit : mask)
        if (digit != ',')
            count += __builtin_popcount(static_cast<unsigned>(std::stoi(std::string(1, digit), nullptr, 16)));
    return count;
}

// The first processor's caches, as sysfs lists them; "48K" is 48 KiB.
static std::vector<CacheFacts> Caches()
{
    std::vector<CacheFacts> caches;
    for (int index = 0;; ++index) {
        const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        const std::string type = FirstLine(folder + "type");
        if (type.empty())
            return caches;
        const std::string size = FirstLine(folder + "size");
        const std::string level = FirstLine(folder + "level");
        // stoll stops at the unit letter: "48K" gives 48, which the next step makes 49152.
        std::int64_t bytes = size.empty() ? 0 : std::stoll(size);
        if (!size.empty() && (size.back() == 'K' || size.back() == 'M'))
            bytes *= size.back() == 'K' ? 1024 : 1024 * 1024;
        caches.push_back({type, level.empty() ? 0 : std::stoi(level), bytes,
                          ProcessorsInMask(FirstLine(folder + "shared_cpu_map"))});
    }
}

LibraryContext ReadLibraryContext()
{
    const int cpus = static_cast<int>(std::thread::hardware_concurrency());
    std::vector<double> load(3);
    // getloadavg returns how many averages it filled in, or -1. Raised to 0, a failure leaves the
    // list empty; as a size, -1 would be enormous.
    load.resize(std::max(getloadavg(load.data(), 3), 0));
    return {HostName(), cpus, MhzPerCpu(), CpuScalingEnabled(cpus), Caches(), load};
}

std::int64_t ThreadCpuMicroseconds()
{
    timespec now;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now) != 0)
        ReportFailure("the thread's CPU time cannot be read");
    return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
#endif
