#include "engine/NotificationBase.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/GlobalContext.h"
#include "engine/NotificationEnvelope.h"
#include "engine/NotificationTypes.h"
#include "engine/PanelServices.h"
#include "engine/RenderedFragment.h"
#include "utils/LogSink.h"

namespace {

constexpr wchar_t kComponent[] = L"LobbyPanel_BL";

bool isKnownState(const std::wstring& state) {
    using namespace NotificationState;
    for (const wchar_t* known : {New, Read, InProgress, Complete, Expired}) {
        if (state == known) return true;
    }
    return false;
}

int64_t serviceClockMs() {
    if (const PanelServices* services = GlobalContext::getInstance().services())
        return services->currentServerTimeMs();
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count() * 1000;
}

// The relative-time texts, by the elapsed milliseconds from which each holds; a divisor of 0 means the text
// has no number.
struct TimeAgoRow {
    int64_t from;
    LocalizedStringId text;
    int64_t divisor;
};
constexpr std::array<TimeAgoRow, 6> kTimeAgoRows{{
    {172800000, LocalizedStringId::LOC_TIME_DAYS, 86400000},
    {86400000, LocalizedStringId::LOC_TIME_DAY_ONE, 0},
    {7200000, LocalizedStringId::LOC_TIME_HOURS, 3600000},
    {3600000, LocalizedStringId::LOC_TIME_HOUR_ONE, 0},
    {120000, LocalizedStringId::LOC_TIME_MINUTES, 60000},
    {0, LocalizedStringId::LOC_TIME_MINUTE_ONE, 0},
}};

// A timestamp a little ahead of the clock shows nothing; one far ahead counts as just now.
constexpr int64_t kSlightlyAheadMs = -4999;

// std::to_wstring's text without its trip through the C library's wide formatting, in a buffer of its own.
class DecimalText {
  public:
    explicit DecimalText(int64_t value) {
        std::array<char, 24> digits{};
        const auto [end, error] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        length_ = error == std::errc() ? static_cast<size_t>(end - digits.data()) : 0;
        std::copy(digits.data(), digits.data() + length_, text_.begin());
    }
    [[nodiscard]] std::wstring_view view() const { return {text_.data(), length_}; }

  private:
    std::array<wchar_t, 24> text_{};
    size_t length_ = 0;
};

// The text for the elapsed milliseconds, and the elapsed times [from, until) that give the same text.
std::wstring timeAgoText(int64_t elapsedMs, const LocalizedStrings& texts, int64_t& from, int64_t& until) {
    if (elapsedMs < 0) {
        if (elapsedMs >= kSlightlyAheadMs) {
            from = kSlightlyAheadMs;
            until = 0;
            return {};
        }
        from = INT64_MIN;
        until = kSlightlyAheadMs;
        return texts.get(LocalizedStringId::LOC_TIME_MINUTE_ONE);
    }
    int64_t rowUntil = INT64_MAX;  // where the row above begins
    for (const TimeAgoRow& row : kTimeAgoRows) {
        if (elapsedMs < row.from) {
            rowUntil = row.from;
            continue;
        }
        from = row.from;
        until = rowUntil;
        if (row.divisor == 0) return texts.get(row.text);
        const int64_t count = elapsedMs / row.divisor;
        int64_t nextCount = INT64_MAX;
        if (__builtin_mul_overflow(count + 1, row.divisor, &nextCount)) nextCount = INT64_MAX;
        from = std::max(from, count * row.divisor);
        until = std::min(until, nextCount);
        // The first "{0}" takes the count, as a one-argument fill does.
        const DecimalText number(count);
        const std::wstring_view arguments[] = {number.view()};
        return texts.format(row.text, arguments);
    }
    return {};
}

// A field the envelope lacks keeps the value of an earlier delivery.
void keepUnlessOffered(std::wstring& field, const std::optional<std::wstring>& offered) {
    if (offered) field = *offered;
}
void keepUnlessOffered(std::wstring& field, std::optional<std::wstring>&& offered) {
    if (offered) field = std::move(*offered);
}

}  // namespace

std::optional<int64_t> timestampMilliseconds(std::wstring_view text) {
    const bool negative = !text.empty() && text.front() == L'-';
    const std::wstring_view digits = negative ? text.substr(1) : text;
    if (digits.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    for (const wchar_t digit : digits) {
        if (digit < L'0' || digit > L'9' || __builtin_mul_overflow(magnitude, 10u, &magnitude) ||
            __builtin_add_overflow(magnitude, static_cast<uint64_t>(digit - L'0'), &magnitude))
            return std::nullopt;
    }
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    if (magnitude > limit) return std::nullopt;
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

NotificationBase::NotificationBase() = default;
NotificationBase::~NotificationBase() = default;

const std::wstring& NotificationBase::getId() const {
    return id;
}
const std::wstring& NotificationBase::getTimestamp() const {
    return timestamp;
}
const std::wstring& NotificationBase::getType() const {
    return type;
}
const std::wstring& NotificationBase::getSubType() const {
    return subType;
}
const std::wstring& NotificationBase::getState() const {
    return state;
}
const std::wstring& NotificationBase::getSourceContext() const {
    return sourceContext;
}

bool NotificationBase::parseNotification(const NotificationEnvelope& envelope) {
    using namespace NotificationState;
    // An object is one notification of one kind: a re-delivery under another kind is not this object's.
    if (!id.empty() && (envelope.type() != type || envelope.subType() != subType)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"notification type or subtype changed for id: %s. ignoring the notification.. %s", id,
                       envelope.text());
        return false;
    }
    const std::optional<std::wstring>& offered = envelope.state();
    if (offered && !isKnownState(*offered)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"unknown notification state. ignoring the notification.. %s", envelope.text());
        return false;
    }

    // Everything is decided before anything is written, so a refused envelope leaves the object as it was.
    std::wstring newState = state;
    bool finalState = finalStateReceived;
    if (state == Expired) {
        finalState = true;
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"notification state already expired. ignoring state... %s", id);
    } else if (state == Complete) {
        finalState = true;
        orra::logPanel(orra::LogLevel::Debug, kComponent,
                       L"received complete state for id: %s, type : %s, subtype : %s", id, type, subType);
        if (offered && *offered == Expired) {
            orra::logPanel(
                orra::LogLevel::Debug, kComponent,
                L"case where notification state was complete earlier, and we received expired state... %s",
                id);
            newState = Expired;
        }
    } else if (state == Read) {
        // A withdrawal or a completion is taken whatever the kind; only the return to NEW is kind-dependent.
        if (offered && (*offered == Expired || *offered == Complete)) {
            newState = *offered;
        } else if (offered && isSupportedNotificationType(envelope.type(), envelope.subType())) {
            if (*offered == Read) {
                orra::logPanel(
                    orra::LogLevel::Error, kComponent,
                    L"In case of timeline notification is state is read and it is coming as read from "
                    L"server: %s",
                    envelope.text());
            } else {
                newState = *offered;
            }
        }
    } else {
        newState = offered.value_or(New);
    }

    std::optional<std::wstring> newTimestamp = envelope.timestamp();
    if (!newTimestamp) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"No timestamp found. ignoring the notification.. %s", envelope.id());
        return false;
    }
    if (!timestampMilliseconds(*newTimestamp)) {
        orra::logPanel(orra::LogLevel::Error, kComponent,
                       L"timestamp is not a number. ignoring the notification.. %s", envelope.id());
        return false;
    }

    // Copied into the room the fields already have, so that a re-delivery allocates nothing.
    id = envelope.id();
    type = envelope.type();
    subType = envelope.subType();
    state = std::move(newState);
    finalStateReceived = finalState;
    timestamp = std::move(*newTimestamp);
    keepUnlessOffered(sourceContext, envelope.sourceContext());
    keepUnlessOffered(origin, envelope.origin());
    keepUnlessOffered(payload, envelope.payload());
    isPinned = envelope.isPinned().value_or(isPinned);
    keepUnlessOffered(metaData, envelope.metaData());
    keepUnlessOffered(trackingSystemPayload, envelope.trackingSystemPayload());
    return true;
}

bool NotificationBase::getNotificationXML(const std::wstring& /*id*/, std::wstring& xml) {
    (void)computeTimeAgoText();
    const bool firstRender = notificationXML.empty();
    if (firstRender && !generateNotificationXML()) return false;

    // The patched elements always close the fragment; a fragment just generated carries its own time
    // text and state already.
    const bool pinShown = GlobalContext::getInstance().pinnedNotificationsFeature && isPinned;
    const FragmentPatch patches[] = {
        {L"timeString", timeString, true},
        {L"state", state == NotificationState::InProgress ? std::wstring_view(NotificationState::New) : state, true},
        {L"isPinned", pinShown ? L"true" : L"false", false},
    };
    const std::span<const FragmentPatch> applied = firstRender ? std::span(patches).last(1) : std::span(patches);
    std::optional<FragmentIndex> index = notificationXML.takeIndex();
    if (!index) index = indexSerialisedFragment(notificationXML.text());
    std::optional<FragmentIndex> patchedIndex;
    // The caller's buffer serves as scratch, whose room a render of many fragments keeps from one to the next.
    std::wstring separate;
    std::wstring& scratch = &xml == &notificationXML.text() ? separate : xml;
    std::wstring& fragment = notificationXML.edit();
    if (!(index && patchIndexedFragmentInPlace(fragment, *index, applied, scratch, patchedIndex))) {
        if (!patchFragmentThroughDom(fragment, applied, scratch)) return false;
        fragment = scratch;
    }
    if (&xml != &fragment) xml = fragment;
    if (patchedIndex) notificationXML.setIndex(fragment, std::move(*patchedIndex));
    return true;
}

void NotificationBase::rememberFragmentIndex(const std::wstring& fragment, FragmentIndex index) {
    notificationXML.setIndex(fragment, std::move(index));
}

bool NotificationBase::takeActionOnItem(const std::wstring& /*message*/) {
    return false;
}
bool NotificationBase::takeAcceptRejectActionViaHttp(const std::wstring& /*message*/) {
    return false;
}
bool NotificationBase::takeActionOnOSTrayItem(const std::wstring& /*message*/) {
    return false;
}
bool NotificationBase::generateNotificationXML() {
    return false;
}
bool NotificationBase::generateMessageStrings() {
    return false;
}
bool NotificationBase::handleAppsPanelMessage(const std::wstring& /*message*/) {
    return false;
}
std::wstring NotificationBase::getPopupRestriction() const {
    return {};
}

bool NotificationBase::getPendingRequestInfo(int32_t& /*kind*/, bool& pending) const {
    pending = false;
    return false;
}

void NotificationBase::setState(const std::wstring& newState) {
    state = newState;
}
bool NotificationBase::isShownInTimeline() const {
    return true;
}
bool NotificationBase::isNew() const {
    return state == NotificationState::New;
}
bool NotificationBase::isGroupableRequest() const {
    return false;
}
std::wstring NotificationBase::getGroupKey() const {
    return subType;
}

bool NotificationBase::computeTimeAgoText() {
    if (timestamp.empty()) return false;
    const int64_t then = timestampMilliseconds(timestamp).value_or(0);
    int64_t elapsed = 0;
    if (__builtin_sub_overflow(serviceClockMs(), then, &elapsed))
        elapsed = then < 0 ? INT64_MAX : INT64_MIN;  // beyond any row either way
    const LocalizedStrings& texts = GlobalContext::getInstance().localizedStrings;
    const uint64_t textsVersion = texts.version();
    if (timeText_ && timeText_->then == then && timeText_->textsVersion == textsVersion &&
        elapsed >= timeText_->from && elapsed < timeText_->until)
        return true;  // the text it would write is the one it holds
    TimeText made{then, textsVersion, 0, 0};
    timeString = timeAgoText(elapsed, texts, made.from, made.until);
    timeText_ = made;
    return true;
}
