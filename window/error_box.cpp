#include "window/error_box.h"

#include "core/application_id.h"

#include <QApplication>
#include <QMessageBox>

namespace tokivu {

namespace {
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}

// The clock's window while it is on screen; none once it is hidden at the end.
QWidget* ShownWindow() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && !qobject_cast<QMessageBox*>(window)) return window;
    return nullptr;
}
}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportError(const std::string& message) {
    if (Reporter()) {
        Reporter()(message);
        return;
    }
    // Over the clock, which stays above other windows: kept above too and
    // placed on its window, inside the screen.
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                    QString::fromStdString(message), QMessageBox::Ok, ShownWindow());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

void ShowErrorOver(QWidget& window, const std::string& message) {
    if (Reporter()) {
        Reporter()(message);
        return;
    }
    // A child of the window: it goes when the window goes, and does not keep
    // the program running once the clock has closed.
    auto* box = new QMessageBox(QMessageBox::Critical, QString::fromLatin1(ApplicationTitle),
                                QString::fromStdString(message), QMessageBox::Ok, &window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setWindowModality(Qt::NonModal);
    // Above the clock, which stays above other windows, whatever the window manager does with a child.
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->show();
}

}  // namespace tokivu
