#pragma once

// A small element tree written straight into the DOM's serialised bytes, for fragments that need no
// document: the same text the DOM would build and serialise from it, without building it.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/RenderedFragment.h"

// An element: its text (none when empty), then its child elements.
struct FragmentElement {
    std::wstring_view name;
    std::wstring_view text;
    std::span<const FragmentElement> children = {};
};

// The tree as the DOM serialises it. Written as text; built with the DOM when a text holds a character the
// DOM rewrites. False when neither could build it.
[[nodiscard]] bool serialiseFragment(const FragmentElement& root, std::wstring& fragment);
// The same, with the index of the root's children where the fragment, written as text, reads back as
// written; none otherwise.
[[nodiscard]] bool serialiseFragment(const FragmentElement& root, std::wstring& fragment,
                                     std::optional<FragmentIndex>& index);
