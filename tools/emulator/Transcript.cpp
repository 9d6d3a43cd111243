#include "emulator/Transcript.h"

#include <pugixml.hpp>

#include <sstream>

#include "emulator/SecretMask.h"
#include "utils/StringUtils.h"

namespace emulator {
namespace {

constexpr wchar_t kIndent[] = L"      ";

std::wstring orNone(const std::wstring& text) {
    return text.empty() ? L"(none)" : text;
}

std::wstring address(const std::wstring& id, const std::wstring& version, const std::wstring& instance) {
    std::wstring text = orNone(id);
    if (!version.empty())
        text += L" " + version;
    if (!instance.empty())
        text += L" [" + instance + L"]";
    return text;
}

// XML is laid out one element a line, so a person can read it; other text stays as it is.
std::wstring readable(const std::wstring& text) {
    pugi::xml_document document;
    const std::string utf8 = StringUtils::toUTF8(text);
    if (text.empty() ||
        !document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) {
        return text;
    }
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    std::wstring laidOut = StringUtils::fromUTF8(out.str());
    while (!laidOut.empty() && laidOut.back() == L'\n') laidOut.pop_back();
    return laidOut;
}

// A labelled field; a text of several lines continues under the label.
void field(std::wostringstream& out, const wchar_t* label, const std::wstring& text) {
    out << L"    " << label << L":";
    const std::wstring shown = maskSecrets(readable(text));
    if (shown.find(L'\n') == std::wstring::npos) {
        out << L" " << shown << L"\n";
        return;
    }
    out << L"\n";
    std::wistringstream lines(shown);
    for (std::wstring line; std::getline(lines, line);) out << kIndent << line << L"\n";
}

void quotedField(std::wostringstream& out, const wchar_t* label, const std::wstring& text) {
    field(out, label, text.empty() ? L"(empty)" : text);
}

std::wstring levelName(uint32_t level) {
    switch (level) {
        case 10:
            return L"TRACE";
        case 20:
            return L"DEBUG";
        case 30:
            return L"INFO ";
        case 40:
            return L"WARN ";
        case 50:
            return L"ERROR";
        case 60:
            return L"FATAL";
        default:
            return std::to_wstring(level);
    }
}

void writeDelivery(std::wostringstream& out, const TranscriptEntry& entry) {
    const Delivery& delivery = entry.delivery;
    out << L"host -> library  " << orNone(delivery.type) << L" \"" << delivery.name << L"\"";
    if (delivery.version != 2)
        out << L"  (record version " << delivery.version << L")";
    out << L"\n";
    if (!delivery.missing.empty()) {
        std::wstring missing;
        for (const std::wstring& name : delivery.missing) missing += (missing.empty() ? L"" : L", ") + name;
        field(out, L"missing", missing);
    }
    field(out, L"from", address(delivery.sourceID, delivery.sourceVersion, delivery.sourceInstanceID));
    quotedField(out, L"payload", delivery.payload);
    quotedField(out, L"reply", entry.answer.text);
    field(out, L"reply memory",
          entry.answer.released ? L"a copy, released through the library's function"
                                : L"the library's own text, not released");
}

void writeSent(std::wostringstream& out, const SentMessage& sent) {
    out << L"library -> host  " << orNone(sent.type) << L" \"" << sent.name << L"\""
        << (sent.isAsync ? L"  (one-way)" : L"  (reply read)") << L"\n";
    field(out, L"to", address(sent.targetID, sent.targetVersion, sent.targetInstanceID));
    field(out, L"from", address(sent.sourceID, sent.sourceVersion, sent.sourceInstanceID));
    quotedField(out, L"payload", sent.payload);
    if (sent.reply) {
        quotedField(out, L"host replied", *sent.reply);
    } else {
        field(out, L"host replied", L"nothing");
    }
}

}  // namespace

std::string formatTranscript(const std::wstring& title, const std::vector<TranscriptEntry>& entries,
                             const std::vector<LogLine>& logLines) {
    std::wostringstream out;
    out << L"=== " << title << L" ===\n\n";
    int number = 0;
    for (const TranscriptEntry& entry : entries) {
        out << L"#" << ++number << L"  ";
        switch (entry.kind) {
            case TranscriptEntry::Kind::Initialize:
                out << L"host -> library  initialize\n";
                field(out, L"start-up", entry.note);
                field(out, L"result", std::to_wstring(entry.result));
                break;
            case TranscriptEntry::Kind::Finalize:
                out << L"host -> library  finalize\n";
                quotedField(out, L"text", entry.note);
                field(out, L"result", std::to_wstring(entry.result));
                break;
            case TranscriptEntry::Kind::Delivery:
                writeDelivery(out, entry);
                break;
            case TranscriptEntry::Kind::Sent:
                writeSent(out, entry.sent);
                break;
            case TranscriptEntry::Kind::Note:
                out << L"note: " << maskSecrets(entry.note) << L"\n";
                break;
        }
        out << L"\n";
    }
    out << L"=== log lines (" << logLines.size() << L") ===\n";
    for (const LogLine& line : logLines) {
        out << L"[" << levelName(line.level) << L"] " << line.module;
        if (!line.component.empty())
            out << L"/" << line.component;
        out << L": " << maskSecrets(line.text) << L"\n";
    }
    return StringUtils::toUTF8(out.str());
}

}  // namespace emulator
