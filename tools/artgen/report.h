// What a run found: errors always fail it, warnings only with --strict.
#pragma once

#include <string>
#include <vector>

namespace artgen {

struct Report {
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> notes;  // per-picture summaries, printed as they are

    void error(std::string s) { errors.push_back(std::move(s)); }
    void warn(std::string s) { warnings.push_back(std::move(s)); }
    void note(std::string s) { notes.push_back(std::move(s)); }
};

}  // namespace artgen
