#pragma once

// One delivery of a notification, parsed once: the common fields read out of the "notification" element,
// the payload text, and the document itself for families that read more of it. The manager parses each
// delivery once and hands the same envelope to the factory, the store and the object.
//
// An envelope is immutable once built and may be shared between threads, except its document, which a
// family reads on the thread that applies the envelope.

#include <forward_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "utils/XMLParser.h"

class NotificationEnvelope {
  public:
    // From one "notification" element's text, or from such an element inside a larger document (a list
    // fetched from the service). Null, with the ERROR line, when the text is no XML or lacks the id, type
    // or sub-type.
    [[nodiscard]] static std::shared_ptr<const NotificationEnvelope> fromText(const std::wstring& text);
    [[nodiscard]] static std::shared_ptr<const NotificationEnvelope> fromNode(XMLParser& parser,
                                                                              const XMLNode& node);

    // Built by fromText only; public so that the envelope and its count share one allocation.
    struct Construction {
      private:
        Construction() = default;
        friend class NotificationEnvelope;
    };
    explicit NotificationEnvelope(Construction) {}
    NotificationEnvelope(const NotificationEnvelope&) = delete;
    NotificationEnvelope& operator=(const NotificationEnvelope&) = delete;

    // The element as delivered, for log lines.
    [[nodiscard]] const std::wstring& text() const { return text_; }

    // Always present: an envelope without them is never built.
    [[nodiscard]] const std::wstring& id() const { return id_; }
    [[nodiscard]] const std::wstring& type() const { return type_; }
    [[nodiscard]] const std::wstring& subType() const { return subType_; }

    // Absent when the envelope has no such node.
    [[nodiscard]] const std::optional<std::wstring>& state() const { return state_; }
    [[nodiscard]] const std::optional<std::wstring>& sourceContext() const { return sourceContext_; }
    // These three are kept as parsed and made wide on each call, since most deliveries need them wide
    // once, in the object that takes them.
    [[nodiscard]] std::optional<std::wstring> timestamp() const { return wideOf(timestampText_); }
    [[nodiscard]] std::optional<std::wstring> origin() const { return wideOf(originText_); }
    [[nodiscard]] std::optional<std::wstring> payload() const { return wideOf(payloadText_); }
    [[nodiscard]] bool hasTimestamp() const { return timestampText_.has_value(); }
    [[nodiscard]] bool hasPayload() const { return payloadText_.has_value(); }
    // The payload's text in UTF-8, as the wide text converts to it (empty when there is none), for a family
    // that parses it. Mostly a view of the envelope's document, which lasts as long as the envelope.
    [[nodiscard]] std::string_view payloadUTF8() const { return payloadUTF8_; }
    [[nodiscard]] const std::optional<std::wstring>& metaData() const { return metaData_; }
    // "isPinned" was present: whether it said exactly "true".
    [[nodiscard]] std::optional<bool> isPinned() const { return isPinned_; }
    // The last metadata entry named "tracking-system-payload", when the metadata parses and has one.
    [[nodiscard]] const std::optional<std::wstring>& trackingSystemPayload() const {
        return trackingSystemPayload_;
    }

    // The parsed document, root "notification", for a family that reads fields of its own.
    [[nodiscard]] XMLParser& document() const { return document_; }

  private:
    [[nodiscard]] bool readFields();
    void readMetaData();
    // Keeps a text joined from several pieces, which `joined` held, for as long as the envelope lives.
    [[nodiscard]] std::string_view keepJoined(std::string& joined);
    void keepPayloadUTF8(std::string_view text);
    [[nodiscard]] static std::optional<std::wstring> wideOf(const std::optional<std::string_view>& text);

    std::wstring text_;
    mutable XMLParser document_;
    XMLElement root_;  // keeps the parsed text the views below point into, whatever becomes of document_
    std::forward_list<std::string> joinedTexts_;  // the texts of fields not in one piece
    std::wstring id_;
    std::wstring type_;
    std::wstring subType_;
    std::optional<std::wstring> state_;
    std::optional<std::string_view> timestampText_;
    std::optional<std::wstring> sourceContext_;
    std::optional<std::string_view> originText_;
    std::optional<std::string_view> payloadText_;
    std::string_view payloadUTF8_;
    std::string convertedPayloadUTF8_;  // what payloadUTF8_ views when the wide text converts to other bytes
    std::optional<std::wstring> metaData_;
    std::optional<bool> isPinned_;
    std::optional<std::wstring> trackingSystemPayload_;
};
