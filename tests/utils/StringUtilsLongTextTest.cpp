#include <gtest/gtest.h>

#include <string>

#include "utils/StringUtils.h"

namespace {

// The conversions take runs of ASCII a block at a time, and short blocks at a time around other
// characters and at a text's end: a character outside ASCII must come out the same
// wherever it falls, at a block's start, end or across its edge, and in texts of any length.
TEST(StringUtilsLongTextTest, ConversionsAgreeWhereverANonAsciiCharacterFalls) {
    struct Case {
        std::wstring wide;
        std::string utf8;
    };
    const Case toUtf8[] = {
        {L"\u00e9", "\xC3\xA9"},
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring(1, wchar_t(0xDC00)), "\xEF\xBF\xBD"},
        {std::wstring(1, wchar_t(-1)), "\xEF\xBF\xBD"},
    };
    const Case fromUtf8[] = {
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {L"\uFFFD", "\xE2\x82"},  // truncated: the ASCII after it survives
        {L"\uFFFD", "\xFF"},
        {L"\uFFFD", "\x80"},              // a continuation byte alone
        {L"\uFFFD\uFFFD", "\xC0\x80"},    // overlong: each byte replaced
        {L"\u00e9\uFFFD", "\xC3\xA9\xF0\x9F"},  // a character, then a sequence cut short
    };
    for (size_t length = 0; length <= 70; ++length) {
        for (size_t position = 0; position <= length; ++position) {
            const std::wstring before(position, L'a');
            const std::wstring after(length - position, L'z');
            const std::string beforeUtf8(position, 'a');
            const std::string afterUtf8(length - position, 'z');
            for (const Case& c : toUtf8) {
                ASSERT_EQ(StringUtils::toUTF8(before + c.wide + after), beforeUtf8 + c.utf8 + afterUtf8)
                    << length << " " << position;
            }
            for (const Case& c : fromUtf8) {
                ASSERT_EQ(StringUtils::fromUTF8(beforeUtf8 + c.utf8 + afterUtf8), before + c.wide + after)
                    << length << " " << position;
            }
            ASSERT_EQ(StringUtils::fromUTF8(beforeUtf8 + afterUtf8), before + after);
        }
    }
}

}  // namespace
