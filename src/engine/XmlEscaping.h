#pragma once

// Makes server text safe to place in the XML and HTML fragments the panel sends to its UI. Both operations
// work in place on the caller's string, keep no state and may run on any thread.

#include <string>
#include <string_view>

// Replaces & " ' < > with their entity references. Text that is already escaped is escaped again, so call
// it once, after taking any unescaped copy a tray toast or a URL needs. Always true.
bool escapeXMLEntities(std::wstring& text);
// The same escapes, of `text` appended to `out`.
void appendXMLEscaped(std::wstring& out, std::wstring_view text);

// Reduces server-written HTML to an allow-list: a, b, strong, i, em, br, span, p and div; `href` on `a` only
// with an http or https address, `id` on `a` only in the Base64 alphabet, `class` only as plain words.
// Every other element is unwrapped to its content, except script, style, iframe, object and embed, which go
// with their content whatever their case or namespace; every other attribute is dropped. Content that does
// not parse as markup becomes escaped text. The result is well-formed markup that can stand inside an
// element, and the content is safe afterwards whatever the result: true when it was treated, as markup or
// as text; false only when the sanitised markup could not be built, and it was reduced to text instead.
bool stripScriptFromHTML(std::wstring& content);
