#include "engine/FragmentTree.h"

#include <cstdint>
#include <vector>

#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

// What a first pass over the tree finds: its length as text, whether it reads back as written, and which
// texts need escapes (by the element's place in document order; past the first 64, each is looked at again).
struct TreeScan {
    size_t length = 0;
    bool readsBack = true;
    uint64_t escaped = 0;
    size_t elements = 0;
};

constexpr size_t kMarkedElements = 64;

// False when a text holds a character only the DOM writes right.
bool scanTree(const FragmentElement& element, TreeScan& scan) {
    const SerialisedTextScan text = scanSerialisedText(element.text);
    if (!text.writable) return false;
    scan.readsBack = scan.readsBack && text.readsBack && readsBackAsName(element.name);
    if (text.escaped(element.text) && scan.elements < kMarkedElements) scan.escaped |= uint64_t{1} << scan.elements;
    ++scan.elements;
    scan.length += element.text.empty() && element.children.empty() ? element.name.size() + 3
                                                                     : 2 * element.name.size() + 5 + text.length;
    for (const FragmentElement& child : element.children) {
        if (!scanTree(child, scan)) return false;
    }
    return true;
}

class TreeWriter {
  public:
    TreeWriter(wchar_t* begin, const TreeScan& scan) : begin_(begin), at_(begin), escaped_(scan.escaped) {}

    // `children`, when given, receives the places of the element's own children.
    void write(const FragmentElement& element, std::vector<FragmentIndex::Child>* children = nullptr) {
        const bool escaped = element_ >= kMarkedElements || ((escaped_ >> element_) & 1) != 0;
        ++element_;
        *at_++ = L'<';
        at_ = writeRaw(at_, element.name);
        if (element.text.empty() && element.children.empty()) {
            at_ = writeRaw(at_, L"/>");
            return;
        }
        *at_++ = L'>';
        const size_t textStart = place();
        at_ = writeSerialisedText(at_, element.text, escaped);
        if (children && !element.text.empty()) children->push_back({textStart, place(), 0});
        for (const FragmentElement& child : element.children) {
            const size_t childStart = place();
            write(child);
            if (children) children->push_back({childStart, place(), child.name.size()});
        }
        at_ = writeRaw(at_, L"</");
        at_ = writeRaw(at_, element.name);
        *at_++ = L'>';
    }

  private:
    [[nodiscard]] size_t place() const { return static_cast<size_t>(at_ - begin_); }

    wchar_t* begin_;
    wchar_t* at_;
    uint64_t escaped_;
    size_t element_ = 0;
};

bool appendThroughDom(XMLParser& parser, const FragmentElement& element, const XMLNode& parent,
                      XMLElement& added) {
    if (!parser.addChildToNode(std::wstring(element.name), std::wstring(element.text), parent, added)) return false;
    for (const FragmentElement& child : element.children) {
        XMLElement addedChild;
        if (!appendThroughDom(parser, child, added, addedChild)) return false;
    }
    return true;
}

}  // namespace

bool serialiseFragment(const FragmentElement& root, std::wstring& fragment) {
    std::optional<FragmentIndex> index;
    return serialiseFragment(root, fragment, index);
}

bool serialiseFragment(const FragmentElement& root, std::wstring& fragment, std::optional<FragmentIndex>& index) {
    index.reset();
    TreeScan scan;
    if (scanTree(root, scan)) {
        // Sized once and written in place (the texts may view `fragment`'s own storage), with room for the
        // elements a render patches in.
        std::wstring text;
        text.reserve(scan.length + scan.length / 8);
        text.resize(scan.length);
        FragmentIndex written;
        written.rootNameLength = root.name.size();
        written.children.reserve(root.children.size() + 1);
        TreeWriter(text.data(), scan).write(root, &written.children);
        fragment = std::move(text);
        if (scan.readsBack) index = std::move(written);
        return true;
    }
    // Built under a holder, so that the root can carry a text of its own.
    XMLParser parser;
    XMLElement holder;
    XMLElement top;
    return parser.initWithXMLString(L"<holder/>") && parser.getRootNode(holder) &&
           appendThroughDom(parser, root, holder, top) && parser.getXMLStringOfNode(top, fragment);
}
