#include "engine/FragmentTree.h"

#include "engine/SerialisedXml.h"
#include "utils/XMLParser.h"

namespace {

// The length of the tree as text when nothing in it needs an escape.
size_t plainLength(const FragmentElement& element) {
    size_t length = 2 * element.name.size() + 5 + element.text.size();
    for (const FragmentElement& child : element.children) length += plainLength(child);
    return length;
}

bool appendAsText(std::wstring& out, const FragmentElement& element) {
    if (element.children.empty()) return appendSerialisedElement(out, element.name, element.text);
    out += L'<';
    out.append(element.name) += L'>';
    if (!appendSerialisedText(out, element.text)) return false;
    for (const FragmentElement& child : element.children) {
        if (!appendAsText(out, child)) return false;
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
    std::wstring text;
    text.reserve(plainLength(root) + plainLength(root) / 8);  // and some room for escapes
    if (appendAsText(text, root)) {
        fragment = std::move(text);
        return true;
    }
    // Built under a holder, so that the root can carry a text of its own.
    XMLParser parser;
    XMLElement holder;
    XMLElement top;
    return parser.initWithXMLString(L"<holder/>") && parser.getRootNode(holder) &&
           appendThroughDom(parser, root, holder, top) && parser.getXMLStringOfNode(top, fragment);
}
