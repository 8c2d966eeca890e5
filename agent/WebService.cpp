#include "agent/WebService.h"

#include <json/json.h>

#include <memory>

#include "agent/AppLog.h"
#include "agent/SessionManager.h"
#include "platform/text/Codec.h"
#include "support/EasyCurl.h"
#include "support/ServiceUrls.h"

namespace {

const QString kApology =
    QStringLiteral("서비스 이용에 불편을 드려 죄송합니다. 잠시후 다시 시도해 주십시오.");

// Reads the reply as the sign-in needs it; false when it is not JSON at all.
bool ParseReply(const std::string& body, Json::Value& root) {
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(body.data(), body.data() + body.size(), &root, nullptr);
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
    if (!ParseReply(body, root)) {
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
    const QString body =
        QStringLiteral("mobile=%1&password=%2").arg(UrlEncode(mobile), UrlEncode(password));
    Ux::CEasyCurl curl;
    const int code =
        curl.Post(platform::toAnsi(ServiceUrl(QStringLiteral("/mobile/desktop-token/"))),
                  platform::toAnsi(body));
    const std::string reply = curl.GetBody();
    LogDebug(MaskedReply(reply));
    if (!Ux::IsSuccessStatus(code))
        return true;

    Json::Value root;
    if (!ParseReply(reply, root)) {
        LogDebug(MaskedReply(reply));
        session.m_lastMessage = kApology;
        return false;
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
    return Ux::IsSuccessStatus(curl.Get(platform::toAnsi(url)));
}
