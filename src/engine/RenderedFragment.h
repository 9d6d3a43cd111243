#pragma once

// Patching a notification's rendered fragment: named children of its root re-created, with new texts, as
// the root's last children. The DOM does it for any fragment; a fragment already in the DOM's own
// serialised form (as every fragment the DOM built is) is patched as text, without being parsed again,
// to the same bytes.

#include <optional>
#include <span>
#include <string>
#include <string_view>

struct FragmentPatch {
    std::wstring_view name;
    std::wstring_view text;
    bool onlyIfPresent;  // leave the fragment alone when the root has no such child
};

// For each patch in order: the root's first child of that name is removed and a new one appended. None
// when the fragment is not in the DOM's serialised form; the caller then lets the DOM do it.
[[nodiscard]] std::optional<std::wstring> patchSerialisedFragment(std::wstring_view fragment,
                                                                  std::span<const FragmentPatch> patches);

// The same through the DOM, for any fragment; false when it is no XML.
[[nodiscard]] bool patchFragmentThroughDom(const std::wstring& fragment, std::span<const FragmentPatch> patches,
                                           std::wstring& patched);
