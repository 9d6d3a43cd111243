/*
 * Gives each of the panel's fixed texts a number that serves as its index in several parallel
 * structures. LocalizedStringId is the shared index: localizedStringEntries holds group, key and
 * default there, and LocalizedStrings keeps the current text at the same index in its own vector.
 * localizationEntryText turns a position into the string sent to the extension, which is also the
 * key its answer is cached under. The lookup order and the batch test steer the loading: the 176
 * batched entries travel together, and the other 54 are asked for one by one.
 */
#pragma once

// The panel's fixed texts: 230 positions, each named after its entry's key ("Tray_" for the tray group),
// with the entry sent to the localization extension and its English default. A constant table; any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The values run from 0 without gaps and are used directly as array indexes after a cast to
// size_t, so Tray_FontsAdded (112) reads element 112. Inserting or removing a name in the middle
// shifts each later position, and the entry table has to shift with it, or texts appear under the
// wrong names.
enum class LocalizedStringId : uint16_t {
    // Positions 0 to 10 and 12 to 22 go through the same eleven subjects in the same order, so a
    // title at N has its companion at N + 12: PORTFOLY_FOLLOWERS_MULTIPLE_TITLE is 5 and
    // PORTFOLY_FOLLOWERS_MULTIPLE is 17. Position 11 stands between the two runs and has no title.
    PORTFOLY_INVITES_MULTIPLE_TITLE,  // 0
    PORTFOLY_APPRECIATIONS_MULTIPLE_TITLE,  // 1
    PORTFOLY_PROJECT_COMMENTS_MULTIPLE_TITLE,  // 2
    PORTFOLY_WIP_COMMENTS_MULTIPLE_TITLE,  // 3
    PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE_TITLE,  // 4
    PORTFOLY_FOLLOWERS_MULTIPLE_TITLE,  // 5
    FOLDERCOLLAB_ASSET_COMMENT_MULTIPLE_TITLE,  // 6
    FOLDERCOLLAB_INVITATIONS_MULTIPLE_TITLE,  // 7
    DESIGNLIBRARY_INVITATIONS_MULTIPLE_TITLE,  // 8
    YONDER_INVITATIONS_MULTIPLE_TITLE,  // 9
    YONDER_PROJECT_COMMENT_MULTIPLE_TITLE,  // 10
    APP_UPDATES_AVAILABLE_MULTIPLE,  // 11
    PORTFOLY_INVITES_MULTIPLE,  // 12
    PORTFOLY_APPRECIATIONS_MULTIPLE,  // 13
    PORTFOLY_PROJECT_COMMENTS_MULTIPLE,  // 14
    PORTFOLY_WIP_COMMENTS_MULTIPLE,  // 15
    PORTFOLY_COLLECTIONS_FOLLOWERS_MULTIPLE,  // 16
    PORTFOLY_FOLLOWERS_MULTIPLE,  // 17
    FOLDERCOLLAB_ASSET_COMMENT_MULTIPLE,  // 18
    FOLDERCOLLAB_INVITATIONS_MULTIPLE,  // 19
    DESIGNLIBRARY_INVITATIONS_MULTIPLE,  // 20
    YONDER_INVITATIONS_MULTIPLE,  // 21
    YONDER_PROJECT_COMMENT_MULTIPLE,  // 22
    COLLABORATION_INVITATION,  // 23
    DESIGNLIBRARY_INVITATION,  // 24
    FEEDBACK_CIRCLE_INVITATION,  // 25
    PROJECT_OWNERSHIP_INVITATION,  // 26
    COLLECTION_OWNERSHIP_INVITATION,  // 27
    YONDER_INVITATION,  // 28
    YONDER_INVITATION_REVOKE,  // 29
    YONDER_COLLABORATION_REMOVE,  // 30
    YonderTeamProject_InviteShared,  // 31
    Tray_YonderTeamProject_InviteShared,  // 32
    TITLE_PORTFOLY_APPRECIATION,  // 33
    TITLE_PORTFOLY_PROJECT_COMMENT,  // 34
    TITLE_PORTFOLY_PROJECT_ADDED_COLLECTION,  // 35
    TITLE_PORTFOLY_WIP_COMMENT,  // 36
    TITLE_PORTFOLY_COLLECTION_FOLLOWER,  // 37
    TITLE_PORTFOLY_FOLLOWER,  // 38
    TITLE_FOLDERCOLLAB_ASSET_COMMENT,  // 39
    TITLE_YONDERTEAMPROJECT_ASSET_COMMENT,  // 40
    // Minutes, hours and days have separate entries for one and for several, because filling a
    // placeholder only inserts text and can't change the wording around it. Seconds have a single
    // entry.
    LOC_TIME_SECONDS,  // 41
    LOC_TIME_MINUTE_ONE,  // 42
    LOC_TIME_MINUTES,  // 43
    LOC_TIME_HOUR_ONE,  // 44
    LOC_TIME_HOURS,  // 45
    LOC_TIME_DAY_ONE,  // 46
    LOC_TIME_DAYS,  // 47
    TAB_DISPLAY_NAME,  // 48
    Skip_Step,  // 49
    QuickStartGuide,  // 50
    ActivityStream,  // 51
    AcceptAll,  // 52
    UpdateAll,  // 53
    InstallAll,  // 54
    AppUpdates,  // 55
    NewApps,  // 56
    SLRequests,  // 57
    PortfolyRequests,  // 58
    DESIGNLIBRARYRequests,  // 59
    YonderTeamProjectRequests,  // 60
    UpdateCountOne,  // 61
    UpdateCountMany,  // 62
    // Here the Many form comes before the One form, the reverse of UpdateCountOne and
    // UpdateCountMany just above. Name the position needed; don't step by one from its partner.
    PinnedCountMany,  // 63
    PinnedCountOne,  // 64
    MoreInvitesOne,  // 65
    MoreInvitesMany,  // 66
    HeaderFeedEmpty,  // 67
    HeaderGetMostOfSL,  // 68
    HeaderInstallApps,  // 69
    HeaderLinkPortfoly,  // 70
    UpdatesEmpty,  // 71
    GoBack,  // 72
    NewActivity,  // 73
    GetStartedSLConnection,  // 74
    CompleteQuickSteps,  // 75
    DownloadUpdateApp,  // 76
    AddFileSLFolder,  // 77
    AddFontFontiva,  // 78
    LinkPortfoly,  // 79
    UpToDate,  // 80
    Waiting,  // 81
    Cancelling,  // 82
    Finishing,  // 83
    Extracting,  // 84
    Accepted,  // 85
    ProgPercent,  // 86
    InstallationFailed,  // 87
    UpdateFailed,  // 88
    HeadersUpdating,  // 89
    HeadersURNotify_WIN,  // 90
    HeadersNumUpdatesOne,  // 91
    HeadersNumUpdatesMany,  // 92
    HeadersNumRequestsOne,  // 93
    HeadersNumRequestsMany,  // 94
    MENU_VIEW_UR_WIN,  // 95
    MoreInformation,  // 96
    WhatNew,  // 97
    Close,  // 98
    BugFixes,  // 99
    RestartRequired,  // 100
    FullName,  // 101
    ReadMoreText,  // 102
    ReadLessText,  // 103
    Parenthesized,  // 104
    FontsAdded,  // 105
    MultipleFontsAdded,  // 106
    FontsRemoved,  // 107
    FontsRemovedSmall,  // 108
    // Has no counterpart outside the tray group, although it stands among the panel's font texts.
    Tray_FontsConflict,  // 109
    MultipleFontsRemoved,  // 110
    FontsAddedRemoved,  // 111
    // The tray forms of the font texts are not next to the panel forms: FontsAdded is 105 and
    // Tray_FontsAdded 112, while AddOnInstalled (214) is directly followed by Tray_AddOnInstalled
    // (215). A tray position therefore can't be computed from a panel position.
    Tray_FontsAdded,  // 112
    Tray_FontsRemoved,  // 113
    Tray_FontsRemovedSmall,  // 114
    Tray_FontsAddedRemoved,  // 115
    NumFonts,  // 116
    ProductInstalled,  // 117
    Tray_ProductInstalled,  // 118
    Tray_ProductInstalledandLaunched,  // 119
    ProductUpgradedVersion,  // 120
    // The word changes between the neighbours, Upgraded in the panel name and Updated in the tray
    // name, so prefixing the panel name doesn't give the tray name.
    Tray_ProductUpdatedVersion,  // 121
    ProductUpgradedNoVersion,  // 122
    Tray_ProductUpdatedNoVersion,  // 123
    ProductInstalledTutorial,  // 124
    Tray_UpdateAvailable,  // 125
    Tray_SelfUpdateInstalled,  // 126
    Tray_AutoUpdateInstalled,  // 127
    WhatNewProduct,  // 128
    FolderCollab_AcceptOther,  // 129
    Tray_FolderCollab_AcceptOther,  // 130
    FolderCollab_AcceptSelf,  // 131
    FolderCollab_Comment_UserName,  // 132
    FolderCollab_Asset_Comment,  // 133
    // Only the leading "Tray_" stands for the group; the closing "_Tray" belongs to the key
    // itself. The same holds for the other names marked at both ends.
    Tray_FolderCollab_Asset_Comment_Tray,  // 134
    FolderCollab_UpdateAccess,  // 135
    Tray_FolderCollab_UpdateAccess,  // 136
    FolderCollab_AcceptOther_For_SLEP,  // 137
    Tray_FolderCollab_AcceptOther_For_SLEP,  // 138
    FolderCollab_Asset_Comment_For_SLEP,  // 139
    Tray_FolderCollab_Asset_Comment_Tray_For_SLEP,  // 140
    FolderCollab_UpdateAccess_For_SLEP,  // 141
    Tray_FolderCollab_UpdateAccess_For_SLEP,  // 142
    DesignLibrary_AcceptSelf,  // 143
    DesignLibrary_AcceptOther,  // 144
    Tray_DesignLibrary_AcceptOther,  // 145
    DesignLibrary_UpdateAccess,  // 146
    Tray_DesignLibrary_UpdateAccess,  // 147
    // DesignLibrary_AcceptSelf has this For_SLEP variant, whereas FolderCollab_AcceptSelf has
    // none, so the two families can't be handled by one rule.
    DesignLibrary_AcceptSelf_For_SLEP,  // 148
    DesignLibrary_AcceptOther_For_SLEP,  // 149
    Tray_DesignLibrary_AcceptOther_For_SLEP,  // 150
    DesignLibrary_UpdateAccess_For_SLEP,  // 151
    Tray_DesignLibrary_UpdateAccess_For_SLEP,  // 152
    YonderTeamProject_AcceptOther,  // 153
    Tray_YonderTeamProject_AcceptOther,  // 154
    YonderTeamProject_InviteRevoke,  // 155
    Tray_YonderTeamProject_InviteRevoke,  // 156
    YonderTeamProject_CollaborationRemove,  // 157
    Tray_YonderTeamProject_CollaborationRemove,  // 158
    YonderTeamProject_AcceptSelf,  // 159
    YonderTeamProject_Asset_Comment,  // 160
    Tray_YonderTeamProject_Asset_Comment_Tray,  // 161
    Portfoly_Social_Join,  // 162
    Tray_Portfoly_Social_Join,  // 163
    Portfoly_User_Follower,  // 164
    Tray_Portfoly_User_Follower,  // 165
    Portfoly_Comment_UserName,  // 166
    Portfoly_WIP_Comment,  // 167
    Tray_Portfoly_WIP_Comment,  // 168
    Portfoly_Project_Comment,  // 169
    Tray_Portfoly_Project_Comment,  // 170
    Portfoly_Project_CollectionAdd,  // 171
    Tray_Portfoly_Project_CollectionAdd,  // 172
    Portfoly_Project_Appreciated,  // 173
    Tray_Portfoly_Project_Appreciated,  // 174
    Portfoly_Collection_Follower,  // 175
    Tray_Portfoly_Collection_Follower,  // 176
    Action_Ignore,  // 177
    Action_Update,  // 178
    Action_Reject,  // 179
    Action_Accept,  // 180
    Action_Install,  // 181
    Action_Try,  // 182
    Quotes,  // 183
    Portfoly_Invite_CoownCollection,  // 184
    Tray_Portfoly_Invite_CoownCollection,  // 185
    Portfoly_Invite_CoownProject,  // 186
    Tray_Portfoly_Invite_CoownProject,  // 187
    Portfoly_Invite_Join_FeedbackCircle,  // 188
    Tray_Portfoly_Invite_Join_FeedbackCircle,  // 189
    // Twelve positions in a fixed pattern: no role, viewer, editor, then the same three For_SLEP,
    // each followed by its tray form. The DesignLibrary block from 202 repeats the pattern, so the
    // editor text is 194 here and 206 there.
    FolderCollab_InviteSharedFolder,  // 190
    Tray_FolderCollab_InviteSharedFolder,  // 191
    FolderCollab_InviteSharedFolder_ViewerRole,  // 192
    Tray_FolderCollab_InviteSharedFolder_ViewerRole,  // 193
    FolderCollab_InviteSharedFolder_EditorRole,  // 194
    Tray_FolderCollab_InviteSharedFolder_EditorRole,  // 195
    FolderCollab_InviteSharedFolder_For_SLEP,  // 196
    Tray_FolderCollab_InviteSharedFolder_For_SLEP,  // 197
    FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole,  // 198
    Tray_FolderCollab_InviteSharedFolder_For_SLEP_ViewerRole,  // 199
    FolderCollab_InviteSharedFolder_For_SLEP_EditorRole,  // 200
    Tray_FolderCollab_InviteSharedFolder_For_SLEP_EditorRole,  // 201
    DesignLibrary_InviteSharedLibrary,  // 202
    Tray_DesignLibrary_InviteSharedLibrary,  // 203
    DesignLibrary_InviteSharedLibrary_ViewerRole,  // 204
    Tray_DesignLibrary_InviteSharedLibrary_ViewerRole,  // 205
    DesignLibrary_InviteSharedLibrary_EditorRole,  // 206
    Tray_DesignLibrary_InviteSharedLibrary_EditorRole,  // 207
    DesignLibrary_InviteSharedLibrary_For_SLEP,  // 208
    Tray_DesignLibrary_InviteSharedLibrary_For_SLEP,  // 209
    DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole,  // 210
    Tray_DesignLibrary_InviteSharedLibrary_For_SLEP_ViewerRole,  // 211
    DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole,  // 212
    Tray_DesignLibrary_InviteSharedLibrary_For_SLEP_EditorRole,  // 213
    AddOnInstalled,  // 214
    Tray_AddOnInstalled,  // 215
    AddOnUpdated,  // 216
    Tray_AddOnUpdated,  // 217
    AddOnRemoved,  // 218
    Tray_AddOnRemoved,  // 219
    // Positions 220 to 227 exist for the tray group only; the add-on errors have no panel form.
    Tray_AddOnErrorAppRequired,  // 220
    Tray_AddOnErrorAppConflicting,  // 221
    Tray_AddOnErrorRetry1,  // 222
    Tray_AddOnErrorRetry2,  // 223
    Tray_AddOnErrorRetry3,  // 224
    Tray_AddOnErrorInstallFailed,  // 225
    Tray_AddOnErrorRemoveFailed,  // 226
    Tray_AddOnErrorRemoveFailedAppConflicting,  // 227
    Skyloft,  // 228
    // The last position, so its value plus one must equal kLocalizedStringCount: 229 + 1 = 230. A
    // name added below it needs a higher count and a new table row.
    Tray_Folder_COLLAB_ERROR,  // 229
};

// Written by hand and not derived from the enum. If it is too small, the newest position indexes
// past the end of the arrays; if it is raised without a new row, a brace-initialized std::array
// fills the gap with null pointers.
inline constexpr size_t kLocalizedStringCount = 230;

// Holds bare pointers and owns nothing, so the strings must live as long as the table; wide string
// literals do.
struct LocalizedStringEntry {
    const wchar_t* group;        // "LobbyPanel" or "Tray"; none for the one entry without a key
    const wchar_t* key;          // none for the entry without a key
    // Must not be null, even for the entry without a key: the LocalizedStrings constructor builds
    // a std::wstring from it, and load falls back to it when an answer is empty.
    const wchar_t* defaultText;  // the English text; for the entry without a key, the whole entry
};

// Indexed by LocalizedStringId.
[[nodiscard]] const std::array<LocalizedStringEntry, kLocalizedStringCount>& localizedStringEntries();
[[nodiscard]] const LocalizedStringEntry& localizedStringEntry(LocalizedStringId id);

// The entry as the extension receives it: "$$$/" group "/" key "=" default, or the bare text.
[[nodiscard]] std::wstring localizationEntryText(LocalizedStringId id);

// The positions in the order in which they are looked up after the batch.
[[nodiscard]] const std::array<LocalizedStringId, kLocalizedStringCount>& localizedStringLookupOrder();
// Whether the position's entry travels in the one batch request (176 of the 230 do).
[[nodiscard]] bool isInLocalizationBatch(LocalizedStringId id);
