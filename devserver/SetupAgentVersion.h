#pragma once

#include <optional>
#include <string>

namespace devserver {

// The file version of the agent ("Miruon") that the setup program at `path` carries in its
// payload, "%d.%d.%d.%d": what the version file must say for the agents it installs to see
// themselves up to date. The setup program is
//
//   its own ELF bytes | zstd-compressed tar archive | payload trailer | signature block
//
// (setup/payload/PayloadTrailer.h, platform/trust/SignatureBlock.h); the block is only used to
// find the trailer, its signature is not checked, since the updater does that. Nothing is
// unpacked to disk. Null, with `error` saying why, for a file that is not such a program or
// whose agent has no version record.
std::optional<std::string> setupAgentVersion(const std::string& path, std::string& error);

}  // namespace devserver
