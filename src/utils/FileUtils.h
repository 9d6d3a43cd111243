#pragma once

// The utility library's file and folder operations on wide-string paths ('/' separated). Stateless;
// any thread may call them. Each reports success as its result; failures log to the given logger, else
// to the utility sink (module "OrraUtils", component "FileUtils"). Nothing here that deletes, renames or
// writes follows a symbolic link: a link inside a deleted tree is removed, never what it points to.

#include <string>
#include <string_view>
#include <vector>

namespace orra {
class AbstractLogger;
}

enum class PermissionRetry { No, TryAdminAccess };
enum class ReadOnlyHandling { Keep, Clear };
enum class Recursion { FolderOnly, WholeTree };
enum class SuccessLogging { Quiet, Log };

class FileUtils {
  public:
    // The user's temporary folder, ending in '/'.
    [[nodiscard]] static bool getTempPath(std::wstring& path);
    // There is no program-files folder here: always false.
    [[nodiscard]] static bool getInstallFolder(std::wstring& path);
    // Joins with one separator; false, leaving `path` unchanged, when either text is empty.
    [[nodiscard]] static bool appendPath(std::wstring& path, std::wstring_view part);
    // False when nothing exists at the path (a link counts by what it points to).
    [[nodiscard]] static bool pathExists(const std::wstring& path, bool& isDirectory);
    // True when the path is a folder afterwards; something else at the path gives false.
    [[nodiscard]] static bool createDirectoryIfMissing(const std::wstring& path);
    // Moves a file or folder, replacing an existing target file.
    [[nodiscard]] static bool renamePath(const std::wstring& oldPath, const std::wstring& newPath,
                                         PermissionRetry retry, orra::AbstractLogger* logger = nullptr);
    // True when nothing is left at the path, also when nothing was there.
    static bool deleteFile(const std::wstring& path, ReadOnlyHandling readOnly,
                           orra::AbstractLogger* logger = nullptr);
    // True when the folder itself was removed; `failedPaths` gains what could not be.
    static bool deleteDirectory(const std::wstring& path, std::vector<std::wstring>& failedPaths,
                                Recursion recursion, ReadOnlyHandling readOnly,
                                orra::AbstractLogger* logger = nullptr,
                                SuccessLogging success = SuccessLogging::Quiet);
    static bool deleteDirectoryTree(const std::wstring& path);
    // The whole text of a UTF-8 file; a byte-order mark is honoured and CR LF becomes LF.
    [[nodiscard]] static bool readUTF8TextFile(const std::wstring& path, std::wstring& text);
    // There is no built-in Administrators group here: always false, and nothing changes.
    [[nodiscard]] static bool grantAdminAccess(const std::wstring& path);
    // Files carry no version resource here: always false.
    [[nodiscard]] static bool getFileVersion(const std::wstring& path, std::wstring& version);
};
