#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "platform/files/UniqueFd.h"
#include "platform/trust/ProgramVerifier.h"

namespace Ux {
class CEasyCurl;
}

// The setup program that the updater downloads and starts.

// Its address on the web server.
QString SetupProgramUrl();
// Where it is downloaded to: "MiruonSetup" in the folder TempPath names, or in the current
// folder when TempPath is empty.
QString DownloadedSetupPath();

// Makes the download's file anew: what a former run left there (a partial download), a file or
// a link but never a folder, is removed, and an empty file only the member may read is made.
// It is made exclusively and without following links, so a link planted there is never written
// through, and handed back open for reading and writing: the download goes through this
// descriptor and the check reads it back through it, so whatever takes the name meanwhile is
// neither written nor checked. Invalid when it cannot be made (a WARNING line says why);
// nothing should be downloaded then.
platform::UniqueFd PrepareDownloadFile(const std::string& path);

// The most a setup program may be: the length the server announced, or 1 GiB without one.
// `expectedSize` is GetContentLength's answer, the announced length plus one or 0.
std::uint64_t DownloadLimit(std::int64_t expectedSize);

// After a download into `fd`, made at `path`: when the disk filled up, a write failed or the
// setup program was larger than `limit`, one WARNING line says so, the partial file is removed
// (when the name still holds it) and the result is true; nothing is to be checked then.
bool DownloadStopped(const Ux::CEasyCurl& client, int fd, const std::string& path,
                     std::uint64_t limit, std::int64_t expectedSize);

// Checks the downloaded file open at `fd` (its bytes, as the HTTP client wrote them) against
// the updater's own publisher; a refusal leaves one WARNING line that says why.
platform::trust::VerifiedProgram CheckSetupProgram(int fd);

// Starts the checked copy for a silent installation, "/S", named after `path`; a start that
// fails leaves one WARNING line. The program outlives the updater.
bool StartSetupProgram(const platform::trust::VerifiedProgram& setup, const std::string& path);
