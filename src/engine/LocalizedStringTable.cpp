/*
 * Holds the default English text of 230 user-facing strings and answers lookups by an id whose
 * numeric value is the row's position. localizedStringEntry reads one row, and
 * localizationEntryText turns it into a "$$$/group/key=default" line. Two lists of position ranges
 * stand beside the table: one fixes the sequence localizedStringLookupOrder returns, the other
 * names the rows isInLocalizationBatch leaves out. All data is constant, and the order array is
 * built once, on first use. Ids, rows and both range lists share one numbering, so a row added,
 * removed or moved must be followed in all of them.
 */
#include "engine/LocalizedStringTable.h"

#include <utility>

namespace {

// Group part of the lookup line. A key alone does not select a string, because several keys stand
// in both groups, not always with the same wording: Portfoly_Social_Join ends in "joined Portfoly"
// here (162) and in "has joined Portfoly" under kTray (163). Even group and key together are not
// unique, since WhatNew stands in this group at 97 and at 128 with the same text. Code that must
// tell rows apart has to use the position.
constexpr wchar_t kPanel[] = L"LobbyPanel";
// The second group. Some of its keys have no kPanel row, such as FontsConflict (109) and
// UpdateAvailable (125), so one group cannot stand in for the other. Placeholders can differ too:
// for Portfoly_Project_CollectionAdd the kPanel text uses only {0}, while the text here also uses
// {1} and {2}, so the arguments must fit the row that was chosen and not just its key.
constexpr wchar_t kTray[] = L"Tray";

// One row per position, in position order.
constexpr std::array<LocalizedStringEntry, kLocalizedStringCount> kEntries = {{
    {kPanel, L"PORTFOLY_INVITES_MULTIPLE_TITLE", L"New Invitations on Portfoly"},  // 0
    {kPanel, L"PORTFOLY_APPRECIATIONS_MULTIPLE_TITLE", L"New Appreciations on Your Portfoly Projects"},  // 1
    {kPanel, L"PORTFOLY_PROJECT_COMMENTS_MULTIPLE_TITLE", L"New Comments on Your Portfoly Projects"},  // 2
    {kPanel, L"PORTFOLY_WIP_COMMENTS_MULTIPLE_TITLE", L"New Comments on Your Portfoly WIPs"},  // 3
    {kPanel, L"PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE_TITLE", L"New Followers of Your Portfoly Collections"},  // 4
    {kPanel, L"PORTFOLY_FOLLOWERS_MULTIPLE_TITLE", L"New Followers on Portfoly"},  // 5
    {kPanel, L"FOLDERCOLLAB_ASSET_COMMENT_MULTIPLE_TITLE", L"Comments on shared files"},  // 6
    {kPanel, L"FOLDERCOLLAB_INVITATIONS_MULTIPLE_TITLE", L"Shared folder invitations"},  // 7
    {kPanel, L"DESIGNLIBRARY_INVITATIONS_MULTIPLE_TITLE", L"Shared library invitations"},  // 8
    {kPanel, L"YONDER_INVITATIONS_MULTIPLE_TITLE", L"Team project invitations"},  // 9
    {kPanel, L"YONDER_PROJECT_COMMENT_MULTIPLE_TITLE", L"Team project comments"},  // 10
    {kPanel, L"APP_UPDATES_AVAILABLE_MULTIPLE", L"You have {0} App updates available"},  // 11
    {kPanel, L"PORTFOLY_INVITES_MULTIPLE", L"You have {0} new invitations"},  // 12
    {kPanel, L"PORTFOLY_APPRECIATIONS_MULTIPLE", L"You have {0} new appreciations on your work"},  // 13
    {kPanel, L"PORTFOLY_PROJECT_COMMENTS_MULTIPLE", L"You have {0} new comments on your work"},  // 14
    {kPanel, L"PORTFOLY_WIP_COMMENTS_MULTIPLE", L"You have {0} new comments on your work"},  // 15
    {kPanel, L"PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE", L"Your collections have {0} new followers"},  // 16
    {kPanel, L"PORTFOLY_FOLLOWERS_MULTIPLE", L"You have {0} new followers of your work"},  // 17
    {kPanel, L"FOLDERCOLLAB_ASSET_COMMENT_MULTIPLE", L"You have {0} new comments on shared files"},  // 18
    {kPanel, L"FOLDERCOLLAB_INVITATIONS_MULTIPLE", L"You have {0} new shared folder invitations"},  // 19
    {kPanel, L"DESIGNLIBRARY_INVITATIONS_MULTIPLE", L"You have {0} new shared library invitations"},  // 20
    {kPanel, L"YONDER_INVITATIONS_MULTIPLE", L"You have {0} new team project invitations"},  // 21
    {kPanel, L"YONDER_PROJECT_COMMENT_MULTIPLE", L"You have {0} new team project comments"},  // 22
    {kPanel, L"COLLABORATION_INVITATION", L"Collaboration Invitation"},  // 23
    {kPanel, L"DESIGNLIBRARY_INVITATION", L"Library Invitation"},  // 24
    {kPanel, L"FEEDBACK_CIRCLE_INVITATION", L"Portfoly Feedback Circle Invitation"},  // 25
    {kPanel, L"PROJECT_OWNERSHIP_INVITATION", L"Portfoly Project Invitation"},  // 26
    {kPanel, L"COLLECTION_OWNERSHIP_INVITATION", L"Portfoly Collection Invitation"},  // 27
    {kPanel, L"YONDER_INVITATION", L"Team Project Invitation"},  // 28
    {kPanel, L"YONDER_INVITATION_REVOKE", L"Team Project Invitation Revoked"},  // 29
    {kPanel, L"YONDER_COLLABORATION_REMOVE", L"Removed from Team Project"},  // 30
    {kPanel, L"YonderTeamProject_InviteShared", L"{0} has invited you to the team project {1}"},  // 31
    {kTray, L"YonderTeamProject_InviteShared", L"{0} has invited you to the team project {1}"},  // 32
    {kPanel, L"TITLE_PORTFOLY_APPRECIATION", L"New Appreciation on Your Portfoly Project"},  // 33
    {kPanel, L"TITLE_PORTFOLY_PROJECT_COMMENT", L"New Comment on Your Portfoly Project"},  // 34
    {kPanel, L"TITLE_PORTFOLY_PROJECT_ADDED_COLLECTION", L"Your Portfoly Project was Added to a Collection"},  // 35
    {kPanel, L"TITLE_PORTFOLY_WIP_COMMENT", L"New Comment on Your Portfoly WIP"},  // 36
    {kPanel, L"TITLE_PORTFOLY_COLLECTION_FOLLOWER", L"New Follower of Your Portfoly Collection"},  // 37
    {kPanel, L"TITLE_PORTFOLY_FOLLOWER", L"New Follower on Portfoly"},  // 38
    {kPanel, L"TITLE_FOLDERCOLLAB_ASSET_COMMENT", L"New Comment"},  // 39
    {kPanel, L"TITLE_YONDERTEAMPROJECT_ASSET_COMMENT", L"New Comment"},  // 40
    {kPanel, L"LOC_TIME_SECONDS", L"few seconds ago"},  // 41
    {kPanel, L"LOC_TIME_MINUTE_ONE", L"1 min ago"},  // 42
    {kPanel, L"LOC_TIME_MINUTES", L"{0} mins ago"},  // 43
    {kPanel, L"LOC_TIME_HOUR_ONE", L"1 hr ago"},  // 44
    {kPanel, L"LOC_TIME_HOURS", L"{0} hrs ago"},  // 45
    {kPanel, L"LOC_TIME_DAY_ONE", L"1 day ago"},  // 46
    {kPanel, L"LOC_TIME_DAYS", L"{0} days ago"},  // 47
    {kPanel, L"TAB_DISPLAY_NAME", L"Lobby"},  // 48
    {kPanel, L"Skip_Step", L"Skip this step"},  // 49
    {kPanel, L"QuickStartGuide", L"QUICK START GUIDE"},  // 50
    {kPanel, L"ActivityStream", L"ACTIVITY STREAM"},  // 51
    {kPanel, L"AcceptAll", L"Accept All"},  // 52
    {kPanel, L"UpdateAll", L"Update All"},  // 53
    {kPanel, L"InstallAll", L"Install All"},  // 54
    {kPanel, L"AppUpdates", L"APP UPDATES {0}"},  // 55
    {kPanel, L"NewApps", L"NEW APPS {0}"},  // 56
    {kPanel, L"SLRequests", L"SKYLOFT INVITATIONS {0}"},  // 57
    {kPanel, L"PortfolyRequests", L"PORTFOLY INVITATIONS {0}"},  // 58
    {kPanel, L"DESIGNLIBRARYRequests", L"LIBRARY INVITATIONS {0}"},  // 59
    {kPanel, L"YonderTeamProjectRequests", L"TEAM PROJECT INVITATIONS {0}"},  // 60
    {kPanel, L"UpdateCountOne", L"+{0} more update"},  // 61
    {kPanel, L"UpdateCountMany", L"+{0} more updates"},  // 62
    {kPanel, L"PinnedCountMany", L"See {0} more pinned items"},  // 63
    {kPanel, L"PinnedCountOne", L"See {0} more pinned item"},  // 64
    {kPanel, L"MoreInvitesOne", L"+{0} More Invite Accepted"},  // 65
    {kPanel, L"MoreInvitesMany", L"+{0} More Invites Accepted"},  // 66
    {kPanel, L"HeaderFeedEmpty", L"Your activity stream is empty"},  // 67
    {kPanel, L"HeaderGetMostOfSL", L"Get the most out of Skyloft"},  // 68
    {kPanel, L"HeaderInstallApps", L"Install apps to get started"},  // 69
    {kPanel, L"HeaderLinkPortfoly", L"Link your Portfoly account"},  // 70
    {kPanel, L"UpdatesEmpty", L"You are all caught up"},  // 71
    {kPanel, L"GoBack", L"Go Back"},  // 72
    {kPanel, L"NewActivity", L"New Activity"},  // 73
    {kPanel, L"GetStartedSLConnection", L"Get Started With<br/>Skyloft"},  // 74
    {kPanel, L"CompleteQuickSteps", L"Complete these quick steps<br/>to get started"},  // 75
    {kPanel, L"DownloadUpdateApp", L"Download or update an app"},  // 76
    {kPanel, L"AddFileSLFolder", L"Add a file to your Skyloft folder"},  // 77
    {kPanel, L"AddFontFontiva", L"Add a font from Fontiva"},  // 78
    {kPanel, L"LinkPortfoly", L"Link your Portfoly account"},  // 79
    {kPanel, L"UpToDate", L"Up to date"},  // 80
    {kPanel, L"Waiting", L"Waiting..."},  // 81
    {kPanel, L"Cancelling", L"Cancelling..."},  // 82
    {kPanel, L"Finishing", L"Finishing..."},  // 83
    {kPanel, L"Extracting", L"Extracting..."},  // 84
    {kPanel, L"Accepted", L"Accepted"},  // 85
    {kPanel, L"ProgPercent", L"{0}%"},  // 86
    {kPanel, L"InstallationFailed", L"Installation failed"},  // 87
    {kPanel, L"UpdateFailed", L"Update failed"},  // 88
    {kPanel, L"HeadersUpdating", L"Updating {0} {1}"},  // 89
    {kPanel, L"HeadersURNotify_WIN", L"{0} Updates & Requests"},  // 90
    {kPanel, L"HeadersNumUpdatesOne", L"1 Update"},  // 91
    {kPanel, L"HeadersNumUpdatesMany", L"{0} Updates"},  // 92
    {kPanel, L"HeadersNumRequestsOne", L"1 Invite"},  // 93
    {kPanel, L"HeadersNumRequestsMany", L"{0} Invites"},  // 94
    {kPanel, L"MENU_VIEW_UR_WIN", L"View Updates & Requests"},  // 95
    {kPanel, L"MoreInformation", L"More information"},  // 96
    {kPanel, L"WhatNew", L"What's New?"},  // 97
    {kPanel, L"Close", L"Close"},  // 98
    {kPanel, L"BugFixes", L"Bug fixes and improvements"},  // 99
    {kPanel, L"RestartRequired", L"Restart required"},  // 100
    {kPanel, L"FullName", L"{0} {1}"},  // 101
    {kPanel, L"ReadMoreText", L"Read more"},  // 102
    {kPanel, L"ReadLessText", L"Read less"},  // 103
    {nullptr, nullptr, L"({0})"},  // 104
    {kPanel, L"FontsAdded", L"The font {0} was added"},  // 105
    {kPanel, L"MultipleFontsAdded", L"{0} were added"},  // 106
    {kPanel, L"FontsRemoved", L"The font {0} was removed"},  // 107
    {kPanel, L"FontsRemovedSmall", L"the font {0} was removed"},  // 108
    {kTray, L"FontsConflict", L"A font could not be added due to a conflict"},  // 109
    {kPanel, L"MultipleFontsRemoved", L"{0} were removed"},  // 110
    {kPanel, L"FontsAddedRemoved", L"{0} and {1}"},  // 111
    {kTray, L"FontsAdded", L"The font {0} was added"},  // 112
    {kTray, L"FontsRemoved", L"The font {0} was removed"},  // 113
    {kTray, L"FontsRemovedSmall", L"the font {0} was removed"},  // 114
    {kTray, L"FontsAddedRemoved", L"{0} and {1}"},  // 115
    {kPanel, L"NumFonts", L"{0} fonts"},  // 116
    {kPanel, L"ProductInstalled", L"You installed {0}"},  // 117
    {kTray, L"ProductInstalled", L"You installed {0}"},  // 118
    {kTray, L"ProductInstalledandLaunched", L"{0} was successfully installed. The app will now launch."},  // 119
    {kPanel, L"ProductUpgradedVersion", L"You updated {0} to version {1}"},  // 120
    {kTray, L"ProductUpdatedVersion", L"{0} {1} has been updated"},  // 121
    {kPanel, L"ProductUpgradedNoVersion", L"You updated {0}"},  // 122
    {kTray, L"ProductUpdatedNoVersion", L"{0} has been updated"},  // 123
    {kPanel, L"ProductInstalledTutorial", L"View tutorials"},  // 124
    {kTray, L"UpdateAvailable", L"An update for {0} is available"},  // 125
    {kTray, L"SelfUpdateInstalled", L"{0} has been updated to the latest version."},  // 126
    {kTray, L"AutoUpdateInstalled", L"{0} has been updated to the latest version and will always be kept up-to-date."},  // 127
    {kPanel, L"WhatNew", L"What's New?"},  // 128
    {kPanel, L"FolderCollab_AcceptOther", L"{0} joined your shared folder {1}"},  // 129
    {kTray, L"FolderCollab_AcceptOther", L"{0} joined your shared folder {1}"},  // 130
    {kPanel, L"FolderCollab_AcceptSelf", L"You joined the shared folder {0}"},  // 131
    {kPanel, L"FolderCollab_Comment_UserName", L"{0} commented"},  // 132
    {kPanel, L"FolderCollab_Asset_Comment", L"{0} commented on {1}"},  // 133
    {kTray, L"FolderCollab_Asset_Comment_Tray", L"{0} commented on {1}: \"{2}\""},  // 134
    {kPanel, L"FolderCollab_UpdateAccess", L"{0} changed your access to the shared folder {1}"},  // 135
    {kTray, L"FolderCollab_UpdateAccess", L"{0} changed your access to the shared folder {1}"},  // 136
    {kPanel, L"FolderCollab_AcceptOther_For_SLEP", L"{0} joined your shared folder {1} on {2}"},  // 137
    {kTray, L"FolderCollab_AcceptOther_For_SLEP", L"{0} joined your shared folder {1} on {2}"},  // 138
    {kPanel, L"FolderCollab_Asset_Comment_For_SLEP", L"{0} commented on {1} on {2}"},  // 139
    {kTray, L"FolderCollab_Asset_Comment_Tray_For_SLEP", L"{0} commented on {1} on {2}: \"{3}\""},  // 140
    {kPanel, L"FolderCollab_UpdateAccess_For_SLEP", L"{0} changed your access to the shared folder {1} on {2}"},  // 141
    {kTray, L"FolderCollab_UpdateAccess_For_SLEP", L"{0} changed your access to the shared folder {1} on {2}"},  // 142
    {kPanel, L"DesignLibrary_AcceptSelf", L"You joined the shared library {0}"},  // 143
    {kPanel, L"DesignLibrary_AcceptOther", L"{0} joined your shared library {1}"},  // 144
    {kTray, L"DesignLibrary_AcceptOther", L"{0} joined your shared library {1}"},  // 145
    {kPanel, L"DesignLibrary_UpdateAccess", L"{0} changed your access to the shared library {1}"},  // 146
    {kTray, L"DesignLibrary_UpdateAccess", L"{0} changed your access to the shared library {1}"},  // 147
    {kPanel, L"DesignLibrary_AcceptSelf_For_SLEP", L"You joined a shared library {0} on {1}"},  // 148
    {kPanel, L"DesignLibrary_AcceptOther_For_SLEP", L"{0} joined your shared library {1} on {2}"},  // 149
    {kTray, L"DesignLibrary_AcceptOther_For_SLEP", L"{0} joined your shared library {1} on {2}"},  // 150
    {kPanel, L"DesignLibrary_UpdateAccess_For_SLEP", L"{0} changed your access to the shared library {1} on {2}"},  // 151
    {kTray, L"DesignLibrary_UpdateAccess_For_SLEP", L"{0} changed your access to the shared library {1} on {2}"},  // 152
    {kPanel, L"YonderTeamProject_AcceptOther", L"{0} joined your team project {1}"},  // 153
    {kTray, L"YonderTeamProject_AcceptOther", L"{0} joined your team project {1}"},  // 154
    {kPanel, L"YonderTeamProject_InviteRevoke", L"{0} revoked your invitation to the team project {1}"},  // 155
    {kTray, L"YonderTeamProject_InviteRevoke", L"{0} revoked your invitation to the team project {1}"},  // 156
    {kPanel, L"YonderTeamProject_CollaborationRemove", L"{0} removed you from the team project {1}"},  // 157
    {kTray, L"YonderTeamProject_CollaborationRemove", L"{0} removed you from the team project {1}"},  // 158
    {kPanel, L"YonderTeamProject_AcceptSelf", L"You joined the team project {0}"},  // 159
    {kPanel, L"YonderTeamProject_Asset_Comment", L"{0} commented on {1}"},  // 160
    {kTray, L"YonderTeamProject_Asset_Comment_Tray", L"{0} commented on {1}: \"{2}\""},  // 161
    {kPanel, L"Portfoly_Social_Join", L"Your {0} friend {1} joined Portfoly"},  // 162
    {kTray, L"Portfoly_Social_Join", L"Your {0} friend {1} has joined Portfoly"},  // 163
    {kPanel, L"Portfoly_User_Follower", L"{0} followed your work"},  // 164
    {kTray, L"Portfoly_User_Follower", L"{0} started following your work"},  // 165
    {kPanel, L"Portfoly_Comment_UserName", L"{0}:"},  // 166
    {kPanel, L"Portfoly_WIP_Comment", L"{0} {1}"},  // 167
    {kTray, L"Portfoly_WIP_Comment", L"{0} commented on {1}: \"{2}\""},  // 168
    {kPanel, L"Portfoly_Project_Comment", L"{0} {1}"},  // 169
    {kTray, L"Portfoly_Project_Comment", L"{0} commented on {1}: \"{2}\""},  // 170
    {kPanel, L"Portfoly_Project_CollectionAdd", L"{0} saved your project"},  // 171
    {kTray, L"Portfoly_Project_CollectionAdd", L"{0} added {1} to their collection {2}"},  // 172
    {kPanel, L"Portfoly_Project_Appreciated", L"{0} appreciated your project"},  // 173
    {kTray, L"Portfoly_Project_Appreciated", L"{0} appreciated {1}"},  // 174
    {kPanel, L"Portfoly_Collection_Follower", L"{0} followed your collection \"{1}\""},  // 175
    {kTray, L"Portfoly_Collection_Follower", L"{0} started following {1}"},  // 176
    {kPanel, L"Action_Ignore", L"Ignore"},  // 177
    {kPanel, L"Action_Update", L"Update"},  // 178
    {kPanel, L"Action_Reject", L"Reject"},  // 179
    {kPanel, L"Action_Accept", L"Accept"},  // 180
    {kPanel, L"Action_Install", L"Install"},  // 181
    {kPanel, L"Action_Try", L"Try"},  // 182
    {kPanel, L"Quotes", L"\"{0}\""},  // 183
    {kPanel, L"Portfoly_Invite_CoownCollection", L"{0} has invited you to co-own the collection: {1}"},  // 184
    {kTray, L"Portfoly_Invite_CoownCollection", L"{0} has invited you to co-own the collection {1}"},  // 185
    {kPanel, L"Portfoly_Invite_CoownProject", L"{0} has invited you to co-own the project: {1}"},  // 186
    {kTray, L"Portfoly_Invite_CoownProject", L"{0} has invited you to co-own the project {1}"},  // 187
    {kPanel, L"Portfoly_Invite_Join_FeedbackCircle", L"{0} has invited you to join their Feedback Circle"},  // 188
    {kTray, L"Portfoly_Invite_Join_FeedbackCircle", L"{0} has invited you to join their Feedback Circle"},  // 189
    {kPanel, L"FolderCollab_InviteSharedFolder", L"{0} has invited you to the shared folder {1}"},  // 190
    {kTray, L"FolderCollab_InviteSharedFolder", L"{0} has invited you to the shared folder {1}"},  // 191
    {kPanel, L"FolderCollab_InviteSharedFolder_ViewerRole", L"{0} has invited you to view the shared folder {1}"},  // 192
    {kTray, L"FolderCollab_InviteSharedFolder_ViewerRole", L"{0} has invited you to view the shared folder {1}"},  // 193
    {kPanel, L"FolderCollab_InviteSharedFolder_EditorRole", L"{0} has invited you to edit the shared folder {1}"},  // 194
    {kTray, L"FolderCollab_InviteSharedFolder_EditorRole", L"{0} has invited you to edit the shared folder {1}"},  // 195
    {kPanel, L"FolderCollab_InviteSharedFolder_For_SLEP", L"{0} has invited you to the shared folder {1} on {2}"},  // 196
    {kTray, L"FolderCollab_InviteSharedFolder_For_SLEP", L"{0} has invited you to the shared folder {1} on {2}"},  // 197
    {kPanel, L"FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole", L"{0} has invited you to view the shared folder {1} on {2}"},  // 198
    {kTray, L"FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole", L"{0} has invited you to view the shared folder {1} on {2}"},  // 199
    {kPanel, L"FolderCollab_InviteSharedFolder_For_SLEP_EditorRole", L"{0} has invited you to edit the shared folder {1} on {2}"},  // 200
    {kTray, L"FolderCollab_InviteSharedFolder_For_SLEP_EditorRole", L"{0} has invited you to edit the shared folder {1} on {2}"},  // 201
    {kPanel, L"DesignLibrary_InviteSharedLibrary", L"{0} has invited you to the shared library {1}"},  // 202
    {kTray, L"DesignLibrary_InviteSharedLibrary", L"{0} has invited you to the shared library {1}"},  // 203
    {kPanel, L"DesignLibrary_InviteSharedLibrary_ViewerRole", L"{0} has invited you to view the shared library {1}"},  // 204
    {kTray, L"DesignLibrary_InviteSharedLibrary_ViewerRole", L"{0} has invited you to view the shared library {1}"},  // 205
    {kPanel, L"DesignLibrary_InviteSharedLibrary_EditorRole", L"{0} has invited you to edit the shared library {1}"},  // 206
    {kTray, L"DesignLibrary_InviteSharedLibrary_EditorRole", L"{0} has invited you to edit the shared library {1}"},  // 207
    {kPanel, L"DesignLibrary_InviteSharedLibrary_For_SLEP", L"{0} has invited you to the shared library {1} on {2}"},  // 208
    {kTray, L"DesignLibrary_InviteSharedLibrary_For_SLEP", L"{0} has invited you to the shared library {1} on {2}"},  // 209
    {kPanel, L"DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole", L"{0} has invited you to view the shared library {1} on {2}"},  // 210
    {kTray, L"DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole", L"{0} has invited you to view the shared library {1} on {2}"},  // 211
    {kPanel, L"DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole", L"{0} has invited you to edit the shared library {1} on {2}"},  // 212
    {kTray, L"DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole", L"{0} has invited you to edit the shared library {1} on {2}"},  // 213
    {kPanel, L"AddOnInstalled", L"You installed the Add-on {0}"},  // 214
    {kTray, L"AddOnInstalled", L"The Add-on {0} was installed"},  // 215
    {kPanel, L"AddOnUpdated", L"You updated the Add-on {0}"},  // 216
    {kTray, L"AddOnUpdated", L"The Add-on {0} was updated"},  // 217
    {kPanel, L"AddOnRemoved", L"You removed the Add-on {0}"},  // 218
    {kTray, L"AddOnRemoved", L"The Add-on {0} was removed"},  // 219
    {kTray, L"AddOnErrorAppRequired", L"{0} could not be installed as it requires a compatible SL app. (error {1})"},  // 220
    {kTray, L"AddOnErrorAppConflicting", L"Please close {1} to install {0}"},  // 221
    {kTray, L"AddOnErrorRetry1", L"Downloading {0} has failed, retrying..."},  // 222
    {kTray, L"AddOnErrorRetry2", L"Downloading {0} has failed, retrying again..."},  // 223
    {kTray, L"AddOnErrorRetry3", L"Downloading {0} has failed, please install again"},  // 224
    {kTray, L"AddOnErrorInstallFailed", L"Unable to install the Add-on {0} (error {1})"},  // 225
    {kTray, L"AddOnErrorRemoveFailed", L"Uninstalling the Add-on {0} failed, please try again."},  // 226
    {kTray, L"AddOnErrorRemoveFailedAppConflicting", L"Uninstalling {0} failed. Please try again after closing {1}"},  // 227
    {kPanel, L"Skyloft", L"Skyloft"},  // 228
    {kTray, L"Folder_COLLAB_ERROR", L"Sorry, this invitation is no longer valid."},  // 229
}};

// Inclusive ranges of positions.
constexpr std::pair<uint16_t, uint16_t> kLookupRanges[] = {
    {0, 24},    {28, 30},   {25, 27},   {33, 70},   {71, 79},   {87, 88},   {80, 82},   {84, 84},
    {83, 83},   {85, 86},   {89, 101},  {104, 107}, {110, 110}, {109, 109}, {111, 111}, {108, 108},
    {114, 114}, {116, 116}, {112, 113}, {115, 115}, {117, 120}, {122, 123}, {121, 121}, {124, 124},
    {126, 128}, {125, 125}, {129, 142}, {144, 145}, {143, 143}, {146, 147}, {149, 150}, {148, 148},
    {151, 213}, {31, 32},   {214, 229}, {102, 103},
};

// Entries the batch leaves to a request of their own.
constexpr std::pair<uint16_t, uint16_t> kOutsideBatchRanges[] = {
    {29, 32},   {40, 40},   {60, 60},   {63, 64},   {102, 103},
    {135, 142}, {146, 161}, {192, 201}, {204, 213},
};

// Flattens kLookupRanges into one id per slot, taking the ranges as listed and each range upwards.
// Together the ranges cover positions 0 to 229 once each, so the result is a permutation of the
// ids. Slots 0 to 24 hold positions 0 to 24, slots 25 to 27 hold 28 to 30, slots 28 to 30 hold 25
// to 27, and slot 31 holds 33. Positions 31 and 32 come only at slots 210 and 211, and the last
// two slots hold 102 and 103.
std::array<LocalizedStringId, kLocalizedStringCount> buildLookupOrder() {
    // The braces zero every slot. If the ranges added up to less than the table size, the slots
    // left over at the end would read as position 0 and pass for valid repeats of the first
    // string, so a gap in the ranges would not stand out as an error.
    std::array<LocalizedStringId, kLocalizedStringCount> order{};
    size_t next = 0;
    // The sequence of the ranges is itself data. Joining {80, 82}, {84, 84} and {83, 83} into {80,
    // 84} would keep the same set of ids but put 83 before 84, which changes the order callers
    // receive.
    for (const auto& [first, last] : kLookupRanges) {
        // Both ends belong to the range, so {84, 84} yields one id and {0, 24} yields 25. The
        // counter has the same 16-bit type as the bounds: with the highest bound at 229 it can
        // step past last and stop, whereas a bound of 65535 would make it wrap to 0 and loop
        // without end.
        for (uint16_t position = first; position <= last; ++position) {
            // The slot number runs on across the ranges and is not checked against the array size,
            // so the ranges must add up to exactly kLocalizedStringCount. If the first range ended
            // at 25 while {25, 27} stayed as it is, 231 ids would be written, the last one past
            // the end of the array.
            order[next++] = static_cast<LocalizedStringId>(position);
        }
    }
    return order;
}

}  // namespace

// Gives the whole table to callers that walk every row, in position order, which differs from the
// lookup order. The table has static storage, so the reference stays valid as long as the program
// runs, and nothing can be changed through it. Row 104 has a null group and a null key; a caller
// that reads these members directly has to test for that, as localizationEntryText does.
const std::array<LocalizedStringEntry, kLocalizedStringCount>& localizedStringEntries() {
    return kEntries;
}

// Maps an id to its row in constant time: id 48 gives the TAB_DISPLAY_NAME row with the default
// "Lobby". The row itself does not store its position, which only the trailing number comments
// show. A row inserted in the middle, with the count raised to match, would therefore give every
// later id the text of its former neighbour unless the enumerators move along with it.
const LocalizedStringEntry& localizedStringEntry(LocalizedStringId id) {
    // The index is not checked here. The precondition is a value from 0 to 229; a number cast to
    // LocalizedStringId must be compared with kLocalizedStringCount beforehand, since operator[]
    // of std::array has undefined behaviour past the end.
    return kEntries[static_cast<size_t>(id)];
}

// Builds a new string on each call. Id 48 becomes "$$$/LobbyPanel/TAB_DISPLAY_NAME=Lobby" and id
// 125 becomes "$$$/Tray/UpdateAvailable=An update for {0} is available". Nothing is filled in or
// escaped: placeholders, the "<br/>" in row 74 and the quotation marks in row 134 come out as they
// stand in the table. Placeholder numbers name arguments, not their order in the text; row 221
// uses {1} before {0}.
std::wstring localizationEntryText(LocalizedStringId id) {
    const LocalizedStringEntry& entry = localizedStringEntry(id);
    // Row 104 is the one row without a key, and its group is null as well. The test has to come
    // before the concatenation, because appending a null character pointer to a std::wstring is
    // undefined behaviour. Only the key is tested, so a row that has a key must also have a group.
    if (entry.key == nullptr) {
        // The result for id 104 is just "({0})", with neither the "$$$/" prefix nor an "=". Code
        // that takes the returned line apart has to accept this shape too.
        return entry.defaultText;
    }
    // Starting with a std::wstring makes every + a string concatenation; a literal and a plain
    // pointer could not be added to each other. No group or key in the table contains "=", so the
    // first one in the line marks where the default text begins. A slash after it, as in "<br/>",
    // belongs to the text and not to the path.
    return std::wstring(L"$$$/") + entry.group + L"/" + entry.key + L"=" + entry.defaultText;
}

// Hands out the same array on every call, so a caller may keep the reference. The array holds all
// the ids, including those outside the batch; whether an id belongs to the batch is a separate
// question for isInLocalizationBatch. Neighbours in this order can differ in that: slot 25 holds
// position 28, which is in the batch, and slot 26 holds position 29, which is not.
const std::array<LocalizedStringId, kLocalizedStringCount>& localizedStringLookupOrder() {
    // A function-local static is initialised by the first call that reaches it, and the language
    // makes other threads wait until that is done. Concurrent first calls therefore need no lock,
    // and later calls do not run buildLookupOrder again.
    static const std::array<LocalizedStringId, kLocalizedStringCount> order = buildLookupOrder();
    return order;
}

// Decides by exclusion: an id is in the batch unless one of the listed ranges holds it. The ranges
// take out 54 positions and leave 176. A row appended to the table is thus in the batch by
// default, while a row inserted before a range pushes other strings into that range unless its
// bounds are moved as well.
bool isInLocalizationBatch(LocalizedStringId id) {
    // Brought to the type of the range bounds for the comparisons. Every position up to 229 fits;
    // a value above 65535 would wrap and be judged as another position, for instance 65565 as 29.
    const auto position = static_cast<uint16_t>(id);
    // The ranges are in ascending order and do not overlap, but the scan relies on neither: the
    // first range that holds the position settles the answer, and listing them in another order
    // would give the same result.
    for (const auto& [first, last] : kOutsideBatchRanges) {
        // Both bounds count as inside. Position 31 falls in {29, 32} on the first pass and yields
        // false. Position 104 lies above {102, 103} and below {135, 142}, so it matches no range
        // and the loop runs to its end.
        if (position >= first && position <= last) {
            return false;
        }
    }
    // The row without a key, 104, gets here too. A batch made of localizationEntryText results for
    // these ids therefore contains one line that does not have the "$$$/" form.
    return true;
}
