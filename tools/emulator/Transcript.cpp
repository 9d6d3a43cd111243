/*
 * Turns the recorded exchange between host and library, and the log lines after it, into one
 * readable UTF-8 text. formatTranscript walks the entries in order and picks a writer by kind; the
 * writers pass payloads and other labelled texts to field, which lays out XML, shortens long runs
 * of siblings, masks secrets and then indents. Long runs of like sent messages are shortened in
 * formatTranscript itself. Everything goes into one local wide stream that is converted at the
 * end, so no state survives a call.
 */
#include "emulator/Transcript.h"

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

#include "utils/SecretMask.h"
#include "utils/StringUtils.h"

namespace emulator {
namespace {

// Two spaces deeper than the labels written by field, so continued lines stand out beneath their
// label.
constexpr wchar_t kIndent[] = L"      ";
// Longer runs of like siblings or like messages are shortened to their first few and a count.
constexpr size_t kShownOfRun = 3;

// Keeps the first few of every run of same-named child elements and counts the rest in a comment.
void shortenRuns(pugi::xml_node node) {
    // Text nodes have empty names and would all look alike, so the type check limits runs to
    // elements.
    for (pugi::xml_node child = node.first_child(); child;) {
        size_t run = 1;
        pugi::xml_node last = child;
        while (last.next_sibling() && std::strcmp(last.next_sibling().name(), child.name()) == 0 &&
               child.type() == pugi::node_element) {
            last = last.next_sibling();
            ++run;
        }
        // Taken before any removal, because `last` may be among the nodes removed below. It is a
        // null node when the run reaches the end of the parent, and the comparisons with it still
        // hold.
        pugi::xml_node next = last.next_sibling();
        // A run of four is shown whole, as the count would take the line it saves. Ten <data>
        // elements become three and "... 7 more <data> ...".
        if (run > kShownOfRun + 1) {
            pugi::xml_node keep = child;
            for (size_t index = 1; index < kShownOfRun; ++index) keep = keep.next_sibling();
            while (keep.next_sibling() != next) node.remove_child(keep.next_sibling());
            const std::string count = "... " + std::to_string(run - kShownOfRun) + " more <" + child.name() + "> ...";
            node.insert_child_after(pugi::node_comment, keep).set_value(count.c_str());
        }
        // Recursion comes after the removal, so no time is spent on subtrees that are not shown.
        for (pugi::xml_node shown = child; shown && shown != next; shown = shown.next_sibling()) shortenRuns(shown);
        child = next;
    }
}

std::wstring orNone(const std::wstring& text) {
    return text.empty() ? L"(none)" : text;
}

// Gives "id version [instance]" and leaves out empty parts; with just an instance "a1" it reads
// "(none) [a1]".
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
    // The count comments inserted here are written by save, although parse_default drops comments
    // when reading.
    shortenRuns(document);
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // pugixml ends its output with a line break; trimming it lets field put a one-line document
    // beside its label.
    std::wstring laidOut = StringUtils::fromUTF8(out.str());
    while (!laidOut.empty() && laidOut.back() == L'\n') laidOut.pop_back();
    return laidOut;
}

// A labelled field; a text of several lines continues under the label.
void field(std::wostringstream& out, const wchar_t* label, const std::wstring& text) {
    out << L"    " << label << L":";
    // Masking runs on the laid-out text, so it scans exactly the characters that are printed.
    const std::wstring shown = orra::maskSecrets(readable(text));
    if (shown.find(L'\n') == std::wstring::npos) {
        out << L" " << shown << L"\n";
        return;
    }
    out << L"\n";
    std::wistringstream lines(shown);
    for (std::wstring line; std::getline(lines, line);) out << kIndent << line << L"\n";
}

// An empty text gets a visible placeholder, so an empty payload is not taken for a label without a
// value.
void quotedField(std::wostringstream& out, const wchar_t* label, const std::wstring& text) {
    field(out, label, text.empty() ? L"(empty)" : text);
}

std::wstring levelName(uint32_t level) {
    // Names are padded to five characters so that log lines align; a level between the known ones,
    // such as 35, is printed as its number.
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
        // A reply that exists but is empty prints "(empty)", whereas the branch below prints
        // "nothing" when there was no reply.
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
    // Payloads are not compared, so messages in a shortened run may differ in content.
    const auto sameSend = [&](size_t first, size_t second) {
        return entries[first].kind == TranscriptEntry::Kind::Sent && entries[second].kind == TranscriptEntry::Kind::Sent &&
               entries[first].sent.targetID == entries[second].sent.targetID &&
               entries[first].sent.name == entries[second].sent.name;
    };
    for (size_t index = 0; index < entries.size(); ++index) {
        const TranscriptEntry& entry = entries[index];
        size_t runEnd = index;  // a run of like messages: the first few in full, the rest counted
        while (runEnd + 1 < entries.size() && sameSend(index, runEnd + 1)) ++runEnd;
        // Six like messages from index 4 give runEnd 9: #5 to #7 are written in full, then
        // "#8-#10" with "3 more". A run of up to four falls through and is written entry by entry.
        if (runEnd - index + 1 > kShownOfRun + 1) {
            for (size_t shown = index; shown < index + kShownOfRun; ++shown) {
                out << L"#" << shown + 1 << L"  ";
                writeSent(out, entries[shown].sent);
                out << L"\n";
            }
            out << L"#" << index + kShownOfRun + 1 << L"-#" << runEnd + 1 << L"  library -> host  "
                << runEnd - index + 1 - kShownOfRun << L" more \"" << entry.sent.name << L"\" to "
                << orNone(entry.sent.targetID) << L"\n\n";
            // The loop's increment then moves to the first entry after the run. Numbers are
            // positions in `entries`, so they stay correct across the gap.
            index = runEnd;
            continue;
        }
        out << L"#" << index + 1 << L"  ";
        // There is no default branch, so a new kind would print its number alone until it gets a
        // case here.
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
                // A note bypasses field, so it has to be masked here, and XML in it is not laid
                // out.
                out << L"note: " << orra::maskSecrets(entry.note) << L"\n";
                break;
        }
        out << L"\n";
    }
    out << L"=== log lines (" << logLines.size() << L") ===\n";
    // Log texts also bypass field and are masked one by one; with no lines, the heading with a
    // count of 0 is still printed.
    for (const LogLine& line : logLines) {
        out << L"[" << levelName(line.level) << L"] " << line.module;
        if (!line.component.empty())
            out << L"/" << line.component;
        out << L": " << orra::maskSecrets(line.text) << L"\n";
    }
    return StringUtils::toUTF8(out.str());
}

}  // namespace emulator
