#include "viewer/ErrorBox.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <exception>

bool RunShowingErrors(QWidget* parent, const std::function<void()>& handler) {
    return RunShowingErrors(parent, handler, {});
}

bool RunShowingErrors(QWidget* parent, const std::function<void()>& handler,
                      const std::function<void()>& beforeBox) {
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        if (beforeBox)
            beforeBox();
        QMessageBox::critical(parent, QCoreApplication::applicationName(),
                              QString::fromUtf8(error.what()));
    }
    return false;
}
