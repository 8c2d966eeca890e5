/*
 * Measures and draws text with the selected font, colours and background mode. DrawText translates
 * the DT_ format to Qt flags, shortens lines if asked, and then measures, draws through a
 * PainterScope, or passes wrapped text with an ellipsis to DrawWrappedWithEllipsis. TextOut is a
 * plain case of ExtTextOut, which places text by its top-left corner and can turn it. Rectangles
 * and positions go to the painter in logical units, without ToDevice.
 */
#include "ui/gdi/DC.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

#include "ui/gdi/Bitmap.h"
#include "ui/gdi/PainterScope.h"

namespace Ux {

namespace {

// Centring wins when both DT_CENTER and DT_RIGHT are set. Vertical alignment counts for single
// lines alone, and word wrap for the other texts alone, so the two do not meet.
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
    // Prefix processing is the default and DT_NOPREFIX turns it off; without a mnemonic flag Qt
    // draws "&" as it stands.
    if (!(format & DT_NOPREFIX))
        flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
    return flags;
}

// Elides each line that is wider than width.
QString ElideLines(const QString& text, const QFontMetrics& metrics, int width, int flags) {
    // Split first, because the text has to be cut at each line's own end, not once at the end of
    // the whole.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width, flags);
    return lines.join(QLatin1Char('\n'));
}

// Word-wrapped lines that end in an ellipsis where the text does not fit: the lines that fit
// the height whole, the last of them holding the rest of the text cut with an ellipsis, and
// words wider than the rectangle cut the same way.
QStringList WrapWithEllipsis(const QString& text, const QFont& font, const QFontMetrics& metrics,
                             const QSize& area) {
    const int width = std::max(1, area.width());
    // At least one line is kept, even in a rectangle lower than the font. Height 40 with 15 per
    // line gives 2.
    const int fitting = std::max(1, area.height() / std::max(1, metrics.height()));
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        QTextLayout layout(paragraphs[p], font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width has to be set before the line's start and length are read, because this is
            // what breaks the text.
            line.setLineWidth(width);
            // With 2 lines fitting, this holds once 1 line is stored, so the next one takes all
            // that is left. The list therefore does not grow beyond the fitting count.
            if (lines.size() == fitting - 1) {
                // The last line that fits takes the rest of the text.
                QString rest = paragraphs[p].mid(line.textStart());
                for (qsizetype q = p + 1; q < paragraphs.size(); ++q)
                    rest += QLatin1Char(' ') + paragraphs[q];
                // Closes the layout begun above before leaving early.
                layout.endLayout();
                // A rest that fits the width comes back unchanged, so the ellipsis appears just
                // when text was cut.
                lines.append(metrics.elidedText(rest, Qt::ElideRight, width));
                return lines;
            }
            // Spaces at the line's ends are trimmed before measuring, so a space at the break does
            // not cause an ellipsis. A single word wider than the area is still cut here.
            lines.append(
                metrics.elidedText(paragraphs[p].mid(line.textStart(), line.textLength()).trimmed(),
                                   Qt::ElideRight, width));
        }
        layout.endLayout();
    }
    return lines;
}

// "&&" is "&"; "&" before another character only marks it.
QString WithoutPrefixes(const QString& text) {
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the mark and keeps what follows it: "A&&B &C&" becomes "A&B C&". The last "&" has
        // nothing after it and stays.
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
    // Metrics follow the resolution of the device drawn on. Without a surface the font's default
    // metrics serve, so measuring works in a context with no bitmap.
    const QPaintDevice* device = WritableImage();
    if (!device && m_painter)
        device = m_painter->device();
    const QFontMetrics metrics =
        device ? QFontMetrics(m_state.font.Font(), device) : QFontMetrics(m_state.font.Font());
    int flags = ToQtTextFlags(format);
    const QRect area = rect->ToQRect();
    QString shown = text;
    if (format & DT_END_ELLIPSIS) {
        // The mnemonic flags are passed on so that a prefix "&" is not counted as part of the
        // width.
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
        // Wrapping keeps the rectangle's own width; otherwise the limit is 1048576 units, large
        // enough not to constrain ordinary text.
        const QRect limit(area.left(), area.top(),
                          (flags & Qt::TextWordWrap) ? std::max(1, area.width()) : 1 << 20,
                          1 << 20);
        // Alignment is masked out because it would place the text within the huge limit, while
        // just its size is wanted.
        const QRect measured = metrics.boundingRect(
            limit,
            flags & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom),
            shown);
        rect->right = rect->left + measured.width();
        rect->bottom = rect->top + measured.height();
        return measured.height();
    }
    // Takes the original text, not the shortened one: a paragraph already cut to one line's width
    // would have nothing left to wrap. Measuring has returned by now, so DT_CALCRECT does not
    // draw.
    if ((format & DT_END_ELLIPSIS) && (flags & Qt::TextWordWrap))
        return DrawWrappedWithEllipsis(
            (flags & Qt::TextShowMnemonic) ? WithoutPrefixes(text) : text, area, flags, metrics);
    const QRect placed = metrics.boundingRect(area, flags, shown);
    if (PainterScope painter{*this}) {
        if (m_state.bkMode == OPAQUE) {
            // The background covers the text's own box, not the whole rectangle, and is cut to the
            // rectangle unless clipping is off.
            const QRect background = (format & DT_NOCLIP) ? placed : placed & area;
            painter->fillRect(background, ToQColor(m_state.bkColour));
        }
        painter->setPen(ToQColor(m_state.textColour));
        painter->drawText(area, flags, shown);
    }
    // For a rectangle from 10 to 40 and text 16 high, DT_VCENTER puts the text at 17 and returns
    // 17 + 16 − 10 = 23.
    if (format & DT_SINGLELINE && format & (DT_VCENTER | DT_BOTTOM))
        return placed.top() + placed.height() - area.top();
    return placed.height();
}

int CDC::DrawWrappedWithEllipsis(const QString& text, const QRect& area, int flags,
                                 const QFontMetrics& metrics) {
    const QStringList lines = WrapWithEllipsis(text, m_state.font.Font(), metrics, area.size());
    const int lineHeight = metrics.height();
    const int alignment = flags & (Qt::AlignLeft | Qt::AlignHCenter | Qt::AlignRight);
    // The mnemonic flags are left out, so an "&" still in the lines is drawn as a character. The
    // lines are broken already, hence single line.
    const int lineFlags =
        alignment | Qt::AlignTop | Qt::TextSingleLine | (flags & Qt::TextDontClip);
    if (PainterScope painter{*this}) {
        // Needed because the first line is drawn even when it is taller than the area.
        // Intersecting keeps a clip already on the painter in force.
        if (!(flags & Qt::TextDontClip))
            painter->setClipRect(area, Qt::IntersectClip);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRect line(area.left(), area.top() + int(i) * lineHeight, area.width(),
                             lineHeight);
            if (m_state.bkMode == OPAQUE)
                painter->fillRect(metrics.boundingRect(line, lineFlags, lines[i]) & area,
                                  ToQColor(m_state.bkColour));
            painter->setPen(ToQColor(m_state.textColour));
            painter->drawText(line, lineFlags, lines[i]);
        }
    }
    // Counts whole lines, so it can exceed the area's height when just one line was forced in.
    return int(lines.size()) * lineHeight;
}

// Picks the device as DrawText does, so sizes agree between them. Prefixes are not processed: an
// "&" adds its width. An empty text has width 0 but the full line height.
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
    // Comes before the empty-text return, so a call without text can be used to fill a rectangle.
    // It also precedes the translation and rotation, which keeps the rectangle and the clip
    // upright when the text is turned.
    if (rect && (options & ETO_OPAQUE))
        painter->fillRect(rect->ToQRect(), ToQColor(m_state.bkColour));
    if (rect && (options & ETO_CLIPPED))
        painter->setClipRect(rect->ToQRect(), Qt::IntersectClip);
    if (text.isEmpty())
        return true;
    const QFontMetrics metrics = painter->fontMetrics();
    const QRect cell(0, 0, metrics.horizontalAdvance(text), metrics.height());
    // Moving the origin first makes x, y the pivot of the rotation.
    painter->translate(x, y);
    // Escapement turns the text counter-clockwise about its top-left corner.
    if (m_state.font.Escapement() != 0)
        painter->rotate(-m_state.font.Escapement() / 10.0);
    // Filled after the rotation, so the background turns with the text.
    if (m_state.bkMode == OPAQUE)
        painter->fillRect(cell, ToQColor(m_state.bkColour));
    painter->setPen(ToQColor(m_state.textColour));
    // Qt places text by its baseline; going down by the ascent puts the top of the line at the
    // origin.
    painter->drawText(QPoint(0, metrics.ascent()), text);
    return true;
}

}  // namespace Ux
