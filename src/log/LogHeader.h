#pragma once

// The block written before the first line after a rotation: a first line, "key" + "value" lines in
// ascending key order, and a last line. A plain record; the target that holds it guards it.

#include <map>
#include <string>
#include <vector>

namespace orra {

struct LogHeader {
    std::wstring firstLine;
    std::map<std::wstring, std::wstring> entries;
    std::wstring lastLine;
    bool merge = false;  // merge into the target's default header instead of replacing it
};

// Asterisk lines around the product's version (when it can be read) and the system's facts; an empty
// fact leaves its line out.
[[nodiscard]] LogHeader makeDefaultLogHeader();

// A non-empty first or last line replaces the target's; each entry is set into its map.
void mergeLogHeader(LogHeader& into, const LogHeader& given);

// The lines in the order they are written; empty first and last lines are left out.
[[nodiscard]] std::vector<std::wstring> logHeaderLines(const LogHeader& header);

}  // namespace orra
