#include "support/ServiceRequest.h"

#include "support/EasyCurl.h"

void LimitServiceRequest(Ux::CEasyCurl& curl, std::uint64_t replyLimit) {
    curl.SetConnectTimeout(kServiceConnectSeconds);
    curl.SetTimeout(kServiceReplySeconds);
    curl.SetReplyLimit(replyLimit);
}
