// The app, add-on and font notifications under threads: a filing thread delivers and re-delivers them to
// the context's notifications manager, as the worker does, while the host's thread clicks them in the panel
// and on the tray and another thread refreshes their time texts and renders them.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/NotificationsManager.h"
#include "notifications/apps/AppsNotificationClasses.h"
#include "notifications/apps/FamilyTestFixture.h"

namespace {

struct Kind {
    const wchar_t* type;
    const wchar_t* subType;
    const wchar_t* payload;  // "%d" stands for the delivery's number
};

// The position in this table becomes the notification's id, from "id-0" to "id-3", and the threads
// below use those ids. The payloads put the delivery's number into visible text, so the final
// rendering tells which delivery it came from.
constexpr Kind kKinds[] = {
    {L"APPS_NOTIFICATIONS", L"APP_INSTALL_NOTIFICATIONS",
     L"<product><productName>Pixa "
     L"%d</productName><ProdTutorialURL>https://allowed.example/learn</ProdTutorialURL>"
     L"</product>"},
    {L"APPS_NOTIFICATIONS", L"UPDATE_INSTALL_NOTIFICATIONS",
     L"<product><productName>Pixa %d</productName><updateVersion>%d</updateVersion><ProdInfoURL>"
     L"https://allowed.example/new</ProdInfoURL></product>"},
    {L"ADDON_NOTIFICATIONS", L"ADDON_STATUS",
     L"<add-on><name>Grid %d</name><addOnURL>https://allowed.example/addon</addOnURL><state><status>installed"
     L"</status></state></add-on>"},
    {L"FONTS_NOTIFICATIONS", L"GLYPH_LINK",
     L"<fontsInfo><font><id>%d</id><status>activated</status><properties><familyName>F %d</familyName>"
     L"</properties></font></fontsInfo>"},
};

// Replaces each "%d" with the same number, however many there are: "F %d" with 7 gives "F 7". The
// search resumes at the replaced spot and ends because digits can never form a new "%d".
std::wstring numbered(const std::wstring& pattern, int number) {
    std::wstring text = pattern;
    for (size_t at = text.find(L"%d"); at != std::wstring::npos; at = text.find(L"%d", at))
        text.replace(at, 2, std::to_wstring(number));
    return text;
}

class AppFamiliesThreadTest : public testing_support::FamilyTestFixture {
  protected:
    void SetUp() override {
        FamilyTestFixture::SetUp();
        // Has to come before the first filing, as the manager itself chooses the class for each
        // envelope here.
        registerAppsNotificationClasses();
    }
    // The manager belongs to the global context and outlives the test, so it is stopped here.
    void TearDown() override { (void)manager().stop(true); }
    static NotificationsManager& manager() { return GlobalContext::getInstance().notificationsManager; }
};

TEST_F(AppFamiliesThreadTest, FilingClickingAndRefreshingAtOnceKeepEveryNotificationWhole) {
    constexpr int kRounds = 60;
    // Ends both other loops, so the filer must clear it as its last step; otherwise they would run
    // forever.
    std::atomic<bool> filing{true};
    std::thread filer([&] {
        // 60 rounds of 4 kinds make 240 deliveries. The ids repeat, so from round 1 on each
        // delivery meets a notification that is already filed.
        for (int round = 0; round < kRounds; ++round) {
            for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
                std::wstring text =
                    envelope(kKinds[kind].type, kKinds[kind].subType, numbered(kKinds[kind].payload, round),
                             L"id-" + std::to_wstring(kind));
                EXPECT_TRUE(manager().parseNotification(text, 2));
            }
        }
        filing = false;
    });
    std::thread refresher([&] {
        // Results are ignored here and in the click loop, because a notification may not have been
        // filed yet when it is asked for. The point is to overlap with the filing.
        while (filing) {
            (void)manager().buildTimestampUpdateMessage();
            std::wstring xml;
            int32_t kind = 0;
            (void)manager().getNotificationXML(L"id-1", xml, kind);
        }
    });
    for (int round = 0; filing; ++round) {
        // Walks through the four ids and alternates the item: round 5 clicks item 1 of "id-1".
        const std::wstring id = L"id-" + std::to_wstring(round % std::size(kKinds));
        const std::wstring item = round % 2 == 0 ? L"0" : L"1";
        (void)manager().takeActionOnItem(L"<actionMessage><id>" + id + L"</id><itemIndex>" + item +
                                         L"</itemIndex></actionMessage>");
        (void)manager().takeActionOnOSTrayItem(L"<actionMessage><id>" + id + L"</id></actionMessage>");
    }
    // Both threads are joined before the final reads, so nothing changes the notifications while
    // they are checked.
    filer.join();
    refresher.join();

    for (size_t kind = 0; kind < std::size(kKinds); ++kind) {
        std::wstring xml;
        int32_t filedKind = -1;
        ASSERT_TRUE(manager().getNotificationXML(L"id-" + std::to_wstring(kind), xml, filedKind));
        EXPECT_EQ(filedKind, NotificationsManager::Timeline);
        // The last round has the number 59, so the rendering of each kind must contain "59".
        EXPECT_NE(xml.find(std::to_wstring(kRounds - 1)), std::wstring::npos)
            << "the last delivery holds: " << xml;
    }
}

}  // namespace
