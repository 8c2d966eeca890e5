#include "devserver/AccountFile.h"

#include <json/json.h>

#include <algorithm>
#include <cstring>

#include "devserver/RegularFile.h"

namespace devserver {

namespace {

bool readString(const Json::Value& object, const char* name, std::string& out, bool required,
                std::string& error) {
    const Json::Value& value = object[name];
    if (value.isNull() && !required)
        return true;
    if (!value.isString()) {
        error = std::string("\"") + name + "\" must be a string";
        return false;
    }
    out = value.asString();
    return true;
}

bool readReply(const Json::Value& value, CannedReply& reply, std::string& error) {
    if (!value.isObject()) {
        error = "\"reply\" must be an object";
        return false;
    }
    const Json::Value& status = value["status"];
    if (!status.isNull()) {
        if (!status.isInt() || status.asInt() < 100 || status.asInt() > 599) {
            error = "\"reply\".\"status\" must be a number from 100 to 599";
            return false;
        }
        reply.status = status.asInt();
    }
    return readString(value, "body", reply.body, false, error) &&
           readString(value, "contentType", reply.contentType, false, error);
}

bool readAccount(const Json::Value& value, Account& account, std::string& error) {
    if (!value.isObject()) {
        error = "an account must be an object";
        return false;
    }
    if (!readString(value, "mobile", account.mobile, true, error) ||
        !readString(value, "password", account.password, true, error)) {
        return false;
    }
    if (value.isMember("reply")) {
        account.reply.emplace();
        return readReply(value["reply"], *account.reply, error) &&
               readString(value, "token", account.token, false, error);
    }
    return readString(value, "token", account.token, true, error);
}

}  // namespace

bool AccountFile::load(std::vector<Account>& accounts, std::string& error) const {
    accounts.clear();
    const RegularFile file = RegularFile::open(m_path, false);
    if (file.status == RegularFile::Status::Missing)
        return true;
    if (file.status == RegularFile::Status::NotRegular) {
        error = m_path + ": not a regular file";
        return false;
    }
    if (file.status != RegularFile::Status::Opened) {
        error = m_path + ": " + std::strerror(file.error);
        return false;
    }
    std::string bytes;
    if (!file.readAll(bytes, m_path, error))
        return false;

    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    if (!reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &parseError)) {
        error = m_path + ": " + parseError;
        return false;
    }
    if (!root.isArray()) {
        error = m_path + ": the accounts must be a JSON array";
        return false;
    }
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        Account account;
        if (!readAccount(root[i], account, error)) {
            error = m_path + ": account " + std::to_string(i) + ": " + error;
            accounts.clear();
            return false;
        }
        accounts.push_back(std::move(account));
    }
    return true;
}

const Account* findAccount(const std::vector<Account>& accounts, const std::string& mobile,
                           const std::string& password) {
    const auto found = std::find_if(accounts.begin(), accounts.end(), [&](const Account& a) {
        return a.mobile == mobile && a.password == password;
    });
    return found == accounts.end() ? nullptr : &*found;
}

}  // namespace devserver
