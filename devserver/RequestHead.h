#pragma once

#include <cstddef>
#include <string_view>

namespace devserver {

// Finds where a request's head (its request line and header lines) ends, as httplib reads it:
// lines end with "\n", and the head with the first line after the request line that is exactly
// "\r\n". Fed the growing bytes of a connection, it looks at each byte once.
class RequestHead {
public:
    enum class State {
        Incomplete,
        Complete,
        RequestLineTooLong,  // no line end within the byte limit
        TooLarge,            // more bytes or more header lines than the limits
    };

    RequestHead(size_t byteLimit, size_t headerLineLimit)
        : m_byteLimit(byteLimit), m_headerLineLimit(headerLineLimit) {}

    // `bytes` starts where the request starts and holds at least what the last call saw.
    State scan(std::string_view bytes);

    // The head's length in bytes, once Complete.
    size_t length() const { return m_lineStart; }

private:
    size_t m_byteLimit;
    size_t m_headerLineLimit;
    size_t m_scanned = 0;
    size_t m_lineStart = 0;
    size_t m_lines = 0;  // lines ended so far, the request line included
    State m_state = State::Incomplete;
};

}  // namespace devserver
