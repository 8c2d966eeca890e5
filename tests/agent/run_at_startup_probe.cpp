// Stands in for the agent where its path matters: "enable" or "disable" calls SetRunAtStartup
// from wherever this program was copied to (exit 0 when it answered true); started in any other
// way, as the desktop starts an autostart entry, it writes its own path and its arguments,
// one per line, to $RUN_AT_STARTUP_RECORD.

#include <QFile>
#include <QSaveFile>
#include <QString>
#include <cstring>

#include "agent/RunAtStartup.h"
#include "support/Helpers.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "enable") == 0)
        return SetRunAtStartup(true) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "disable") == 0)
        return SetRunAtStartup(false) ? 0 : 1;

    QByteArray lines = QFile::encodeName(GetModulePath()) + '\n';
    for (int i = 0; i < argc; ++i)
        lines += QByteArray(argv[i]) + '\n';
    // Whole or not at all: the test reads the record as soon as it exists.
    QSaveFile record(QFile::decodeName(qgetenv("RUN_AT_STARTUP_RECORD")));
    return record.open(QIODevice::WriteOnly) && record.write(lines) == lines.size() &&
                   record.commit()
               ? 0
               : 1;
}
