#include "ui/gdi/DC.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/PainterScope.h"

namespace Ux {

namespace {

int ToQtTextFlags(unsigned format) {
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (!(format & DT_NOPREFIX))
        flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    return flags;
}

// Elides each line that is wider than width.
QString ElideLines(const QString& text, const QFontMetrics& metrics, int width, int flags) {
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width, flags);
    return lines.join(QLatin1Char('\n'));
}

// "&&" is "&"; "&" before another character only marks it.
QString WithoutPrefixes(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

}  // namespace

int CDC::DrawText(const QString& text, RECT* rect, unsigned format) {
    if (!rect || text.isEmpty())
        return 0;
    const QPaintDevice* device = WritableImage();
    if (!device && m_painter)
        device = m_painter->device();
    const QFontMetrics metrics =
        device ? QFontMetrics(m_state.font.Font(), device) : QFontMetrics(m_state.font.Font());
    int flags = ToQtTextFlags(format);
    const QRect area = rect->ToQRect();
    QString shown = text;
    if (format & DT_END_ELLIPSIS) {
        const int mnemonic = flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic);
        shown = ElideLines(text, metrics, std::max(0, area.width()), mnemonic);
    }
    if (format & DT_CALCRECT && format & DT_SINGLELINE) {
        // GDI measures a single line by its advance, not by its ink.
        const QString plain = (flags & (Qt::TextShowMnemonic | Qt::TextHideMnemonic))
                                  ? WithoutPrefixes(shown)
                                  : shown;
        rect->right = rect->left + metrics.horizontalAdvance(plain);
        rect->bottom = rect->top + metrics.height();
        return metrics.height();
    }
    if (format & DT_CALCRECT) {
        const QRect limit(area.left(), area.top(),
                          (flags & Qt::TextWordWrap) ? std::max(1, area.width()) : 1 << 20,
                          1 << 20);
        const QRect measured = metrics.boundingRect(
            limit,
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            shown);
        rect->right = rect->left + measured.width();
        rect->bottom = rect->top + measured.height();
        return measured.height();
    }
    const QRect placed = metrics.boundingRect(area, flags, shown);
    if (PainterScope painter{*this}) {
        if (m_state.bkMode == OPAQUE) {
            const QRect background = (format & DT_NOCLIP) ? placed : placed & area;
            painter->fillRect(background, ToQColor(m_state.bkColour));
        }
        painter->setPen(ToQColor(m_state.textColour));
        painter->drawText(area, flags, shown);
    }
    if (format & DT_SINGLELINE && format & (DT_VCENTER | DT_BOTTOM))
        return placed.top() + placed.height() - area.top();
    return placed.height();
}

SIZE CDC::GetTextExtent(const QString& text) const {
    const QPaintDevice* device = WritableImage();
    if (!device && m_painter)
        device = m_painter->device();
    const QFontMetrics metrics =
        device ? QFontMetrics(m_state.font.Font(), device) : QFontMetrics(m_state.font.Font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

bool CDC::TextOut(int x, int y, const QString& text) {
    return ExtTextOut(x, y, 0, nullptr, text);
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const RECT* rect, const QString& text) {
    PainterScope painter{*this};
    if (!painter)
        return false;
    if (rect && (options & ETO_OPAQUE))
        painter->fillRect(rect->ToQRect(), ToQColor(m_state.bkColour));
    if (rect && (options & ETO_CLIPPED))
        painter->setClipRect(rect->ToQRect(), Qt::IntersectClip);
    if (text.isEmpty())
        return true;
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect cell(0, 0, metrics.horizontalAdvance(text), metrics.height());
    painter->translate(x, y);
    // Escapement turns the text counter-clockwise about its top-left corner.
    if (m_state.font.Escapement() != 0)
        painter->rotate(-m_state.font.Escapement() / 10.0);
    if (m_state.bkMode == OPAQUE)
        painter->fillRect(cell, ToQColor(m_state.bkColour));
    painter->setPen(ToQColor(m_state.textColour));
    painter->drawText(QPoint(0, metrics.ascent()), text);
    return true;
}

}  // namespace Ux
