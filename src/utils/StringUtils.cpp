#include "utils/StringUtils.h"

#include <zlib.h>

#include <algorithm>
#include <cwctype>
#include <type_traits>

#include "platform/SystemRandom.h"
#include "utils/LogSink.h"

namespace StringUtils {
namespace {

constexpr wchar_t kComponent[] = L"StringUtils";
constexpr char32_t kReplacement = 0xFFFD;

std::wstring_view untilNul(std::wstring_view text) { return text.substr(0, text.find(L'\0')); }
std::string_view untilNul(std::string_view text) { return text.substr(0, text.find('\0')); }

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// Runs of ASCII, the bulk of most texts, are converted a block at a time by loops of fixed length that
// the compiler turns into vector instructions. A block holding other characters is taken in short blocks,
// as are the short values most fields hold, so only the short blocks around such a character go one
// character at a time.
constexpr size_t kBlock = 32;
constexpr size_t kShortBlock = 8;

uint32_t codeOf(wchar_t c) { return static_cast<uint32_t>(c); }
uint32_t codeOf(char c) { return static_cast<unsigned char>(c); }

template <size_t N, typename Unit>
bool isAsciiBlock(const Unit* text) {
    uint32_t any = 0;
    for (size_t k = 0; k < N; ++k) any |= codeOf(text[k]);
    return any < 0x80;
}

// The UTF-8 length of a text, where a non-scalar value takes the 3 bytes of U+FFFD. Branch-free.
size_t utf8Length(std::wstring_view text) {
    size_t length = text.size();
    constexpr size_t kChunk = size_t{1} << 20;  // keeps the 32-bit sum below overflow
    for (size_t begin = 0; begin < text.size(); begin += kChunk) {
        const size_t end = std::min(text.size(), begin + kChunk);
        uint32_t extra = 0;
        for (size_t i = begin; i < end; ++i) {
            const auto c = static_cast<char32_t>(text[i]);
            extra += (c >= 0x80) + (c >= 0x800) + (c >= 0x10000) - (c > 0x10FFFF);
        }
        length += extra;
    }
    return length;
}

// Writes the sequence of `c` (U+FFFD for a non-scalar value) and returns the position after it.
char* writeUTF8(char* out, char32_t c) {
    if (!isScalarValue(c)) c = kReplacement;
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Decodes one sequence starting at `i` and advances past it; a malformed sequence yields U+FFFD and
// consumes only its valid prefix (the maximal-subpart rule), so the next character is not lost.
char32_t decodeUTF8(std::string_view text, size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 1, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2, value = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3, value = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return kReplacement;
    }
    for (int k = 0; k < length; ++k) {
        if (i >= text.size()) return kReplacement;
        const auto next = static_cast<unsigned char>(text[i]);
        if (next < low || next > high) return kReplacement;
        low = 0x80, high = 0xBF;
        value = (value << 6) | (next & 0x3F);
        ++i;
    }
    return value;
}

// Writes the N characters at `text` and returns the position after them.
template <size_t N>
char* writeUTF8Block(char* out, const wchar_t* text) {
    if (isAsciiBlock<N>(text)) {
        for (size_t k = 0; k < N; ++k) out[k] = static_cast<char>(text[k]);
        return out + N;
    }
    if constexpr (N > kShortBlock) {
        for (size_t k = 0; k < N; k += kShortBlock) out = writeUTF8Block<kShortBlock>(out, text + k);
    } else {
        for (size_t k = 0; k < N; ++k) out = writeUTF8(out, static_cast<char32_t>(text[k]));
    }
    return out;
}

// Decodes at least the N bytes from `i`, which starts a sequence and has N bytes after it, advancing `i`
// past them (the last sequence may reach past the block; decodeUTF8 stops at the text's end), and returns
// the position after the characters written.
template <size_t N>
wchar_t* decodeBlock(std::string_view text, size_t& i, wchar_t* out) {
    if (isAsciiBlock<N>(text.data() + i)) {
        for (size_t k = 0; k < N; ++k) out[k] = static_cast<unsigned char>(text[i + k]);
        i += N;
        return out + N;
    }
    const size_t blockEnd = i + N;
    if constexpr (N > kShortBlock) {
        while (i + kShortBlock <= blockEnd) out = decodeBlock<kShortBlock>(text, i, out);
    }
    while (i < blockEnd) *out++ = static_cast<wchar_t>(decodeUTF8(text, i));
    return out;
}

// Writes each unit of `text` as one unit of `out`, and tells whether the text was ASCII, so that this was
// its conversion.
template <typename From, typename To>
bool copyASCII(std::basic_string_view<From> text, std::basic_string<To>& out) {
    out.resize(text.size());
    To* units = out.data();
    // Gathered in the width of the source, which takes the fewest vector instructions.
    std::make_unsigned_t<From> any = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        any |= static_cast<std::make_unsigned_t<From>>(text[i]);
        units[i] = static_cast<To>(codeOf(text[i]));
    }
    return any < 0x80;
}

}  // namespace

bool convertNativeToUTF8(std::wstring_view text, std::string& out, orra::AbstractLogger* logger) {
    text = untilNul(text);
    std::string result;
    try {
        // Most texts are ASCII throughout: narrowed in one pass, and sized and written anew when not.
        if (copyASCII(text, result)) {
            out = std::move(result);
            return true;
        }
        // Texts here are often whole XML documents: sized exactly first, then written in place.
        result.resize(utf8Length(text));
        char* end = result.data();
        size_t i = 0;
        for (; i + kBlock <= text.size(); i += kBlock) end = writeUTF8Block<kBlock>(end, text.data() + i);
        for (; i + kShortBlock <= text.size(); i += kShortBlock) end = writeUTF8Block<kShortBlock>(end, text.data() + i);
        for (; i < text.size(); ++i) end = writeUTF8(end, static_cast<char32_t>(text[i]));
    } catch (const std::bad_alloc&) {
        orra::logUtility(logger, orra::LogLevel::Warn, kComponent,
                         L"Error allocating memory while converting Native string to UTF8 string");
        return false;
    }
    out = std::move(result);
    return true;
}

bool convertUTF8ToNative(std::string_view text, std::wstring& out) {
    text = untilNul(text);
    std::wstring result;
    try {
        if (copyASCII(text, result)) {
            out = std::move(result);
            return true;
        }
        result.resize(text.size());  // never more characters than bytes
        wchar_t* end = result.data();
        size_t i = 0;
        while (i + kBlock <= text.size()) end = decodeBlock<kBlock>(text, i, end);
        while (i + kShortBlock <= text.size()) end = decodeBlock<kShortBlock>(text, i, end);
        while (i < text.size()) *end++ = static_cast<wchar_t>(decodeUTF8(text, i));
        result.resize(static_cast<size_t>(end - result.data()));
    } catch (const std::bad_alloc&) {
        orra::logUtility(nullptr, orra::LogLevel::Warn, kComponent,
                         L"Error allocating memory while converting UTF8 string to Native string");
        return false;
    }
    out = std::move(result);
    return true;
}

std::string toUTF8(std::wstring_view text) {
    // A failed conversion leaves `out` empty; returned by name so the text is never copied.
    std::string out;
    (void)convertNativeToUTF8(text, out);
    return out;
}

std::wstring fromUTF8(std::string_view text) {
    std::wstring out;
    (void)convertUTF8ToNative(text, out);
    return out;
}

std::string toUTF16LE(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    auto appendUnit = [&out](uint32_t unit) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    };
    for (wchar_t character : text) {
        char32_t c = static_cast<char32_t>(character);
        if (!isScalarValue(c)) c = kReplacement;
        if (c < 0x10000) {
            appendUnit(c);
        } else {
            appendUnit(0xD800 + ((c - 0x10000) >> 10));
            appendUnit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::wstring fromUTF16LE(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size() / 2 + 1);
    auto unitAt = [bytes](size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            const uint32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out += (unit >= 0xD800 && unit <= 0xDFFF) ? static_cast<wchar_t>(kReplacement)
                                                  : static_cast<wchar_t>(unit);
    }
    if (i < bytes.size()) out += static_cast<wchar_t>(kReplacement);
    return out;
}

bool convertIntToString(int32_t value, std::wstring& out) {
    out = std::to_wstring(value);
    return true;
}

std::wstring intToString(int32_t value) { return std::to_wstring(value); }

bool convertInt64ToString(int64_t value, std::wstring& out) {
    out = std::to_wstring(value);
    return true;
}

bool convertToHexString(uint32_t value, std::wstring& out) {
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    out = L"0x" + digits;
    return true;
}

int64_t convertStringToInt64(std::wstring_view text) {
    auto digitValue = [](wchar_t c, int base) -> int {
        int v = -1;
        if (c >= L'0' && c <= L'9') v = c - L'0';
        if (c >= L'a' && c <= L'f') v = c - L'a' + 10;
        if (c >= L'A' && c <= L'F') v = c - L'A' + 10;
        return v < base ? v : -1;
    };
    // Reads digits with saturation at the int64 bounds, as the C library's conversions do.
    auto readDigits = [&](size_t i, int base, bool negative) -> int64_t {
        uint64_t magnitude = 0;
        const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
        for (; i < text.size(); ++i) {
            const int d = digitValue(text[i], base);
            if (d < 0) break;
            if (magnitude > (limit - d) / base) {
                magnitude = limit;
                break;
            }
            magnitude = magnitude * base + d;
        }
        if (negative) return magnitude == limit ? INT64_MIN : -static_cast<int64_t>(magnitude);
        return static_cast<int64_t>(magnitude);
    };
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        return readDigits(2, 16, false);
    }
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    return readDigits(i, 10, negative);
}

size_t split(std::vector<std::wstring>& out, std::wstring_view text, std::wstring_view separator) {
    out.clear();
    if (text.empty() || separator.empty()) return 0;
    size_t start = 0;
    for (size_t found; (found = text.find(separator, start)) != std::wstring_view::npos;
         start = found + separator.size()) {
        out.emplace_back(text.substr(start, found - start));
    }
    out.emplace_back(text.substr(start));
    return out.size();
}

std::wstring trim(std::wstring_view text, std::wstring_view characters) {
    const size_t first = text.find_first_not_of(characters);
    if (first == std::wstring_view::npos) return {};
    const size_t last = text.find_last_not_of(characters);
    return std::wstring(text.substr(first, last - first + 1));
}

std::wstring toLowerCase(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

bool inflateString(std::string_view gzip, std::string& out) {
    out.clear();
    if (gzip.empty()) return true;
    z_stream stream{};
    if (inflateInit2(&stream, 31) != Z_OK) return false;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.data()));
    stream.avail_in = static_cast<uInt>(std::min<size_t>(gzip.size(), UINT32_MAX));
    std::string produced;
    int status = Z_OK;
    try {
        // The buffer doubles, so a text that expands k times costs O(k) copying, and stops at the cap.
        produced.resize(std::min(std::max<size_t>(gzip.size() * 2, 4096), kMaxInflatedSize));
        size_t used = 0;
        while (status == Z_OK) {
            if (used == produced.size()) {
                if (produced.size() >= kMaxInflatedSize) break;
                produced.resize(std::min(produced.size() * 2, kMaxInflatedSize));
            }
            stream.next_out = reinterpret_cast<Bytef*>(produced.data() + used);
            stream.avail_out = static_cast<uInt>(produced.size() - used);
            status = inflate(&stream, Z_NO_FLUSH);
            used = produced.size() - stream.avail_out;
            if (status == Z_BUF_ERROR && stream.avail_out != 0) break;  // input ran out: truncated
            if (status == Z_BUF_ERROR) status = Z_OK;
        }
        produced.resize(used);
    } catch (const std::bad_alloc&) {
        orra::logUtility(nullptr, orra::LogLevel::Warn, kComponent, L"Error allocating memory while inflating");
        status = Z_MEM_ERROR;
    }
    const bool ended = inflateEnd(&stream) == Z_OK;
    if (status != Z_STREAM_END || !ended) return false;
    out = std::move(produced);
    return true;
}

bool decodeGzipText(std::string_view gzip, std::wstring& out) {
    std::string bytes;
    return inflateString(gzip, bytes) && convertUTF8ToNative(bytes, out);
}

}  // namespace StringUtils

bool utilCreateGUIDString(std::wstring& out) {
    // Straight from the kernel: a generator seeded per thread would repeat GUIDs across threads.
    uint8_t bytes[16];
    if (!platform::fillSystemRandom(bytes, sizeof bytes))
        return false;
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // RFC 4122 variant
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"{";
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0xF];
    }
    text += L'}';
    out = std::move(text);
    return true;
}

bool utilDecodeBase64Data(const char* data, int32_t length, std::string& out) {
    constexpr wchar_t kComponent[] = L"StringUtils";
    if (data == nullptr || length <= 0) {
        orra::logUtility(nullptr, orra::LogLevel::Warn, kComponent, L"Invalid arguments to utilDecodeBase64Data");
        return false;
    }
    auto sextet = [](unsigned char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string decoded;
    decoded.reserve(static_cast<size_t>(length) / 4 * 3 + 3);
    uint32_t group = 0;
    int bits = 0;
    for (int32_t i = 0; i < length && data[i] != '\0'; ++i) {
        const int value = sextet(static_cast<unsigned char>(data[i]));
        if (value < 0) continue;
        group = (group << 6) | static_cast<uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    out.assign(decoded.c_str());
    return true;
}
