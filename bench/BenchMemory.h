// The benchmarks' memory figures: the process's working set and its peak.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstring>

// In megabytes; -1 when the system does not say.
inline double WorkingSetMegabytes(bool peak)
{
    PROCESS_MEMORY_COUNTERS counters;
    std::memset(&counters, 0, sizeof counters);
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1.0;
    return static_cast<double>(peak ? counters.PeakWorkingSetSize : counters.WorkingSetSize) / (1024.0 * 1024.0);
}

inline double PeakWorkingSetMegabytes()
{
    return WorkingSetMegabytes(true);
}
