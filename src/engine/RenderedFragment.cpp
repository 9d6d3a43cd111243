#include "engine/RenderedFragment.h"

#include <vector>

#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

using namespace std::literals;

bool isWhitespace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

bool isNameStart(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || c == L':' ||
           (c >= 0x80 && isXmlScalarValue(c));
}

bool isNameCharacter(wchar_t c) {
    return (c >= L'a' && c <= L'z') || isNameStart(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'.';
}

// Text the DOM would write back unchanged: not blank (the parser drops blank text), no raw '>', '&' only
// in the escapes the DOM writes, and no character the parser or the serialiser would rewrite.
bool isSerialisedText(std::wstring_view text) {
    bool blank = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (isPlainXmlCharacter(c)) {
            blank = false;
            continue;
        }
        if (!isWhitespace(c)) blank = false;
        if (c == L'>' || c == L'\r' || (c < 0x20 && c != L'\t' && c != L'\n') || !isXmlScalarValue(c)) return false;
        if (c == L'&') {
            const std::wstring_view rest = text.substr(i + 1);
            if (!rest.starts_with(L"amp;") && !rest.starts_with(L"lt;") && !rest.starts_with(L"gt;")) return false;
        }
    }
    return !blank;
}

// One child of the root: an element (named) or a text (no name), as a piece of the fragment, or the
// element a patch adds.
struct Child {
    std::wstring_view name;
    std::wstring_view text;
    const FragmentPatch* patch = nullptr;  // set for an added element, which is written from it
};

// Room for a notification fragment's children and depth without growing.
constexpr size_t kUsualChildren = 24;
constexpr size_t kUsualDepth = 8;

// The root's name and children when the fragment is one attribute-free element in the DOM's serialised
// form, which parsing and serialising again leave byte for byte as they are.
struct Parsed {
    std::wstring_view rootName;
    std::vector<Child> children;
};

class SerialisedFormReader {
  public:
    explicit SerialisedFormReader(std::wstring_view fragment) : text_(fragment) {}

    std::optional<Parsed> read() {
        Parsed parsed;
        parsed.children.reserve(kUsualChildren);
        std::vector<std::wstring_view> open;
        open.reserve(kUsualDepth);
        size_t childStart = 0;
        bool justOpened = false;  // an element closed right after it opened is one the DOM writes as <a/>
        while (position_ < text_.size()) {
            const size_t start = position_;
            if (text_[position_] != L'<') {
                position_ = text_.find(L'<', position_);
                if (position_ == std::wstring_view::npos || open.empty()) return std::nullopt;
                const std::wstring_view text = text_.substr(start, position_ - start);
                if (!isSerialisedText(text)) return std::nullopt;
                if (open.size() == 1) parsed.children.push_back({{}, text});
                justOpened = false;
                continue;
            }
            ++position_;
            const bool closing = position_ < text_.size() && text_[position_] == L'/';
            if (closing) ++position_;
            const std::wstring_view name = readName();
            if (name.empty()) return std::nullopt;
            if (closing) {
                if (justOpened || open.empty() || open.back() != name || !consume(L">"sv)) return std::nullopt;
                open.pop_back();
                if (open.size() == 1) parsed.children.push_back({name, text_.substr(childStart, position_ - childStart)});
                if (open.empty()) break;
                justOpened = false;
                continue;
            }
            if (open.empty() && start != 0) return std::nullopt;  // a second root
            if (open.size() == 1) childStart = start;
            if (consume(L"/>"sv)) {
                if (open.empty()) {
                    parsed.rootName = name;
                    break;
                }
                if (open.size() == 1) parsed.children.push_back({name, text_.substr(start, position_ - start)});
                justOpened = false;
                continue;
            }
            if (!consume(L">"sv)) return std::nullopt;  // attributes, or no XML
            if (open.empty()) parsed.rootName = name;
            open.push_back(name);
            justOpened = true;
        }
        if (!open.empty() || parsed.rootName.empty() || position_ != text_.size()) return std::nullopt;
        return parsed;
    }

  private:
    std::wstring_view readName() {
        const size_t start = position_;
        if (position_ >= text_.size() || !isNameStart(text_[position_])) return {};
        while (position_ < text_.size() && isNameCharacter(text_[position_])) ++position_;
        return text_.substr(start, position_ - start);
    }

    bool consume(std::wstring_view expected) {
        if (text_.size() - position_ < expected.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (text_[position_ + i] != expected[i]) return false;
        }
        position_ += expected.size();
        return true;
    }

    std::wstring_view text_;
    size_t position_ = 0;
};

}  // namespace

std::optional<std::wstring> patchSerialisedFragment(std::wstring_view fragment,
                                                    std::span<const FragmentPatch> patches) {
    std::optional<Parsed> parsed = SerialisedFormReader(fragment).read();
    if (!parsed) return std::nullopt;
    std::vector<Child>& children = parsed->children;
    for (const FragmentPatch& patch : patches) {
        auto old = children.begin();
        while (old != children.end() && old->name != patch.name) ++old;
        if (old != children.end())
            children.erase(old);
        else if (patch.onlyIfPresent)
            continue;
        children.push_back({patch.name, {}, &patch});
    }

    std::wstring patched;
    patched.reserve(fragment.size() + 64);
    patched.append(L"<").append(parsed->rootName);
    if (children.empty()) return patched += L"/>";
    patched += L'>';
    for (const Child& child : children) {
        if (!child.patch)
            patched.append(child.text);
        else if (!appendSerialisedElement(patched, child.patch->name, child.patch->text))
            return std::nullopt;
    }
    patched.append(L"</").append(parsed->rootName) += L'>';
    return patched;
}

bool patchFragmentThroughDom(const std::wstring& fragment, std::span<const FragmentPatch> patches,
                             std::wstring& patched) {
    XMLParser parser;
    XMLElement root;
    if (!parser.initWithXMLString(fragment) || !parser.getRootNode(root)) return false;
    for (const FragmentPatch& patch : patches) {
        const std::wstring name(patch.name);
        const XMLElement old = parser.getNodeForXQuery(L"/*/" + name);
        if (old)
            (void)parser.deleteNode(old);
        else if (patch.onlyIfPresent)
            continue;
        (void)parser.addChildToNode(name, std::wstring(patch.text), root);
    }
    return parser.getXMLString(patched);
}
