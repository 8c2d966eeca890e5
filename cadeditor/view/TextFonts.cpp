/*
 * Picks a Qt font for a drawing's text style and measures how tall its capitals are. styleFont()
 * goes from style name to font file to family, with the fallback family second in the list;
 * capHeightRatio() turns such a font into a factor for sizing text. Both keep their results in
 * static tables, so later calls skip the lookup or the measuring.
 */
#include "cadeditor/view/TextFonts.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>

namespace cad {

namespace {

// Nanum Barun Gothic holds Hangul and Latin, and its blank has the width that PDF text
// extraction needs to see words.
const QString kFallbackFamily = QStringLiteral("NanumBarunGothic");

QString familyForFontFile(const QString& file) {
    const QString base = QFileInfo(file).completeBaseName().toLower();
    if (file.isEmpty() || file.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive) ||
        !file.contains(QLatin1Char('.')))
        return kFallbackFamily;
    static const QHash<QString, QString> known = {
        {QStringLiteral("arial"), QStringLiteral("Arial")},
        {QStringLiteral("times"), QStringLiteral("Times New Roman")},
        {QStringLiteral("cour"), QStringLiteral("Courier New")},
        {QStringLiteral("gulim"), QStringLiteral("NanumBarunGothic")},
        {QStringLiteral("batang"), QStringLiteral("NanumMyeongjo")},
        {QStringLiteral("malgun"), QStringLiteral("NanumBarunGothic")},
        {QStringLiteral("dotum"), QStringLiteral("NanumBarunGothic")},
    };
    // A name outside the table passes through in lower case: "Verdana.ttf" gives "verdana".
    return known.value(base, base);
}

}  // namespace

QFont styleFont(const Document& document, const QString& styleName) {
    static QHash<QString, QFont> cache;
    const int index = document.textStyleIndex(styleName);
    // An unknown style gets an empty file name, which leads to the fallback family. Styles that
    // name the same file share one cache entry.
    const QString file = index >= 0 ? document.textStyles()[index].fontFile : QString();
    auto it = cache.constFind(file);
    if (it != cache.constEnd())
        return *it;
    QFont font;
    font.setFamilies({familyForFontFile(file), kFallbackFamily});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(100);
    cache.insert(file, font);
    return font;
}

double capHeightRatio(const QFont& font) {
    static QHash<QString, double> cache;
    const QString key = font.families().join(QLatin1Char(','));
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont probe = font;
    probe.setPixelSize(100);
    const double cap = QFontMetricsF(probe).capHeight();
    // Measured at 100 pixels, a cap height of 70 gives 0.7; one of 10 or less counts as unusable
    // and gives 0.72. With 0.72, capitals 36 pixels tall need a pixel size of 50.
    const double ratio = cap > 10 ? cap / 100.0 : 0.72;
    cache.insert(key, ratio);
    return ratio;
}

}  // namespace cad
