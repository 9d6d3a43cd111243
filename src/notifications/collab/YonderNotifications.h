#pragma once

// The team-project family: the invitation (listed among the updates and requests) and the membership
// notifications of the timeline, as rows of the collaboration mechanism.

#include <span>

#include "notifications/collab/CollabClassRow.h"

[[nodiscard]] const CollabFamily& yonderFamily();
// YonderInvitationReceived, YonderNotificationAcceptOther, YonderNotificationAcceptSelf,
// YonderNotificationCollaborationRemove, YonderNotificationInviteRevoke.
[[nodiscard]] std::span<const CollabClassRow> yonderClassRows();
