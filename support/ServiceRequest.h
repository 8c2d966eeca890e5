#pragma once

#include <cstdint>

namespace Ux {
class CEasyCurl;
}

// The bounds of the short requests to the service (the sign-in, the reception report, the
// version file): a service that stays silent or sends without end costs at most this long and
// this much memory. The relayed-message poll and the setup program's download have their own.
inline constexpr int kServiceConnectSeconds = 10;
inline constexpr int kServiceReplySeconds = 15;
inline constexpr std::uint64_t kSignInReplyLimit = 64 * 1024;  // and the reception report's
inline constexpr std::uint64_t kVersionFileLimit = 4 * 1024;

// Sets the connect and total time limits on `curl`, and `replyLimit` for its replies.
void LimitServiceRequest(Ux::CEasyCurl& curl, std::uint64_t replyLimit);
