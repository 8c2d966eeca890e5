/*
 * Lets the member set up a print while seeing the resulting page. The controls themselves hold the
 * state: choices() reads it from them, page() plans a page from that, and updatePreview() paints
 * the page, so preview and result come from the same plan. A changed control or a resize leads
 * back to updatePreview(). The dialog ends as accepted, as rejected, or with kPickWindow when the
 * window is to be picked on the drawing.
 */
#include "cadeditor/panels/PrintDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "cadeditor/output/PrintService.h"
#include "cadeditor/output/SheetPainter.h"

namespace cad {

namespace {

// Each entry of the area list carries two values, its kind and its layout index, the latter -1 for
// entries that are not layouts.
constexpr int kAreaRole = Qt::UserRole;
constexpr int kLayoutRole = Qt::UserRole + 1;

// Takes drawing units per millimetre, which must be above zero. 50 gives "1:50" and 0.5 gives
// "2:1", so the side that is not 1 is at least 1, to four significant digits.
QString scaleText(double unitsPerMm) {
    return unitsPerMm >= 1 ? QStringLiteral("1:%1").arg(unitsPerMm, 0, 'g', 4)
                           : QStringLiteral("%1:1").arg(1 / unitsPerMm, 0, 'g', 4);
}

}  // namespace

PrintDialog::PrintDialog(const Document& document, int space, const Box& view,
                         const PrintChoices& choices, bool preview, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_space(space),
      m_view(view),
      m_window(choices.area == PrintChoices::Area::Window ? choices.window : Box()),
      m_area(new QComboBox(this)),
      m_pickWindow(new QPushButton(QStringLiteral("창 지정"), this)),
      m_scale(new QComboBox(this)),
      m_units(new QDoubleSpinBox(this)),
      m_paper(new QComboBox(this)),
      m_orientation(new QComboBox(this)),
      m_monochrome(new QCheckBox(QStringLiteral("흑백으로 인쇄"), this)),
      m_pageName(new QLabel(this)),
      m_preview(new QLabel(this)) {
    setWindowTitle(preview ? QStringLiteral("인쇄 미리보기") : QStringLiteral("인쇄"));
    setObjectName(QStringLiteral("PrintDialog"));
    // The object names make the controls reachable through findChild, as the class has no
    // accessors for them.
    m_area->setObjectName(QStringLiteral("area"));
    m_scale->setObjectName(QStringLiteral("scale"));
    m_units->setObjectName(QStringLiteral("unitsPerMm"));
    m_paper->setObjectName(QStringLiteral("paper"));
    m_orientation->setObjectName(QStringLiteral("orientation"));
    m_monochrome->setObjectName(QStringLiteral("monochrome"));
    m_preview->setObjectName(QStringLiteral("preview"));
    m_pickWindow->setObjectName(QStringLiteral("pickWindow"));

    auto addArea = [&](const QString& text, PrintChoices::Area area, int layout = -1) {
        m_area->addItem(text);
        m_area->setItemData(m_area->count() - 1, static_cast<int>(area), kAreaRole);
        m_area->setItemData(m_area->count() - 1, layout, kLayoutRole);
    };
    addArea(QStringLiteral("도면 범위"), PrintChoices::Area::Extents);
    addArea(QStringLiteral("현재 화면"), PrintChoices::Area::View);
    addArea(QStringLiteral("창"), PrintChoices::Area::Window);
    // Layouts with empty extents are not offered, so a place in the list does not tell the layout.
    // If layout 0 is empty and layout 1 is not, the entry at place 3 carries layout 1.
    for (int i = 0; i < static_cast<int>(document.layouts().size()); ++i)
        if (!document.layoutExtents(document.layouts()[i]).isEmpty())
            addArea(QStringLiteral("배치: %1").arg(document.layouts()[i].name),
                    PrintChoices::Area::Layout, i);
    // Stays at 0, the extents, when the wanted area is not in the list, such as a layout left out
    // above. For a layout the index must match as well as the kind.
    int areaIndex = 0;
    for (int i = 0; i < m_area->count(); ++i) {
        const auto area = static_cast<PrintChoices::Area>(m_area->itemData(i, kAreaRole).toInt());
        const int layout = m_area->itemData(i, kLayoutRole).toInt();
        if (area == choices.area &&
            (area != PrintChoices::Area::Layout || layout == choices.layout))
            areaIndex = i;
    }
    // A window without a rectangle cannot be printed, so the extents are chosen instead.
    if (choices.area == PrintChoices::Area::Window && m_window.isEmpty())
        areaIndex = 0;
    m_area->setCurrentIndex(areaIndex);

    m_scale->addItem(QStringLiteral("용지에 맞춤"));
    m_scale->addItem(QStringLiteral("축척 지정 (1:N)"));
    // Place 0 means fitted and 1 means a given scale; choices() and the handler below rely on
    // these places.
    m_scale->setCurrentIndex(choices.fit ? 0 : 1);
    // Range and decimals come before the value, because setValue clamps and rounds to those in
    // force. With Qt's defaults, a maximum of 99.99 and two decimals, a scale of 200 would be cut
    // to 99.99.
    m_units->setRange(0.0001, 1e6);
    m_units->setDecimals(4);
    m_units->setValue(choices.unitsPerMm);
    m_units->setSuffix(QStringLiteral(" 도면 단위 / mm"));

    m_paper->addItem(QStringLiteral("자동"), QString());
    for (QPageSize::PageSizeId id : printPapers())
        m_paper->addItem(QPageSize::name(id), QPageSize::key(id));
    // findData gives -1 for a paper that is not listed, which max turns into 0, the automatic
    // entry.
    m_paper->setCurrentIndex(std::max(0, m_paper->findData(choices.paper)));
    m_orientation->addItems(
        {QStringLiteral("자동"), QStringLiteral("세로"), QStringLiteral("가로")});
    // The enum's value is used as the place in the list, here and back again in choices(), so the
    // entries must keep the enum's order.
    m_orientation->setCurrentIndex(static_cast<int>(choices.orientation));
    m_monochrome->setChecked(choices.monochrome);

    auto* areaRow = new QHBoxLayout;
    areaRow->addWidget(m_area, 1);
    areaRow->addWidget(m_pickWindow);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("인쇄할 영역"), areaRow);
    form->addRow(QStringLiteral("축척"), m_scale);
    form->addRow(QString(), m_units);
    form->addRow(QStringLiteral("용지"), m_paper);
    form->addRow(QStringLiteral("방향"), m_orientation);
    form->addRow(QString(), m_monochrome);
    form->addRow(QStringLiteral("쪽"), m_pageName);
    m_pageName->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("인쇄..."), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The code 2 differs from QDialog's Rejected (0) and Accepted (1), so whoever runs the dialog
    // can tell this ending apart.
    connect(m_pickWindow, &QPushButton::clicked, this, [this] { done(kPickWindow); });

    auto* side = new QVBoxLayout;
    side->addLayout(form);
    side->addStretch(1);
    side->addWidget(buttons);
    m_preview->setMinimumSize(preview ? QSize(560, 560) : QSize(320, 320));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_preview->setStyleSheet(QStringLiteral("background: #808080"));
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side);
    layout->addWidget(m_preview, 1);

    auto changed = [this] {
        const bool scaled = m_scale->currentIndex() == 1;
        m_units->setEnabled(scaled);
        updatePreview();
    };
    // Connected only after the controls have their first values, so filling them does not paint a
    // preview each time. That is why the units field is enabled or disabled by hand below and the
    // preview painted once at the end.
    connect(m_area, &QComboBox::currentIndexChanged, this, changed);
    connect(m_scale, &QComboBox::currentIndexChanged, this, changed);
    connect(m_units, &QDoubleSpinBox::valueChanged, this, changed);
    connect(m_paper, &QComboBox::currentIndexChanged, this, changed);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, changed);
    connect(m_monochrome, &QCheckBox::toggled, this, changed);
    m_units->setEnabled(!choices.fit);
    resize(preview ? QSize(980, 680) : QSize(760, 460));
    updatePreview();
}

// The rectangle is filled in only for the window and the view, and stays a default Box for the
// extents and layouts. The units value is passed on even when the scale is fitted.
PrintChoices PrintDialog::choices() const {
    PrintChoices c;
    c.area = static_cast<PrintChoices::Area>(m_area->currentData(kAreaRole).toInt());
    c.layout = m_area->currentData(kLayoutRole).toInt();
    c.window = c.area == PrintChoices::Area::Window ? m_window
               : c.area == PrintChoices::Area::View ? m_view
                                                    : Box();
    c.fit = m_scale->currentIndex() == 0;
    c.unitsPerMm = m_units->value();
    c.paper = m_paper->currentData().toString();
    c.orientation = static_cast<PrintChoices::Orientation>(m_orientation->currentIndex());
    c.monochrome = m_monochrome->isChecked();
    return c;
}

// Planned afresh on each call, so it follows the controls as they are now.
PrintPage PrintDialog::page() const {
    return planPrint(m_document, m_space, choices());
}

void PrintDialog::updatePreview() {
    const PrintPage p = page();
    const QSizeF mm = p.paper.paperMm;
    const double mmPerUnit = p.paper.mmPerUnit;
    const QString name = p.pageSize.name();
    // The plan holds millimetres per unit, the inverse of what scaleText takes: 0.02 becomes 50
    // and shows as "1:50". The scale is left out when the plan has none above zero.
    m_pageName->setText(QStringLiteral("%1 %2, %3 mm × %4 mm, %5")
                            .arg(name, p.orientation == QPageLayout::Landscape
                                           ? QStringLiteral("가로")
                                           : QStringLiteral("세로"))
                            .arg(mm.width(), 0, 'f', 0)
                            .arg(mm.height(), 0, 'f', 0)
                            .arg(mmPerUnit > 0 ? scaleText(1 / mmPerUnit) : QString()));
    // The page at the resolution that fits it into the preview, painted as it prints.
    const QSize room = m_preview->size() - QSize(16, 16);
    // With no usable page size or hardly any room, the label keeps its earlier picture, though the
    // page text above is already new. The negated test also catches sizes that are not numbers.
    if (!(mm.width() > 0 && mm.height() > 0) || room.width() < 10 || room.height() < 10)
        return;
    // The smaller of the two resolutions lets the whole page fit. A 210 × 297 mm page in 544 × 544
    // pixels allows about 65.8 dpi across and 46.5 down; 46.5 gives about 385 × 544 pixels.
    const double dpi =
        std::min(room.width() / (mm.width() / 25.4), room.height() / (mm.height() / 25.4));
    m_previewImage = PrintService::pageImage(m_document, p, dpi);
    // Four pixels larger each way than the page, for a shadow. The dark rectangle is drawn shifted
    // by 4 and the page over it at the corner, leaving a strip visible at the right and bottom.
    QPixmap shown(m_previewImage.size() + QSize(4, 4));
    shown.fill(Qt::transparent);
    QPainter painter(&shown);
    painter.fillRect(QRect(QPoint(4, 4), m_previewImage.size()), QColor(0, 0, 0, 90));
    painter.drawImage(0, 0, m_previewImage);
    painter.end();
    m_preview->setPixmap(shown);
}

// The resolution depends on the label's size, so the page is painted again rather than scaled.
void PrintDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    updatePreview();
}

}  // namespace cad
