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
TUserFeedback::TQuestionHandler& QuestionHandler()
{
    static TUserFeedback::TQuestionHandler handler;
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

bool TUserFeedback::AskYesNo(const QString& text, const QString& caption)
{
    const QString title = caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
    if (QuestionHandler())
        return QuestionHandler()(text, title);
    return QMessageBox::question(QApplication::activeWindow(), title, text, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Yes) == QMessageBox::Yes;
}

void TUserFeedback::SetBeepHandler(TBeepHandler handler) { BeepHandler() = std::move(handler); }
void TUserFeedback::SetErrorHandler(TErrorHandler handler) { ErrorHandler() = std::move(handler); }
void TUserFeedback::SetQuestionHandler(TQuestionHandler handler) { QuestionHandler() = std::move(handler); }

} // namespace varnex
