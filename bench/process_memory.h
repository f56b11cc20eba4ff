#pragma once
// A field of this process's memory figures, in kB ("VmRSS:" now, "VmHWM:" the peak), as Linux
// gives them in /proc/self/status; 0 where it does not. For the benches' memory counters.
#include <fstream>
#include <string>

inline long ProcessStatusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return 0;
}
