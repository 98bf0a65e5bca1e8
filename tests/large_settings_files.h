#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tokivu::test {

// Settings files of the largest size the clock reads, each of one shape that
// could make reading or saving it slow or costly, and a default file beside
// them. Each leaves room for a save to add the clock's keys.
struct SettingsFileShape {
    const char* Name;
    std::string Text;
};

inline std::vector<SettingsFileShape> LargeSettingsFiles(std::size_t limit) {
    const std::size_t size = limit - 256;  // room for the keys a save adds
    auto fill = [size](std::string text, const auto& nextLine) {
        for (std::size_t n = 0;; ++n) {
            const std::string line = nextLine(n);
            if (text.size() + line.size() > size) break;
            text += line;
        }
        return text;
    };
    return {
        {"default file", "[Tokivu]\nsound=1\ncolor=-1\nanaMode=1\ndigMode=1\nx_=5\ny_=7\n"},
        {"empty lines", fill("[Tokivu]\n", [](std::size_t) { return std::string("\n"); })},
        {"empty CR LF lines", fill("[Tokivu]\r\n", [](std::size_t) { return std::string("\r\n"); })},
        {"one long line", "[Tokivu]\n;" + std::string(size - 11, 'x') + "\n"},
        {"one long value", "[Tokivu]\nx_=" + std::string(size - 13, '7') + "\n"},
        {"many sections", fill("", [](std::size_t n) { return "[s" + std::to_string(n) + "]\n"; })},
        {"many keys",
         fill("[Tokivu]\n",
              [](std::size_t n) { return "k" + std::to_string(n) + "=" + std::to_string(n) + "\n"; })},
        {"many bare headers", fill("", [](std::size_t) { return std::string("[]\n"); })},
    };
}

}  // namespace tokivu::test
