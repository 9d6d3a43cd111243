#include "notifications/apps/FontsNotificationBase.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <optional>

#include "engine/NotificationEnvelope.h"
#include "notifications/apps/PayloadFields.h"
#include "platform/DomElementView.h"
#include "utils/LogSink.h"
#include "utils/OSInfo.h"
#include "utils/StringUtils.h"

namespace {

using orra::LogLevel;

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

using platform::DomElementView;

// Reads one payload's fonts for one product locale. Texts are read where they lie in the payload; `scratch_`
// holds one only where it has to be joined from several pieces.
class FontReader {
  public:
    explicit FontReader(ProductLocale locale) : locale_(std::move(locale)) {}

    // One font; none, with its log, when it lacks an id, a status or any name.
    [[nodiscard]] std::optional<FontRecord> read(const DomElementView& font);

  private:
    [[nodiscard]] std::optional<std::wstring> textOf(const DomElementView& element) {
        if (!element) return std::nullopt;
        return StringUtils::fromUTF8(element.text(scratch_));
    }
    [[nodiscard]] int rankOf(const DomElementView& ianaTag);
    void readLocalizedNames(const DomElementView& i18n, FontProperties& names);

    const ProductLocale locale_;  // its tags as compared
    std::string scratch_;
    std::wstring tag_;
};

// A locale tag as compared: lower case, "_" read as "-".
std::wstring comparableTag(const std::wstring& tag) {
    std::wstring result;
    result.reserve(tag.size());
    for (wchar_t character : tag)
        result += character == L'_' ? L'-' : static_cast<wchar_t>(std::towlower(character));
    return result;
}

// comparableTag of a UTF-8 tag, into `out`; an ASCII tag, the common one, without converting it first
// (towlower leaves every ASCII character but the capitals as it is, whatever the locale).
void comparableTag(std::string_view tag, std::wstring& out) {
    const bool ascii = std::all_of(tag.begin(), tag.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0 && byte < 0x80;
    });
    if (!ascii) {
        out = comparableTag(StringUtils::fromUTF8(tag));
        return;
    }
    out.clear();
    for (char character : tag) {
        const auto wide = static_cast<wchar_t>(character);
        out += character == '_'                       ? L'-'
               : character >= 'A' && character <= 'Z' ? static_cast<wchar_t>(std::towlower(wide))
                                                      : wide;
    }
}

std::wstring fontText(const DomElementView& font) {
    std::string xml;
    (void)font.xml(xml);
    return StringUtils::fromUTF8(xml);
}

// 2 for a tag naming the product's region, 1 for one naming only its language, 0 for any other.
int FontReader::rankOf(const DomElementView& ianaTag) {
    comparableTag(ianaTag ? ianaTag.text(scratch_) : std::string_view(), tag_);
    if (tag_.empty()) return 0;
    const std::vector<std::wstring>& regionTags = locale_.regionTags;
    if (std::find(regionTags.begin(), regionTags.end(), tag_) != regionTags.end()) return 2;
    return tag_ == locale_.language ? 1 : 0;
}

// The names of the locale element that matches the product's language best: one naming the region wins
// over one naming only the language, and a later one over an earlier of the same kind.
void FontReader::readLocalizedNames(const DomElementView& i18n, FontProperties& names) {
    int bestRank = 0;
    const auto [locales] = childrenNamed<1>(i18n, {"locales"});
    for (DomElementView element = locales ? locales.firstChild() : DomElementView(); element;
         element = element.nextSibling()) {
        if (element.name() != "locale") continue;
        const auto [ianaTag] = childrenNamed<1>(element, {"ianaTag"});
        const int rank = rankOf(ianaTag);
        if (rank == 0 || rank < bestRank) continue;
        bestRank = rank;
        const auto [fullName, familyName] = childrenNamed<2>(element, {"fullName", "familyName"});
        names.fullName = textOf(fullName).value_or(L"");
        names.familyName = textOf(familyName).value_or(L"");
    }
}

std::optional<FontRecord> FontReader::read(const DomElementView& font) {
    FontRecord record;
    const auto [idNode, statusNode, properties] = childrenNamed<3>(font, {"id", "status", "properties"});
    std::optional<std::wstring> id = textOf(idNode);
    if (!id) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get notification fonts id.. %s",
                       fontText(font));
        return std::nullopt;
    }
    std::optional<std::wstring> status = textOf(statusNode);
    if (!status) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get notification font status.. %s",
                       fontText(font));
        return std::nullopt;
    }
    record.id = std::move(*id);
    record.status = std::move(*status);
    const auto [variationName, sortOrder, familyURL, i18n, familyName, fullName] = childrenNamed<6>(
        properties, {"variationName", "sortOrder", "familyURL", "i18n", "familyName", "fullName"});
    FontProperties& names = record.properties;
    names.variationName = textOf(variationName).value_or(L"");
    names.sortOrder = textOf(sortOrder).value_or(L"");
    names.familyURL = textOf(familyURL).value_or(L"");
    readLocalizedNames(i18n, names);
    if (names.fullName.empty() || names.familyName.empty()) {
        std::optional<std::wstring> family = textOf(familyName);
        if (!family || family->empty()) {
            orra::logPanel(LogLevel::Error, kComponent,
                           L"failed to get fonts property familyname from notification.. %s", fontText(font));
            return std::nullopt;
        }
        names.familyName = std::move(*family);
        if (std::optional<std::wstring> full = textOf(fullName)) names.fullName = std::move(*full);
    }
    if (names.fullName.empty()) names.fullName = names.familyName;
    return record;
}

// The payload's fonts into `fonts`, which starts empty.
bool readFonts(platform::DomDocument& payload, const NotificationEnvelope& envelope,
               FontsByStatus& fonts) {
    const DomElementView list = DomElementView(payload.documentElement()).findNamed("fontsInfo");
    if (!list) {
        orra::logPanel(LogLevel::Error, kComponent, L"failed to get fontsInfo node list.. %s",
                       envelope.payload().value_or(L""));
        return false;
    }
    std::wstring code;
    (void)utilGetProductLocale(code);
    orra::logPanel(LogLevel::Trace, kComponent, L"Current OS Locale: %s", code);
    ProductLocale locale = productLocaleOf(code);
    for (std::wstring& tag : locale.regionTags) tag = comparableTag(tag);
    locale.language = comparableTag(locale.language);
    FontReader reader(std::move(locale));
    for (DomElementView font = list.firstChild(); font; font = font.nextSibling()) {
        if (font.name() != "font") continue;
        if (std::optional<FontRecord> record = reader.read(font))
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
    // The delivery's fonts replace the earlier ones whole, so they are read apart rather than into a copy.
    FontsByStatus delivered;
    if (!takeDelivery(*this, envelope, [&](platform::DomDocument& payload) {
            return readFonts(payload, envelope, delivered) && acceptsFonts(delivered);
        }))
        return false;
    fontsByStatus = std::move(delivered);
    return true;
}

bool FontsNotificationBase::acceptsFonts(const FontsByStatus& /*fonts*/) const {
    return true;
}
