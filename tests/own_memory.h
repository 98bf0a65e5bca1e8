#pragma once
#include <fstream>
#include <string>

namespace tokivu::test {

// What the process holds of its own (anonymous resident memory), in kB; -1 if unknown.
inline long OwnMemoryKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stol(line.substr(8));
    return -1;
}

}  // namespace tokivu::test
