#include "engine/CachedFragment.h"

#include <utility>

CachedFragment& CachedFragment::operator=(const std::wstring& text) {
    edit() = text;
    return *this;
}

CachedFragment& CachedFragment::operator=(std::wstring&& text) {
    edit() = std::move(text);
    return *this;
}

std::wstring& CachedFragment::edit() {
    index_.reset();
    return text_;
}

void CachedFragment::clear() {
    edit().clear();
}

void CachedFragment::setIndex(const std::wstring& written, FragmentIndex index) {
    if (&written == &text_) index_ = std::move(index);
}

std::optional<FragmentIndex> CachedFragment::takeIndex() {
    return std::exchange(index_, std::nullopt);
}
