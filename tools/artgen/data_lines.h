// The small text files of art/ (dither.txt, pixels/*.txt): one record a line,
// fields separated by blanks, "#" to the end of a line a comment.
#pragma once

#include <functional>
#include <sstream>
#include <string_view>

namespace artgen {

// Calls `record` with the line's number (from 1) and its fields, for every
// line that holds anything once its comment is gone.
void ForEachRecord(std::string_view text,
                   const std::function<void(int lineNo, std::istringstream& fields)>& record);

}  // namespace artgen
