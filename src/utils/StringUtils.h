#pragma once

// Text conversions at the system's boundaries: wide strings inside, UTF-8 at HTTP, JSON and XML;
// number texts, GUID text, Base64 and gzip. Stateless free functions, safe from any thread.
// Failures are results; the UTF-8, Base64 and allocation failures also log at WARN.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orra {
class AbstractLogger;
}

namespace StringUtils {

// Invalid sequences become U+FFFD; the text ends at its first NUL, as a zero-terminated source would.
[[nodiscard]] bool convertNativeToUTF8(std::wstring_view text, std::string& out,
                                       orra::AbstractLogger* logger = nullptr);
[[nodiscard]] bool convertUTF8ToNative(std::string_view text, std::wstring& out);
[[nodiscard]] std::string toUTF8(std::wstring_view text);
[[nodiscard]] std::wstring fromUTF8(std::string_view text);
// UTF-16 little-endian bytes, without a byte-order mark, for files that ask for UTF-16. Unlike the UTF-8
// conversions these keep NUL characters; a character outside Unicode or an unpaired surrogate (or an odd
// last byte) becomes U+FFFD.
[[nodiscard]] std::string toUTF16LE(std::wstring_view text);
[[nodiscard]] std::wstring fromUTF16LE(std::string_view bytes);

bool convertIntToString(int32_t value, std::wstring& out);
[[nodiscard]] std::wstring intToString(int32_t value);
bool convertInt64ToString(int64_t value, std::wstring& out);
bool convertToHexString(uint32_t value, std::wstring& out);
// "0x"/"0X" reads hexadecimal; otherwise decimal with leading blanks and a sign, up to the first non-digit.
[[nodiscard]] int64_t convertStringToInt64(std::wstring_view text);

// Returns the number of pieces; an empty text or an empty separator gives none.
size_t split(std::vector<std::wstring>& out, std::wstring_view text, std::wstring_view separator);
[[nodiscard]] std::wstring trim(std::wstring_view text, std::wstring_view characters);
[[nodiscard]] std::wstring toLowerCase(std::wstring_view text);

// Largest output the gzip decoders produce; past it they fail, so a compressed bomb costs bounded memory.
inline constexpr size_t kMaxInflatedSize = 64u * 1024 * 1024;

// Gzip wrapper only (a bare zlib stream is refused); damaged, truncated or oversized data fails.
[[nodiscard]] bool inflateString(std::string_view gzip, std::string& out);
[[nodiscard]] bool decodeGzipText(std::string_view gzip, std::wstring& out);

}  // namespace StringUtils

// A new random GUID in registry form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
bool utilCreateGUIDString(std::wstring& out);
// Standard alphabet; characters outside it are skipped; decoding stops at `length` or at a NUL byte.
// The result is treated as text and ends at its first NUL byte.
[[nodiscard]] bool utilDecodeBase64Data(const char* data, int32_t length, std::string& out);
