#pragma once

// A scenario for the emulator, read from an XML file: a table of replies keyed by target id and message
// name, and steps run in order on the calling thread (the host's thread):
//   <initialize> start-up XML </initialize>         <deliver name=".." type=".." from=".." to=".."
//   <expectReply>text</expectReply>                   instance=".." version="1|2" missing="payload,..">
//   <waitFor name=".." timeoutMs=".."/>                <payload>...</payload> </deliver>
//   <driveClients/>   <note>text</note>   <finalize text=".."/>
//   <expectMessage target=".." name=".." timeoutMs=".."> <xpath>count(//data) = 3</xpath>... </expectMessage>
//   <expectNoMessage target=".." name=".." forMs=".."/>
// expectMessage waits for a sent message to that target with that name whose payload passes every XPath
// test (each read as a boolean); expectNoMessage fails when such a message is sent during the time given.
// Anywhere in the file "{now}", "{now-3600}" or "{now+60}" stand for the emulator's clock moved by so many
// seconds, in milliseconds since 1970, so the service's timestamps read as recent on any day.
// Every step's outcome lands in the emulator's transcript; failed expectations are collected.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "emulator/ContainerEmulator.h"

namespace emulator {

struct ScenarioStep {
    enum class Kind {
        Initialize, Deliver, ExpectReply, WaitFor, DriveClients, Note, Finalize, ExpectMessage, ExpectNoMessage
    };
    Kind kind = Kind::Note;
    Delivery delivery;  // Deliver
    std::wstring text;  // Initialize: start-up XML; ExpectReply: the reply; WaitFor: the name; Note; Finalize
    std::chrono::milliseconds timeout{2000};  // WaitFor, ExpectMessage, ExpectNoMessage
    std::wstring targetID;                    // ExpectMessage, ExpectNoMessage (text holds the name)
    std::vector<std::string> xpathTests;      // ExpectMessage
};

struct ReplyRule {
    std::wstring targetID;
    std::wstring name;
    std::wstring reply;
};

struct Scenario {
    std::wstring title;
    std::vector<ReplyRule> replies;
    std::vector<ScenarioStep> steps;
};

[[nodiscard]] bool loadScenario(const std::string& path, Scenario& scenario, std::string& error);
[[nodiscard]] bool parseScenario(const std::string& xml, Scenario& scenario, std::string& error);

// Drives requests of the library's clients against the emulator, for <driveClients/>.
using ClientDriver = std::function<void(ContainerEmulator&)>;

// Runs the steps on a loaded emulator; returns the failed expectations (none when all held).
[[nodiscard]] std::vector<std::wstring> runScenario(const Scenario& scenario, ContainerEmulator& emulator,
                                                    const ClientDriver& clientDriver = {});

}  // namespace emulator
