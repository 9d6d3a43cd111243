/*
 * Turns an XML scenario into reply rules and ordered steps, then plays them against an emulator.
 * Text passes through clock-token expansion, pugixml and stepOf, which fills the fields its kind
 * of step uses. Running installs the reply rules first and then takes the steps in order,
 * delivering messages, waiting for the library's sends or comparing replies. A parsing error ends
 * the load with a message, whereas a failed expectation is collected and the run goes on.
 */
#include "emulator/Scenario.h"

#include <pugixml.hpp>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "utils/StringUtils.h"

namespace emulator {
namespace {

std::wstring wide(const char* text) {
    return StringUtils::fromUTF8(text ? text : "");
}

// The content of an element as written: child elements as XML, text and CDATA as their text.
std::wstring innerText(const pugi::xml_node& node) {
    // Given a<b>1</b>, the result is the same text again; given escaped markup such as &lt;b/&gt;,
    // it is <b/>. Comments are dropped, and the whitespace between child elements is already gone
    // after pugixml's default parsing.
    std::ostringstream out;
    for (const pugi::xml_node& child : node.children()) {
        if (child.type() == pugi::node_element) {
            child.print(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        } else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            out << child.value();
        }
    }
    return StringUtils::fromUTF8(out.str());
}

// An absent attribute leaves the field's default, such as the target set by Delivery's
// constructor. An attribute present but empty replaces the default with empty text.
void readAttribute(const pugi::xml_node& node, const char* name, std::wstring& field) {
    if (const pugi::xml_attribute attribute = node.attribute(name))
        field = wide(attribute.value());
}

Delivery deliveryOf(const pugi::xml_node& node) {
    Delivery delivery;
    readAttribute(node, "name", delivery.name);
    readAttribute(node, "type", delivery.type);
    readAttribute(node, "from", delivery.sourceID);
    readAttribute(node, "to", delivery.targetID);
    readAttribute(node, "instance", delivery.targetInstanceID);
    readAttribute(node, "extendedInfo", delivery.extendedInfo);
    delivery.version = node.attribute("version").as_uint(2);
    delivery.isAsync = node.attribute("isAsync").as_bool(false) ? 1 : 0;
    delivery.payload = innerText(node.child("payload"));
    std::vector<std::wstring> missing;
    StringUtils::split(missing, wide(node.attribute("missing").value()), L",");
    for (const std::wstring& field : missing) {
        // Blanks are trimmed because recordOf looks names up exactly, so "type, payload" must
        // yield "payload" without its blank. A name that recordOf does not know has no effect.
        const std::wstring name = StringUtils::trim(field, L" ");
        if (!name.empty())
            delivery.missing.insert(name);
    }
    return delivery;
}

// Element names are matched exactly, case included. The replies element is not listed, because
// parseScenario handles it before it asks for a step.
const std::map<std::string, ScenarioStep::Kind>& stepKinds() {
    static const std::map<std::string, ScenarioStep::Kind> kinds = {
        {"initialize", ScenarioStep::Kind::Initialize},     {"deliver", ScenarioStep::Kind::Deliver},
        {"expectReply", ScenarioStep::Kind::ExpectReply},   {"waitFor", ScenarioStep::Kind::WaitFor},
        {"driveClients", ScenarioStep::Kind::DriveClients}, {"note", ScenarioStep::Kind::Note},
        {"finalize", ScenarioStep::Kind::Finalize},
        {"expectMessage", ScenarioStep::Kind::ExpectMessage},
        {"expectNoMessage", ScenarioStep::Kind::ExpectNoMessage},
    };
    return kinds;
}

// pugixml reports a broken expression by an exception or, built without them, by an empty query.
bool compiles(const std::string& expression) {
    try {
        return static_cast<bool>(pugi::xpath_query(expression.c_str()));
    } catch (const pugi::xpath_exception&) {
        return false;
    }
}

// On false, error is set and step may be partly filled, so the caller discards it.
bool stepOf(const pugi::xml_node& node, ScenarioStep& step, std::string& error) {
    const auto kind = stepKinds().find(node.name());
    if (kind == stepKinds().end()) {
        error = std::string("unknown scenario step <") + node.name() + ">";
        return false;
    }
    step.kind = kind->second;
    switch (step.kind) {
        case ScenarioStep::Kind::Deliver:
            step.delivery = deliveryOf(node);
            break;
        case ScenarioStep::Kind::WaitFor:
            step.text = wide(node.attribute("name").value());
            step.timeout = std::chrono::milliseconds(node.attribute("timeoutMs").as_int(2000));
            break;
        case ScenarioStep::Kind::Finalize:
            step.text = wide(node.attribute("text").value());
            break;
        case ScenarioStep::Kind::ExpectMessage:
        case ScenarioStep::Kind::ExpectNoMessage:
            step.targetID = wide(node.attribute("target").value());
            step.text = wide(node.attribute("name").value());
            // The attribute's name follows its meaning: the longest wait for a message that should
            // come, or how long to watch for one that should not. Both default to 2000
            // milliseconds.
            step.timeout = std::chrono::milliseconds(
                node.attribute(step.kind == ScenarioStep::Kind::ExpectMessage ? "timeoutMs" : "forMs").as_int(2000));
            for (const pugi::xml_node& test : node.children("xpath")) {
                const std::string expression = test.text().get();
                // Compiling here reports a broken expression when the scenario is loaded, with its
                // text, instead of letting it surface while messages are being matched.
                if (!compiles(expression)) {
                    error = "the XPath test \"" + expression + "\" does not compile";
                    return false;
                }
                step.xpathTests.push_back(expression);
            }
            break;
        // Initialize, ExpectReply, DriveClients and Note end here and take the element's content
        // as their text.
        default:
            step.text = innerText(node);
            break;
    }
    return true;
}

// The message goes to the step's target under its name and its payload passes every XPath test.
bool messageMatches(const ScenarioStep& step, const SentMessage& sent) {
    // An empty target is compared like any other: it matches messages sent without a target and is
    // no wildcard.
    if (sent.targetID != step.targetID || sent.name != step.text) {
        return false;
    }
    // Without tests the payload is not parsed, so a payload that is not XML can still match.
    if (step.xpathTests.empty()) {
        return true;
    }
    pugi::xml_document payload;
    const std::string utf8 = StringUtils::toUTF8(sent.payload);
    // A payload that does not parse counts as no match, so the wait goes on to other messages.
    if (!payload.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8)) {
        return false;
    }
    for (const std::string& test : step.xpathTests) {
        // The result is converted by XPath's boolean rules: a node set is true when it has a node
        // and a number when it is not zero, so "//app" passes with one app element and
        // "count(//app)=2" needs exactly two.
        if (!pugi::xpath_query(test.c_str()).evaluate_boolean(payload)) {
            return false;
        }
    }
    return true;
}

std::wstring messageLabel(const ScenarioStep& step) {
    std::wstring label = L"\"" + step.text + L"\" to " + (step.targetID.empty() ? L"the core" : step.targetID);
    for (const std::string& test : step.xpathTests) label += L" with " + StringUtils::fromUTF8(test);
    return label;
}

// "{now}", "{now-3600}" and "{now+60}" become the emulator's clock, moved by so many seconds, in
// milliseconds since 1970: the service's timestamps in a scenario then read as recent on any day.
std::string expandClockTokens(const std::string& xml) {
    // The clock is read once per scenario, so all tokens share one base: {now-60} and {now} lie
    // exactly 60000 milliseconds apart.
    const int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // A sign and one to nine digits must come together, so {now+} stays in the text unchanged. The
    // limit of nine digits keeps both stoll and the multiplication by 1000 well within 64 bits.
    static const std::regex token(R"(\{now(?:([+-])([0-9]{1,9}))?\})");
    std::string expanded;
    auto last = xml.cbegin();
    // Here last marks the end of the previous token, and the text between tokens is copied as it
    // is. With nowMs at 1700000000000, {now-3600} gives a shift of -3600 seconds and is written as
    // 1699996400000.
    for (std::sregex_iterator match(xml.cbegin(), xml.cend(), token), end; match != end; ++match) {
        expanded.append(last, (*match)[0].first);
        int64_t shiftSeconds = (*match)[2].matched ? std::stoll((*match)[2].str()) : 0;
        if ((*match)[1].str() == "-") shiftSeconds = -shiftSeconds;
        expanded += std::to_string(nowMs + shiftSeconds * 1000);
        last = (*match)[0].second;
    }
    expanded.append(last, xml.cend());
    return expanded;
}

std::wstring quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

}  // namespace

bool parseScenario(const std::string& text, Scenario& scenario, std::string& error) {
    // Expansion works on the raw text before parsing, so tokens are replaced in attributes,
    // payloads and replies alike.
    const std::string xml = expandClockTokens(text);
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        error = std::string("the scenario is not XML: ") + parsed.description();
        return false;
    }
    const pugi::xml_node root = document.child("scenario");
    if (!root) {
        error = "the scenario has no <scenario> root";
        return false;
    }
    // Earlier errors leave the caller's scenario untouched. From here on it is rebuilt, and a bad
    // step leaves it partly filled, so it should be used only when the result is true.
    scenario = Scenario{};
    scenario.title = wide(root.attribute("title").value());
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element)
            continue;
        // Reply rules are gathered from every replies element, wherever it stands among the steps,
        // and all apply from the start of the run.
        if (std::strcmp(node.name(), "replies") == 0) {
            for (const pugi::xml_node& reply : node.children("reply")) {
                scenario.replies.push_back({wide(reply.attribute("target").value()),
                                            wide(reply.attribute("name").value()), innerText(reply)});
            }
            continue;
        }
        ScenarioStep step;
        if (!stepOf(node, step, error))
            return false;
        scenario.steps.push_back(std::move(step));
    }
    return true;
}

bool loadScenario(const std::string& path, Scenario& scenario, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream content;
    // An empty file adds nothing here, and parseScenario then reports that the text is not XML.
    content << file.rdbuf();
    return parseScenario(content.str(), scenario, error);
}

std::vector<std::wstring> runScenario(const Scenario& scenario, ContainerEmulator& emulator,
                                      const ClientDriver& clientDriver) {
    // Rules go in before the first step, so messages sent during initialize already get them. When
    // two rules share a target and name, the later one wins, as setReply overwrites.
    for (const ReplyRule& rule : scenario.replies) emulator.setReply(rule.targetID, rule.name, rule.reply);

    std::vector<std::wstring> failures;
    // Puts the failure in the transcript at the moment it is found, between the messages around
    // it, and in the list returned to the caller.
    const auto fail = [&](const std::wstring& failure) {
        emulator.addNote(L"EXPECTATION FAILED: " + failure);
        failures.push_back(failure);
    };
    // Kept until the next delivery, so several ExpectReply steps can check the same answer, even
    // with other steps between them.
    std::optional<DeliveryReply> lastReply;
    for (const ScenarioStep& step : scenario.steps) {
        switch (step.kind) {
            case ScenarioStep::Kind::Initialize:
                if (emulator.initialize(step.text) != 1)
                    fail(L"initialize did not answer 1");
                break;
            case ScenarioStep::Kind::Deliver:
                lastReply = emulator.deliver(step.delivery);
                break;
            case ScenarioStep::Kind::ExpectReply:
                if (!lastReply) {
                    fail(L"a reply was expected before any delivery");
                } else if (lastReply->text != step.text) {
                    fail(L"expected the reply " + quoted(step.text) + L", got " + quoted(lastReply->text));
                }
                break;
            case ScenarioStep::Kind::WaitFor:
                // No skip is given, so a message of that name sent at any earlier point of the
                // transcript satisfies the step at once.
                if (!emulator.waitForMessage(step.text, step.timeout)) {
                    fail(L"the library sent no " + quoted(step.text));
                }
                break;
            case ScenarioStep::Kind::DriveClients:
                if (clientDriver) {
                    clientDriver(emulator);
                } else {
                    fail(L"the scenario asks for client requests, but no client driver is present");
                }
                break;
            case ScenarioStep::Kind::Note:
                emulator.addNote(step.text);
                break;
            case ScenarioStep::Kind::Finalize:
                if (emulator.finalize(step.text) != 1)
                    fail(L"finalize did not answer 1");
                break;
            case ScenarioStep::Kind::ExpectMessage: {
                const auto matches = [&](const SentMessage& sent) { return messageMatches(step, sent); };
                // This searches the whole transcript too, so expectations need not follow the
                // order of sending, and two equal steps can be met by a single message.
                if (!emulator.waitForSent(matches, step.timeout)) {
                    fail(L"the library sent no " + messageLabel(step));
                }
                break;
            }
            case ScenarioStep::Kind::ExpectNoMessage: {
                const auto matches = [&](const SentMessage& sent) { return messageMatches(step, sent); };
                // The current count serves as skip, so only messages sent after this step begins
                // can fail it: with five already sent, checking starts at the sixth. A step that
                // passes takes its full timeout, as only a match ends the wait early.
                if (emulator.waitForSent(matches, step.timeout, emulator.sentCount())) {
                    fail(L"the library sent " + messageLabel(step));
                }
                break;
            }
        }
    }
    return failures;
}

}  // namespace emulator
