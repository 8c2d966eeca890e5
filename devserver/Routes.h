#pragma once

#include <httplib.h>

#include "devserver/AccountFile.h"
#include "devserver/MediaFolder.h"
#include "devserver/RequestRecorder.h"

namespace devserver {

inline constexpr const char* kRequestsPath = "/__devserver/requests";

// The addresses of the service that the programs use, and the recorder's read-out.
class Routes {
public:
    Routes(const AccountFile& accounts, const MediaFolder& media, const RequestRecorder& recorder)
        : m_accounts(accounts), m_media(media), m_recorder(recorder) {}

    void install(httplib::Server& server) const;

    void signIn(const httplib::Request& request, httplib::Response& response) const;
    void reportReception(const httplib::Request& request, httplib::Response& response) const;

private:
    const AccountFile& m_accounts;
    const MediaFolder& m_media;
    const RequestRecorder& m_recorder;
};

}  // namespace devserver
