#include "cadeditor/output/PdfInfo.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace cad {

namespace {

// A PDF text string in UTF-16BE with its byte-order mark, written as hex.
QByteArray pdfText(const QString& text) {
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode() | 0x10000, 16).right(4).toUpper();
    return hex + ">";
}

}  // namespace

bool setPdfInformation(const QString& path, const QString& title, const QString& author,
                       const QString& creator, const QDateTime& created) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray pdf = file.readAll();
    const QByteArray date = created.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    // Qt's own date, in place: the same length keeps every offset of the file.
    const qsizetype qtDate = pdf.indexOf("/CreationDate (D:");
    if (qtDate >= 0 && qtDate + 17 + date.size() <= pdf.size()) {
        pdf.replace(qtDate + 17, date.size(), date);
        if (!file.seek(qtDate + 17) || file.write(date) != date.size())
            return false;
    }
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < 0)
        return false;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)")),
        rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)"));
    const auto size = sizeRe.match(QString::fromLatin1(trailer));
    const auto root = rootRe.match(QString::fromLatin1(trailer));
    const QByteArray tail = pdf.mid(startxrefAt + 9).trimmed();
    const qint64 previousXref =
        tail.left(tail.indexOf('\n') < 0 ? tail.size() : tail.indexOf('\n')).trimmed().toLongLong();
    if (!size.hasMatch() || !root.hasMatch() || previousXref <= 0)
        return false;
    const int number = size.captured(1).toInt();
    QByteArray update;
    if (!pdf.endsWith('\n'))
        update += '\n';
    const qint64 objectAt = pdf.size() + update.size();
    update += QByteArray::number(number) + " 0 obj\n<<\n/Title " + pdfText(title) + "\n/Author " +
              pdfText(author) + "\n/Creator " + pdfText(creator) + "\n/Producer " +
              pdfText(QStringLiteral("mrcad")) + "\n/CreationDate (D:" + date + "Z)\n>>\nendobj\n";
    const qint64 xrefAt = pdf.size() + update.size();
    update += "xref\n" + QByteArray::number(number) + " 1\n" +
              QByteArray::number(objectAt).rightJustified(10, '0') +
              " 00000 n \ntrailer\n<<\n/Size " + QByteArray::number(number + 1) + "\n/Root " +
              root.captured(1).toLatin1() + "\n/Info " + QByteArray::number(number) +
              " 0 R\n/Prev " + QByteArray::number(previousXref) + "\n>>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    return file.seek(pdf.size()) && file.write(update) == update.size();
}

}  // namespace cad
