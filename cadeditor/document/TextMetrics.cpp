#include "cadeditor/document/TextMetrics.h"

#include <cmath>

namespace cad {

QString textDisplayString(const QString& raw) {
    if (!raw.contains(QLatin1String("%%")))
        return raw;
    QString out;
    out.reserve(raw.size());
    for (int i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('%') && i + 2 < raw.size() && raw[i + 1] == QLatin1Char('%')) {
            const QChar code = raw[i + 2].toLower();
            if (code == QLatin1Char('c')) {
                out += QChar(0x2300);
            } else if (code == QLatin1Char('d')) {
                out += QChar(0x00B0);
            } else if (code == QLatin1Char('p')) {
                out += QChar(0x00B1);
            } else if (code == QLatin1Char('%')) {
                out += QLatin1Char('%');
            } else if (code == QLatin1Char('u') || code == QLatin1Char('o')) {
            } else if (code.isDigit() && i + 4 < raw.size()) {
                bool ok = false;
                const int value = raw.mid(i + 2, 3).toInt(&ok);
                if (ok && value > 0)
                    out += QChar(value);
                i += 4;
                continue;
            } else {
                out += raw[i];
                continue;
            }
            i += 2;
            continue;
        }
        out += raw[i];
    }
    return out;
}

QStringList mtextLines(const QString& raw) {
    QStringList lines;
    QString line;
    const int n = raw.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            continue;
        if (c != QLatin1Char('\\') || i + 1 >= n) {
            line += c;
            continue;
        }
        const QChar code = raw[++i];
        switch (code.unicode()) {
            case 'P':
            case 'X':
                lines << line;
                line.clear();
                break;
            case '~':
                line += QChar(0x00A0);
                break;
            case '\\':
            case '{':
            case '}':
                line += code;
                break;
            case 'L':
            case 'l':
            case 'O':
            case 'o':
            case 'K':
            case 'k':
                break;
            case 'S': {  // stacked fraction up to ';': a^b, a/b or a#b shown as a/b
                const int end = raw.indexOf(QLatin1Char(';'), i + 1);
                const QString stack = raw.mid(i + 1, (end < 0 ? n : end) - i - 1);
                QString shown = stack;
                shown.replace(QLatin1Char('^'), QLatin1Char('/'))
                    .replace(QLatin1Char('#'), QLatin1Char('/'));
                line += shown;
                i = end < 0 ? n : end;
                break;
            }
            case 'f':
            case 'F':
            case 'H':
            case 'h':
            case 'C':
            case 'c':
            case 'T':
            case 't':
            case 'Q':
            case 'q':
            case 'W':
            case 'w':
            case 'A':
            case 'a':
            case 'p': {
                const int end = raw.indexOf(QLatin1Char(';'), i + 1);
                i = end < 0 ? n : end;
                break;
            }
            default:
                line += QLatin1Char('\\');
                line += code;
        }
    }
    lines << line;
    return lines;
}

double estimatedTextWidth(const QString& text, double height, double widthFactor) {
    double units = 0.0;
    for (QChar c : text)
        units += c.unicode() >= 0x1100 ? 1.1 : (c == QLatin1Char(' ') ? 0.4 : 0.75);
    return units * height * (widthFactor > 0 ? widthFactor : 1.0);
}

Point2 textBaselineOffset(int hJustify, int vJustify, double width, double height) {
    double x = 0.0, y = 0.0;
    switch (hJustify) {
        case 1:
        case 4:
            x = -width / 2;
            break;
        case 2:
            x = -width;
            break;
        default:
            break;
    }
    if (hJustify == 4) {
        y = -height / 2;
    } else {
        switch (vJustify) {
            case 1:
                y = 0.3 * height;
                break;
            case 2:
                y = -height / 2;
                break;
            case 3:
                y = -height;
                break;
            default:
                break;
        }
    }
    return {x, y};
}

Point2 textAnchor(const TextEntity& text) {
    const bool leftBaseline = text.hJustify == 0 && text.vJustify == 0;
    if (leftBaseline || text.hJustify == 3 || text.hJustify == 5)
        return text.position;
    return text.alignPoint;
}

Point2 mtextTopLeftOffset(int attachment, double width, double blockHeight) {
    const int column = (attachment - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (attachment - 1) / 3;     // 0 top, 1 middle, 2 bottom
    return {-width * column / 2.0, blockHeight * row / 2.0};
}

namespace {

std::array<Point2, 4> placeRect(Point2 anchor, Point2 offset, double width, double top,
                                double bottom, double rotationDeg) {
    const double a = degToRad(rotationDeg), c = std::cos(a), s = std::sin(a);
    auto at = [&](double x, double y) {
        return Point2{anchor.x + x * c - y * s, anchor.y + x * s + y * c};
    };
    return {at(offset.x, offset.y + bottom), at(offset.x + width, offset.y + bottom),
            at(offset.x + width, offset.y + top), at(offset.x, offset.y + top)};
}

}  // namespace

std::array<Point2, 4> textOutline(const TextEntity& text) {
    const QString shown = textDisplayString(text.text);
    double width = estimatedTextWidth(shown, text.height, text.widthFactor);
    double rotation = text.rotation;
    if (text.hJustify == 3 || text.hJustify == 5) {
        width = distance(text.position, text.alignPoint);
        rotation =
            std::atan2(text.alignPoint.y - text.position.y, text.alignPoint.x - text.position.x) *
            180.0 / kPi;
    }
    const Point2 offset = textBaselineOffset(text.hJustify, text.vJustify, width, text.height);
    return placeRect(textAnchor(text), offset, width, text.height, -0.3 * text.height, rotation);
}

std::array<Point2, 4> mtextOutline(const MTextEntity& text) {
    const QStringList lines = mtextLines(text.text);
    double width = 0.0;
    for (const QString& line : lines)
        width = std::max(width, estimatedTextWidth(line, text.height, 1.0));
    if (text.width > 0)
        width = std::max(width, text.width);
    const double pitch = text.height * 5.0 / 3.0 * text.lineSpacingFactor;
    const double blockHeight = text.height + pitch * (lines.size() - 1) + 0.3 * text.height;
    const Point2 topLeft = mtextTopLeftOffset(text.attachment, width, blockHeight);
    return placeRect(text.position, {topLeft.x, topLeft.y}, width, 0.0, -blockHeight,
                     text.rotation);
}

}  // namespace cad
