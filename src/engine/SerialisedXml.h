#pragma once

// Writing XML as text in the very bytes the DOM serialises, so a fragment can be built or patched without
// a document. Each writer answers false for text holding a character the DOM would rewrite (control
// characters, lone surrogates); the caller then lets the DOM build that piece.

#include <string>
#include <string_view>

// A character the UTF-8 round trip keeps as it is.
[[nodiscard]] bool isXmlScalarValue(wchar_t c);

// `text` as the content of an element.
[[nodiscard]] bool appendSerialisedText(std::wstring& out, std::wstring_view text);

// `<name>text</name>`, or `<name/>` when the text is empty.
[[nodiscard]] bool appendSerialisedElement(std::wstring& out, std::wstring_view name, std::wstring_view text);
