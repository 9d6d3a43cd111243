#include "engine/XmlEscaping.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/SerialisedXml.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"

namespace {

constexpr wchar_t kComponent[] = L"XmlEscaping";

enum class ElementRule {
    Keep,    // copied with its allowed attributes
    Unwrap,  // left out, its content kept in its place
    Drop,    // left out with everything inside it
};

constexpr std::array<std::string_view, 9> kKeptElements = {"a", "b", "strong", "i", "em", "br", "span", "p", "div"};
constexpr std::array<std::string_view, 5> kDroppedWithContent = {"script", "style", "iframe", "object", "embed"};

template <size_t N>
bool contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string asciiLowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

ElementRule ruleForElement(std::string_view name) {
    const size_t colon = name.rfind(':');
    const std::string_view localName = colon == std::string_view::npos ? name : name.substr(colon + 1);
    if (contains(kDroppedWithContent, asciiLowerCase(localName))) return ElementRule::Drop;
    // Only the plain lower-case names: a prefixed or upper-case one may mean something else to a browser.
    if (colon == std::string_view::npos && contains(kKeptElements, name)) return ElementRule::Keep;
    return ElementRule::Unwrap;
}

bool isAsciiAlphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isBase64Text(std::string_view value) {
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return isAsciiAlphanumeric(c) || c == '+' || c == '/' || c == '=';
    });
}

// Words of letters, digits, '-' and '_', separated by blanks.
bool isPlainWordList(std::string_view value) {
    return value.find_first_not_of(' ') != std::string_view::npos &&
           std::all_of(value.begin(), value.end(),
                       [](char c) { return c == ' ' || c == '-' || c == '_' || isAsciiAlphanumeric(c); });
}

// The address without the blanks and control characters a browser strips around it, when its scheme is
// http or https; empty otherwise. The parser has decoded its character references already.
std::string webAddress(std::string_view value) {
    const auto isStripped = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!value.empty() && isStripped(value.front())) value.remove_prefix(1);
    while (!value.empty() && isStripped(value.back())) value.remove_suffix(1);
    const std::string start = asciiLowerCase(value.substr(0, 8));
    if (start.starts_with("http://") || start.starts_with("https://")) return std::string(value);
    return {};
}

// The attribute's value as it may stand in the output, or empty when the attribute is left out.
std::string allowedAttributeValue(std::string_view element, std::string_view name, std::string_view value) {
    if (name == "class") return isPlainWordList(value) ? std::string(value) : std::string();
    if (element != "a") return {};
    if (name == "href") return webAddress(value);
    if (name == "id") return isBase64Text(value) ? std::string(value) : std::string();
    return {};
}

[[nodiscard]] bool copyAllowedAttributes(const pugi::xml_node& source, pugi::xml_node& target) {
    for (const pugi::xml_attribute& attribute : source.attributes()) {
        const std::string value = allowedAttributeValue(source.name(), attribute.name(), attribute.value());
        if (value.empty() || target.attribute(attribute.name())) continue;
        pugi::xml_attribute copy = target.append_attribute(attribute.name());
        if (!copy || !copy.set_value(value.c_str())) return false;
    }
    return true;
}

// Copies what the allow-list keeps of `first` and its following siblings into `output`. Iterative, so that
// deeply nested content cannot exhaust the stack.
[[nodiscard]] bool copyAllowedContent(const pugi::xml_node& first, pugi::xml_node output) {
    struct Level {
        pugi::xml_node next;    // the next source node to visit at this depth
        pugi::xml_node target;  // where what it keeps goes
    };
    std::vector<Level> levels{{first, output}};
    while (!levels.empty()) {
        const pugi::xml_node node = levels.back().next;
        if (!node) {
            levels.pop_back();
            continue;
        }
        levels.back().next = node.next_sibling();
        pugi::xml_node target = levels.back().target;

        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            if (!target.append_child(pugi::node_pcdata).set_value(node.value())) return false;
            continue;
        }
        if (node.type() != pugi::node_element) continue;  // comments, instructions, declarations

        const ElementRule rule = ruleForElement(node.name());
        if (rule == ElementRule::Drop) continue;
        pugi::xml_node childTarget = target;
        if (rule == ElementRule::Keep) {
            pugi::xml_node element = target.append_child(node.name());
            if (!element || !copyAllowedAttributes(node, element)) return false;
            // A line break holds nothing: what an XML text puts inside it follows it. Any other kept element
            // gets an empty text, so that it is written with an end tag an HTML parser reads as one.
            if (std::string_view(node.name()) != "br") {
                if (!element.append_child(pugi::node_pcdata)) return false;
                childTarget = element;
            }
        }
        levels.push_back({node.first_child(), childTarget});
    }
    return true;
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// The sanitised markup of `content`, or false when it does not parse as a fragment of markup.
[[nodiscard]] bool sanitisedMarkup(const std::wstring& content, std::wstring& markup, bool& parsed) {
    parsed = false;
    std::string utf8;
    if (!StringUtils::convertNativeToUTF8(content, utf8)) return false;
    // A fragment: the document stands in for the synthetic root, so text, several elements or none parse.
    pugi::xml_document input;
    constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_fragment | pugi::parse_ws_pcdata;
    if (!input.load_buffer(utf8.data(), utf8.size(), kParseOptions, pugi::encoding_utf8)) return false;
    parsed = true;

    // The copy is built in the same document, under a holder ahead of the parsed content, so that no walk of
    // that content meets it; its children are the sanitised markup.
    const pugi::xml_node firstParsed = input.first_child();
    const pugi::xml_node output = input.prepend_child(pugi::node_element);
    if (!output || !copyAllowedContent(firstParsed, output)) return false;
    StringWriter writer;
    for (const pugi::xml_node& child : output.children()) child.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return StringUtils::convertUTF8ToNative(writer.text, markup);
}

// Text that parsing and serialising give back as it is: no markup, no escapes, no line ends to normalise
// and no character the serialiser rewrites.
bool isPlainText(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) {
        if (isPlainXmlCharacter(c)) return true;
        if (c == L'&' || c == L'<' || c == L'>' || c == L'\r') return false;
        return (c >= 0x20 || c == L'\t' || c == L'\n') && isXmlScalarValue(c);
    });
}

std::wstring_view entityOf(wchar_t unit) {
    switch (unit) {
        case L'&': return L"&amp;";
        case L'"': return L"&quot;";
        case L'\'': return L"&apos;";
        case L'<': return L"&lt;";
        case L'>': return L"&gt;";
        default: return {};
    }
}

// The first unit at or after `from` that has an entity; npos when none has.
size_t nextEscaped(std::wstring_view text, size_t from) {
    for (size_t i = from; i < text.size(); ++i) {
        // Everything above '>' stands for itself.
        if (static_cast<uint32_t>(text[i]) <= L'>' && !entityOf(text[i]).empty()) return i;
    }
    return std::wstring_view::npos;
}

// `text` from `from` on, escaped, after `out`; the units before the first escape are copied whole, and so is
// each run between two escapes.
void appendEscapedFrom(std::wstring& out, std::wstring_view text, size_t from) {
    for (size_t special = nextEscaped(text, from); special != std::wstring_view::npos;
         special = nextEscaped(text, from)) {
        out.append(text.substr(from, special - from)).append(entityOf(text[special]));
        from = special + 1;
    }
    out.append(text.substr(from));
}

}  // namespace

bool escapeXMLEntities(std::wstring& text) {
    const size_t first = nextEscaped(text, 0);
    if (first == std::wstring::npos) return true;  // nothing to escape
    std::wstring escaped;
    escaped.reserve(text.size() + text.size() / 4 + 8);
    escaped.append(text, 0, first);
    appendEscapedFrom(escaped, text, first);
    text.swap(escaped);
    return true;
}

void appendXMLEscaped(std::wstring& out, std::wstring_view text) {
    appendEscapedFrom(out, text, 0);
}

bool stripScriptFromHTML(std::wstring& content) {
    if (isPlainText(content)) return true;  // its own sanitised form
    std::wstring markup;
    bool parsed = false;
    if (sanitisedMarkup(content, markup, parsed)) {
        content.swap(markup);
        return true;
    }
    if (!parsed) {
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"Received htmlString is not a xml , therfore should be handled as a string : %s", content);
    }
    escapeXMLEntities(content);
    return !parsed;
}
