#pragma once

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class QAction;
class QTimer;

namespace varnex {

// The drawing state of a speed button; also the order of the state images in
// a glyph strip.
enum TSpeedButtonState {
    bsUp = 0,
    bsDisabled = 1,
    bsDown = 2,
    bsExclusive = 3,
    bsInactive = 4,
};

// Where the drop-down menu opens: below the button or at its right.
enum TRxDropDownMenuPos { dmpBottom, dmpRight };

// Place of the glyph relative to the caption.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// Look of the frame (kept for completeness; the desktop style draws all three alike).
enum TButtonStyle { bsAutoDetect, bsWin31, bsNew };

// Program cursor numbers: a pointing hand and a dragging hand.
constexpr int crHand = 14000;
constexpr int crDragHand = 14001;
// Puts the two hand cursors into the screen cursor table.
void RegisterHandCursors();

// The state images of a button glyph. The source holds NumGlyphs cells side by
// side in the order up, disabled, down, exclusive, inactive; a state without a
// cell of its own is derived from the up image: disabled embossed, inactive
// greyed, the others equal to it. Pixels of the transparent colour become
// transparent. Images are built on first use and kept until the glyph or the
// colours change.
class TRxButtonGlyph {
public:
    const QImage& Glyph() const { return FGlyph; }
    // A strip whose width is a whole multiple of its height sets NumGlyphs to
    // width / height (1 when that exceeds 5). The transparent colour is the
    // bottom-left pixel's.
    void SetGlyph(const QImage& glyph);
    int NumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(int value);
    QRgb TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(QRgb value);

    bool Empty() const { return FGlyph.isNull(); }
    QSize ImageSize() const;
    // The image of a state; face, highlight and shadow are the button colours
    // the derived images use.
    const QImage& StateImage(TSpeedButtonState state, QColor face, QColor highlight, QColor shadow);

private:
    void Invalidate();
    QImage Cell(int index) const;

    QImage FGlyph;
    int FNumGlyphs = 1;
    QRgb FTransparentColor = qRgb(255, 0, 255);
    std::array<QImage, 5> FImages;
    std::array<bool, 5> FBuilt{};
    QRgb FFace = 0, FHighlight = 0, FShadow = 0;
};

// A flat-capable push button with a glyph and a caption, without focus. See
// the properties for its features: groups of exclusive buttons, auto-repeat
// while held, a drop-down menu opened on press, a greyed glyph while inactive.
class TRxSpeedButton : public QWidget {
    Q_OBJECT
public:
    explicit TRxSpeedButton(QWidget* parent = nullptr);
    ~TRxSpeedButton() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // Horizontal alignment of the caption: Qt::AlignLeft, AlignRight or AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    bool AllowTimer() const { return FAllowTimer; }
    void SetAllowTimer(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool Down() const { return FDown; }
    void SetDown(bool value);
    QMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(QMenu* menu);
    TRxDropDownMenuPos MenuPosition() const { return FMenuPosition; }
    void SetMenuPosition(TRxDropDownMenuPos value) { FMenuPosition = value; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool value);
    const QImage& Glyph() const { return FGlyph.Glyph(); }
    void SetGlyph(const QImage& value);
    bool GrayedInactive() const { return FGrayedInactive; }
    void SetGrayedInactive(bool value);
    int InitPause() const { return FInitPause; }
    void SetInitPause(int value) { FInitPause = value; }
    int RepeatInterval() const { return FRepeatInterval; }
    void SetRepeatInterval(int value) { FRepeatInterval = value; }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    bool MarkDropDown() const { return FMarkDropDown; }
    void SetMarkDropDown(bool value);
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    int NumGlyphs() const { return FGlyph.NumGlyphs(); }
    void SetNumGlyphs(int value);
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    TButtonStyle Style() const { return FStyle; }
    void SetStyle(TButtonStyle value) { FStyle = value; }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    // A linked action gives caption, enabled state, Down (with a group) and,
    // when the button has no glyph, its icon as the glyph.
    QAction* Action() const { return FAction; }
    void SetAction(QAction* action);

    TSpeedButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }

    // Fires the click (OnClick, else the action) and passes ModalResult to the dialog.
    virtual void Click();
    // A click as by the mouse: shows the pressed look for at least 20 ms, then clicks.
    void ButtonClick();

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    QSize sizeHint() const override { return {25, 25}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

    // Paints the face, frame and content into the rectangle (used by the combo edit's button too).
    virtual void PaintButton(QPainter& painter);

private:
    void Press();
    void DoDropDownMenu();
    void MenuClosed();
    void RepeatTimerExpired();
    void UpdateExclusive();
    void UpdateFromAction();
    void UpdateShortcut();

    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
    bool FAllowAllUp = false;
    bool FAllowTimer = false;
    int FGroupIndex = 0;
    bool FDown = false;
    QPointer<QMenu> FDropDownMenu;
    TRxDropDownMenuPos FMenuPosition = dmpBottom;
    bool FFlat = false;
    TRxButtonGlyph FGlyph;
    bool FGrayedInactive = true;
    int FInitPause = 500;
    int FRepeatInterval = 100;
    TButtonLayout FLayout = blGlyphTop;
    int FMargin = -1;
    bool FMarkDropDown = true;
    int FModalResult = 0;
    int FSpacing = 1;
    TButtonStyle FStyle = bsAutoDetect;
    bool FTransparent = false;
    bool FWordWrap = false;
    QPointer<QAction> FAction;
    bool FGlyphFromAction = false;

    TSpeedButtonState FState = bsUp;
    bool FDragging = false;
    bool FMouseInControl = false;
    bool FMenuDropping = false;
    bool FMenuDropped = false;
    QTimer* FRepeatTimer = nullptr; // child, created on first use
    int FShortcutId = 0;
};

// Where glyph and caption go inside a button's content area. Along the layout
// direction: with margin -1 the block of glyph, spacing and caption is
// centred; with margin and spacing both -1 the free room is split into three
// equal parts (before, between, after). Spacing counts only when there is both
// a glyph and a caption. Across the direction each is centred for itself. The
// caption is fitted to the width beside or below the glyph (word-wrapped, or
// shortened with "...").
struct TButtonLayoutResult {
    QRect GlyphRect;
    QRect TextRect;
    QString Text;      // the caption as shown
    int TextFlags = 0; // for QPainter::drawText
};
TButtonLayoutResult CalcButtonLayout(const QRect& area, QSize glyphSize, const QString& caption,
    const QFontMetrics& metrics, TButtonLayout layout, int margin, int spacing, bool wordWrap, Qt::Alignment alignment);

// Support routines of the button controls.

// Cell index (row-major) of a grid of columns x rows cells in the source
// (columns and rows at least 1, index at least 0). A source with transparency
// is drawn on silver; an opaque one is copied as it is.
QImage CopyBitmapCell(const QImage& source, int columns, int rows, int index);
// The embossed (disabled) look of an image: every pixel that is neither the
// transparent colour nor white drawn in the highlight colour offset by (1, 1)
// (when drawHighlight) and in the shadow colour in place, over the background
// colour (transparent when the background is invalid).
QImage MakeEmbossedImage(const QImage& source, QRgb transparentColor, QColor background, QColor highlight,
    QColor shadow, bool drawHighlight = true);
// The greyed (inactive) look: every pixel that is neither the transparent
// colour nor the face colour replaced by its grey value (77 R + 150 G + 29 B) / 256.
QImage MakeGrayedImage(const QImage& source, QRgb transparentColor, QRgb faceColor);
// The text shortened from its end, with "..." appended, until it fits the width.
QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int width);
// Whether one of this application's windows is the active window.
bool OwnsActiveWindow();

} // namespace varnex
