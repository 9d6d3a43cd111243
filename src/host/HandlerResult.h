#pragma once

// What a message handler returns: a text that the boundary copies for the host, or a text that the library
// keeps alive itself (a static reply such as "Success"), which goes to the host as it is.

#include <string>

struct HandlerResult {
    std::wstring text;
    const wchar_t* rawText = nullptr;

    HandlerResult() = default;
    HandlerResult(const HandlerResult&) = default;
    HandlerResult(HandlerResult&&) = default;
    HandlerResult& operator=(const HandlerResult&) = default;
    // Assignment moves the text and copies the pointer.
    HandlerResult& operator=(HandlerResult&&) = default;

    [[nodiscard]] static HandlerResult ofStatic(const wchar_t* staticText) {
        HandlerResult result;
        result.rawText = staticText;
        return result;
    }
    [[nodiscard]] static HandlerResult ofText(std::wstring value) {
        HandlerResult result;
        result.text = std::move(value);
        return result;
    }
};
