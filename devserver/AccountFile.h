#pragma once

#include <optional>
#include <string>
#include <vector>

namespace devserver {

// What an account answers instead of the normal sign-in reply, so tests can make the server
// answer oddly on purpose.
struct CannedReply {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

struct Account {
    std::string mobile;
    std::string password;
    std::string token;
    std::optional<CannedReply> reply;
};

// accounts.json in the data folder: an array of {"mobile", "password", "token"} objects, where
// "reply": {"status", "body", "contentType"} may stand in for "token". The file is read at every
// sign-in, so a test can change the accounts of a running server.
class AccountFile {
public:
    explicit AccountFile(std::string path) : m_path(std::move(path)) {}

    // A missing file is an empty list; a file that is not as above gives false and a message.
    bool load(std::vector<Account>& accounts, std::string& error) const;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The first account whose mobile number and password both equal the given bytes.
const Account* findAccount(const std::vector<Account>& accounts, const std::string& mobile,
                           const std::string& password);

// The first account that hands out `token` at sign-in; an empty token has none.
const Account* findAccountByToken(const std::vector<Account>& accounts, const std::string& token);

}  // namespace devserver
