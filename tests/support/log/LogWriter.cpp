// Writes numbered lines through the process-wide logger, for the test of two processes
// appending to one log at once: LogWriter FILE TAG COUNT GO-FILE. It starts writing when
// GO-FILE appears, so that both writers run together.

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <memory>

#include "support/log/FileAppender.h"
#include "support/log/Logger.h"

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const QString file = QFile::decodeName(argv[1]);
    const QByteArray tag = argv[2];
    const int count = QByteArray(argv[3]).toInt();
    const QString go = QFile::decodeName(argv[4]);
    for (int waited = 0; !QFile::exists(go); ++waited) {
        if (waited > 30000)
            return 3;
        ::usleep(1000);
    }
    auto& logger = CSingleton<Ux::CLogger>::Instance();
    logger.AddAppender(std::make_unique<Ux::CFileAppender>(Ux::LOG_DEBUG, file));
    const QByteArray padding(200, 'y');
    for (int i = 0; i < count; ++i)
        logger.Log(Ux::LOG_INFO, "%s %d %s", tag.constData(), i, padding.constData());
    return 0;
}
