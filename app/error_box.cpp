#include "app/error_box.h"

#include <QMessageBox>

namespace tokivu {

namespace {
ErrorReporter& Reporter() {
    static ErrorReporter reporter;
    return reporter;
}
}  // namespace

void SetErrorReporter(ErrorReporter reporter) { Reporter() = std::move(reporter); }

void ReportError(const std::string& message) {
    if (Reporter()) {
        Reporter()(message);
        return;
    }
    QMessageBox::critical(nullptr, QString::fromLatin1(ApplicationTitle), QString::fromStdString(message),
                          QMessageBox::Ok);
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
    box->show();
}

}  // namespace tokivu
