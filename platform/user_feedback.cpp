#include "platform/user_feedback.h"

#include <QApplication>
#include <QMessageBox>

namespace varnex {

namespace {
TUserFeedback::TBeepHandler& BeepHandler()
{
    static TUserFeedback::TBeepHandler handler;
    return handler;
}
TUserFeedback::TErrorHandler& ErrorHandler()
{
    static TUserFeedback::TErrorHandler handler;
    return handler;
}
} // namespace

void TUserFeedback::Beep()
{
    if (BeepHandler())
        BeepHandler()();
    else
        QApplication::beep();
}

void TUserFeedback::ShowError(const QString& message)
{
    if (ErrorHandler()) {
        ErrorHandler()(message);
        return;
    }
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(), message);
}

void TUserFeedback::SetBeepHandler(TBeepHandler handler) { BeepHandler() = std::move(handler); }
void TUserFeedback::SetErrorHandler(TErrorHandler handler) { ErrorHandler() = std::move(handler); }

} // namespace varnex
