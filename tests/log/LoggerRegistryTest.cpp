/*
 * Feeds lines through the shared logger registry into targets that keep them in memory, and checks
 * which targets get them and what registering and unregistering answer. A line goes from a Logger
 * to the registry, which picks the targets listed under the logger's module name and calls
 * logNarrow or logWide on them. The registry outlives a single test while the targets live on the
 * test's stack, so tests use module names of their own and take registered targets out again
 * before returning.
 */
#include "log/LoggerRegistry.h"

#include <gtest/gtest.h>

#include "log/LogTargetBase.h"
#include "log/Logger.h"

namespace {

// A target that records what the registry asks of it.
class RecordingTarget : public orra::LogTargetBase {
  public:
    // initSucceeds fixes the answer of init() for the life of the object; false makes
    // registerTarget() refuse the target.
    explicit RecordingTarget(std::wstring module, bool initSucceeds = true)
        : LogTargetBase(std::move(module)), initSucceeds_(initSucceeds) {}

    bool open(platform::File&) override { return true; }
    bool init() override {
        // Counted before the answer is given, so a failed attempt counts as well.
        ++inits;
        return initSucceeds_;
    }
    bool close() override {
        ++closes;
        return true;
    }
    // Converts to wide text, so that both entry points fill the same list and tests compare
    // against one kind of literal. When arguments is null the format is already the finished
    // message and is copied as it stands, which keeps a percent sign in it from being read as a
    // conversion.
    bool logNarrow(orra::LogLevel level, const orra::LogColumns& columns, std::string_view context1,
                   std::string_view, std::string_view format, const fmt::printf_args* arguments,
                   uint64_t time, orra::MutexUse mutex) override {
        record(level, columns, StringUtils::fromUTF8(context1),
               StringUtils::fromUTF8(arguments ? fmt::vsprintf(fmt::string_view(format), *arguments)
                                               : std::string(format)),
               time, mutex);
        return true;
    }
    // Follows the same null rule as the narrow version: L"value %d" with 5 is stored as "value 5",
    // while without arguments the format itself is stored.
    bool logWide(orra::LogLevel level, const orra::LogColumns& columns, std::wstring_view context1,
                 std::wstring_view, std::wstring_view format, const fmt::wprintf_args* arguments,
                 uint64_t time, orra::MutexUse mutex) override {
        record(level, columns, std::wstring(context1),
               arguments ? fmt::vsprintf(fmt::basic_string_view<wchar_t>(format), *arguments)
                         : std::wstring(format),
               time, mutex);
        return true;
    }
    // Does nothing, so lines holds logged messages only and its size can be compared with the
    // number of calls.
    void writeHeader(orra::LogLevel, const orra::LogColumns&, const orra::LogHeader*,
                     orra::MutexUse) override {}

    // Owns its strings, because the views handed to the log methods need not outlive the call.
    struct Line {
        orra::LogLevel level;
        std::wstring name;
        std::wstring context;
        std::wstring message;
    };
    std::vector<Line> lines;
    int inits = 0;
    int closes = 0;

  private:
    void record(orra::LogLevel level, const orra::LogColumns& columns, std::wstring context,
                std::wstring message, uint64_t time, orra::MutexUse mutex) {
        // These checks run inside the logging call, so a test that reaches a target through the
        // registry verifies them too. Zero is the value that stands for the current time.
        EXPECT_EQ(time, 0u) << "the registry always logs with the current time";
        EXPECT_EQ(mutex, orra::MutexUse::Acquire) << "and asks the target to take its mutex";
        // The name given to a call such as warnNamed() arrives in column 3.
        lines.push_back({level, std::wstring(columns[3]), std::move(context), std::move(message)});
    }
    const bool initSucceeds_;
};

// The second registration runs init() again but adds neither a list entry nor a reference. One
// unregistration therefore takes the count from 1 to 0 and calls close() once.
TEST(LoggerRegistryTest, SameTargetRegisteredTwiceIsListedOnceAndClosedByOneUnregistration) {
    auto& registry = orra::getLoggerRegistry();
    RecordingTarget target(L"TwiceModule");
    ASSERT_TRUE(registry.registerTarget(&target));
    ASSERT_TRUE(registry.registerTarget(&target));
    EXPECT_EQ(target.inits, 2);
    EXPECT_EQ(registry.targets(L"TwiceModule").size(), 1u);
    EXPECT_EQ(target.referenceCount(), 1u);
    EXPECT_TRUE(registry.unregisterTarget(&target));
    EXPECT_EQ(target.closes, 1);
    EXPECT_EQ(target.referenceCount(), 0u);
    EXPECT_TRUE(registry.targets(L"TwiceModule").empty());
    EXPECT_TRUE(registry.unregisterTarget(&target)) << "a module without an entry answers true";
}

TEST(LoggerRegistryTest, TargetWhoseInitFailsIsNotRegisteredAndGetsNoLines) {
    auto& registry = orra::getLoggerRegistry();
    RecordingTarget failing(L"FailingModule", false);
    EXPECT_FALSE(registry.registerTarget(&failing));
    EXPECT_FALSE(registry.registerTarget(nullptr));
    // Uses the refused target's own module name, so the empty list below comes from the failed
    // init() and not from a name that does not match.
    orra::Logger("FailingModule").info(L"nobody hears this");
    EXPECT_TRUE(failing.lines.empty());
    EXPECT_EQ(failing.referenceCount(), 0u);
}

TEST(LoggerRegistryTest, UnregisteringATargetThatIsNotListedFails) {
    auto& registry = orra::getLoggerRegistry();
    RecordingTarget listed(L"SharedModule");
    RecordingTarget other(L"SharedModule");
    ASSERT_TRUE(registry.registerTarget(&listed));
    // SharedModule has an entry, but this target is not in it, so the answer is false. A module
    // with no entry at all answers true, as the first test shows.
    EXPECT_FALSE(registry.unregisterTarget(&other));
    EXPECT_FALSE(registry.unregisterTarget(nullptr));
    EXPECT_TRUE(registry.unregisterTarget(&listed));
}

TEST(LoggerRegistryTest, LinesReachEveryTargetOfTheModuleInRegistrationOrder) {
    auto& registry = orra::getLoggerRegistry();
    RecordingTarget first(L"OrderModule");
    RecordingTarget second(L"OrderModule");
    RecordingTarget elsewhere(L"OtherModule");
    ASSERT_TRUE(registry.registerTarget(&first));
    ASSERT_TRUE(registry.registerTarget(&second));
    ASSERT_TRUE(registry.registerTarget(&elsewhere));
    EXPECT_EQ(registry.targets(L"OrderModule"), (std::vector<orra::LogTargetBase*>{&first, &second}));

    orra::Logger logger("OrderModule");
    // The first call is wide and takes a name, a context and a format; the second is narrow and
    // has no name. Together they cover logWide and logNarrow, and the recorded order must match
    // the call order.
    logger.warnNamed(L"Name", L"ctx", L"value %d", 5);
    logger.error("narrow ctx", "narrow %s", "text");
    for (RecordingTarget* target : {&first, &second}) {
        ASSERT_EQ(target->lines.size(), 2u);
        EXPECT_EQ(target->lines[0].level, orra::LogLevel::Warn);
        EXPECT_EQ(target->lines[0].name, L"Name");
        EXPECT_EQ(target->lines[0].context, L"ctx");
        EXPECT_EQ(target->lines[0].message, L"value 5");
        EXPECT_EQ(target->lines[1].level, orra::LogLevel::Error);
        EXPECT_EQ(target->lines[1].context, L"narrow ctx");
        EXPECT_EQ(target->lines[1].message, L"narrow text");
    }
    EXPECT_TRUE(elsewhere.lines.empty());
    for (RecordingTarget* target : {&first, &second, &elsewhere})
        EXPECT_TRUE(registry.unregisterTarget(target));
}

TEST(LoggerRegistryTest, LoggerWithoutTargetsAcceptsNothing) {
    orra::Logger logger("NobodyListens");
    EXPECT_FALSE(logger.accepts(orra::LogLevel::Fatal));
    // Logged before the attach below, so the empty list at the end also shows that attaching does
    // not deliver earlier lines.
    logger.fatal(L"", L"dropped");
    RecordingTarget attached(L"NobodyListens");
    logger.attachTarget(&attached);
    EXPECT_EQ(logger.attachedTarget(), &attached);
    EXPECT_TRUE(attached.lines.empty()) << "attaching is bookkeeping, not registration";
}

}  // namespace
