/*
 * Patches a fragment by copying spans of its old text around newly written elements.
 * SerialisedFormReader turns the text into offsets of the root's children, patchedOrder settles
 * which children stay and where the new ones go, and writeChildren produces the text together with
 * its index, so a chain of patches can go on without another reading. The reader is strict: a form
 * it does not recognise gives none, and patchFragmentThroughDom is the way for such fragments. An
 * index holds only for the exact text it was made from, because its offsets are used without being
 * checked against that text.
 */
#include "engine/RenderedFragment.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

using namespace std::literals;

bool isWhitespace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// What an ASCII character may be in a name, as bits.
constexpr uint8_t kStartsName = 1;
constexpr uint8_t kContinuesName = 2;

// Built at compile time, one entry for each ASCII character; an entry left at 0 may not stand in a
// name at all.
constexpr std::array<uint8_t, 0x80> kAsciiInNames = [] {
    std::array<uint8_t, 0x80> table{};
    const auto mark = [&table](wchar_t first, wchar_t last, uint8_t bits) {
        for (auto c = static_cast<size_t>(first); c <= static_cast<size_t>(last); ++c) table[c] |= bits;
    };
    for (const auto& [first, last] : {std::pair{L'A', L'Z'}, {L'a', L'z'}, {L'_', L'_'}, {L':', L':'}})
        mark(first, last, kStartsName | kContinuesName);
    mark(L'0', L'9', kContinuesName);
    // '-' and '.' are neighbours in ASCII, so this range marks just these two; they may continue a
    // name but not start one.
    mark(L'-', L'.', kContinuesName);
    return table;
}();

// The bits matter only below 0x80. Beyond it a scalar value may both start and continue a name,
// while a surrogate is refused, so where wchar_t has 16 bits a name with a surrogate pair is left
// to the DOM.
bool isName(wchar_t c, uint8_t bits) {
    const auto value = static_cast<uint32_t>(c);
    return value < kAsciiInNames.size() ? (kAsciiInNames[value] & bits) != 0 : isXmlScalarValue(c);
}

bool isNameStart(wchar_t c) {
    return isName(c, kStartsName);
}

bool isNameCharacter(wchar_t c) {
    return isName(c, kContinuesName);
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
        // A carriage return is whitespace, yet refused, because parsing turns it into a line feed
        // and the bytes would change.
        if (c == L'>' || c == L'\r' || (c < 0x20 && c != L'\t' && c != L'\n') || !isXmlScalarValue(c)) return false;
        // "a&amp;b" passes, but "a&quot;b" does not: the DOM writes a quote in element text as it
        // is, so reading and writing would shorten the text.
        if (c == L'&') {
            const std::wstring_view rest = text.substr(i + 1);
            if (!rest.starts_with(L"amp;") && !rest.starts_with(L"lt;") && !rest.starts_with(L"gt;")) return false;
        }
    }
    return !blank;
}

// Room for a notification fragment's children and depth without growing.
constexpr size_t kUsualChildren = 24;
constexpr size_t kUsualDepth = 8;

class SerialisedFormReader {
  public:
    explicit SerialisedFormReader(std::wstring_view fragment) : text_(fragment) {}

    // The root's children when the fragment is one attribute-free element in the DOM's serialised form,
    // which parsing and serialising again leave byte for byte as they are.
    std::optional<FragmentIndex> read() {
        FragmentIndex parsed;
        parsed.children.reserve(kUsualChildren);
        // Names of the elements still open, outermost first, as views into the fragment. Its size
        // is the depth: 0 outside the root, 1 directly inside it, where children are recorded.
        std::vector<std::wstring_view> open;
        open.reserve(kUsualDepth);
        // In "<r><a>x</a>t</r>" the root name has length 1, and the children are {3, 11, 1} for
        // the element and {11, 12, 0} for the text.
        size_t childStart = 0;
        bool justOpened = false;  // an element closed right after it opened is one the DOM writes as <a/>
        while (position_ < text_.size()) {
            const size_t start = position_;
            if (text_[position_] != L'<') {
                position_ = text_.find(L'<', position_);
                // Text must end at a tag and stand inside the root, so even a line break before
                // the root gives none.
                if (position_ == std::wstring_view::npos || open.empty()) return std::nullopt;
                const std::wstring_view text = text_.substr(start, position_ - start);
                if (!isSerialisedText(text)) return std::nullopt;
                if (open.size() == 1) parsed.children.push_back({start, position_, 0});
                justOpened = false;
                continue;
            }
            ++position_;
            const bool closing = position_ < text_.size() && text_[position_] == L'/';
            if (closing) ++position_;
            const std::wstring_view name = readName();
            // Comments, CDATA sections, declarations and processing instructions end here, since
            // '!' and '?' start no name.
            if (name.empty()) return std::nullopt;
            if (closing) {
                if (justOpened || open.empty() || open.back() != name || !consume(L">"sv)) return std::nullopt;
                open.pop_back();
                // Depth 1 after the pop means a direct child has just closed. `childStart` still
                // holds its beginning, since elements nested in it open at a greater depth and
                // leave it alone.
                if (open.size() == 1) parsed.children.push_back({childStart, position_, name.size()});
                // The root is closed; the check after the loop refuses the fragment if characters
                // follow.
                if (open.empty()) break;
                justOpened = false;
                continue;
            }
            if (open.empty() && start != 0) return std::nullopt;  // a second root
            if (open.size() == 1) childStart = start;
            if (consume(L"/>"sv)) {
                if (open.empty()) {
                    parsed.rootNameLength = name.size();
                    break;
                }
                if (open.size() == 1) parsed.children.push_back({start, position_, name.size()});
                justOpened = false;
                continue;
            }
            if (!consume(L">"sv)) return std::nullopt;  // attributes, or no XML
            if (open.empty()) parsed.rootNameLength = name.size();
            open.push_back(name);
            justOpened = true;
        }
        if (!open.empty() || parsed.rootNameLength == 0 || position_ != text_.size()) return std::nullopt;
        return parsed;
    }

  private:
    std::wstring_view readName() {
        const size_t start = position_;
        if (position_ >= text_.size() || !isNameStart(text_[position_])) return {};
        while (position_ < text_.size() && isNameCharacter(text_[position_])) ++position_;
        return text_.substr(start, position_ - start);
    }

    // Moves past `expected` only on a full match; otherwise the position stays, so the caller can
    // try another form. The subtraction cannot wrap, because the position is within the text
    // whenever this is called.
    bool consume(std::wstring_view expected) {
        if (text_.size() - position_ < expected.size()) return false;
        for (size_t i = 0; i < expected.size(); ++i) {
            if (text_[position_ + i] != expected[i]) return false;
        }
        position_ += expected.size();
        return true;
    }

    // A view: the fragment must outlive the reader.
    std::wstring_view text_;
    size_t position_ = 0;
};

}  // namespace

std::optional<FragmentIndex> indexSerialisedFragment(std::wstring_view fragment) {
    return SerialisedFormReader(fragment).read();
}

bool readsBackAsName(std::wstring_view name) {
    if (name.empty() || !isNameStart(name.front())) return false;
    for (const wchar_t c : name) {
        if (!isNameCharacter(c)) return false;
    }
    return true;
}

std::optional<std::wstring> patchSerialisedFragment(std::wstring_view fragment,
                                                    std::span<const FragmentPatch> patches) {
    const std::optional<FragmentIndex> index = indexSerialisedFragment(fragment);
    if (!index) return std::nullopt;
    std::optional<FragmentIndex> patchedIndex;
    std::wstring patched;
    if (!patchIndexedFragment(fragment, *index, patches, patched, patchedIndex)) return std::nullopt;
    return patched;
}

namespace {

// A child of the patched fragment: a piece of the fragment, or the element a patch adds.
struct PatchedChild {
    // Exactly one of the two pointers is set. They point into the index's children and the
    // caller's patches, so both must stay in place while the list is used.
    const FragmentIndex::Child* kept;
    const FragmentPatch* added;
};

// The children in their new order.
std::vector<PatchedChild> patchedOrder(std::wstring_view fragment, const FragmentIndex& index,
                                       std::span<const FragmentPatch> patches) {
    std::vector<PatchedChild> children;
    children.reserve(index.children.size() + patches.size());
    for (const FragmentIndex::Child& child : index.children) children.push_back({&child, nullptr});
    const auto nameOf = [&](const PatchedChild& child) {
        // The name starts one past the '<'. A text has name length 0 and yields an empty name, so
        // a patch with a name passes over it.
        return child.kept ? fragment.substr(child.kept->begin + 1, child.kept->nameLength) : child.added->name;
    };
    // Patches work on the list as earlier ones left it, so a second patch of the same name
    // replaces the element the first one added. Only the first match goes: children a, b, a
    // patched with a become b, a and the new a.
    for (const FragmentPatch& patch : patches) {
        auto old = children.begin();
        while (old != children.end() && nameOf(*old) != patch.name) ++old;
        if (old != children.end())
            children.erase(old);
        else if (patch.onlyIfPresent)
            continue;
        children.push_back({nullptr, &patch});
    }
    return children;
}

// Writes `children` and the root's closing tag onto `out`, whose first character stands at `base` of the
// patched fragment; `written` holds the children written before and receives these. `readsBack` is cleared
// where an added element would not read back as written; false when an added text cannot be written.
bool writeChildren(std::wstring_view fragment, std::wstring_view rootName, std::span<const PatchedChild> children,
                   size_t base, std::wstring& out, FragmentIndex& written, bool& readsBack) {
    // Kept children that stood together are copied in one piece, once the piece ends.
    size_t pieceBegin = 0;
    // The pending piece is the range from `pieceBegin` to `pieceEnd` of the old fragment, not yet
    // copied to `out`.
    size_t pieceEnd = 0;
    const auto copyPiece = [&] {
        out.append(fragment.substr(pieceBegin, pieceEnd - pieceBegin));
        pieceBegin = pieceEnd;
    };
    for (const PatchedChild& child : children) {
        if (const FragmentIndex::Child* kept = child.kept) {
            // A gap means a child between was removed. The first kept child always comes here too,
            // because it begins after the root's tag and so never at 0.
            if (kept->begin != pieceEnd) {
                copyPiece();
                pieceBegin = kept->begin;
            }
            pieceEnd = kept->end;
            // Where the child will stand once its piece is copied. If "<r>" is written and the
            // first kept children were at 11 to 12 and 12 to 20, they get 3 to 4 and 4 to 12.
            const size_t at = base + out.size() + (kept->begin - pieceBegin);
            const size_t end = at + (kept->end - kept->begin);
            // Two texts brought together by a removal read as one.
            if (kept->nameLength == 0 && !written.children.empty() && written.children.back().nameLength == 0 &&
                written.children.back().end == at)
                written.children.back().end = end;
            else
                written.children.push_back({at, end, kept->nameLength});
            continue;
        }
        // The pending piece must go out first, or the new element would land before it and `begin`
        // would be wrong.
        copyPiece();
        const size_t begin = base + out.size();
        bool textReadsBack = true;
        if (!appendSerialisedElement(out, child.added->name, child.added->text, textReadsBack)) return false;
        // Once cleared it stays cleared: one element that reads back differently makes the whole
        // index useless.
        readsBack = readsBack && textReadsBack && readsBackAsName(child.added->name);
        written.children.push_back({begin, base + out.size(), child.added->name.size()});
    }
    copyPiece();
    out.append(L"</").append(rootName) += L'>';
    return true;
}

}  // namespace

// Builds the result from the root's tag onwards. On false `patched` may hold a half-written
// fragment and must not be used. `index` must not refer to the value inside `patchedIndex`, which
// is emptied before the index is read.
bool patchIndexedFragment(std::wstring_view fragment, const FragmentIndex& index,
                          std::span<const FragmentPatch> patches, std::wstring& patched,
                          std::optional<FragmentIndex>& patchedIndex) {
    patchedIndex.reset();
    const std::vector<PatchedChild> children = patchedOrder(fragment, index, patches);
    const std::wstring_view rootName = fragment.substr(1, index.rootNameLength);
    FragmentIndex written;
    written.rootNameLength = rootName.size();
    written.children.reserve(children.size());
    bool readsBack = true;
    patched.clear();
    patched.reserve(fragment.size() + 64);
    patched.append(L"<").append(rootName);
    // The DOM writes an element without children as "<r/>", so "<r></r>" would break the
    // serialised form.
    if (children.empty()) {
        patched += L"/>";
        patchedIndex = std::move(written);
        return true;
    }
    patched += L'>';
    if (!writeChildren(fragment, rootName, children, 0, patched, written, readsBack)) return false;
    // The text is still a valid result without an index; only the next patch loses the short way.
    if (readsBack) patchedIndex = std::move(written);
    return true;
}

bool patchIndexedFragmentInPlace(std::wstring& fragment, const FragmentIndex& index,
                                 std::span<const FragmentPatch> patches, std::wstring& scratch,
                                 std::optional<FragmentIndex>& patchedIndex) {
    patchedIndex.reset();
    const std::vector<PatchedChild> children = patchedOrder(fragment, index, patches);
    if (index.children.empty() || children.empty()) {
        // The root's tag itself changes between <a/> and <a>...</a>.
        if (!patchIndexedFragment(fragment, index, patches, scratch, patchedIndex)) return false;
        // Copied only after success, so a failed patch leaves the fragment as it was.
        fragment = scratch;
        return true;
    }
    // The children that keep their places, and where the rest begins.
    size_t stable = 0;
    // Comparing addresses finds the unmoved prefix: a kept child is in place only while it is the
    // same entry of the index at the same position.
    while (stable < children.size() && stable < index.children.size() &&
           children[stable].kept == &index.children[stable])
        ++stable;
    // When no child was removed, the tail begins at the root's closing tag. Adding b to
    // "<r><a>x</a>t</r>" keeps the first 12 characters and rewrites only what follows.
    const size_t tailStart = stable < index.children.size() ? index.children[stable].begin : index.children.back().end;
    FragmentIndex written;
    written.rootNameLength = index.rootNameLength;
    written.children.reserve(children.size());
    // The kept entries go in before writeChildren runs, so it can join a text of the tail to a
    // text that ends the prefix.
    written.children.assign(index.children.begin(), index.children.begin() + static_cast<std::ptrdiff_t>(stable));
    bool readsBack = true;
    scratch.clear();
    const std::wstring_view rootName = std::wstring_view(fragment).substr(1, index.rootNameLength);
    if (!writeChildren(fragment, rootName, std::span(children).subspan(stable), tailStart, scratch, written,
                       readsBack))
        return false;
    // The fragment changes only now: until here `rootName` and the copied pieces are read from its
    // storage, and a false answer had to leave it whole.
    fragment.resize(tailStart);
    fragment.append(scratch);
    if (readsBack) patchedIndex = std::move(written);
    return true;
}

// Parses the fragment, applies the patches to the tree and serialises the whole of it again, which
// is why it accepts attributes and other forms the reader refuses.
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
