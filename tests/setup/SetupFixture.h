#pragma once

// Setup programs made by the tests: the real setup program's build (the stub) with a payload
// of the test's choosing, signed with the build's key, and what the tests look at afterwards.

#include <archive_entry.h>

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <map>
#include <vector>

#include "platform/trust/TrustResult.h"

namespace platform::trust {
class SigningKey;
}

namespace testsetup {

// The publisher the build signs its programs as.
platform::trust::Publisher buildPublisher();

// `bytes` followed by the build key's signature block.
QByteArray signedWithBuildKey(const QByteArray& bytes);

// Writes a signed setup program to `output`: the stub, then `archive` as its payload; signed by
// the build's key, or by `key` in the name of `publisher`.
void makeSetupProgram(const QString& output, const QByteArray& archive);
void makeSetupProgram(const QString& output, const QByteArray& archive,
                      const platform::trust::SigningKey& key, const QString& publisher);

// A program signed by the build's key, signed again by `key` as `publisher` instead.
QByteArray resigned(const QByteArray& program, const platform::trust::SigningKey& key,
                    const QString& publisher);

// One entry of an archive as a hostile publisher could write it.
struct RawEntry {
    QString name;
    unsigned type = AE_IFREG;
    QByteArray content;  // a file's bytes, a link's target
    const char* hardlink = nullptr;
    unsigned perm = 0644;
};
// An uncompressed archive with exactly these entries.
QByteArray rawArchive(const std::vector<RawEntry>& entries);
// The files below `tree`, as entries (0755 when executable).
std::vector<RawEntry> treeEntries(const QString& tree);

// Fills `folder` with an installation tree of test version 1 or 2: the stand-in agent of that
// version as Miruon and reg, a skin file and the agent's menu entry and icon, all naming the
// version; version 1 also has a menu entry that version 2 dropped. `dataFiles` adds that many
// files of 64 KiB that do not compress, to make unpacking take a while.
void makeTestTree(const QString& folder, int version, int dataFiles = 0);

// A signed setup program at `output` whose payload is makeTestTree's tree.
void makeTestSetupProgram(const QString& output, int version, int dataFiles = 0);
// The same from another publisher: the setup program and the programs in it signed by `key`
// in the name of `publisher`.
void makeTestSetupProgram(const QString& output, int version,
                          const platform::trust::SigningKey& key, const QString& publisher);

// Every entry below `folder` by its path: a file's SHA-256 in hex, "->target" for a link,
// "/" for a folder.
std::map<QString, QByteArray> snapshot(const QString& folder);

struct Run {
    int exitCode = -1;
    QString output;
    QString error;
};
// Runs `program` to its end, with `environment` (the test's own by default).
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000);

// The text value `name` of the registry key at `keyPath`; "<no key>" or "<no value>" when there
// is none.
QString registryText(const QString& keyPath, const QString& name);

// The lines the stand-in agents wrote when they were started, "<version> <argument count>".
QStringList agentStarts();

}  // namespace testsetup
