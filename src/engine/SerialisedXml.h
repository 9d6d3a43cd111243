#pragma once

// Writing XML as text in the very bytes the DOM serialises, so a fragment can be built or patched without
// a document. Each writer answers false for text holding a character the DOM would rewrite (control
// characters, lone surrogates); the caller then lets the DOM build that piece.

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
