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

}  // namespace tokivu
