#include "engine/TextTruncation.h"

#include <gtest/gtest.h>

#include <string>

#include "utils/StringUtils.h"

namespace {

TEST(TruncateTextWithEllipsisTest, CutsAtTheLastBlankWithinTheMaximum) {
    struct Case {
        std::wstring text;
        size_t maximum;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"", 0, L""},
        {L"", 5, L""},
        {L"exactly9!", 9, L"exactly9!"},
        {L"short", 9, L"short"},
        {L"abcde fgh ijklm", 9, L"abcde..."},      // blanks after units 5 and 9: cut before the second
        {L"abcdefghijk", 5, L"abcde..."},           // no blank: the first five
        {L"abcd efgh", 5, L"abcd..."},              // the blank is the last kept unit
        {L"abcde fgh", 5, L"abcde..."},             // the blank falls just outside
        {L" leading", 4, L"..."},                   // the only blank is the first unit
        {L"abc", 0, L"..."},
        {L"\U0001F600\U0001F601\U0001F602", 2, L"\U0001F600\U0001F601..."},  // one unit per character
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncateTextWithEllipsis(c.text, c.maximum), c.expected)
            << StringUtils::toUTF8(c.text) << " / " << c.maximum;
        EXPECT_LE(truncateTextWithEllipsis(c.text, c.maximum).size(), c.maximum + 3);
    }
}

}  // namespace
