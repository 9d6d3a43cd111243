#pragma once

// Patching a notification's rendered fragment: named children of its root re-created, with new texts, as
// the root's last children. The DOM does it for any fragment; a fragment already in the DOM's own
// serialised form (as every fragment the DOM built is) is patched as text, without being parsed again,
// to the same bytes. A fragment whose root children are known (from the writer that wrote it, or from
// the patch that made it) is patched without being read at all.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FragmentPatch {
    std::wstring_view name;
    std::wstring_view text;
    bool onlyIfPresent;  // leave the fragment alone when the root has no such child
};

// Where the root's children of a fragment in the DOM's serialised form stand in its text: each child
// element or text from `begin` to `end`, an element's name right after its '<'.
struct FragmentIndex {
    struct Child {
        size_t begin;
        size_t end;
        size_t nameLength;  // 0 for a text
        bool operator==(const Child&) const = default;
    };
    size_t rootNameLength = 0;
    std::vector<Child> children;
    bool operator==(const FragmentIndex&) const = default;
};

// The index of a fragment in the DOM's serialised form; none for any other fragment.
[[nodiscard]] std::optional<FragmentIndex> indexSerialisedFragment(std::wstring_view fragment);

// For writers that index what they write: a name the reading above takes as a name (a text tells the
// same of itself as appendSerialisedText writes it).
[[nodiscard]] bool readsBackAsName(std::wstring_view name);

// For each patch in order: the root's first child of that name is removed and a new one appended. None
// when the fragment is not in the DOM's serialised form; the caller then lets the DOM do it.
[[nodiscard]] std::optional<std::wstring> patchSerialisedFragment(std::wstring_view fragment,
                                                                  std::span<const FragmentPatch> patches);
// The same for a fragment whose index is known, written over `patched` (which must not be `fragment`'s
// storage); false where patchSerialisedFragment gives none. `patchedIndex` receives the index of the
// result, or none when a patched text would not read back as written (the next patch then reads, or
// leaves it to the DOM).
[[nodiscard]] bool patchIndexedFragment(std::wstring_view fragment, const FragmentIndex& index,
                                        std::span<const FragmentPatch> patches, std::wstring& patched,
                                        std::optional<FragmentIndex>& patchedIndex);

// The same, written over `fragment` itself: the children before the first one a patch moves stay where they
// stand, and only the rest is written again (through `scratch`, which must not be `fragment`'s storage).
// `fragment` is left as it was where this answers false.
[[nodiscard]] bool patchIndexedFragmentInPlace(std::wstring& fragment, const FragmentIndex& index,
                                               std::span<const FragmentPatch> patches, std::wstring& scratch,
                                               std::optional<FragmentIndex>& patchedIndex);

// The same through the DOM, for any fragment; false when it is no XML.
[[nodiscard]] bool patchFragmentThroughDom(const std::wstring& fragment, std::span<const FragmentPatch> patches,
                                           std::wstring& patched);
