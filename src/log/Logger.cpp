#include "log/Logger.h"

#include "utils/StringUtils.h"

namespace orra {

Logger::Logger(std::string_view moduleName)
    : registry_(&getLoggerRegistry()), moduleName_(StringUtils::fromUTF8(moduleName)) {}

LogColumns Logger::columnsNamed(std::wstring_view name) const {
    return {columns_[0], columns_[1], columns_[2], name.empty() ? std::wstring_view(columns_[3]) : name};
}

// The finished message goes on as the only argument of "%s", so that the targets' own expansion (and
// its length limit) applies and a '%' in it is never read as a conversion.
void Logger::write(LogLevel level, std::wstring_view name, std::wstring_view context1,
                   std::wstring_view context2, std::wstring_view message) {
    const auto store = fmt::make_wprintf_args(message);
    const fmt::wprintf_args arguments(store);
    registry_->dispatchWide(moduleName_, level, columnsNamed(name), context1, context2, L"%s", &arguments);
}

void Logger::writeNarrow(LogLevel level, std::wstring_view name, std::string_view context1,
                         std::string_view context2, std::string_view message) {
    const auto store = fmt::make_printf_args(message);
    const fmt::printf_args arguments(store);
    registry_->dispatchNarrow(moduleName_, level, columnsNamed(name), context1, context2, "%s", &arguments);
}

bool Logger::accepts(LogLevel level) const {
    return registry_->accepts(moduleName_, level);
}

}  // namespace orra
