// What a run found: errors always fail it, warnings only with --strict.
#pragma once

#include <string>
#include <vector>

namespace artgen {

struct Report {
    std::vector<std::string> Errors;
    std::vector<std::string> Warnings;
    std::vector<std::string> Notes;  // per-picture summaries, printed as they are

    void Error(std::string s) { Errors.push_back(std::move(s)); }
    void Warn(std::string s) { Warnings.push_back(std::move(s)); }
    void Note(std::string s) { Notes.push_back(std::move(s)); }
};

}  // namespace artgen
