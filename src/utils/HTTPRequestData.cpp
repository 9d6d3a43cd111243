#include "utils/HTTPRequestData.h"

#include <algorithm>

namespace {

wchar_t foldCase(wchar_t character) {
    return (character >= L'A' && character <= L'Z') ? static_cast<wchar_t>(character - L'A' + L'a')
                                                    : character;
}

}  // namespace

bool HeaderNameLess::operator()(std::wstring_view left, std::wstring_view right) const {
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end(),
                                        [](wchar_t a, wchar_t b) { return foldCase(a) < foldCase(b); });
}
