#pragma once

// The XML payload of the app, add-on and font notifications, parsed once per delivery, and the fields a
// family reads from it, described as a table: where each field is, and what its absence or an empty text
// means. Values are kept as the service sent them; whoever pastes one into markup escapes it there. Pure
// functions on the caller's documents; the notification's lock is the caller's.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "engine/NotificationBase.h"
#include "engine/NotificationEnvelope.h"
#include "notifications/apps/PayloadIndex.h"
#include "platform/DomDocument.h"
#include "utils/LogLevel.h"
#include "utils/XMLParser.h"

// What a missing field does: keep the value the record holds (an earlier delivery's), clear it, or refuse
// the notification.
enum class WhenAbsent { Keeps, Clears, Refuses };

struct PayloadFieldRule {
    std::string_view query;  // on the payload document, in a form PayloadIndex finds
    WhenAbsent whenAbsent;
    orra::LogLevel absentLevel;          // the level of absentLog
    const wchar_t* absentLog = nullptr;  // a line with one %s, the envelope; none when null
    const wchar_t* emptyLog = nullptr;   // when set, an empty text refuses the notification with this ERROR
};

template <typename Record>
struct PayloadField {
    PayloadFieldRule rule;
    std::wstring Record::*member;
};

// The payload document of the envelope. False, with the ERROR line, when the envelope has no payload or the
// payload is no XML. The document is parsed straight from the UTF-8 the envelope keeps.
[[nodiscard]] bool loadXmlPayload(const NotificationEnvelope& envelope, XMLParser& payload);
[[nodiscard]] bool loadXmlPayload(const NotificationEnvelope& envelope, platform::DomDocument& payload);

// One field into `value`, by its rule, from the payload document or from its index; false when the rule
// refuses the notification.
[[nodiscard]] bool readPayloadField(XMLParser& payload, const PayloadFieldRule& rule, std::wstring& value,
                                    const std::wstring& envelopeText);
[[nodiscard]] bool readPayloadField(const PayloadIndex& payload, const PayloadFieldRule& rule,
                                    std::wstring& value, const std::wstring& envelopeText);

// Every field of the table into `record`, in order; false at the first refusal.
template <typename Record, typename Payload>
[[nodiscard]] bool readPayloadFields(Payload& payload, std::span<const PayloadField<Record>> fields,
                                     Record& record, const std::wstring& envelopeText) {
    for (const PayloadField<Record>& field : fields) {
        if (!readPayloadField(payload, field.rule, record.*field.member, envelopeText)) return false;
    }
    return true;
}

// The payload parsed once and read by `read` into the copies, in the form `read` takes: the parser
// (XMLParser&), the document (platform::DomDocument&), or else the index (const PayloadIndex&), which walks
// the document once for all the fields.
template <typename Read, typename... Records>
[[nodiscard]] bool readDelivery(const NotificationEnvelope& envelope, Read& read, std::tuple<Records...>& copies) {
    const auto readFrom = [&](auto& payload) {
        return std::apply([&](Records&... copy) { return read(payload, copy...); }, copies);
    };
    if constexpr (std::is_invocable_v<Read&, XMLParser&, Records&...>) {
        XMLParser payload;
        return loadXmlPayload(envelope, payload) && readFrom(payload);
    } else {
        platform::DomDocument payload;
        if (!loadXmlPayload(envelope, payload)) return false;
        if constexpr (std::is_invocable_v<Read&, platform::DomDocument&, Records&...>) {
            return readFrom(payload);
        } else {
            const PayloadIndex index(payload.documentElement());
            return readFrom(index);
        }
    }
}

// Takes one delivery into a family object from one parse of its payload: `read` (the payload, then a copy
// of each record, starting from its current values) fills the copies or refuses, then the envelope's
// common fields are taken; the copies replace the records only when both passed, so a refused delivery
// leaves the object as it was. `read` takes the payload in one of readDelivery's forms.
template <typename Read, typename... Records>
[[nodiscard]] bool takeDelivery(NotificationBase& notification, const NotificationEnvelope& envelope,
                                Read&& read, Records&... records) {
    std::tuple<Records...> copies{records...};
    if (!readDelivery(envelope, read, copies) || !notification.NotificationBase::parseNotification(envelope))
        return false;
    std::tie(records...) = std::move(copies);
    return true;
}
