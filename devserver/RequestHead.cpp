/*
 * Walks a connection's growing buffer from where the last call stopped and keeps its verdict once
 * it is no longer Incomplete.
 */
#include "devserver/RequestHead.h"

namespace devserver {

RequestHead::State RequestHead::scan(std::string_view bytes) {
    if (m_state != State::Incomplete)
        return m_state;
    const std::string_view limited = bytes.substr(0, m_byteLimit);
    for (; m_scanned < limited.size(); ++m_scanned) {
        if (limited[m_scanned] != '\n')
            continue;
        const std::string_view line = limited.substr(m_lineStart, m_scanned + 1 - m_lineStart);
        m_lineStart = m_scanned + 1;
        if (m_lines++ > 0 && line == "\r\n")
            return m_state = State::Complete;
        // The request line is not counted: with a limit of 2, the third header line gives
        // TooLarge.
        if (m_lines - 1 > m_headerLineLimit)
            return m_state = State::TooLarge;
    }
    if (bytes.size() >= m_byteLimit)
        m_state = m_lines == 0 ? State::RequestLineTooLong : State::TooLarge;
    return m_state;
}

}  // namespace devserver
