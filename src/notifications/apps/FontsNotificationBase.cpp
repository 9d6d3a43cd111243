#include "notifications/apps/FontsNotificationBase.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>

#include "engine/NotificationEnvelope.h"
#include "notifications/apps/PayloadFields.h"
#include "utils/LogSink.h"
#include "utils/OSInfo.h"
#include "utils/StringUtils.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

// The first child element of each name, found in one walk of the children; a null node where there is
// none.
template <size_t Count>
std::array<XMLNode, Count> childrenNamed(const XMLNode& parent,
                                         const std::array<std::string_view, Count>& names) {
    std::array<XMLNode, Count> found;
    size_t missing = Count;
    for (XMLNode child = parent.firstChild(); child && missing > 0; child = child.nextSibling()) {
        if (child.type() != platform::DomNodeType::Element) continue;
        const std::string name = child.name();
        for (size_t index = 0; index < Count; ++index) {
            if (name != names[index]) continue;
            if (!found[index]) {
                found[index] = child;
                --missing;
            }
            break;
        }
    }
    return found;
}

std::optional<std::wstring> textOf(const XMLNode& node) {
    if (!node) return std::nullopt;
    return StringUtils::fromUTF8(node.text());
}

// A locale tag as compared: lower case, "_" read as "-".
std::wstring comparableTag(const std::wstring& tag) {
    std::wstring result;
    result.reserve(tag.size());
    for (wchar_t character : tag)
        result += character == L'_' ? L'-' : static_cast<wchar_t>(std::towlower(character));
    return result;
}

std::wstring fontText(const XMLNode& font) {
    std::string xml;
    (void)font.xml(xml);
    return StringUtils::fromUTF8(xml);
}

// The names of the locale element that matches the product's language best: one naming the region wins
// over one naming only the language, and a later one over an earlier of the same kind.
// `locale` holds its tags as compared.
void readLocalizedNames(const XMLNode& i18n, const ProductLocale& locale, FontProperties& names) {
    const std::vector<std::wstring>& regionTags = locale.regionTags;
    const std::wstring& language = locale.language;
    int bestRank = 0;
    const auto [locales] = childrenNamed<1>(i18n, {"locales"});
    for (XMLNode element = locales ? locales.firstChild() : XMLNode(); element;
         element = element.nextSibling()) {
        if (element.type() != platform::DomNodeType::Element || element.name() != "locale") continue;
        const auto [ianaTag] = childrenNamed<1>(element, {"ianaTag"});
        const std::wstring tag = comparableTag(textOf(ianaTag).value_or(L""));
        const bool namesRegion = std::find(regionTags.begin(), regionTags.end(), tag) != regionTags.end();
        const int rank = tag.empty() ? 0 : namesRegion ? 2 : tag == language ? 1 : 0;
        if (rank == 0 || rank < bestRank) continue;
        bestRank = rank;
        const auto [fullName, familyName] = childrenNamed<2>(element, {"fullName", "familyName"});
        names.fullName = textOf(fullName).value_or(L"");
        names.familyName = textOf(familyName).value_or(L"");
    }
}

// One font; none, with its log, when it lacks an id, a status or any name. `locale` holds its tags as
// compared.
std::optional<FontRecord> readFont(const XMLNode& font, const ProductLocale& locale) {
    FontRecord record;
    const auto [idNode, statusNode, properties] = childrenNamed<3>(font, {"id", "status", "properties"});
    const std::optional<std::wstring> id = textOf(idNode);
    if (!id) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get notification fonts id.. %s",
                       fontText(font));
        return std::nullopt;
    }
    const std::optional<std::wstring> status = textOf(statusNode);
    if (!status) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get notification font status.. %s",
                       fontText(font));
        return std::nullopt;
    }
    record.id = *id;
    record.status = *status;
    const auto [variationName, sortOrder, familyURL, i18n, familyName, fullName] = childrenNamed<6>(
        properties, {"variationName", "sortOrder", "familyURL", "i18n", "familyName", "fullName"});
    FontProperties& names = record.properties;
    names.variationName = textOf(variationName).value_or(L"");
    names.sortOrder = textOf(sortOrder).value_or(L"");
    names.familyURL = textOf(familyURL).value_or(L"");
    readLocalizedNames(i18n, locale, names);
    if (names.fullName.empty() || names.familyName.empty()) {
        const std::optional<std::wstring> family = textOf(familyName);
        if (!family || family->empty()) {
            orra::logPanel(LogLevel::Error, kComponent,
                           L"failed to get fonts property familyname from notification.. %s", fontText(font));
            return std::nullopt;
        }
        names.familyName = *family;
        if (const std::optional<std::wstring> full = textOf(fullName)) names.fullName = *full;
    }
    if (names.fullName.empty()) names.fullName = names.familyName;
    return record;
}

bool readFonts(platform::DomDocument& payload, const std::wstring& payloadText, FontsByStatus& fonts) {
    XMLNode list;
    if (payload.selectSingleNode("//fontsInfo", list) != platform::DomError::None || !list) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get fontsInfo node list.. %s", payloadText);
        return false;
    }
    std::wstring code;
    (void)utilGetProductLocale(code);
    orra::logPanel(LogLevel::Trace, kComponent, L"Current OS Locale: %s", code);
    ProductLocale locale = productLocaleOf(code);
    for (std::wstring& tag : locale.regionTags) tag = comparableTag(tag);
    locale.language = comparableTag(locale.language);
    fonts.clear();
    for (XMLNode font = list.firstChild(); font; font = font.nextSibling()) {
        if (font.type() != platform::DomNodeType::Element || font.name() != "font") continue;
        if (std::optional<FontRecord> record = readFont(font, locale))
            fonts[record->status].push_back(std::move(*record));
    }
    return true;
}

}  // namespace

ProductLocale productLocaleOf(const std::wstring& code) {
    const size_t separator = code.find(L'_');
    ProductLocale locale{{code},
                         separator == std::wstring::npos ? std::wstring() : code.substr(0, separator)};
    if (code == L"zh_TW") locale.regionTags.emplace_back(L"zh-Hant");
    if (code == L"zh_CN") locale.regionTags.emplace_back(L"zh-Hans");
    return locale;
}

FontsNotificationBase::FontsNotificationBase() = default;
FontsNotificationBase::~FontsNotificationBase() = default;

bool FontsNotificationBase::parseNotification(const NotificationEnvelope& envelope) {
    return takeDelivery(
        *this, envelope,
        [&](platform::DomDocument& payload, FontsByStatus& fonts) {
            return readFonts(payload, envelope.payload().value_or(L""), fonts) && acceptsFonts(fonts);
        },
        fontsByStatus);
}

bool FontsNotificationBase::acceptsFonts(const FontsByStatus& /*fonts*/) const {
    return true;
}
