#include "engine/ContainerQueries.h"

#include "host/ContainerClient.h"
#include "utils/LogSink.h"
#include "utils/XMLParser.h"

namespace {

constexpr wchar_t kComponent[] = L"ContainerClient";

}  // namespace

bool fetchAccessToken(ContainerClient& client, std::wstring& token) {
    std::wstring profile;
    if (!client.getUserProfileXml(profile)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to fetch Access token");
        return false;
    }
    XMLParser parser;
    if (!parser.initWithXMLString(profile)) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to init xml with access token string");
        return false;
    }
    std::wstring found;
    if (!parser.stringValueForXQuery(L"//profileData/AccessToken", found) || found.empty()) {
        orra::logPanel(orra::LogLevel::Error, kComponent, L"Failed to get Access token from fetched token string");
        return false;
    }
    token = std::move(found);
    orra::logPanel(orra::LogLevel::Debug, kComponent, L"Fetched access token");
    return true;
}
