/*
 * Loads the sign-in accounts from a JSON file and looks them up by credentials or by token. load()
 * reads the whole file, parses it strictly and hands each array element to readAccount(), which
 * calls readReply() for an account with a canned answer. One bad account fails the whole load, and
 * the caller then gets an empty list with a message. The find functions return pointers into the
 * caller's vector, valid only until it is changed or destroyed.
 */
#include "devserver/AccountFile.h"

#include <algorithm>
#include <cstring>

#include "devserver/JsonReading.h"
#include "devserver/RegularFile.h"

namespace devserver {

namespace {

bool readReply(const Json::Value& value, CannedReply& reply, std::string& error) {
    if (!value.isObject()) {
        error = "\"reply\" must be an object";
        return false;
    }
    // A missing status reads as null, so it and an explicit null both keep the default of 200.
    const Json::Value& status = value["status"];
    if (!status.isNull()) {
        if (!status.isInt() || status.asInt() < 100 || status.asInt() > 599) {
            error = "\"reply\".\"status\" must be a number from 100 to 599";
            return false;
        }
        reply.status = status.asInt();
    }
    return readString(value, "body", false, reply.body, error) &&
           readString(value, "contentType", false, reply.contentType, error);
}

bool readAccount(const Json::Value& value, Account& account, std::string& error) {
    if (!value.isObject()) {
        error = "an account must be an object";
        return false;
    }
    if (!readString(value, "mobile", true, account.mobile, error) ||
        !readString(value, "password", true, account.password, error)) {
        return false;
    }
    // Presence decides, not content: "reply": null still counts as a reply and fails in
    // readReply() for not being an object.
    if (value.isMember("reply")) {
        // Created before reading, so fields that the file leaves out keep the defaults of
        // CannedReply. The token becomes optional on this path.
        account.reply.emplace();
        return readReply(value["reply"], *account.reply, error) &&
               readString(value, "token", false, account.token, error);
    }
    return readString(value, "token", true, account.token, error);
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

    Json::Value root;
    std::string parseError;
    if (!parseStrictJson(bytes, root, parseError)) {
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
            // The reader's message gains the path and a position counted from 0, so a fault in the
            // second element reads "account 1".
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

const Account* findAccountByToken(const std::vector<Account>& accounts, const std::string& token) {
    // An account with a canned reply may have an empty token, which an empty search would
    // otherwise match.
    if (token.empty())
        return nullptr;
    const auto found = std::find_if(accounts.begin(), accounts.end(),
                                    [&](const Account& a) { return a.token == token; });
    return found == accounts.end() ? nullptr : &*found;
}

}  // namespace devserver
