// Runs a scenario against the applet library with the emulator as its container and prints the transcript.
//   container_emulator [--library PATH] [--transcript FILE] SCENARIO
// Exits 0 when every expectation held, 1 when one failed, 2 when the scenario or library could not be used.

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "emulator/ClientDriver.h"
#include "emulator/ContainerEmulator.h"
#include "emulator/ProbePage.h"
#include "emulator/Scenario.h"
#include "emulator/Transcript.h"
#include "utils/StringUtils.h"

int main(int argc, char** argv) {
    std::string library = LOBBY_PANEL_LIBRARY_PATH;
    std::string transcriptPath;
    std::string scenarioPath;
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--library") == 0 && index + 1 < argc) {
            library = argv[++index];
        } else if (std::strcmp(argv[index], "--transcript") == 0 && index + 1 < argc) {
            transcriptPath = argv[++index];
        } else {
            scenarioPath = argv[index];
        }
    }
    if (scenarioPath.empty()) {
        std::cerr << "usage: " << argv[0] << " [--library PATH] [--transcript FILE] SCENARIO\n";
        return 2;
    }

    emulator::Scenario scenario;
    std::string error;
    if (!emulator::loadScenario(scenarioPath, scenario, error)) {
        std::cerr << error << "\n";
        return 2;
    }
    emulator::ensureProbePage();
    emulator::ContainerEmulator host;
    if (!host.load(library, error)) {
        std::cerr << "cannot load " << library << ": " << error << "\n";
        return 2;
    }
    const auto failures = emulator::runScenario(scenario, host, &emulator::driveLibraryClients);
    const std::string transcript =
        emulator::formatTranscript(scenario.title, host.transcript(), host.logLines());
    host.unload();

    if (transcriptPath.empty()) {
        std::cout << transcript;
    } else {
        std::ofstream(transcriptPath) << transcript;
    }
    for (const std::wstring& failure : failures)
        std::cerr << "FAILED: " << StringUtils::toUTF8(failure) << "\n";
    std::cout << (failures.empty() ? "Every expectation held.\n" : "Some expectations failed.\n");
    return failures.empty() ? 0 : 1;
}
