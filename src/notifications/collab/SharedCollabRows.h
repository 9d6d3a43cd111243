#pragma once

// The shared-library and shared-folder families: each family's invitation (listed among the updates and
// requests) and its three membership and access notifications of the timeline, as rows.

#include <span>

#include "notifications/collab/SharedCollabNotification.h"

inline constexpr wchar_t kSharedLibraryType[] = L"com.quillon.designlibrary.v1";
inline constexpr wchar_t kPrivateSharedLibraryType[] = L"com.quillon.slep.designlibrary.v1";
inline constexpr wchar_t kSharedFolderType[] = L"com.quillon.nimbulo.v1";
inline constexpr wchar_t kPrivateSharedFolderType[] = L"com.quillon.slep.v1";

// DesignLibraryInvitationReceived, DesignLibraryNotificationAcceptOther, DesignLibraryNotificationUpdateAccess,
// DesignLibraryNotificationAcceptSelf, FolderCollabInvitationReceived, FolderCollabNotificationAcceptOther,
// FolderCollabNotificationUpdateAccess, FolderCollabNotificationAcceptSelf.
[[nodiscard]] std::span<const SharedClassRow> sharedClassRows();

// Registers the rows with the engine's factories, under both namespaces of their family. Called once, by
// registerCollaborationNotifications.
void registerSharedCollabNotifications();
