#pragma once

#include "controls/speed_button.h"

#include <QFrame>
#include <QKeySequence>
#include <QLineEdit>
#include <functional>

namespace varnex {

class TCustomComboEdit;

// Which edges of popup and edit line up.
enum TPopupAlign { epaRight = 0, epaLeft = 1 };

// Where the embedded button's glyph comes from.
enum TGlyphKind { gkCustom, gkDefault, gkDropDown, gkEllipsis };

// The window a combo edit opens below itself. It is a popup window: the
// desktop places it next to the edit, it takes the keyboard while shown and
// passes every key on to its edit, and a mouse press outside it closes it
// without taking its value (on the edit's button: with its value).
class TPopupWindow : public QFrame {
    Q_OBJECT
public:
    explicit TPopupWindow(TCustomComboEdit* owner);

    TCustomComboEdit* Owner() const { return FOwner; }
    // The edit goes: the popup no longer reports to it.
    void DetachOwner()
    {
        FOwner = nullptr;
        OnCloseUp = nullptr;
    }
    // Fires the close-up handler (the edit closes the popup).
    virtual void CloseUp(bool accept);
    // The text of the popup's value; empty in the base.
    virtual QString GetPopupText() const { return {}; }

    std::function<void(bool accept)> OnCloseUp;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    TCustomComboEdit* FOwner;
    bool FPressedInside = false;
};

// The button at the right edge of a combo edit.
class TEditButton : public TRxSpeedButton {
    Q_OBJECT
public:
    explicit TEditButton(TCustomComboEdit* owner);
    void Click() override;
    // The next click (of the press that closed a popup) is not passed on.
    void SwallowNextClick() { FNoAction = true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void PaintButton(QPainter& painter) override;

private:
    TCustomComboEdit* FOwner;
    bool FNoAction = false;
};

// A single-line edit with a button at its right edge. The button (or ClickKey,
// Alt+Down by default) runs OnButtonClick and, when the edit has a popup,
// opens it below the edit (above when there is no room below); Enter closes
// the popup taking its value into the text, Escape closes it leaving the text.
// With DirectInput off the text changes only through the popup.
class TCustomComboEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCustomComboEdit(QWidget* parent = nullptr);
    ~TCustomComboEdit() override;

    QKeySequence ClickKey() const { return FClickKey; }
    void SetClickKey(const QKeySequence& value) { FClickKey = value; }
    bool DirectInput() const { return FDirectInput; }
    void SetDirectInput(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TPopupAlign PopupAlign() const { return FPopupAlign; }
    void SetPopupAlign(TPopupAlign value) { FPopupAlign = value; }
    Qt::Alignment Alignment() const { return FAlignment; }
    virtual void SetAlignment(Qt::Alignment value);
    TGlyphKind GlyphKind() const { return FGlyphKind; }
    void SetGlyphKind(TGlyphKind value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    QString ButtonHint() const;
    void SetButtonHint(const QString& value);
    // Assigning a glyph switches GlyphKind to gkCustom.
    QImage Glyph() const { return FGlyph; }
    void SetGlyph(const QImage& value);
    int NumGlyphs() const;
    void SetNumGlyphs(int value);

    TEditButton* Button() const { return FButton; }
    TPopupWindow* Popup() const { return FPopup; }
    bool PopupVisible() const { return FPopupVisible; }

    // Opens the popup next to the edit (nothing without a popup, while read-only
    // or when it is already shown).
    virtual void PopupDropDown(bool disableEdit);
    // Closes a shown popup; with accept its value becomes the text.
    void ClosePopup(bool accept);
    // What the button and ClickKey do.
    void EditButtonClick();
    // Keys the popup passes on while it is shown.
    void PopupKeyPress(QKeyEvent* event) { keyPressEvent(event); }

    // The popup's top-left corner: below the edit (above when it would leave
    // the screen at the bottom), right edges lined up for epaRight (left edges
    // when the left screen edge would be crossed), left edges for epaLeft (moved
    // left by the width difference when the right screen edge would be crossed),
    // finally kept within the screen's left and right edges.
    static QPoint PopupPosition(
        const QRect& editOnScreen, const QSize& popupSize, const QRect& screen, TPopupAlign align);

    std::function<void()> OnButtonClick;

protected:
    // The button glyph for gkDefault and its number of images; none in the base.
    virtual QImage GetDefaultBitmap(int& numGlyphs) const;
    virtual void ShowPopup(const QPoint& origin);
    virtual void HidePopup();
    virtual bool AcceptPopup(const QString& value);
    // Writes the value into the text, marks the edit modified and fires the change.
    virtual void AcceptValue(const QString& value);
    virtual void SetPopupValue(const QString& value);
    virtual QString GetPopupValue() const;
    // The popup's value changed while it is shown.
    virtual void PopupChange() {}
    virtual bool GetReadOnly() const { return FReadOnly; }

    // Installs the popup (a child of the edit; nullptr removes it).
    void SetPopup(TPopupWindow* popup);
    void UpdateButtonGlyph();
    void UpdateReadOnlyState();
    bool CanTakeFocus() const;

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateButtonGeometry();
    void HandleKey(QKeyEvent* event);

    TEditButton* FButton;
    TPopupWindow* FPopup = nullptr;
    bool FPopupVisible = false;
    bool FClosing = false;
    QKeySequence FClickKey{Qt::ALT | Qt::Key_Down};
    bool FDirectInput = true;
    bool FReadOnly = false;
    TPopupAlign FPopupAlign = epaRight;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    TGlyphKind FGlyphKind = gkCustom;
    int FButtonWidth = 20;
    QImage FGlyph;
    int FNumGlyphs = 1;
};

// The three-dot glyph of gkEllipsis for a button of the given width: three
// 2 x 2 black dots on white, width max(1, buttonWidth - 6), height 4.
QImage MakeEllipsisGlyph(int buttonWidth);
// The drop-down arrow glyph of gkDropDown (on magenta, its transparent colour).
QImage MakeDropDownGlyph(const QWidget* widget = nullptr);

} // namespace varnex
