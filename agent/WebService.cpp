#include "agent/WebService.h"

#include <json/json.h>

#include <memory>

#include "agent/AppLog.h"
#include "agent/SessionManager.h"
#include "platform/net/ServiceAddress.h"
#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/ServiceRequest.h"
#include "support/ServiceUrls.h"

namespace {

const QString kApology =
    QStringLiteral("서비스 이용에 불편을 드려 죄송합니다. 잠시후 다시 시도해 주십시오.");

// Deeper than any reply the service means; the reader throws beyond it.
constexpr int kJsonDepthLimit = 64;

enum class ParseResult { Read, NotJson, TooDeep };

// Reads the reply as the sign-in needs it.
ParseResult ParseReply(const std::string& body, Json::Value& root) {
    Json::CharReaderBuilder builder;
    builder.settings_["stackLimit"] = kJsonDepthLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    try {
        return reader->parse(body.data(), body.data() + body.size(), &root, nullptr)
                   ? ParseResult::Read
                   : ParseResult::NotJson;
    } catch (const std::exception&) {
        return ParseResult::TooDeep;
    }
}

// The sign-in cannot use what came: the member hears the apology, the log why.
bool Unusable(CSessionManager& session, const QString& reason) {
    LogWarn(QStringLiteral("Sign-in: ") + reason);
    session.m_lastMessage = kApology;
    return false;
}

// Any member named "token", at any depth: a secret under that name has no place in the log.
void MaskTokens(Json::Value& value) {
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (name == "token")
                value[name] = "***";
            else
                MaskTokens(value[name]);
        }
    } else if (value.isArray()) {
        for (Json::Value& item : value)
            MaskTokens(item);
    }
}

// Text that is not JSON carries no token the agent reads, but may be a reply cut short: it is
// logged only when it holds no way of spelling the key.
bool MayHoldToken(const std::string& body) {
    return QString::fromUtf8(body).contains(QStringLiteral("token"), Qt::CaseInsensitive) ||
           body.find('\\') != std::string::npos;
}

}  // namespace

QString MaskedReply(const std::string& body) {
    Json::Value root;
    switch (ParseReply(body, root)) {
        case ParseResult::Read:
            break;
        case ParseResult::TooDeep:
            // Brackets by the thousand say nothing a reader of the log needs.
            return QStringLiteral("(a reply of %1 bytes that nests too deep, left out)")
                .arg(body.size());
        case ParseResult::NotJson:
            if (MayHoldToken(body))
                return QStringLiteral("(a reply of %1 bytes that is not JSON, left out)")
                    .arg(body.size());
            return QString::fromUtf8(body);
    }
    // Written back from what was read, so no spelling of the reply (an escaped key, a token
    // that is an object, a repeated key, a comment) gets past the mask.
    MaskTokens(root);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["commentStyle"] = "None";
    writer["emitUTF8"] = true;
    return QString::fromStdString(Json::writeString(writer, root));
}

QString CWebService::UrlEncode(const QString& text) const {
    if (text.isEmpty())
        return QString();
    Ux::CEasyCurl curl;
    const QByteArray utf8 = text.toUtf8();
    return QString::fromLatin1(curl.Escape(std::string(utf8.constData(), size_t(utf8.size()))));
}

bool CWebService::RequestDesktopToken(const QString& mobile, const QString& password,
                                      CSessionManager& session) const {
    session.m_lastMessage.clear();
    const QString url = ServiceUrl(QStringLiteral("/mobile/desktop-token/"));
    if (const QString problem = platform::secretTransportProblem(url); !problem.isEmpty())
        return Unusable(session, QStringLiteral("the password was not sent: ") + problem);
    const QString body =
        QStringLiteral("mobile=%1&password=%2").arg(UrlEncode(mobile), UrlEncode(password));
    Ux::CEasyCurl curl;
    LimitServiceRequest(curl, kSignInReplyLimit);
    const int code = curl.Post(platform::toAnsi(url), platform::toAnsi(body));
    if (curl.IsOverLimit())
        return Unusable(session, QStringLiteral("the reply is larger than %1 KiB; it was left "
                                                "unread")
                                     .arg(kSignInReplyLimit / 1024));
    const std::string reply = curl.GetBody();
    LogDebug(MaskedReply(reply));
    // No answer, or an error status, carries no verdict on the member's number and password:
    // the sign-in failed, as one whose reply cannot be used.
    if (code == 0) {
        const std::string error = curl.GetErrorText();
        return Unusable(session,
                        QStringLiteral("the service did not answer (%1)")
                            .arg(QString::fromStdString(error.empty() ? "no reply" : error)));
    }
    if (!Ux::IsSuccessStatus(code))
        return Unusable(session, QStringLiteral("the service answered with status %1").arg(code));

    Json::Value root;
    switch (ParseReply(reply, root)) {
        case ParseResult::Read:
            break;
        case ParseResult::NotJson:
            LogDebug(MaskedReply(reply));
            session.m_lastMessage = kApology;
            return false;
        case ParseResult::TooDeep:
            return Unusable(
                session,
                QStringLiteral("the reply nests deeper than %1 levels").arg(kJsonDepthLimit));
    }
    // Anything but an object (an array, a number) carries neither "ok" nor a token.
    if (!root.isObject())
        return false;
    const Json::Value& ok = root["ok"];
    const Json::Value& token = root["token"];
    if (token.isString())
        session.m_token = QString::fromStdString(token.asString());
    return ok.isBool() && ok.asBool();
}

bool CWebService::ReportReception(int id, const QString& mobile, bool confirm) const {
    // The number is escaped too: typed text must not add parameters of its own to the query.
    QString url = ServiceUrl(
        QStringLiteral("/sms/redis-reception/?id=%1&mobile=%2").arg(id).arg(UrlEncode(mobile)));
    if (confirm) {
        LogDebug(QStringLiteral("========================"));
        url += QStringLiteral("&confirm=y");
    }
    LogDebug(url);
    Ux::CEasyCurl curl;
    LimitServiceRequest(curl, kSignInReplyLimit);
    return Ux::IsSuccessStatus(curl.Get(platform::toAnsi(url)));
}
