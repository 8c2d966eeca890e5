#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <string>
#include <vector>

// The request for the messages relayed to the member, and its reply:
//
//   GET <ServiceBaseUrl>/sms/relayed-messages/?cursor=<cursor>&wait=<seconds>
//   Authorization: Bearer <token>
//
//   200 {"cursor": "<text>", "messages": [{"id": 7, "title": "...", "message": "...",
//                                          "link": "https://..."}]}
//
// The server holds the request until a message comes or `wait` seconds have passed. Handing
// back the reply's cursor acknowledges its messages, so each one is delivered once.

struct CRelayedMessage {
    int id = 0;  // what the reception report confirms; never 0
    QString title;
    QString message;
    QString link;  // an http or https address, or empty
};

struct CRelayedMessageBatch {
    std::string cursor;
    std::vector<CRelayedMessage> messages;
    // Messages left out, or links dropped, and why: each one a line for the log.
    QStringList problems;
};

// A reply is read only up to this size; the messages of one reply fit many times over.
inline constexpr size_t kRelayedReplyLimit = 256 * 1024;
inline constexpr size_t kMostRelayedMessages = 100;

// The poll's address. The token must not cross a network in the clear: a plain http base
// address other than this machine's is asked over https on the same host.
QString RelayedMessagesUrl(const QString& baseUrl, const std::string& cursor, int waitSeconds);

// Reads a reply's body into `batch`. False with the reason in `problem` for a reply that is
// unusable as a whole; a single message that is not as above is left out, the rest kept.
bool ParseRelayedMessages(const std::string& body, CRelayedMessageBatch& batch, QString& problem);

// Whether the token can stand in a header line as it is: visible ASCII only, so no reply of
// the sign-in can add a header line or break one.
bool IsUsableBearerToken(const QString& token);
