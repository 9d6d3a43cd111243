#include "download/VesperLogTarget.h"

#include "download/EngineFileUtils.h"
#include "log/LogTargetDefault.h"
#include "log/Logger.h"
#include "log/LoggerRegistry.h"
#include "platform/UserFolders.h"
#include "utils/StringUtils.h"

namespace download {

namespace {

constexpr const char* kModuleName = "Vesper";
constexpr const wchar_t* kLogFileName = L"DLM.log";
constexpr const wchar_t* kLogFolder = L"Skyloft/QSL/QuillonDownload";

class RegisteredTarget : public VesperLogTarget {
public:
    RegisteredTarget() : logger_(kModuleName), target_(kModuleName) {}
    ~RegisteredTarget() override {
        if (registered_) orra::getLoggerRegistry().unregisterTarget(&target_);
    }

    bool open() {
        std::string temporary;
        if (!platform::userTempFolder(temporary)) return false;
        const std::wstring folder = StringUtils::fromUTF8(temporary) + kLogFolder;
        uint32_t error = 0;
        if (!EngineFileUtils::createDirectoryTree(folder, error)) return false;
        if (!target_.setFileAndFolder(kLogFileName, folder)) return false;
        target_.setLogLevel(orra::LogLevel::Info);
        registered_ = orra::getLoggerRegistry().registerTarget(&target_);
        logger_.attachTarget(&target_);
        return registered_;
    }

    orra::AbstractLogger* logger() override { return &logger_; }

private:
    orra::Logger logger_;
    orra::LogTargetDefault target_;
    bool registered_ = false;
};

}  // namespace

std::unique_ptr<VesperLogTarget> VesperLogTarget::create() {
    auto made = std::make_unique<RegisteredTarget>();
    if (!made->open()) return nullptr;
    return made;
}

}  // namespace download
