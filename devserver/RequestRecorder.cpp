/*
 * Turns a finished exchange into a short access line and, when it is to be kept, a JSON record.
 * The text is built from the request and response without shared state; record() then takes the
 * mutex to print, log and remember it. The deque holds records already in JSON form, so
 * recordsAsJson() merely joins them under the same mutex.
 */
#include "devserver/RequestRecorder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "devserver/Authorization.h"
#include "devserver/FormFields.h"
#include "devserver/JsonText.h"
#include "platform/text/PercentEncoding.h"

namespace devserver {

namespace {

constexpr std::string_view kPasswordField = "password";
constexpr std::string_view kTokenField = "token";
constexpr std::string_view kMask = "***";

bool isSecret(std::string_view field) {
    return field == kPasswordField || field == kTokenField;
}

// Formats the wall clock as, for example, 2024-01-02T03:04:05.007Z. The milliseconds are the
// remainder of the epoch count by 1000, since strftime has no field for them.
std::string utcNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &parts);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", int(millis));
    return text;
}

// The body size as the response describes it, not a count taken from the socket. HEAD comes first
// because its response may hold a body or a length that is not sent.
size_t bytesSent(const httplib::Request& request, const httplib::Response& response) {
    if (request.method == "HEAD")
        return 0;
    if (!response.body.empty())
        return response.body.size();
    // Streamed files have no body here; the length went into the header.
    const std::string length = response.get_header_value("Content-Length");
    return length.empty() ? 0 : std::strtoull(length.c_str(), nullptr, 10);
}

// "name":{first values},"names":[in order], with passwords and tokens masked; null for
// malformed text.
void appendFields(std::string& out, const char* name, std::string_view text,
                  bool withPasswordLength) {
    // For a=1&a=2&b=3 the values are {"a":"1","b":"3"} and the names ["a","a","b"], so a repeated
    // field still shows in the names.
    const auto fields = parseFormFields(text);
    out += ',';
    out += jsonString(name);
    if (!fields) {
        out += ":null";
        return;
    }
    std::string values = "{";
    std::string names = "[";
    for (const FormField& field : *fields) {
        if (names.size() > 1)
            names += ',';
        names += jsonString(field.name);
        // Compares addresses, not contents: only the first field of a name is the one findField
        // returns, so a later duplicate adds no second key to the JSON object.
        if (findField(*fields, field.name) != &field)
            continue;
        if (values.size() > 1)
            values += ',';
        values += jsonString(field.name) + ':' +
                  jsonString(isSecret(field.name) ? kMask : std::string_view(field.value));
    }
    out += ':' + values + '}';
    out += ',' + jsonString(std::string(name) + "Names") + ':' + names + ']';
    // The length in bytes of the first password field, taken before masking could hide it. The
    // query call passes false, so the length appears for form bodies alone.
    const FormField* password = findField(*fields, kPasswordField);
    if (withPasswordLength && password)
        out += ",\"passwordLength\":" + std::to_string(password->value.size());
}

}  // namespace

std::string accessLine(const httplib::Request& request, const httplib::Response& response) {
    std::string line = request.method.empty() ? "-" : request.method;
    line += ' ';
    const std::string_view target = request.target;
    // Without a '?' find() gives npos and the whole target is the path. The query is cut off here,
    // which keeps its field values out of the printed line.
    const std::string_view path = target.substr(0, target.find('?'));
    if (path.empty())
        line += '-';
    // Bytes above 0x7F fail this test whether char is signed (negative, so not above 0x20) or
    // unsigned (not below 0x7F).
    line += platform::percentEncode(path, [](char c) { return c > 0x20 && c < 0x7F; });
    line +=
        ' ' + std::to_string(response.status) + ' ' + std::to_string(bytesSent(request, response));
    return line;
}

std::string requestRecord(const httplib::Request& request, const httplib::Response& response) {
    std::string out = "{\"time\":" + jsonString(utcNow());
    out += ",\"method\":" + jsonString(request.method);
    out += ",\"path\":" + jsonString(request.path);
    appendFields(out, "query", queryOf(request.target), false);
    out += ",\"userAgent\":" + jsonString(request.get_header_value("User-Agent"));
    out += ",\"authorization\":" +
           jsonString(authorizationScheme(request.get_header_value("Authorization")));
    out += ",\"contentType\":" + jsonString(request.get_header_value("Content-Type"));
    out += ",\"bodyLength\":" + std::to_string(request.body.size());
    if (isFormContentType(request.get_header_value("Content-Type")))
        appendFields(out, "form", request.body, true);
    out += ",\"status\":" + std::to_string(response.status);
    out += ",\"bytes\":" + std::to_string(bytesSent(request, response));
    out += '}';
    return out;
}

RequestRecorder::RequestRecorder(const std::string& logPath)
    : m_log(std::fopen(logPath.c_str(), "a")) {}

void RequestRecorder::record(const httplib::Request& request, const httplib::Response& response,
                             bool keep) {
    // Both texts are built before the lock is taken, so concurrent requests wait for the output
    // alone and not for the formatting.
    const std::string line = accessLine(request, response) + '\n';
    const std::string entry = keep ? requestRecord(request, response) : std::string();
    const std::lock_guard lock(m_mutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (!keep)
        return;
    // Without an open log the record still goes to memory. The flush after each entry lets another
    // process read it from the file at once.
    if (m_log) {
        std::fwrite(entry.data(), 1, entry.size(), m_log.get());
        std::fputc('\n', m_log.get());
        std::fflush(m_log.get());
    }
    m_records.push_back(entry);
    // One record is added per call, so removing one is enough to hold the limit; the oldest goes
    // first.
    if (m_records.size() > kMemoryLimit)
        m_records.pop_front();
}

std::string RequestRecorder::recordsAsJson() const {
    const std::lock_guard lock(m_mutex);
    std::string out = "[";
    for (const std::string& record : m_records) {
        // A size above 1 means something follows the opening bracket; an empty deque gives [].
        if (out.size() > 1)
            out += ',';
        out += record;
    }
    out += ']';
    return out;
}

}  // namespace devserver
