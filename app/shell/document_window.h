#pragma once

// A document window: one scheme panel filling it, the document's path, and
// the question before a modified document closes.

#include <QString>
#include <QWidget>
#include <memory>

namespace varnex {

class TFlexPanel;
class TFlexPanelView;
class TfmMain20091225;

class TfmChild : public QWidget {
    Q_OBJECT

public:
    explicit TfmChild(TfmMain20091225* mainWindow, QWidget* parent = nullptr);
    ~TfmChild() override;

    TFlexPanel* Panel() const { return FPanel.get(); }
    TFlexPanelView* Canvas() const { return FCanvas; }
    // The document's full path; empty for a new document.
    const QString& FileName() const { return FFileName; }
    // Takes the path and shows its file name as the caption.
    void SetFileName(const QString& path);
    // The close question was answered and the window closes.
    bool Answered() const { return FAnswered; }
    bool IsClosing() const { return FClosing; }
    // The window closes without the question about a modified document (its
    // edits were kept elsewhere): a close that cannot wait for an answer.
    void AnswerCloseQuestion() { FAnswered = true; }
    // The file the document came from held what the load passed over or put
    // right (a save over that file loses it): a save over it asks first.
    bool PartlyRead = false;
    // The print scale of the document (per cent), kept between print runs.
    int PrintScale = 100;
    // The main window goes first: the window reports to it no more.
    void DetachMain() { FMain = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the window may close now (asks about a modified document).
    bool CanClose();
    void KeyDown(QKeyEvent* event, bool& handled);
    void KeyUp(QKeyEvent* event);
    TfmMain20091225* FMain;
    std::unique_ptr<TFlexPanel> FPanel;
    TFlexPanelView* FCanvas = nullptr;
    QString FFileName;
    bool FAnswered = false;
    bool FClosing = false;
};

} // namespace varnex
