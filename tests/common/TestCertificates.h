#pragma once

#include <QString>

namespace testenv {

// A certificate authority of the test's own and a server certificate it signed for
// 127.0.0.1 and localhost, made with the openssl tool in a folder below the test's root.
struct TestCertificates {
    QString caCertificate;
    QString serverCertificate;
    QString serverKey;
};

TestCertificates makeTestCertificates();

}  // namespace testenv
