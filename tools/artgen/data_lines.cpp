/*
 * Splits text into lines, drops everything from the first '#', skips lines left blank, and passes
 * each remaining line's fields and its 1-based number to the callback.
 */
#include "data_lines.h"

#include <string>

namespace artgen {

void ForEachRecord(std::string_view text,
                   const std::function<void(int lineNo, std::istringstream& fields)>& record) {
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::istringstream fields(line);
        record(lineNo, fields);
    }
}

}  // namespace artgen
