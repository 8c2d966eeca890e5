#include "cadeditor/document/TextMetrics.h"

#include <cmath>

namespace cad {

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

}  // namespace cad
