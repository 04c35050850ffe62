/*
 * Describes the machine and the build as labelled rows of text, and writes a moment as local time
 * with its UTC offset. ThisMachine collects the facts from the processor, the system and the
 * compiler's macros; MachineRows turns them into rows in a fixed order. On systems other than
 * Windows, the list of CPUs open to the process comes first, since both the usable count and the
 * governor text are made from it. Facts that cannot be read become "unknown", a shorter name, 0 or
 * an empty text, and none of them stops the rest.
 */
#include "machine.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#endif

// The processor's own name for itself: the brand string of x86's cpuid.
static std::string ProcessorModel()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int words[12] = {};
    // The name takes three leaves, 0x80000002 to 0x80000004, so the highest leaf supported is
    // checked first. Each leaf fills four registers of 4 bytes: 48 bytes in all.
    if (static_cast<unsigned int>(__get_cpuid_max(0x80000000, nullptr)) >= 0x80000004u) {
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002 + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        // The extra byte stays zero and ends the string even when the name fills all 48 bytes.
        char brand[sizeof words + 1] = {};
        std::memcpy(brand, words, sizeof words);
        std::string model = brand;
        // Padding spaces are cut from both ends; a name that is blank throughout falls through to
        // "unknown".
        const auto first = model.find_first_not_of(' ');
        const auto last = model.find_last_not_of(' ');
        if (first != std::string::npos)
            return model.substr(first, last - first + 1);
    }
#endif
    return "unknown";
}

#if defined(_WIN32)
// The version Windows really runs: GetVersionEx answers with the version the program's
// manifest names, ntdll's RtlGetVersion does not.
static std::string SystemName()
{
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW version{};
    // RtlGetVersion takes the structure's size as input, so it is set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto getVersion = ntdll ? reinterpret_cast<RtlGetVersionFunction>(
                                  reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                            : nullptr;
    if (!getVersion || getVersion(&version) != 0)
        return "Windows";
    return "Windows " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + "."
           + std::to_string(version.dwBuildNumber);
}
#else
// The distribution's name (os-release), then the kernel's name and release.
static std::string SystemName()
{
    std::string distribution;
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);)
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            distribution = line.substr(std::strlen("PRETTY_NAME="));
            // The quotes go only as a pair, and the length test keeps a lone quote from counting
            // as both ends. The loop runs on, so the last PRETTY_NAME line in the file wins.
            if (distribution.size() >= 2 && distribution.front() == '"' && distribution.back() == '"')
                distribution = distribution.substr(1, distribution.size() - 2);
        }
    utsname kernel{};
    const std::string kernelName = uname(&kernel) == 0 ? std::string(kernel.sysname) + " " + kernel.release : "";
    if (distribution.empty())
        return kernelName.empty() ? "unknown" : kernelName;
    return kernelName.empty() ? distribution : distribution + ", " + kernelName;
}
#endif

// Clang is tested first because it defines __GNUC__ as well. TEMBREL_BUILD_TYPE has to be a string
// literal, since it is joined to the ", " before it at compile time.
static std::string CompilerName()
{
#if defined(__clang__)
    const std::string compiler = "Clang " __clang_version__;
#elif defined(__GNUC__)
    const std::string compiler = "GCC " __VERSION__;
#else
    const std::string compiler = "unknown compiler";
#endif
    return compiler + ", " TEMBREL_BUILD_TYPE;
}

#if defined(_WIN32)
// The machine's count is of every processor group's; a process's affinity is within its
// one group.
static unsigned LogicalProcessors()
{
    return GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
}

static unsigned UsableProcessors()
{
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    // A failed call gives 0, which no running process could truly have, so it reads as "not
    // known".
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
        return 0;
    return static_cast<unsigned>(__builtin_popcountll(process));
}
#else
static unsigned LogicalProcessors()
{
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 0;
}

// The CPUs of this process's affinity (taskset, a cgroup's cpuset), in a set as large as
// the kernel's.
static std::vector<unsigned> UsableCpus()
{
    std::vector<unsigned> cpus;
    // The kernel answers EINVAL when the set is smaller than its own, so the size doubles until it
    // fits. Any other failure ends the loop with an empty list.
    for (int count = CPU_SETSIZE;; count *= 2) {
        cpu_set_t* set = CPU_ALLOC(count);
        const std::size_t size = CPU_ALLOC_SIZE(count);
        const bool told = sched_getaffinity(0, size, set) == 0;
        // errno is read here, before CPU_FREE or another call can change it.
        const bool tooSmall = !told && errno == EINVAL;
        if (told)
            for (int cpu = 0; cpu < count; ++cpu)
                if (CPU_ISSET_S(cpu, size, set))
                    cpus.push_back(static_cast<unsigned>(cpu));
        CPU_FREE(set);
        if (!tooSmall)
            return cpus;
    }
}
#endif

// "CPU 4", "CPUs 0-3, 8".
static std::string CpuList(const std::vector<unsigned>& cpus)
{
    // Joins runs of consecutive numbers, so `cpus` must be in ascending order. For 0, 1, 2, 3, 8
    // the first run ends at index 3 and gives "0-3"; the next starts at index 4 and gives "8".
    std::string list;
    for (std::size_t first = 0; first < cpus.size();) {
        std::size_t last = first;
        while (last + 1 < cpus.size() && cpus[last + 1] == cpus[last] + 1)
            ++last;
        if (!list.empty())
            list += ", ";
        list += std::to_string(cpus[first]);
        if (last > first)
            list += '-' + std::to_string(cpus[last]);
        first = last + 1;
    }
    return (cpus.size() == 1 ? "CPU " : "CPUs ") + list;
}

std::string FrequencyGovernors(const std::string& cpuFolder, const std::vector<unsigned>& cpus)
{
    // The map is sorted, so governors are named in alphabetical order whichever CPU comes first. A
    // CPU that tells no governor is in none of its lists.
    std::map<std::string, std::vector<unsigned>> cpusByGovernor;
    for (const unsigned cpu : cpus) {
        std::ifstream file(cpuFolder + "/cpu" + std::to_string(cpu) + "/cpufreq/scaling_governor");
        std::string governor;
        if (std::getline(file, governor) && !governor.empty())
            cpusByGovernor[governor].push_back(cpu);
    }
    if (cpusByGovernor.empty())
        return "";
    // Google Benchmark's rule: a processor that tells another governor than performance.
    const bool onlyPerformance = cpusByGovernor.size() == 1 && cpusByGovernor.count("performance");
    std::string text;
    // The bare name is used only when every CPU asked told the same governor. If CPUs 0 to 2 tell
    // "performance" and CPU 3 tells nothing, the text is "performance on CPUs 0-2", with no
    // warning after it.
    if (cpusByGovernor.size() == 1 && cpusByGovernor.begin()->second.size() == cpus.size())
        text = cpusByGovernor.begin()->first;
    else
        for (const auto& [governor, governorCpus] : cpusByGovernor)
            text += (text.empty() ? "" : ", ") + governor + " on " + CpuList(governorCpus);
    if (onlyPerformance)
        return text;
    return text + "; not performance, so the processors may change their speed during a run, and its figures "
                  "with it";
}

MachineFacts ThisMachine()
{
#if defined(_WIN32)
    // The empty governor text makes MachineRows leave that row out.
    return {ProcessorModel(), LogicalProcessors(), UsableProcessors(), "", SystemName(), CompilerName()};
#else
    // Read once for both the count and the governors, so the two speak of the same CPUs. The
    // values below are matched to the fields of MachineFacts by position.
    const std::vector<unsigned> cpus = UsableCpus();
    return {ProcessorModel(),
            LogicalProcessors(),
            static_cast<unsigned>(cpus.size()),
            FrequencyGovernors("/sys/devices/system/cpu", cpus),
            SystemName(),
            CompilerName()};
#endif
}

std::vector<MachineRow> MachineRows()
{
    const MachineFacts machine = ThisMachine();
    std::vector<MachineRow> rows = {{"Processor", machine.processor},
                                    {"Logical processors", std::to_string(machine.logicalProcessors), true},
                                    {"Processors this program may use", std::to_string(machine.usableProcessors), true}};
    if (!machine.governors.empty())
        rows.push_back({"Frequency governor", machine.governors});
    rows.push_back({"System", machine.system});
    rows.push_back({"Compiler", machine.compiler});
    return rows;
}

std::string LocalTimeText(std::time_t moment)
{
    std::tm local{};
    std::tm utc{};
#if defined(_WIN32)
    localtime_s(&local, &moment);
    gmtime_s(&utc, &moment);
#else
    localtime_r(&moment, &local);
    gmtime_r(&moment, &utc);
#endif
    // The two readings of one moment lie at most a day apart, across a year's end too.
    const int days = local.tm_year != utc.tm_year ? local.tm_year - utc.tm_year : local.tm_yday - utc.tm_yday;
    // At 01:30 on 1 January, with UTC at 20:00 on 31 December, the years differ by 1, so `days` is
    // 1: 1440 - 1140 + 30 = 330 minutes, written "+05:30".
    const int offsetMinutes = days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
    // The sign is taken off before dividing, as both the quotient and the remainder of a negative
    // offset would carry it: -210 is written "-03:30".
    const int minutesApart = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[40] = "";
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    // Written over the null that ends strftime's text. With a four-digit year that text has 19
    // characters and the offset adds 6, well within the buffer.
    std::snprintf(text + length, sizeof text - length, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+',
                  minutesApart / 60, minutesApart % 60);
    return text;
}

const char* ProgramVersion()
{
    // The pointer is handed out as it is, so the macro must stand for text that outlives the call,
    // as a string literal does.
    return TEMBREL_VERSION;
}
