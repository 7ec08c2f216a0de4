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
TUserFeedback::TMessageHandler& MessageHandler()
{
    static TUserFeedback::TMessageHandler handler;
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

void TUserFeedback::ShowError(const QString& message) { ShowError(TUserMessage{message, QString()}); }

void TUserFeedback::ShowError(const TUserMessage& message)
{
    if (MessageHandler()) {
        MessageHandler()(message);
        return;
    }
    if (ErrorHandler()) {
        ErrorHandler()(message.Text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message.Text, QMessageBox::Ok,
                    QApplication::activeWindow());
    if (!message.Details.isEmpty())
        box.setDetailedText(message.Details);
    box.exec();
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
void TUserFeedback::SetMessageHandler(TMessageHandler handler) { MessageHandler() = std::move(handler); }

} // namespace varnex
