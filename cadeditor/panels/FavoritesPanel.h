#pragma once

#include <functional>

#include <QListWidget>

namespace cad {

// Commands kept at hand; a double click (or Enter) runs one.
class FavoritesPanel : public QListWidget {
    Q_OBJECT
public:
    explicit FavoritesPanel(std::function<void(const QString&)> run, QWidget* parent = nullptr);
    void addFavorite(const QString& label, const QString& command);

private:
    std::function<void(const QString&)> m_run;
};

}  // namespace cad
