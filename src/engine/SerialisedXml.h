#pragma once

// Writing XML as text in the very bytes the DOM serialises, so a fragment can be built or patched without
// a document. Each writer answers false for text holding a character the DOM would rewrite (control
// characters, lone surrogates); the caller then lets the DOM build that piece.

#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A character the UTF-8 round trip keeps as it is.
[[nodiscard]] inline bool isXmlScalarValue(wchar_t c) {
    const auto value = static_cast<uint32_t>(c);
    return value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// A character that stands for itself in every text the DOM writes: above '>' and below the surrogates,
// which covers letters and most of the text there is.
[[nodiscard]] inline bool isPlainXmlCharacter(wchar_t c) {
    const auto value = static_cast<uint32_t>(c);
    return value > L'>' && value < 0xD800;
}

// `text` as the content of an element.
[[nodiscard]] bool appendSerialisedText(std::wstring& out, std::wstring_view text);

// `<name>text</name>`, or `<name/>` when the text is empty.
[[nodiscard]] bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text);

// The same, telling also whether the text, so written, reads back as written: it is empty, or neither
// blank nor holding a carriage return (the parser drops a blank text and rewrites the line ends).
[[nodiscard]] bool appendSerialisedText(std::wstring& out, std::wstring_view text, bool& readsBack);
[[nodiscard]] bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text,
                                           bool& readsBack);

// For writers that size their output before writing it: what one pass over a text finds.
struct SerialisedTextScan {
    size_t length;   // as written, escapes included
    bool writable;   // no character the DOM rewrites
    bool readsBack;  // as appendSerialisedText tells it
    [[nodiscard]] bool escaped(std::wstring_view text) const { return length != text.size(); }
};
[[nodiscard]] SerialisedTextScan scanSerialisedText(std::wstring_view text);

// Writes at `out`, which has room for them and lies apart from them, and answers the end of what was
// written. Names and short texts are copied as two fixed-size pieces that may overlap, in line: a call
// would cost more than they do.
inline wchar_t* writeRaw(wchar_t* out, std::wstring_view text) {
    const size_t length = text.size();
    const wchar_t* from = text.data();
    const auto copyEnds = [&]<size_t piece>() {
        std::memcpy(out, from, piece * sizeof(wchar_t));
        std::memcpy(out + length - piece, from + length - piece, piece * sizeof(wchar_t));
    };
    if (length > 16)
        std::memcpy(out, from, length * sizeof(wchar_t));
    else if (length > 8)
        copyEnds.operator()<8>();
    else if (length > 4)
        copyEnds.operator()<4>();
    else if (length > 1)
        copyEnds.operator()<2>();
    else if (length == 1)
        *out = *from;
    return out + length;
}
// A writable text, with its escapes where `escaped` (as its scan tells).
[[nodiscard]] wchar_t* writeSerialisedText(wchar_t* out, std::wstring_view text, bool escaped);
