#pragma once

#include <httplib.h>

#include "devserver/AccountFile.h"
#include "devserver/MediaFolder.h"
#include "devserver/MessageQueues.h"
#include "devserver/Outbox.h"
#include "devserver/RequestRecorder.h"

namespace devserver {

inline constexpr const char* kRequestsPath = "/__devserver/requests";
inline constexpr const char* kMessagesPath = "/sms/relayed-messages/";
inline constexpr const char* kQueuePath = "/__devserver/messages";
inline constexpr const char* kHeldPollsPath = "/__devserver/held-polls";

// The addresses of the service that the programs use, and the recorder's read-out.
class Routes {
public:
    Routes(const AccountFile& accounts, const MediaFolder& media, const RequestRecorder& recorder,
           const Outbox& outbox, MessageQueues& queues)
        : m_accounts(accounts),
          m_media(media),
          m_recorder(recorder),
          m_outbox(outbox),
          m_queues(queues) {}

    void install(httplib::Server& server) const;

    void signIn(const httplib::Request& request, httplib::Response& response) const;
    void reportReception(const httplib::Request& request, httplib::Response& response) const;
    // The long poll of a member's agent, with its token as the bearer credential.
    void relayedMessages(const httplib::Request& request, httplib::Response& response) const;
    // Queues a message for a member; only for clients on this machine.
    void queueMessage(const httplib::Request& request, httplib::Response& response) const;

private:
    // Read anew for each request; false after answering 500 for a broken file.
    bool loadAccounts(std::vector<Account>& accounts, httplib::Response& response) const;

    const AccountFile& m_accounts;
    const MediaFolder& m_media;
    const RequestRecorder& m_recorder;
    const Outbox& m_outbox;
    MessageQueues& m_queues;
};

}  // namespace devserver
