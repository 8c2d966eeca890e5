#include "cadeditor/panels/FavoritesPanel.h"

namespace cad {

FavoritesPanel::FavoritesPanel(std::function<void(const QString&)> run, QWidget* parent)
    : QListWidget(parent), m_run(std::move(run)) {
    addFavorite(QStringLiteral("전체 보기"), QStringLiteral("ZoomExtents"));
    addFavorite(QStringLiteral("확대"), QStringLiteral("ZoomIn"));
    addFavorite(QStringLiteral("축소"), QStringLiteral("ZoomOut"));
    addFavorite(QStringLiteral("전체 선택"), QStringLiteral("Selectall"));
    addFavorite(QStringLiteral("인쇄 미리보기"), QStringLiteral("PrintPreview"));
    addFavorite(QStringLiteral("배경 바꾸기"), QStringLiteral("Blackbackground"));
    connect(this, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { m_run(item->data(Qt::UserRole).toString()); });
}

void FavoritesPanel::addFavorite(const QString& label, const QString& command) {
    auto* item = new QListWidgetItem(label, this);
    item->setData(Qt::UserRole, command);
    item->setToolTip(command);
}

}  // namespace cad
