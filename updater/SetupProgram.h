#pragma once

#include <QString>
#include <string>

#include "platform/trust/ProgramVerifier.h"

// The setup program that the updater downloads and starts.

// Its address on the web server.
QString SetupProgramUrl();
// Where it is downloaded to: "MiruonSetup" in the folder TempPath names, or in the current
// folder when TempPath is empty.
QString DownloadedSetupPath();

// Makes the download's file anew: what a former run left there (a partial download), a file or
// a link but never a folder, is removed, and an empty file only the member may read is made.
// It is made exclusively and without following links, so a link planted there is never written
// through. False when it cannot be made; nothing should be downloaded then.
bool PrepareDownloadFile(const std::string& path);

// Checks the downloaded file at `path` (its bytes, as the HTTP client wrote them) against the
// updater's own publisher; a refusal leaves one WARNING line that says why.
platform::trust::VerifiedProgram CheckSetupProgram(const std::string& path);

// Starts the checked copy for a silent installation, "/S", named after `path`; a start that
// fails leaves one WARNING line. The program outlives the updater.
bool StartSetupProgram(const platform::trust::VerifiedProgram& setup, const std::string& path);
