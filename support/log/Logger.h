#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "support/Singleton.h"
#include "support/log/Appender.h"
#include "support/threads/CriticalSection.h"

namespace Ux {

// The process-wide log: formats a message once and hands it to each of its outputs whose
// threshold it reaches, in the order they were added. Lines of different threads never mix.
class CLogger : public CSingleton<CLogger> {
    friend class CSingleton<CLogger>;

public:
    // The longest message in UTF-16 units; a longer one is cut to this length.
    static constexpr qsizetype kMaxMessageLength = 89999;

    ~CLogger() override;

    // The logger owns the output from now on.
    void AddAppender(std::unique_ptr<CAppender> appender);

    // printf-style: the format is UTF-8; pass texts as %ls with qUtf16Printable(text).
    // Never throws and never reports a failure to write.
    void Log(std::int32_t level, const char* format, ...);

protected:
    CLogger() = default;

private:
    CCriticalSection m_lock;
    std::vector<std::unique_ptr<CAppender>> m_appenders;
};

}  // namespace Ux
