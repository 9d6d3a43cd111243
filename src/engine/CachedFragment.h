#pragma once

// A notification's cached fragment, with the index of its root's children while the text stays as its
// writer wrote it. Any access that could change the text drops the index, so a patch never trusts an
// index of a text since rewritten; a reference taken for writing is not kept past that write.

#include <optional>
#include <string>

#include "engine/RenderedFragment.h"

class CachedFragment {
  public:
    CachedFragment& operator=(const std::wstring& text);
    CachedFragment& operator=(std::wstring&& text);

    [[nodiscard]] const std::wstring& text() const { return text_; }
    // Read through text(), or as a const fragment: a conversion of a fragment that is not const is taken
    // for a write.
    operator const std::wstring&() const { return text_; }
    operator std::wstring&() { return edit(); }
    [[nodiscard]] std::wstring& edit();

    [[nodiscard]] bool empty() const { return text_.empty(); }
    void clear();

    // The index of the text as it now stands, given by the writer that wrote `written`; of no effect when
    // `written` is not this text.
    void setIndex(const std::wstring& written, FragmentIndex index);
    // The index, handed over, when the text is still as indexed.
    [[nodiscard]] std::optional<FragmentIndex> takeIndex();

  private:
    std::wstring text_;
    std::optional<FragmentIndex> index_;
};
