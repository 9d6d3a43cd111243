/*
 * Checks the text helpers group by group: conversion between wide text, UTF-8 and UTF-16LE, number
 * texts, splitting and trimming, GUIDs, Base64 and gzip. Several tests run a table of inputs and
 * expected results through one function, and out values are reused or filled beforehand to show
 * that a call replaces them. Broken input is part of what is fixed here: a bad encoding turns into
 * U+FFFD and the conversion still succeeds, while bad gzip data fails.
 */
#include "utils/StringUtils.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/GzipCompress.h"
#include "support/LogCapture.h"

namespace {

using testing_support::gzipCompress;

TEST(StringUtilsTest, Utf8RoundTripsEveryPlane) {
    // The characters take one, two, three and four bytes in UTF-8, and the z at the end shows that
    // reading goes on correctly after the longest one.
    const std::wstring text = L"a\u00e9\u4e2d\U0001F600z";
    const std::string utf8 = StringUtils::toUTF8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z");
    EXPECT_EQ(StringUtils::fromUTF8(utf8), text);
}

TEST(StringUtilsTest, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string input;
        std::wstring expected;
    };
    // A sequence cut short costs one U+FFFD for all its bytes, so E4 B8 before z gives one. Bytes
    // that form no legal sequence cost one each, so ED A0 80 gives three. The first literal is
    // split because a hex escape would take the b as another digit.
    const Case cases[] = {
        {"a\xFF" "b", L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},                    // truncated sequence
        {"\xE4\xB8z", L"\uFFFDz"},              // truncated, the next character survives
        {"\xC0\x80", L"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate
        {"x\0y", L"x"},                          // ends at the first NUL
    };
    for (const auto& c : cases) {
        std::wstring out;
        ASSERT_TRUE(StringUtils::convertUTF8ToNative(c.input, out));
        EXPECT_EQ(out, c.expected) << c.input;
    }
    std::string utf8;
    // A lone surrogate has no UTF-8 form, so it comes out as EF BF BD, the encoding of U+FFFD.
    ASSERT_TRUE(StringUtils::convertNativeToUTF8(std::wstring(1, wchar_t(0xD800)), utf8));
    EXPECT_EQ(utf8, "\xEF\xBF\xBD");
}

TEST(StringUtilsTest, NumberTexts) {
    struct Case {
        std::wstring text;
        int64_t value;
    };
    // Parsing skips leading blanks, takes a sign or a 0x prefix, and stops at the first character
    // that fits no digit: 12ab gives 12, while x12 has no leading digit and gives 0. A value too
    // large is held at the limit of int64_t.
    const Case cases[] = {
        {L"", 0},      {L"0x1A", 26}, {L"0X1a", 26}, {L"123", 123},  {L" 42", 42},
        {L"12ab", 12}, {L"x12", 0},   {L"-7", -7},   {L"+9", 9},     {L"99999999999999999999", INT64_MAX},
        {L"0xzz", 0},  {L"-9223372036854775808", INT64_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(StringUtils::convertStringToInt64(c.text), c.value) << c.text;

    // One string serves all these calls, so a conversion that appended would show up: after 0xff
    // the next result must be 0x0 alone.
    std::wstring text;
    EXPECT_TRUE(StringUtils::convertToHexString(255, text));
    EXPECT_EQ(text, L"0xff");
    EXPECT_TRUE(StringUtils::convertToHexString(0, text));
    EXPECT_EQ(text, L"0x0");
    EXPECT_TRUE(StringUtils::convertIntToString(-5, text));
    EXPECT_EQ(text, L"-5");
    EXPECT_TRUE(StringUtils::convertInt64ToString(-(int64_t(1) << 40), text));
    EXPECT_EQ(text, L"-1099511627776");
    EXPECT_EQ(StringUtils::intToString(2147483647), L"2147483647");
}

TEST(StringUtilsTest, SplitTrimAndLowerCase) {
    struct Case {
        std::wstring text;
        std::wstring separator;
        std::vector<std::wstring> pieces;
    };
    // A separator at the end yields an empty last piece, so "a,b," gives three, yet an empty text
    // gives none at all.
    const Case cases[] = {
        {L"a,b,", L",", {L"a", L"b", L""}},
        {L"a,,b", L",", {L"a", L"", L"b"}},
        {L"", L",", {}},
        {L"abc", L",", {L"abc"}},
        {L"a::b", L"::", {L"a", L"b"}},
        {L"a,b", L"", {}},  // an empty separator gives nothing instead of looping
    };
    for (const auto& c : cases) {
        // The stale entry shows that split clears the vector first, also where no piece is
        // expected.
        std::vector<std::wstring> pieces{L"stale"};
        EXPECT_EQ(StringUtils::split(pieces, c.text, c.separator), c.pieces.size());
        EXPECT_EQ(pieces, c.pieces) << c.text;
    }
    EXPECT_EQ(StringUtils::trim(L"  \tx y\n ", L" \t\n"), L"x y");
    EXPECT_EQ(StringUtils::trim(L"    ", L" "), L"");
    // Lowering covers ASCII letters; the accented capital stays as it is.
    EXPECT_EQ(StringUtils::toLowerCase(L"AbC\u00C9"), L"abc\u00C9");
}

// A forked process must not repeat its parent's GUIDs (the cancel events are named after them).
TEST(StringUtilsTest, AForkedProcessMakesGuidsOfItsOwn) {
    // This first GUID is made before the fork so that state the generator keeps in memory is set
    // up by then and is copied into the child.
    std::wstring before;
    ASSERT_TRUE(utilCreateGUIDString(before));
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child reports through the pipe and leaves with _exit, which skips exit handlers and the
    // flushing of buffers copied from the parent.
    if (child == 0) {
        std::wstring guid;
        const bool made = utilCreateGUIDString(guid);
        const std::string text = made ? StringUtils::toUTF8(guid) : std::string();
        _exit(write(pipeEnds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    // With the parent's write end closed, read returns 0 if the child wrote nothing, instead of
    // waiting for ever.
    close(pipeEnds[1]);
    std::wstring ours;
    // Both processes now make their next GUID from the same copied state, which is where a repeat
    // would appear.
    ASSERT_TRUE(utilCreateGUIDString(ours));
    char buffer[64] = {};
    const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 38);
    EXPECT_NE(StringUtils::fromUTF8(std::string(buffer, static_cast<size_t>(got))), ours);
}

TEST(StringUtilsTest, GuidHasRegistryForm) {
    std::wstring first, second;
    ASSERT_TRUE(utilCreateGUIDString(first));
    ASSERT_TRUE(utilCreateGUIDString(second));
    EXPECT_NE(first, second);
    // Two braces, 32 hex digits and four hyphens make 38. The groups of 8, 4, 4, 4 and 12 digits
    // put the hyphens at 9, 14, 19 and 24.
    ASSERT_EQ(first.size(), 38u);
    EXPECT_EQ(first.front(), L'{');
    EXPECT_EQ(first.back(), L'}');
    for (size_t i : {9u, 14u, 19u, 24u}) EXPECT_EQ(first[i], L'-');
    for (wchar_t c : first) EXPECT_TRUE(std::wstring(L"{}-0123456789ABCDEF").find(c) != std::wstring::npos);
}

TEST(StringUtilsTest, Base64Decoding) {
    struct Case {
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"YWJj", "abc"}, {"YW Jj", "abc"}, {"YWI=", "ab"}, {"YQ==\r\n", "a"}, {"YWJjZGVm", "abcdef"},
        {"YQBi", "a"},  // decoded data is text: it ends at its first NUL byte
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(utilDecodeBase64Data(c.input.data(), static_cast<int32_t>(c.input.size()), out));
        EXPECT_EQ(out, c.expected) << c.input;
    }
    testing_support::LogCapture log;
    std::string out;
    // A length of zero is refused even with a good pointer, unlike the empty text given to
    // inflateString, which succeeds with an empty result.
    EXPECT_FALSE(utilDecodeBase64Data("YWJj", 0, out));
    EXPECT_FALSE(utilDecodeBase64Data(nullptr, 4, out));
    EXPECT_TRUE(log.contains(L"Invalid arguments to utilDecodeBase64Data"));
}

TEST(StringUtilsTest, InflatesGzipOnly) {
    const std::string text(100000, 'x');
    std::string out;
    ASSERT_TRUE(StringUtils::inflateString(gzipCompress(text), out));
    EXPECT_EQ(out, text);

    EXPECT_FALSE(StringUtils::inflateString(gzipCompress(text, 15), out)) << "a bare zlib stream";
    const std::string gzip = gzipCompress(text);
    // Half a stream still begins with a good header, so the failure has to come from its missing
    // end.
    EXPECT_FALSE(StringUtils::inflateString(gzip.substr(0, gzip.size() / 2), out)) << "truncated";
    EXPECT_FALSE(StringUtils::inflateString("not gzip at all", out));

    EXPECT_TRUE(StringUtils::inflateString("", out));
    EXPECT_TRUE(out.empty());

    std::wstring decoded;
    ASSERT_TRUE(StringUtils::decodeGzipText(gzipCompress("caf\xC3\xA9"), decoded));
    EXPECT_EQ(decoded, L"caf\u00e9");
}

TEST(StringUtilsTest, GzipBombFailsAtTheCap) {
    // Zeros compress about 1000:1; this stream expands past the cap.
    const std::string bomb = gzipCompress(std::string(StringUtils::kMaxInflatedSize + 1, '\0'));
    // The bomb is small itself, so a limit on input size would let it through; what stops it is
    // the single byte past the cap on the output.
    ASSERT_LT(bomb.size(), 100u * 1024);
    std::string out = "untouched";
    EXPECT_FALSE(StringUtils::inflateString(bomb, out));
    // The earlier content is gone as well: a failure at the cap leaves no partial text behind.
    EXPECT_TRUE(out.empty());
}

}  // namespace

namespace {

TEST(StringUtilsTest, Utf16LittleEndianRoundTripsEveryPlane) {
    // The length is given because the NUL would otherwise end the text. The emoji counts as one
    // wchar_t here but takes two UTF-16 units, so the bytes are 4 times 2 plus 4, which is 12.
    const std::wstring text(L"a\u00e9\U0001F600\0z", 5);
    const std::string bytes = StringUtils::toUTF16LE(text);
    EXPECT_EQ(bytes, std::string("a\0\xE9\0\x3D\xD8\x00\xDE\0\0z\0", 12));
    EXPECT_EQ(StringUtils::fromUTF16LE(bytes), text);
}

TEST(StringUtilsTest, Utf16BrokenUnitsBecomeReplacementCharacters) {
    EXPECT_EQ(StringUtils::toUTF16LE(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xFD\xFF");
    EXPECT_EQ(StringUtils::toUTF16LE(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xFD\xFF");
    // A high surrogate followed by an ordinary letter costs one replacement, and the letter
    // survives. In the last check an odd byte at the end is half a unit and is replaced too.
    EXPECT_EQ(StringUtils::fromUTF16LE(std::string("\x00\xD8" "a\0", 4)), L"\uFFFDa");
    EXPECT_EQ(StringUtils::fromUTF16LE(std::string("\x00\xDC", 2)), L"\uFFFD");
    EXPECT_EQ(StringUtils::fromUTF16LE(std::string("a\0b", 3)), L"a\uFFFD");
}

}  // namespace
