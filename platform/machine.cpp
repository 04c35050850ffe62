#include "machine.h"

#include <cstring>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/utsname.h>

#include <fstream>
#endif

// The processor's own name for itself: the brand string of x86's cpuid.
static std::string ProcessorModel()
{
#if defined(__x86_64__) || defined(__i386__)
    unsigned int words[12] = {};
    if (static_cast<unsigned int>(__get_cpuid_max(0x80000000, nullptr)) >= 0x80000004u) {
        for (unsigned int leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002 + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        char brand[sizeof words + 1] = {};
        std::memcpy(brand, words, sizeof words);
        std::string model = brand;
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

MachineFacts ThisMachine()
{
    return {ProcessorModel(), std::thread::hardware_concurrency(), SystemName(), CompilerName()};
}

std::vector<MachineRow> MachineRows()
{
    const MachineFacts machine = ThisMachine();
    return {{"Processor", machine.processor},
            {"Cores", std::to_string(machine.cores), true},
            {"System", machine.system},
            {"Compiler", machine.compiler}};
}

const char* ProgramVersion()
{
    return TEMBREL_VERSION;
}
