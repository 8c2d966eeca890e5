#include "agent/RelayedMessages.h"

#include <json/json.h>

#include <QUrl>
#include <algorithm>
#include <memory>

#include "platform/net/ServiceAddress.h"

namespace {

constexpr int kJsonDepthLimit = 16;
constexpr size_t kCursorLimit = 128;

// Letters, digits and "-._~": a cursor goes into the query as it came.
bool IsUsableCursor(const std::string& cursor) {
    return !cursor.empty() && cursor.size() <= kCursorLimit &&
           std::all_of(cursor.begin(), cursor.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '.' || c == '_' || c == '~';
           });
}

// The popup's click opens the link with the desktop's opener, which would also run files and
// other schemes: only web addresses are kept.
bool IsWebLink(const QString& link) {
    const QUrl url(link, QUrl::StrictMode);
    return url.isValid() &&
           (url.scheme() == QStringLiteral("http") || url.scheme() == QStringLiteral("https")) &&
           !url.host().isEmpty();
}

bool ParseJson(const std::string& body, Json::Value& root, QString& problem) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder.settings_["stackLimit"] = kJsonDepthLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        if (reader->parse(body.data(), body.data() + body.size(), &root, nullptr))
            return true;
        problem = QStringLiteral("the reply is not JSON");
    } catch (const std::exception&) {  // the depth limit throws
        problem = QStringLiteral("the reply nests deeper than %1 levels").arg(kJsonDepthLimit);
    }
    return false;
}

// One element of "messages"; false with the reason when it is left out.
bool ReadMessage(const Json::Value& item, CRelayedMessage& message, QString& problem) {
    if (!item.isObject()) {
        problem = QStringLiteral("is not an object");
        return false;
    }
    const Json::Value& id = item["id"];
    if (!id.isInt() || id.asInt() == 0) {
        problem = QStringLiteral("has no id that is a non-zero 32-bit number");
        return false;
    }
    message.id = id.asInt();
    const Json::Value& title = item["title"];
    const Json::Value& text = item["message"];
    const Json::Value& link = item["link"];
    if (!title.isString() || !text.isString() || !(link.isNull() || link.isString())) {
        problem =
            QStringLiteral("(id %1) has a title, message or link that is not text").arg(message.id);
        return false;
    }
    message.title = QString::fromStdString(title.asString());
    message.message = QString::fromStdString(text.asString());
    message.link = link.isString() ? QString::fromStdString(link.asString()) : QString();
    return true;
}

}  // namespace

QString RelayedMessagesUrl(const QString& baseUrl, const std::string& cursor, int waitSeconds) {
    QString base = baseUrl;
    QUrl url(baseUrl);
    if (url.scheme() == QStringLiteral("http") && !platform::isLoopbackHost(url.host())) {
        url.setScheme(QStringLiteral("https"));
        if (url.port() == 80)
            url.setPort(-1);
        base = url.toString(QUrl::FullyEncoded);
    }
    QString query = QStringLiteral("?wait=%1").arg(waitSeconds);
    if (!cursor.empty()) {
        query = QStringLiteral("?cursor=%1&wait=%2")
                    .arg(QString::fromLatin1(
                        QUrl::toPercentEncoding(QByteArray::fromStdString(cursor))))
                    .arg(waitSeconds);
    }
    return base + QStringLiteral("/sms/relayed-messages/") + query;
}

bool ParseRelayedMessages(const std::string& body, CRelayedMessageBatch& batch, QString& problem) {
    Json::Value root;
    if (!ParseJson(body, root, problem))
        return false;
    if (!root.isObject()) {
        problem = QStringLiteral("the reply is not a JSON object");
        return false;
    }
    const Json::Value& cursor = root["cursor"];
    if (!cursor.isString() || !IsUsableCursor(cursor.asString())) {
        problem = QStringLiteral("the reply has no usable cursor");
        return false;
    }
    const Json::Value& messages = root["messages"];
    if (!messages.isArray()) {
        problem = QStringLiteral("the reply's messages are not a list");
        return false;
    }
    if (messages.size() > kMostRelayedMessages) {
        problem = QStringLiteral("the reply holds more than %1 messages").arg(kMostRelayedMessages);
        return false;
    }
    batch = CRelayedMessageBatch();
    batch.cursor = cursor.asString();
    for (Json::ArrayIndex i = 0; i < messages.size(); ++i) {
        CRelayedMessage message;
        QString why;
        if (!ReadMessage(messages[i], message, why)) {
            batch.problems.append(
                QStringLiteral("message %1 of the reply %2 and is left out").arg(i + 1).arg(why));
            continue;
        }
        if (!message.link.isEmpty() && !IsWebLink(message.link)) {
            batch.problems.append(
                QStringLiteral("the link of message %1 is not a web address and is left out")
                    .arg(message.id));
            message.link.clear();
        }
        batch.messages.push_back(std::move(message));
    }
    return true;
}

bool IsUsableBearerToken(const QString& token) {
    return !token.isEmpty() && std::all_of(token.begin(), token.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F;
    });
}
