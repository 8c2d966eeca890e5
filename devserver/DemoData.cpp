/*
 * Seeds a data folder with an accounts file and, when a version is given, a version file. Both go
 * through writeNewFile, which creates files but never replaces one, so a second run over the same
 * folder fails at accounts.json. writeDemoData does not call isEmptyFolder itself; that test is
 * left to its caller.
 */
#include "devserver/DemoData.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/files/UniqueFd.h"
#include "platform/files/WriteFully.h"

namespace devserver {

namespace {

constexpr const char* kVersionFile = "media/install/miruon/version.ini";

// O_EXCL: a file that appeared meanwhile is kept, not replaced.
bool writeNewFile(const std::string& path, const std::string& bytes, mode_t mode,
                  std::string& error) {
    const platform::UniqueFd file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    // When the open fails, writeFully is not run, so errno below still tells why the open failed.
    const bool written =
        file.valid() && platform::writeFully(QByteArray::fromStdString(bytes),
                                             [&](const char* data, size_t size, qsizetype) {
                                                 return ::write(file.get(), data, size);
                                             });
    if (!written)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

}  // namespace

bool isEmptyFolder(const std::string& folder) {
    std::error_code failure;
    // A folder that is missing or cannot be read sets `failure` and ends the loop, so it counts as
    // not empty.
    std::filesystem::directory_iterator entry(folder, failure);
    for (; !failure && entry != std::filesystem::directory_iterator(); entry.increment(failure)) {
        if (entry->path().filename() != "relayed-messages")
            return false;
    }
    return !failure;
}

bool writeDemoData(const std::string& folder, const std::string& version,
                   std::vector<std::string>& written, std::string& error) {
    // The constants go into the JSON unescaped, so they must hold no quote, backslash or control
    // character.
    const std::string accounts = std::string(R"([{"mobile": ")") + DemoAccount::kMobile +
                                 R"(", "password": ")" + DemoAccount::kPassword +
                                 R"(", "token": ")" + DemoAccount::kToken + "\"}]\n";
    // The account's password is in the clear: only its owner reads the file.
    if (!writeNewFile(folder + "/accounts.json", accounts, 0600, error))
        return false;
    // Reported as soon as the file exists: if the version file fails later, `written` still names
    // the account.
    written.push_back(std::string("demo account: mobile ") + DemoAccount::kMobile + ", password " +
                      DemoAccount::kPassword + " (in " + folder + "/accounts.json)");
    if (version.empty())
        return true;

    const std::filesystem::path versionFile = std::filesystem::path(folder) / kVersionFile;
    std::error_code failure;
    std::filesystem::create_directories(versionFile.parent_path(), failure);
    // The error code is tested, not the return value, which is also false when the folders were
    // there already.
    if (failure) {
        error = "cannot make " + versionFile.parent_path().string() + ": " + failure.message();
        return false;
    }
    if (!writeNewFile(versionFile.string(), version + '\n', 0644, error))
        return false;
    written.push_back("version file: " + version + " (in " + versionFile.string() + ")");
    return true;
}

}  // namespace devserver
