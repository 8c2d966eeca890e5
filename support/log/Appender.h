#pragma once

#include <QString>
#include <cstdint>

namespace Ux {

// Log levels; an output writes the messages at or above its threshold.
inline constexpr std::int32_t LOG_DEBUG = 100;
inline constexpr std::int32_t LOG_INFO = 200;
inline constexpr std::int32_t LOG_WARNING = 300;
inline constexpr std::int32_t LOG_ERROR = 400;
inline constexpr std::int32_t LOG_FATAL = 500;

// One output of the logger.
class CAppender {
public:
    explicit CAppender(std::int32_t threshold) : m_threshold(threshold) {}
    virtual ~CAppender() = default;
    CAppender(const CAppender&) = delete;
    CAppender& operator=(const CAppender&) = delete;

    virtual bool IsEnabled(std::int32_t level) const { return level >= m_threshold; }
    virtual void Write(std::int32_t level, const QString& message) = 0;

protected:
    std::int32_t m_threshold;
};

}  // namespace Ux
