#include "viewer/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

bool RunShowingErrors(QWidget* parent, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        QMessageBox::critical(parent, QCoreApplication::applicationName(),
                              QString::fromUtf8(error.what()));
    }
    return false;
}
