#pragma once

// The download engine's logging front end: every line goes to the targets registered under the
// logger's module name (see LoggerRegistry). Any thread may log; the logger itself holds no lock and
// no state that changes after construction, except the attached target, which its owner sets first.

#include <array>
#include <string>
#include <string_view>

#include "log/LoggerRegistry.h"
#include "utils/AbstractLogger.h"

namespace orra {

class LogTargetBase;

class Logger : public AbstractLogger {
  public:
    explicit Logger(std::string_view moduleName);

    void write(LogLevel level, std::wstring_view name, std::wstring_view context1, std::wstring_view context2,
               std::wstring_view message) override;
    void writeNarrow(LogLevel level, std::wstring_view name, std::string_view context1,
                     std::string_view context2, std::string_view message) override;
    [[nodiscard]] bool accepts(LogLevel level) const override;

    [[nodiscard]] const std::wstring& moduleName() const { return moduleName_; }

    // The target its owner made for this logger, kept here so that the owner can release both together.
    void attachTarget(LogTargetBase* target) { target_ = target; }
    [[nodiscard]] LogTargetBase* attachedTarget() const { return target_; }

  private:
    [[nodiscard]] LogColumns columnsNamed(std::wstring_view name) const;

    LoggerRegistry* const registry_;
    const std::array<std::wstring, 4> columns_{};  // no caller fills them; the named lines use the fourth
    const std::wstring moduleName_;
    LogTargetBase* target_ = nullptr;
};

}  // namespace orra
