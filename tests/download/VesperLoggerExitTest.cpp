#include <gtest/gtest.h>

#include <cstdlib>

#include "download/VesperLogger.h"
#include "support/ScratchFolder.h"
#include "utils/AbstractLogger.h"

namespace {

using testing_support::ScratchFolder;

// The engine logger is a static whose target unregisters as the process ends; under AddressSanitizer a
// registry destroyed first shows as a use after free and a failed exit.
TEST(VesperLoggerExitTest, AProcessEndingWithTheEngineLoggerHeldExitsClean) {
    ScratchFolder temp;
    EXPECT_EXIT(
        {
            setenv("TMPDIR", temp.path().c_str(), 1);
            orra::AbstractLogger* logger = download::acquireLibraryLogger();
            if (!logger) std::_Exit(3);
            logger->info(L"still held at exit");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
