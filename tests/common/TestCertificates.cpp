#include "tests/common/TestCertificates.h"

#include <QDir>
#include <QProcess>
#include <stdexcept>

#include "tests/common/TestEnvironment.h"

namespace testenv {

namespace {

void openssl(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        throw std::runtime_error("openssl " + arguments.join(u' ').toStdString() + ": " +
                                 process.readAll().toStdString());
    }
}

}  // namespace

TestCertificates makeTestCertificates() {
    const QString folder = root() + QStringLiteral("/certificates");
    QDir().mkpath(folder);
    openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
             "/CN=Orvelle Test CA", "-keyout", "ca.key", "-out", "ca.crt"},
            folder);
    writeFile(folder + QStringLiteral("/server.ext"),
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
              "basicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\n"
              "extendedKeyUsage=serverAuth\n");
    openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout",
             "server.key", "-out", "server.csr"},
            folder);
    openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
             "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.crt"},
            folder);
    return {folder + QStringLiteral("/ca.crt"), folder + QStringLiteral("/server.crt"),
            folder + QStringLiteral("/server.key")};
}

}  // namespace testenv
