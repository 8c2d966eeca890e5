// orvelle-pack: makes a setup program from the setup program's own build (the stub) and the
// files it is to install, for the build. The result is unsigned; orvelle-sign signs it.
//
//   orvelle-pack --stub STUB --output OUTPUT [--add NAME=PATH]... [--add-if-present NAME=PATH]...
//
// NAME is the path in the installation folder, PATH a file or a folder; --add-if-present
// passes over a PATH that does not exist. Exit code 0 on success, 1 when a file cannot be read
// or written, 2 on a usage error.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "setup/payload/PayloadArchive.h"

namespace {

int fail(int code, const QString& text) {
    std::fprintf(stderr, "orvelle-pack: %s\n", qPrintable(text));
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption stub(QStringLiteral("stub"), {}, QStringLiteral("file"));
    const QCommandLineOption output(QStringLiteral("output"), {}, QStringLiteral("file"));
    const QCommandLineOption add(QStringLiteral("add"), {}, QStringLiteral("name=path"));
    const QCommandLineOption addIfPresent(QStringLiteral("add-if-present"), {},
                                          QStringLiteral("name=path"));
    parser.addOptions({stub, output, add, addIfPresent});
    if (!parser.parse(application.arguments()))
        return fail(2, parser.errorText());
    if (!parser.isSet(stub) || !parser.isSet(output))
        return fail(2, QStringLiteral("--stub and --output are needed"));

    QList<setup::PayloadSource> sources;
    for (const QCommandLineOption* option : {&add, &addIfPresent}) {
        for (const QString& value : parser.values(*option)) {
            const qsizetype equals = value.indexOf(u'=');
            if (equals <= 0)
                return fail(2, QStringLiteral("\"%1\" is not NAME=PATH").arg(value));
            const setup::PayloadSource source{value.left(equals), value.mid(equals + 1)};
            if (option == &addIfPresent && !QFileInfo::exists(source.source))
                continue;
            sources.append(source);
        }
    }
    QString error;
    const auto archive = setup::makePayloadArchive(sources, &error);
    if (!archive)
        return fail(1, error);
    if (!setup::assembleSetupProgram(parser.value(stub), *archive, parser.value(output), &error))
        return fail(1, error);
    return 0;
}
