#pragma once

// Helpers of the control tests: a pinned look, and recorders of the beeps and
// error messages the controls give.
#include "platform/user_feedback.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QStringList>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace varnex::test {

// Fusion with its own palette and one font, so that pictures repeat on every machine.
inline void PinLook()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    QApplication::setFont(font);
}

// Counts beeps and records error messages while it lives.
struct FeedbackRecorder {
    FeedbackRecorder()
    {
        TUserFeedback::SetBeepHandler([this] { ++Beeps; });
        TUserFeedback::SetErrorHandler([this](const QString& message) { Errors << message; });
    }
    ~FeedbackRecorder()
    {
        TUserFeedback::SetBeepHandler({});
        TUserFeedback::SetErrorHandler({});
    }
    FeedbackRecorder(const FeedbackRecorder&) = delete;
    FeedbackRecorder& operator=(const FeedbackRecorder&) = delete;
    int Beeps = 0;
    QStringList Errors;
};

// Where pictures for a person to look at go: the build tree's test output folder.
inline QString ScreenshotPath(const QString& name)
{
    QDir dir(QStringLiteral(VARNEX_TEST_OUTPUT));
    dir.mkpath(QStringLiteral("."));
    return dir.filePath(name + QStringLiteral(".png"));
}

// Makes the widget's window the active one (what hover and focus need).
inline void Activate(QWidget& widget)
{
    QWidget* window = widget.window();
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
}

} // namespace varnex::test
