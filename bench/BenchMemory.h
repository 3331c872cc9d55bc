// The benchmarks' memory figure: the process's peak working set.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstring>

// In megabytes; -1 when the system does not say.
inline double PeakWorkingSetMegabytes()
{
    PROCESS_MEMORY_COUNTERS counters;
    std::memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1.0;
    return static_cast<double>(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
}
