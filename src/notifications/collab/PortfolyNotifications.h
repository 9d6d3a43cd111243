#pragma once

// The portfolio family: three invitations (listed among the updates and requests, accepted or rejected with
// the user's token in their request address) and seven timeline notifications (follows, appreciations,
// collections, comments and friends), as rows of the collaboration mechanism.

#include <span>
#include <string>

#include "notifications/collab/CollabClassRow.h"

[[nodiscard]] const CollabFamily& portfolyFamily();
// PortfolyInvitationCoOwnCollection, PortfolyInvitationCoOwnProject, PortfolyInvitationFeedbackCircle,
// PortfolyNotificationCollectionFollower, PortfolyNotificationProjectAppreciated,
// PortfolyNotificationProjectCollectionAdd, PortfolyNotificationProjectComment,
// PortfolyNotificationProjectWIPComment, PortfolyNotificationUserFollower,
// PortfolyNotificationUserSocialFriendJoin.
[[nodiscard]] std::span<const CollabClassRow> portfolyClassRows();

// The placeholder of an invitation's request address that receives the user's access token.
inline constexpr wchar_t kAccessTokenPlaceholder[] = L"%3C%25qidAccessToken%25%3E";

// The token percent-encoded (every byte of its UTF-8 form but the unreserved characters), in place of the
// first placeholder of `url`; the address as it was when it holds none.
[[nodiscard]] std::wstring withAccessToken(const std::wstring& url, const std::wstring& token);
