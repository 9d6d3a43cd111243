/*
 * Assembles one XML document from the user's saved state, the localized texts and the container's
 * list of hidden panels, and sends it to the UI. buildInitData reloads the state, fetches the
 * hidden panels, then turns two tables into elements: header texts through headerText, and guide
 * steps matched by index with their texts. The call to the container is synchronous, so the
 * calling thread waits for its reply.
 */
#include "engine/PanelStartData.h"

#include <set>

#include "engine/GlobalContext.h"
#include "engine/PanelServices.h"
#include "host/XmlRecord.h"
#include "utils/LogSink.h"
#include "utils/StringUtils.h"
#include "utils/XMLParser.h"

namespace {

using Id = LocalizedStringId;

// What happens to the {0} placeholder in a text: left alone, replaced by a bracketed empty count
// span, by a span holding 1, or by an empty span.
enum class Treatment { AsIs, CountSpan, FixedCount, EmptyCount };

// One child of HeaderStrings: the element's name, the text that fills it and the way its
// placeholder is handled.
struct HeaderString {
    const wchar_t* element;
    Id text;
    Treatment treatment;
};

// Rows are written out in this order under these element names, which can differ from the text's
// id, as with Pending and Waiting. A new text needs just a row here.
constexpr HeaderString kHeaderStrings[] = {
    {L"QuickStartGuide", Id::QuickStartGuide, Treatment::AsIs},
    {L"ActivityStream", Id::ActivityStream, Treatment::AsIs},
    {L"AcceptAll", Id::AcceptAll, Treatment::AsIs},
    {L"UpdateAll", Id::UpdateAll, Treatment::AsIs},
    {L"InstallAll", Id::InstallAll, Treatment::AsIs},
    {L"AppUpdates", Id::AppUpdates, Treatment::CountSpan},
    {L"NewApps", Id::NewApps, Treatment::CountSpan},
    {L"SLRequests", Id::SLRequests, Treatment::CountSpan},
    {L"DESIGNLIBRARYRequests", Id::DESIGNLIBRARYRequests, Treatment::CountSpan},
    {L"YonderTeamProjectRequests", Id::YonderTeamProjectRequests, Treatment::CountSpan},
    {L"PortfolyRequests", Id::PortfolyRequests, Treatment::CountSpan},
    {L"FeedEmpty", Id::HeaderFeedEmpty, Treatment::AsIs},
    {L"GetMostOfSL", Id::HeaderGetMostOfSL, Treatment::AsIs},
    {L"InstallApps", Id::HeaderInstallApps, Treatment::AsIs},
    {L"LinkPortfoly", Id::HeaderLinkPortfoly, Treatment::AsIs},
    {L"UpToDate", Id::UpToDate, Treatment::AsIs},
    {L"Pending", Id::Waiting, Treatment::AsIs},
    {L"Accepted", Id::Accepted, Treatment::AsIs},
    {L"UpdateCountOne", Id::UpdateCountOne, Treatment::FixedCount},
    {L"UpdateCountMany", Id::UpdateCountMany, Treatment::EmptyCount},
    {L"PinnedCountMany", Id::PinnedCountMany, Treatment::EmptyCount},
    {L"PinnedCountOne", Id::PinnedCountOne, Treatment::EmptyCount},
    {L"UpdatesEmpty", Id::UpdatesEmpty, Treatment::AsIs},
    {L"GoBack", Id::GoBack, Treatment::AsIs},
    {L"NewActivity", Id::NewActivity, Treatment::AsIs},
};

// The guide's steps in the order shown, each with its text.
constexpr Id kStepTexts[] = {Id::DownloadUpdateApp, Id::AddFileSLFolder, Id::AddFontFontiva, Id::LinkPortfoly};

// The panels the container hides, as lower-case business-logic applet ids ("fontspanel_bl").
std::set<std::wstring> hiddenPanels(PanelServices& services) {
    // A reply that cannot be parsed gives an empty set, so the guide still appears and its steps
    // keep their saved status.
    std::set<std::wstring> hidden;
    XMLParser reply;
    if (!reply.initWithXMLString(
            services.sendToApplet(L"K5Container_BL", L"1.0", L"GetHiddenPanelListXml", L"", Delivery::Synchronous)))
        return hidden;
    int32_t count = 0;
    const XMLNodeList panels = reply.getNodeListForXQuery(L"/panels/panel", &count);
    for (int32_t index = 0; index < count; ++index) {
        const XMLElement panel = reply.getNodeAtIndexFromNodeList(panels, index);
        // Makes a reported panel name comparable with a step's id: "FontsPanel" becomes
        // "fontspanel_bl". The suffix is added after lower-casing and must itself be lower case.
        hidden.insert(StringUtils::toLowerCase(StringUtils::fromUTF8(panel.text())) + L"_bl");
    }
    return hidden;
}

std::wstring headerText(const LocalizedStrings& texts, const HeaderString& row) {
    std::wstring text = texts.get(row.text);
    switch (row.treatment) {
    case Treatment::AsIs:
        break;
    case Treatment::CountSpan: {
        // The brackets are completed before they go into the text, because both use {0}. With
        // "Updates {0}" and "({0})" the result is "Updates ", then the brackets span around "(",
        // the empty count span and ")". Each call replaces one placeholder, so a second {0} in the
        // text would stay.
        std::wstring brackets = L"<span class='brackets'>" + texts.get(Id::Parenthesized) + L"</span>";
        (void)replaceFirstOccurrence(brackets, L"{0}", L"<span class='count'></span>");
        (void)replaceFirstOccurrence(text, L"{0}", brackets);
        break;
    }
    case Treatment::FixedCount:
        (void)replaceFirstOccurrence(text, L"{0}", L"<span class='update_count'>1</span>");
        break;
    case Treatment::EmptyCount:
        (void)replaceFirstOccurrence(text, L"{0}", L"<span class='update_count'></span>");
        break;
    }
    return text;
}

}  // namespace

std::wstring buildInitData(GlobalContext& context, PanelServices& services) {
    // Has to come first: the step statuses and NotificationsExist below are read from
    // context.userState.
    context.loadUserState();
    const std::set<std::wstring> hidden = hiddenPanels(services);
    const LocalizedStrings& texts = context.localizedStrings;

    XmlElementSpec headers(L"HeaderStrings");
    for (const HeaderString& row : kHeaderStrings)
        headers.children.emplace_back(row.element, headerText(texts, row));

    XmlElementSpec contents(L"contents");
    const auto& steps = GlobalContext::quickStartSteps();
    for (size_t index = 0; index < steps.size(); ++index) {
        // The index also selects the text in kStepTexts, so both lists need the same length and
        // order. A step added to one alone gets a wrong text or reads past the array's end.
        const QuickStartStep& step = steps[index];
        // The set holds lower-case names, so the step's id is lower-cased before the lookup.
        const bool isHidden = hidden.contains(StringUtils::toLowerCase(step.reportedAs));
        // For a hidden panel the fixed status "2" takes the place of the saved value, in this
        // document alone; the user state is not changed.
        contents.children.push_back({L"content",
                                     {},
                                     {},
                                     {{L"id", step.shownAs},
                                      {L"targetVersion", L"1.0"},
                                      {L"guideString", texts.get(kStepTexts[index])},
                                      {L"skipText", texts.get(Id::Skip_Step)},
                                      {L"status", isHidden ? L"2" : context.userState.value(step.value)}}});
    }

    // The children keep the order given here: NotificationsExist, the header texts, then the
    // guide. headers and contents are moved in and must not be used afterwards.
    return xmlRecordText(
        {L"htmlContent",
         {},
         {},
         {{L"messageName", L"InitData"},
          {L"htmlData",
           {},
           {},
           {{L"NotificationsExist", context.userState.value(UserStateValue::NotificationsExist)},
            std::move(headers),
            {L"QuickGuideContent",
             {},
             {},
             {{L"headerText", texts.get(Id::GetStartedSLConnection)},
              {L"InstructionsText", texts.get(Id::CompleteQuickSteps)},
              std::move(contents)}}}}}});
}

// The result of the send is dropped, so true says that the document was built and handed over, not
// that the UI received it.
bool sendStartGuideContentToUI(GlobalContext& context, PanelServices& services) {
    const std::wstring message = buildInitData(context, services);
    orra::logPanel(orra::LogLevel::Debug, L"GlobalContext", L"Sending start guide content to the UI : %s", message);
    (void)services.sendHTMLContentToUI(message);
    return true;
}
