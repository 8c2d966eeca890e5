#include "cadeditor/document/TextFonts.h"

#include "cadeditor/document/FontMeasure.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>

namespace cad {

namespace {

// Nanum Barun Gothic holds Hangul and Latin, and its blank has the width that PDF text
// extraction needs to see words.
const QString kFallbackFamily = QStringLiteral("NanumBarunGothic");
const QString kGothic = QStringLiteral("NanumGothic");
const QString kMyeongjo = QStringLiteral("NanumMyeongjo");

// SHX fonts by name, each to an installed font of about its width: Nanum Gothic's Latin is as
// wide as the simplex and roman strokes (capitals 0.93, small letters 0.74 of the cap height),
// Nimbus Sans Narrow as the narrower ISO lettering; the big fonts of Korean drawings to Nanum.
QString shxFamily(const QString& base) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("txt"), kGothic},
        {QStringLiteral("monotxt"), kGothic},
        {QStringLiteral("simplex"), kGothic},
        {QStringLiteral("romans"), kGothic},
        {QStringLiteral("romand"), kGothic},
        {QStringLiteral("romanc"), kGothic},
        {QStringLiteral("romant"), kGothic},
        {QStringLiteral("complex"), kGothic},
        {QStringLiteral("italic"), kGothic},
        {QStringLiteral("isocp"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("isocp2"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("isocp3"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("isoct"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("isoct2"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("isoct3"), QStringLiteral("Nimbus Sans Narrow")},
        {QStringLiteral("gothic"), kGothic},
        {QStringLiteral("gothice"), kGothic},
        {QStringLiteral("gothicg"), kGothic},
        {QStringLiteral("gothici"), kGothic},
        {QStringLiteral("hztxt"), kGothic},
        {QStringLiteral("whgtxt"), kGothic},
        {QStringLiteral("whgdtxt"), kGothic},
        {QStringLiteral("whtgtxt"), kGothic},
        {QStringLiteral("whtmtxt"), kMyeongjo},
        {QStringLiteral("whmjtxt"), kMyeongjo},
    };
    if (auto it = known.constFind(base); it != known.constEnd())
        return *it;
    return kFallbackFamily;
}

// TrueType files by name to their family, Korean ones to Nanum.
QString ttfFamily(const QString& base) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("arial"), QStringLiteral("Arial")},
        {QStringLiteral("times"), QStringLiteral("Times New Roman")},
        {QStringLiteral("cour"), QStringLiteral("Courier New")},
        {QStringLiteral("gulim"), kFallbackFamily},
        {QStringLiteral("gulimche"), kFallbackFamily},
        {QStringLiteral("dotum"), kFallbackFamily},
        {QStringLiteral("dotumche"), kFallbackFamily},
        {QStringLiteral("malgun"), kFallbackFamily},
        {QStringLiteral("batang"), kMyeongjo},
        {QStringLiteral("batangche"), kMyeongjo},
        {QStringLiteral("gungsuh"), kMyeongjo},
    };
    return known.value(base, base);
}

bool isShx(const QString& file) {
    return file.endsWith(QLatin1String(".shx"), Qt::CaseInsensitive) ||
           !file.contains(QLatin1Char('.'));
}

QString familyForFile(const QString& file) {
    if (file.isEmpty())
        return kFallbackFamily;
    const QString base = QFileInfo(file).completeBaseName().toLower();
    return isShx(file) ? shxFamily(base) : ttfFamily(base);
}

QFont makeFont(QStringList families, bool bold = false, bool italic = false) {
    families.removeDuplicates();
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(bold);
    font.setItalic(italic);
    // Unhinted: advances scale with the size, so a line painted at any zoom is as long as
    // the text's measure says, and right-aligned texts end where they should.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setPixelSize(100);
    return font;
}

// Fonts are made on the painting thread and on the threads that compute extents.
struct FontCache {
    QMutex mutex;
    QHash<QString, QFont> fonts;
};

FontCache& fontCache() {
    static FontCache cache;
    return cache;
}

template <typename Make>
QFont cached(const QString& key, Make make) {
    FontCache& cache = fontCache();
    const QMutexLocker lock(&cache.mutex);
    if (auto it = cache.fonts.constFind(key); it != cache.fonts.constEnd())
        return *it;
    const QFont font = make();
    cache.fonts.insert(key, font);
    return font;
}

}  // namespace

QFont fileFont(const QString& fontFile, const QString& bigFontFile) {
    // Most texts of a drawing are in the style of the text before them.
    thread_local QString lastFile, lastBigFile;
    thread_local QFont last;
    thread_local bool known = false;
    if (known && fontFile == lastFile && bigFontFile == lastBigFile)
        return last;
    last = cached(fontFile + QLatin1Char('|') + bigFontFile, [&] {
        QStringList families{familyForFile(fontFile)};
        if (!bigFontFile.isEmpty())
            families << familyForFile(bigFontFile);
        families << kFallbackFamily;
        return makeFont(families);
    });
    lastFile = fontFile;
    lastBigFile = bigFontFile;
    known = true;
    return last;
}

int textStyleOf(const Document& document, const QString& styleName) {
    // A text that names no style (DXF leaves group 7 out) is in STANDARD.
    return document.textStyleIndex(styleName.isEmpty() ? QStringLiteral("Standard") : styleName);
}

QFont styleFont(const Document& document, const QString& styleName) {
    const int index = textStyleOf(document, styleName);
    if (index < 0)
        return fileFont({});
    const TextStyle& style = document.textStyles()[index];
    return fileFont(style.fontFile, style.bigFontFile);
}

QFont familyFont(const QString& family, bool bold, bool italic) {
    const QString key = QStringLiteral("family:%1|%2%3").arg(family).arg(bold).arg(italic);
    return cached(key, [&] {
        static const QHash<QString, QString> korean = {
            {QStringLiteral("굴림"), kFallbackFamily},
            {QStringLiteral("굴림체"), kFallbackFamily},
            {QStringLiteral("돋움"), kFallbackFamily},
            {QStringLiteral("돋움체"), kFallbackFamily},
            {QStringLiteral("맑은 고딕"), kFallbackFamily},
            {QStringLiteral("바탕"), kMyeongjo},
            {QStringLiteral("바탕체"), kMyeongjo},
            {QStringLiteral("궁서"), kMyeongjo},
            {QStringLiteral("궁서체"), kMyeongjo},
        };
        return makeFont({korean.value(family, family), kFallbackFamily}, bold, italic);
    });
}

double capHeightRatio(const QFont& font) {
    return FontMeasure::of(font).capHeight();
}

}  // namespace cad
