#pragma once

// What the log tests share: a private temporary folder as the user's temp folder, a fixed time zone,
// and readers that split a UTF-16LE log into its lines.

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/FileBytes.h"
#include "support/ScratchFolder.h"
#include "support/TestFiles.h"
#include "utils/StringUtils.h"

namespace log_testing {

// A time zone for the life of the object.
class ScopedTimeZone {
  public:
    explicit ScopedTimeZone(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedTimeZone() {
        zone_.reset();
        tzset();
    }

  private:
    std::optional<testing_support::ScopedEnvironment> zone_;
};

// Makes a fresh folder the user's temporary folder ($TMPDIR) and UTC the time zone for one test.
class LogFolderFixture : public ::testing::Test {
  protected:
    [[nodiscard]] std::wstring folder() const { return testing_support::widePath(temp_.path()); }
    [[nodiscard]] std::string file(const std::string& name) const { return temp_.file(name); }

    testing_support::ScratchFolder temp_;
    testing_support::ScopedEnvironment tmpdir_{"TMPDIR", temp_.path().c_str()};
    ScopedTimeZone timeZone_{"UTC"};
};

// The lines of a UTF-16LE log after its byte-order mark (which must be there), without their CR LF.
inline std::vector<std::wstring> logLines(const std::string& bytes) {
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << "the log starts with its byte-order mark";
    const std::wstring text = StringUtils::fromUTF16LE(bytes.size() >= 2 ? bytes.substr(2) : std::string());
    std::vector<std::wstring> lines;
    size_t start = 0;
    for (size_t end; (end = text.find(L"\r\n", start)) != std::wstring::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the log ends with a whole line";
    return lines;
}

// The message: the text after the ninth separator.
inline std::wstring messageOf(const std::wstring& line) {
    size_t position = 0;
    for (int i = 0; i < 9; ++i) {
        position = line.find(L" | ", position);
        if (position == std::wstring::npos) return {};
        position += 3;
    }
    return line.substr(position);
}

// The level name between the brackets.
inline std::wstring levelOf(const std::wstring& line) {
    const size_t open = line.find(L'[');
    const size_t close = line.find(L']', open);
    return open == std::wstring::npos || close == std::wstring::npos
               ? std::wstring()
               : line.substr(open + 1, close - open - 1);
}

}  // namespace log_testing
