#include "ui/gdi/Font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <algorithm>

namespace Ux {

bool CFont::CreateFontIndirect(const LOGFONT& description) {
    QFont font;
    if (!description.lfFaceName.isEmpty())
        font.setFamily(description.lfFaceName);
    if (description.lfHeight < 0) {
        font.setPixelSize(-description.lfHeight);
    } else if (description.lfHeight > 0) {
        // A cell height: scale the em size so that ascent plus descent matches it.
        font.setPixelSize(description.lfHeight);
        const int cell = QFontMetrics(font).height();
        if (cell > 0)
            font.setPixelSize(std::max(1, description.lfHeight * description.lfHeight / cell));
    }
    font.setWeight(static_cast<QFont::Weight>(std::clamp(description.lfWeight, 1, 1000)));
    font.setItalic(description.lfItalic);
    font.setUnderline(description.lfUnderline);
    font.setStrikeOut(description.lfStrikeOut);
    m_font = font;
    m_escapement = description.lfEscapement;
    return true;
}

LOGFONT CFont::GetLogFont() const {
    LOGFONT description;
    description.lfHeight = -QFontInfo(m_font).pixelSize();
    description.lfEscapement = m_escapement;
    description.lfOrientation = m_escapement;
    description.lfWeight = m_font.weight();
    description.lfItalic = m_font.italic();
    description.lfUnderline = m_font.underline();
    description.lfStrikeOut = m_font.strikeOut();
    description.lfFaceName = m_font.family();
    return description;
}

}  // namespace Ux
