#include "engine/FragmentTree.h"

#include <vector>

#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

// The length of the tree as text when nothing in it needs an escape.
size_t plainLength(const FragmentElement& element) {
    size_t length = 2 * element.name.size() + 5 + element.text.size();
    for (const FragmentElement& child : element.children) length += plainLength(child);
    return length;
}

// `readsBack` is cleared where a name or a text would not read back as written; `children`, when given,
// receives the places of the element's own children.
bool appendAsText(std::wstring& out, const FragmentElement& element, bool& readsBack,
                  std::vector<FragmentIndex::Child>* children = nullptr) {
    bool textReadsBack = true;
    readsBack = readsBack && readsBackAsName(element.name);
    if (element.children.empty() && !children) {
        if (!appendSerialisedElement(out, element.name, element.text, textReadsBack)) return false;
        readsBack = readsBack && textReadsBack;
        return true;
    }
    if (element.children.empty() && element.text.empty()) {
        out += L'<';
        out.append(element.name) += L"/>";
        return true;
    }
    out += L'<';
    out.append(element.name) += L'>';
    const size_t textStart = out.size();
    if (!appendSerialisedText(out, element.text, textReadsBack)) return false;
    readsBack = readsBack && textReadsBack;
    if (children && !element.text.empty()) children->push_back({textStart, out.size(), 0});
    for (const FragmentElement& child : element.children) {
        const size_t childStart = out.size();
        if (!appendAsText(out, child, readsBack)) return false;
        if (children) children->push_back({childStart, out.size(), child.name.size()});
    }
    out.append(L"</").append(element.name) += L'>';
    return true;
}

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
    std::wstring text;
    text.reserve(plainLength(root) + plainLength(root) / 8);  // and some room for escapes
    FragmentIndex written;
    written.rootNameLength = root.name.size();
    written.children.reserve(root.children.size() + 1);
    bool readsBack = true;
    if (appendAsText(text, root, readsBack, &written.children)) {
        fragment = std::move(text);
        if (readsBack) index = std::move(written);
        return true;
    }
    // Built under a holder, so that the root can carry a text of its own.
    XMLParser parser;
    XMLElement holder;
    XMLElement top;
    return parser.initWithXMLString(L"<holder/>") && parser.getRootNode(holder) &&
           appendThroughDom(parser, root, holder, top) && parser.getXMLStringOfNode(top, fragment);
}
