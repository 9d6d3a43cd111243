/*
 * Checks how the error handler turns a stream of error records into decisions: retry now, wait,
 * pause or give up. Each test feeds records to a handler and reads the result from the return
 * value, the stored decision, the counters and the captured log. The counters are state held by
 * one handler, so the order and number of records matter, and tests build a new handler wherever a
 * count must start at zero. File system errors are also classified directly, without a handler,
 * and the last test covers the plain list of unrecoverable types.
 */
#include <gtest/gtest.h>

#include "download/DownloadErrorHandler.h"
#include "support/CapturingLogger.h"

namespace download {
namespace {

using testing_support::CapturingLogger;

// The fixed message lets a test tell whether a decision kept the record's own text or, as for file
// system errors, replaced it with one from a table.
ErrorRecord record(ErrorType type, int32_t systemCode = 0, uint32_t retryAfter = 0, uint32_t segment = 0) {
    ErrorRecord error;
    error.errorType = type;
    error.systemCode = systemCode;
    error.retryAfterSeconds = retryAfter;
    error.message = L"from the record";
    error.segmentIndex = segment;
    return error;
}

// A handler whose back-off spread is fixed, so waits are exact.
DownloadErrorHandler handlerWithRandom(uint32_t draw, orra::AbstractLogger* logger = nullptr) {
    // The handler calls this function for its random part; returning the same draw each time makes
    // the wait a plain function of the record and the count.
    return DownloadErrorHandler(logger, [draw] { return draw; });
}

// The type is a plain integer so that rows can hold values for which the enumeration may have no
// name, such as 99 and -3.
struct FirstDecisionCase {
    int32_t type;
    int32_t code;
    ErrorAction action;
    uint32_t recoverable;
};

TEST(DownloadErrorHandlerTest, FirstRecordOfEachTypeIsDecidedByTheTable) {
    // Unknown types must not be retried: 99 and -3 end as Fatal with code -40, just like type 4.
    const FirstDecisionCase cases[] = {
        {0, 0, ErrorAction::NoError, 1},     {5, -40, ErrorAction::Fatal, 0},
        {6, -4, ErrorAction::Fatal, 0},      {7, -50, ErrorAction::RetryNow, 1},
        {8, -45, ErrorAction::RetryNow, 1},  {9, -45, ErrorAction::RetryNow, 1},
        {10, -7, ErrorAction::Fatal, 0},     {11, -8, ErrorAction::PauseAndReport, 1},
        {12, -40, ErrorAction::RetryNow, 1}, {13, -40, ErrorAction::WaitAndResume, 1},
        {14, -40, ErrorAction::RetryNow, 1}, {16, -45, ErrorAction::PauseAndReport, 1},
        {18, -60, ErrorAction::RetryNow, 1}, {19, -40, ErrorAction::Fatal, 0},
        {20, -40, ErrorAction::Fatal, 0},    {4, -40, ErrorAction::Fatal, 0},
        {99, -40, ErrorAction::Fatal, 0},    {-3, -40, ErrorAction::Fatal, 0},
    };
    for (const FirstDecisionCase& row : cases) {
        // A new handler for each row keeps all counters at zero, so each decision is that of a
        // first record.
        DownloadErrorHandler handler = handlerWithRandom(0);
        const ErrorAction action = handler.decide(record(static_cast<ErrorType>(row.type), 503));
        DownloadErrorInfo info;
        // The decision comes out twice, as the return value and as a copy of the stored one, and
        // both must name the same action.
        handler.copyDecision(info);
        EXPECT_EQ(action, row.action) << "type " << row.type;
        EXPECT_EQ(info.action, static_cast<uint32_t>(row.action)) << "type " << row.type;
        EXPECT_EQ(info.code, row.code) << "type " << row.type;
        EXPECT_EQ(info.recoverable, row.recoverable) << "type " << row.type;
        // The status is 503 in each row, whatever the type, which shows that it is passed on and
        // plays no part in these decisions.
        EXPECT_EQ(info.systemCode, 503) << "type " << row.type;
        EXPECT_EQ(info.message, L"from the record") << "type " << row.type;
    }
}

TEST(DownloadErrorHandlerTest, ThirteenthIntermittentRecordPausesAndCountingStartsAgain) {
    for (const ErrorType type : {ErrorType::ConnectionReset, ErrorType::Timeout,
                                 ErrorType::IntermittentServer, ErrorType::InvalidServerResponse}) {
        CapturingLogger logger;
        DownloadErrorHandler handler(&logger);
        // Twelve records are within the limit. ASSERT stops the test at the first wrong answer,
        // since the count would be off for the rest.
        for (int attempt = 1; attempt <= 12; ++attempt) {
            ASSERT_EQ(handler.decide(record(type)), ErrorAction::RetryNow) << attempt;
        }
        EXPECT_EQ(handler.decide(record(type)), ErrorAction::PauseAndReport);
        // The code stays that of the type even when the action changes: -45 for a reset connection
        // or a time-out, -40 for the two kinds of bad server answer.
        EXPECT_EQ(handler.decision().code,
                  type == ErrorType::ConnectionReset || type == ErrorType::Timeout ? -45 : -40);
        // Reaching the limit clears the counter, so a download resumed after the pause gets twelve
        // new retries.
        EXPECT_EQ(handler.counter(type), 0u);
        EXPECT_EQ(handler.decide(record(type)), ErrorAction::RetryNow) << "the 14th counts as the first";
        EXPECT_EQ(handler.counter(type), 1u);
        EXPECT_EQ(logger.count(L"Retry count overshoot for "), 1u);
    }
}

TEST(DownloadErrorHandlerTest, OvershootLinesNameTheirType) {
    const std::pair<ErrorType, const wchar_t*> cases[] = {
        {ErrorType::ServerUnreachable, L"Retry count overshoot for ERROR_HTTP_SERVER_UNREACHABLE - 13"},
        {ErrorType::ConnectionReset, L"Retry count overshoot for ERROR_HTTP_CONNECTION_ERR - 13"},
        {ErrorType::Timeout, L"Retry count overshoot for http_timeout_error - 13"},
        {ErrorType::IntermittentServer, L"Retry count overshoot for ERROR_HTTP_INTERMITTENT - 13"},
        {ErrorType::InvalidServerResponse, L"Retry count overshoot for ERROR_HTTP_INTERMITTENT - 13"},
    };
    for (const auto& [type, line] : cases) {
        CapturingLogger logger;
        DownloadErrorHandler handler(&logger);
        // Thirteen records are the fewest that cross the limit of twelve and produce the line.
        for (int attempt = 0; attempt < 13; ++attempt) handler.decide(record(type));
        // An unreachable server is logged as an error, the other types as information, so the
        // check is for the level as well as the text.
        const orra::LogLevel level =
            type == ErrorType::ServerUnreachable ? orra::LogLevel::Error : orra::LogLevel::Info;
        EXPECT_TRUE(logger.contains(level, line)) << logger.dump();
    }
}

TEST(DownloadErrorHandlerTest, UnreachableServerKeepsPausingOnceTheLimitIsReached) {
    DownloadErrorHandler handler;
    for (int attempt = 1; attempt <= 12; ++attempt) {
        ASSERT_EQ(handler.decide(record(ErrorType::ServerUnreachable)), ErrorAction::RetryNow);
    }
    // Unlike the intermittent types above, this one does not start counting again after a pause:
    // records 13 to 16 all pause, where a cleared counter would let the 14th retry.
    for (int attempt = 13; attempt <= 16; ++attempt) {
        EXPECT_EQ(handler.decide(record(ErrorType::ServerUnreachable)), ErrorAction::PauseAndReport)
            << attempt;
        EXPECT_EQ(handler.decision().code, -50);
    }
}

TEST(DownloadErrorHandlerTest, BackOffWaitsGrowThenPause) {
    CapturingLogger logger;
    // The rows fit a first wait of 10 plus the draw modulo 5 and a second of 30 plus the draw
    // modulo 10: a draw of 9 gives 14, then 39. The server's own value counts when it is larger:
    // 120 wins both times, while 12 loses to 13 and to 33.
    for (const auto& [draw, retryAfter, firstWait, secondWait] :
         {std::tuple{0u, 0u, 10u, 30u}, std::tuple{4u, 0u, 14u, 34u}, std::tuple{9u, 0u, 14u, 39u},
          std::tuple{0u, 120u, 120u, 120u}, std::tuple{3u, 12u, 13u, 33u}}) {
        DownloadErrorHandler handler = handlerWithRandom(draw, &logger);
        ASSERT_EQ(handler.decide(record(ErrorType::BackOff, 503, retryAfter)), ErrorAction::WaitAndResume);
        EXPECT_EQ(handler.decision().retryAfterSeconds, firstWait) << draw << " " << retryAfter;
        ASSERT_EQ(handler.decide(record(ErrorType::BackOff, 503, retryAfter)), ErrorAction::WaitAndResume);
        EXPECT_EQ(handler.decision().retryAfterSeconds, secondWait) << draw << " " << retryAfter;
        // Back-off allows two waits, not twelve retries; the third record pauses and clears the
        // count, so the fourth waits again.
        EXPECT_EQ(handler.decide(record(ErrorType::BackOff, 503, retryAfter)), ErrorAction::PauseAndReport);
        EXPECT_EQ(handler.decision().code, -40);
        EXPECT_EQ(handler.decide(record(ErrorType::BackOff)), ErrorAction::WaitAndResume) << "counted afresh";
    }
    // This line comes from the first row, where the draw is 0 and the first wait therefore exactly
    // 10 seconds.
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info,
                                L"Retrying in http_backoff_error. Retry Count- 1, Retry Val- 10"));
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"Retry count overshoot for http_backoff_error - 3"));
}

TEST(DownloadErrorHandlerTest, ClockSeededBackOffStaysInItsBand) {
    for (int run = 0; run < 20; ++run) {
        // Uses the handler's own random source, so only the limits can be checked: 10 to 14
        // seconds for the first wait, 30 to 39 for the second. Each run needs a new handler
        // because a third record would pause.
        DownloadErrorHandler handler;
        handler.decide(record(ErrorType::BackOff));
        EXPECT_GE(handler.decision().retryAfterSeconds, 10u);
        EXPECT_LE(handler.decision().retryAfterSeconds, 14u);
        handler.decide(record(ErrorType::BackOff));
        EXPECT_GE(handler.decision().retryAfterSeconds, 30u);
        EXPECT_LE(handler.decision().retryAfterSeconds, 39u);
    }
}

TEST(DownloadErrorHandlerTest, ArrivingDataClearsTheIntermittentCounters) {
    CapturingLogger logger;
    DownloadErrorHandler handler(&logger);
    // Eight time-outs stay below the limit, so the counter is cleared by the reset and not by an
    // overshoot.
    for (int attempt = 0; attempt < 8; ++attempt) handler.decide(record(ErrorType::Timeout));
    handler.decide(record(ErrorType::ServerUnreachable));
    handler.resetIntermittentCounters();
    // The 9 is the number of the time-out type and the 8 its count before the reset.
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"resetting intermitent error 9 from to 8 to 0"));
    EXPECT_EQ(handler.counter(ErrorType::Timeout), 0u);
    EXPECT_EQ(handler.counter(ErrorType::ServerUnreachable), 1u) << "type 7 is not in the reset list";
    handler.decide(record(ErrorType::Timeout));
    EXPECT_EQ(handler.counter(ErrorType::Timeout), 1u) << "the next time-out counts as the first";

    // The list of types to reset can grow at run time; after this call the same reset also clears
    // the counter it passed over before.
    handler.addResetType(ErrorType::ServerUnreachable);
    handler.resetIntermittentCounters();
    EXPECT_EQ(handler.counter(ErrorType::ServerUnreachable), 0u);
}

TEST(DownloadErrorHandlerTest, EleventhValidationFailureOfOneSegmentIsFatal) {
    CapturingLogger logger;
    DownloadErrorHandler handler(&logger);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Failures of segments 3 and 4 alternate, twenty in all. A counter shared by both would
        // pass the limit of ten halfway through, so the retries show that each segment is counted
        // alone.
        ASSERT_EQ(handler.decide(record(ErrorType::SegmentValidation, 417, 0, 3)), ErrorAction::RetryNow);
        ASSERT_EQ(handler.decide(record(ErrorType::SegmentValidation, 417, 0, 4)), ErrorAction::RetryNow);
    }
    EXPECT_EQ(handler.segmentCounter(3), 10u);
    // The eleventh failure is final, not a pause as with the connection errors, and still clears
    // the segment's counter.
    EXPECT_EQ(handler.decide(record(ErrorType::SegmentValidation, 417, 0, 3)), ErrorAction::Fatal);
    EXPECT_EQ(handler.decision().code, -60);
    EXPECT_EQ(handler.segmentCounter(3), 0u);
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info,
                                L"Retry count overshoot for ERROR_SEGMENT_VALIDATION_FAILURE - 11"));
}

TEST(DownloadErrorHandlerTest, UnauthorisedIsFatalWithItsLine) {
    CapturingLogger logger;
    DownloadErrorHandler handler(&logger);
    EXPECT_EQ(handler.decide(record(ErrorType::Unauthorised, 401)), ErrorAction::Fatal);
    EXPECT_TRUE(logger.contains(orra::LogLevel::Info, L"Setting Fatal error for status code 401"));
}

TEST(DownloadErrorHandlerTest, FileSystemRecordsUseTheFileSystemTable) {
    DownloadErrorHandler handler;
    // The native code decides here, not the record's type alone: 112 pauses with -30, while 1117
    // is Fatal with -70 and cannot be recovered.
    EXPECT_EQ(handler.decide(record(ErrorType::FileSystem, 112)), ErrorAction::PauseAndReport);
    EXPECT_EQ(handler.decision().code, -30);
    EXPECT_EQ(handler.decision().message, L"The disk is full to create file.");
    EXPECT_EQ(handler.decide(record(ErrorType::FileSystem, 1117)), ErrorAction::Fatal);
    EXPECT_EQ(handler.decision().code, -70);
    EXPECT_EQ(handler.decision().recoverable, 0u);
}

// The path length is a column because some native errors change their code with it.
struct FileSystemCase {
    uint32_t error;
    size_t pathLength;
    int32_t code;
    uint32_t recoverable;
    ErrorAction action;
};

TEST(ClassifyFileSystemErrorTest, TableOfNativeErrors) {
    // The limit lies between 250 and 251 characters: error 3 gives -80 up to 250 and -90 from 251.
    // Error 5 ignores the length, with -20 even at 300, and 206 gives -90 even for length 0.
    const FileSystemCase cases[] = {
        {3, 250, -80, 1, ErrorAction::PauseAndReport},
        {3, 251, -90, 1, ErrorAction::PauseAndReport},
        {53, 0, -80, 1, ErrorAction::PauseAndReport},
        {64, 10, -80, 1, ErrorAction::PauseAndReport},
        {161, 300, -90, 1, ErrorAction::PauseAndReport},
        {5, 300, -20, 1, ErrorAction::PauseAndReport},
        {112, 0, -30, 1, ErrorAction::PauseAndReport},
        {206, 0, -90, 1, ErrorAction::PauseAndReport},
        {2, 0, -70, 0, ErrorAction::Fatal},
        {0, 0, -70, 0, ErrorAction::Fatal},
        {223, 0, -70, 0, ErrorAction::Fatal},
    };
    for (const FileSystemCase& row : cases) {
        DownloadErrorInfo info;
        // The letters are filler; the rows vary nothing about the path but its length.
        classifyFileSystemError(row.error, std::wstring(row.pathLength, L'p'), info);
        EXPECT_EQ(info.code, row.code) << row.error << " " << row.pathLength;
        EXPECT_EQ(info.systemCode, static_cast<int32_t>(row.error));
        EXPECT_EQ(info.recoverable, row.recoverable) << row.error;
        EXPECT_EQ(info.action, static_cast<uint32_t>(row.action)) << row.error;
    }
    // One structure is used for all four calls, so each call has to overwrite the message left by
    // the one before.
    DownloadErrorInfo info;
    classifyFileSystemError(3, L"", info);
    EXPECT_EQ(info.message,
              L"The path used is invalid or unavailable and hence operation is not permitted at this path. "
              L"It may be "
              L"because of the long path name (more than 256  characters).");
    classifyFileSystemError(206, L"", info);
    EXPECT_EQ(info.message,
              L"The path specified is invalid. It may be because of the long path name (more than 256  "
              L"characters).");
    classifyFileSystemError(5, L"", info);
    EXPECT_EQ(info.message,
              L"Access is denied to read or write the file (or directory) at the given location.");
    // Error 7 has no text of its own and gets the general message.
    classifyFileSystemError(7, L"", info);
    EXPECT_EQ(info.message, L"There is some error in handling the file system.");
}

TEST(ErrorTypesTest, UnrecoverableTypesAreFourFiveSixTenAndAChangedFile) {
    // Runs past both ends of the listed types, so values just outside them are checked as well.
    for (int32_t type = -1; type <= 22; ++type) {
        // This list is narrower than the set of types decided as Fatal: 19 and 20 are both Fatal
        // in the first table, but at most one of them can equal FileChanged and count as
        // unrecoverable here.
        const bool expected =
            type == 4 || type == 5 || type == 6 || type == 10 || type == static_cast<int32_t>(ErrorType::FileChanged);
        EXPECT_EQ(isUnrecoverableErrorType(static_cast<ErrorType>(type)), expected) << type;
    }
}

}  // namespace
}  // namespace download
