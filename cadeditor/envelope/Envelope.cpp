#include "cadeditor/envelope/Envelope.h"

#include <tinyxml2.h>

#include <QRegularExpression>

namespace cad {

namespace {

bool isSwitch(const char* text) {
    const QString t = QString::fromUtf8(text ? text : "").trimmed().toLower();
    return t == QLatin1String("on") || t == QLatin1String("off") || t == QLatin1String("true") ||
           t == QLatin1String("false");
}

bool switchValue(const char* text) {
    const QString t = QString::fromUtf8(text).trimmed().toLower();
    return t == QLatin1String("on") || t == QLatin1String("true");
}

QString attribute(const tinyxml2::XMLElement* e, const char* name) {
    // Attribute names are matched ignoring case: "file", "File", "FileName".
    for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
        if (QString::fromUtf8(a->Name()).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(a->Value());
    return {};
}

QString childText(const tinyxml2::XMLElement* e, const char* name) {
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        if (QString::fromUtf8(c->Name()).compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(c->GetText() ? c->GetText() : "").trimmed();
    return {};
}

// A path with a bare "&" (the viewer inserts paths unescaped) is made well-formed.
QByteArray escapeBareAmpersands(const QByteArray& xml) {
    QString text = QString::fromUtf8(xml);
    static const QRegularExpression bare(
        QStringLiteral("&(?!(amp|lt|gt|quot|apos|#[0-9]+|#x[0-9a-fA-F]+);)"));
    text.replace(bare, QStringLiteral("&amp;"));
    return text.toUtf8();
}

ExportParams readExportParams(const tinyxml2::XMLElement* e) {
    ExportParams p;
    p.fileName = attribute(e, "FileName");
    p.format = attribute(e, "Format").trimmed().toLower();
    p.pageWidth = childText(e, "PageWidth").toDouble();
    p.pageHeight = childText(e, "PageHeight").toDouble();
    p.author = childText(e, "Author");
    p.title = childText(e, "Title");
    p.layoutExportMode = childText(e, "LayoutExportMode").toInt();
    return p;
}

}  // namespace

Envelope::Outcome Envelope::process(const QString& xml, EnvelopeHandler& handler) {
    Outcome outcome;
    auto fail = [&](const QString& instruction, const QString& element, const QString& error,
                    std::vector<std::pair<QString, QString>> attributes = {}) {
        attributes.emplace_back(QStringLiteral("Result"), QStringLiteral("failed"));
        attributes.emplace_back(QStringLiteral("Error"), error);
        outcome.report.add({instruction, element, std::move(attributes), {}});
        outcome.failed = true;
        outcome.error = error;
    };
    // The result of one instruction: reported, or the failure that ends the envelope.
    auto record = [&](const QString& instruction, const QString& element,
                      const CommandResult& result,
                      std::vector<std::pair<QString, QString>> attributes) {
        if (!result.ok) {
            fail(instruction, element, result.error, std::move(attributes));
            return;
        }
        attributes.emplace_back(QStringLiteral("Result"), result.value);
        Report::Item item{instruction, element, std::move(attributes), {}};
        for (const QString& note : result.notes)
            item.children.push_back({{QStringLiteral("Text"), note}});
        item.childElement = QStringLiteral("Note");
        outcome.report.add(std::move(item));
    };
    tinyxml2::XMLDocument document;
    QByteArray bytes = xml.toUtf8();
    if (document.Parse(bytes.constData(), bytes.size()) != tinyxml2::XML_SUCCESS) {
        const QByteArray repaired = escapeBareAmpersands(bytes);
        if (repaired == bytes ||
            document.Parse(repaired.constData(), repaired.size()) != tinyxml2::XML_SUCCESS) {
            fail(QStringLiteral("envelope"), QStringLiteral("Envelope"),
                 QStringLiteral("명령 XML이 올바르지 않습니다 (%1번째 줄): %2")
                     .arg(document.ErrorLineNum())
                     .arg(QString::fromUtf8(document.ErrorStr())));
            return outcome;
        }
    }
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root ||
        QString::fromUtf8(root->Name()).compare(QLatin1String("cadeditor"), Qt::CaseInsensitive) !=
            0) {
        fail(QStringLiteral("envelope"), QStringLiteral("Envelope"),
             QStringLiteral("명령 XML의 최상위 요소가 'cadeditor'가 아닙니다: '%1'")
                 .arg(root ? QString::fromUtf8(root->Name()) : QString()));
        return outcome;
    }
    const QString version = attribute(root, "version");
    if (!version.isEmpty() && version.trimmed() != QLatin1String("2")) {
        fail(QStringLiteral("envelope"), QStringLiteral("Envelope"),
             QStringLiteral("명령 XML의 버전 %1은(는) 지원하지 않습니다 (버전 2만 읽습니다)")
                 .arg(version));
        return outcome;
    }
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e && !outcome.failed;
         e = e->NextSiblingElement()) {
        const QString name = QString::fromUtf8(e->Name()).toLower();
        if (name == QLatin1String("command")) {
            const QString text = attribute(e, "text");
            if (isSwitch(text.toUtf8().constData())) {
                fail(QStringLiteral("command"), QStringLiteral("Command"),
                     QStringLiteral("'%1' 앞에 켜고 끌 명령이 없습니다").arg(text),
                     {{QStringLiteral("Text"), text}});
                break;
            }
            CommandCall call = CommandRegistry::parse(text);
            QString shown = text.trimmed();
            const tinyxml2::XMLElement* next = e->NextSiblingElement();
            if (next &&
                QString::fromUtf8(next->Name())
                        .compare(QLatin1String("command"), Qt::CaseInsensitive) == 0 &&
                isSwitch(next->Attribute("text"))) {
                call.state = switchValue(next->Attribute("text"));
                shown += QLatin1Char(' ') + QString::fromUtf8(next->Attribute("text")).trimmed();
                e = next;
            }
            if (call.word.isEmpty()) {
                fail(QStringLiteral("command"), QStringLiteral("Command"),
                     QStringLiteral("명령 요소에 명령이 없습니다"),
                     {{QStringLiteral("Text"), text}});
                break;
            }
            record(QStringLiteral("command"), QStringLiteral("Command"), handler.command(call),
                   {{QStringLiteral("Text"), shown}});
        } else if (name == QLatin1String("load")) {
            const QString file = attribute(e, "file");
            record(QStringLiteral("load"), QStringLiteral("Load"), handler.load(file),
                   {{QStringLiteral("File"), file}});
        } else if (name == QLatin1String("save")) {
            std::optional<ExportParams> params;
            for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c;
                 c = c->NextSiblingElement())
                if (QString::fromUtf8(c->Name()).compare(QLatin1String("ExportParams"),
                                                         Qt::CaseInsensitive) == 0)
                    params = readExportParams(c);
            const QString file = params ? params->fileName : attribute(e, "file");
            record(QStringLiteral("save"), QStringLiteral("Save"),
                   handler.save(attribute(e, "file"), params), {{QStringLiteral("File"), file}});
        } else if (name == QLatin1String("signtoevent")) {
            const QString event = attribute(e, "Event");
            const QString enabled = attribute(e, "Enabled").trimmed().toLower();
            record(QStringLiteral("signtoevent"), QStringLiteral("Event"),
                   handler.signToEvent(
                       event, enabled.isEmpty() || enabled == QLatin1String("true") ||
                                  enabled == QLatin1String("1") || enabled == QLatin1String("on")),
                   {{QStringLiteral("Event"), event}});
        } else {
            fail(name, QStringLiteral("Instruction"),
                 QStringLiteral("알 수 없는 명령 요소입니다: <%1>")
                     .arg(QString::fromUtf8(e->Name())));
        }
    }
    return outcome;
}

}  // namespace cad
