/*
 * Implements a self-painted speed button and the image helpers it uses. TRxButtonGlyph cuts a
 * glyph strip into at most five state cells, derives the missing ones (embossed when disabled,
 * grey when inactive, otherwise the up cell) and caches each state until the glyph, its
 * transparent colour or the palette colours change. TRxSpeedButton keeps a visual FState apart
 * from its toggled FDown: press, move and release drive FState, and buttons with the same nonzero
 * group index under one parent behave as one exclusive group. It can also drop down a menu, repeat
 * clicks on a timer, follow a QAction and answer its caption's mnemonic. PaintButton places glyph
 * and caption with CalcButtonLayout.
 */
#include "controls/speed_button.h"

#include "platform/cursors.h"
#include "platform/user_feedback.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QThread>
#include <QTimer>
#include <qdrawutil.h>

#include <algorithm>

namespace varnex {

void RegisterHandCursors()
{
    TScreenCursors::Set(crHand, QCursor(Qt::PointingHandCursor));
    TScreenCursors::Set(crDragHand, QCursor(Qt::ClosedHandCursor));
}

// Without an active window the application is in the background; enterEvent then ignores the
// hover.
bool OwnsActiveWindow() { return QApplication::activeWindow() != nullptr; }

QString EllipsizeText(const QString& text, const QFontMetrics& metrics, int width)
{
    // Characters are chopped one at a time until text plus "..." fits; if nothing fits, "..."
    // alone is returned, even if it is wider than width.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    QString shortened = text;
    while (!shortened.isEmpty() && metrics.horizontalAdvance(shortened + dots) > width)
        shortened.chop(1);
    return shortened + dots;
}

QImage CopyBitmapCell(const QImage& source, int columns, int rows, int index)
{
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    index = std::max(index, 0);
    const int w = source.width() / columns;
    const int h = source.height() / rows;
    if (w <= 0 || h <= 0)
        return {};
    // Index runs row by row and wraps: in a 4 x 2 grid index 5 is column 1 row 1, and index 9 is
    // column 1 row 0.
    const QRect cell((index % columns) * w, (index / columns) % rows * h, w, h);
    // RGB32 has no alpha, so a source with alpha is drawn over light grey and its transparent
    // parts become that grey.
    if (!source.hasAlphaChannel())
        return source.copy(cell).convertToFormat(QImage::Format_RGB32);
    QImage result(w, h, QImage::Format_RGB32);
    result.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter p(&result);
    p.drawImage(QPoint(0, 0), source, cell);
    return result;
}

namespace {
// Alpha is masked off, so a key colour matches whatever its alpha byte holds.
bool SameRgb(QRgb a, QRgb b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }
bool IsTransparentPixel(QRgb pixel, QRgb transparentColor)
{
    return qAlpha(pixel) == 0 || SameRgb(pixel, transparentColor);
}
// Pixels of the transparent colour made transparent.
QImage Masked(const QImage& source, QRgb transparentColor)
{
    // Converted to ARGB32 so a 32-bit scanline can be read as QRgb values and alpha can be set to
    // zero.
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (IsTransparentPixel(line[x], transparentColor))
                line[x] = 0;
    }
    return image;
}
} // namespace

QImage MakeEmbossedImage(
    const QImage& source, QRgb transparentColor, QColor background, QColor highlight, QColor shadow, bool drawHighlight)
{
    const QImage src = source.convertToFormat(QImage::Format_ARGB32);
    QImage result(src.size(), QImage::Format_ARGB32);
    result.fill(background.isValid() ? background.rgba() : 0);
    // Only pixels that are neither transparent nor white belong to the shape; white parts of a
    // glyph vanish in the embossed image.
    auto inMask = [&](int x, int y) {
        const QRgb pixel = src.pixel(x, y);
        return !IsTransparentPixel(pixel, transparentColor) && !SameRgb(pixel, qRgb(255, 255, 255));
    };
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) {
            // A pixel outside the shape whose upper-left neighbour is inside gets the highlight,
            // giving the etched one-pixel offset; an invalid background leaves everything else
            // transparent.
            if (inMask(x, y))
                result.setPixel(x, y, shadow.rgba());
            else if (drawHighlight && x > 0 && y > 0 && inMask(x - 1, y - 1))
                result.setPixel(x, y, highlight.rgba());
        }
    return result;
}

QImage MakeGrayedImage(const QImage& source, QRgb transparentColor, QRgb faceColor)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Pixels matching the face colour are left unchanged, so areas painted in the button
            // colour stay as they are.
            if (IsTransparentPixel(p, transparentColor) || SameRgb(p, faceColor))
                continue;
            // The weights add up to 256, so grey stays within 0..255 and is roughly 0.30 red, 0.59
            // green and 0.11 blue.
            const int grey = (77 * qRed(p) + 150 * qGreen(p) + 29 * qBlue(p)) / 256;
            line[x] = qRgba(grey, grey, grey, qAlpha(p));
        }
    }
    return image;
}

// --- TRxButtonGlyph ------------------------------------------------------------------------

void TRxButtonGlyph::SetGlyph(const QImage& glyph)
{
    FGlyph = glyph;
    if (!glyph.isNull()) {
        // The bottom-left pixel becomes the transparent colour, read again for every new glyph.
        FTransparentColor = glyph.pixel(0, glyph.height() - 1);
        // A strip whose width is a whole multiple of its height holds width / height cells (64 x
        // 16 gives 4); more than five is taken as a single wide glyph, and other sizes keep the
        // previous count.
        if (glyph.height() > 0 && glyph.width() % glyph.height() == 0) {
            const int n = glyph.width() / glyph.height();
            FNumGlyphs = n > 5 ? 1 : n;
        }
    }
    Invalidate();
}

void TRxButtonGlyph::SetNumGlyphs(int value)
{
    value = std::clamp(value, 1, 5);
    if (value == FNumGlyphs)
        return;
    FNumGlyphs = value;
    Invalidate();
}

void TRxButtonGlyph::SetTransparentColor(QRgb value)
{
    if (value == FTransparentColor)
        return;
    FTransparentColor = value;
    Invalidate();
}

// Images are rebuilt lazily, state by state, in StateImage.
void TRxButtonGlyph::Invalidate() { FBuilt.fill(false); }

QSize TRxButtonGlyph::ImageSize() const
{
    return FGlyph.isNull() ? QSize() : QSize(FGlyph.width() / FNumGlyphs, FGlyph.height());
}

QImage TRxButtonGlyph::Cell(int index) const
{
    const QSize size = ImageSize();
    return FGlyph.copy(index * size.width(), 0, size.width(), size.height());
}

const QImage& TRxButtonGlyph::StateImage(TSpeedButtonState state, QColor face, QColor highlight, QColor shadow)
{
    // The disabled and inactive images are built from these colours, so any change drops every
    // cached state.
    if (face.rgb() != FFace || highlight.rgb() != FHighlight || shadow.rgb() != FShadow) {
        FFace = face.rgb();
        FHighlight = highlight.rgb();
        FShadow = shadow.rgb();
        Invalidate();
    }
    const int index = int(state);
    // An empty glyph is never built and returns the stored, null image.
    if (FBuilt[size_t(index)] || FGlyph.isNull())
        return FImages[size_t(index)];
    QImage image;
    // int(state) doubles as the cell index: a state with its own cell in the strip uses it, the
    // others are derived from cell 0.
    if (index < FNumGlyphs) {
        image = Masked(Cell(index), FTransparentColor);
    } else {
        const QImage up = Cell(0);
        switch (state) {
        case bsDisabled: image = MakeEmbossedImage(up, FTransparentColor, QColor(), highlight, shadow); break;
        // The grey image keeps transparent-colour pixels untouched, so masking afterwards still
        // clears them.
        case bsInactive: image = Masked(MakeGrayedImage(up, FTransparentColor, FFace), FTransparentColor); break;
        default: // down and exclusive without their own cells look as up
            image = Masked(up, FTransparentColor);
            break;
        }
    }
    FImages[size_t(index)] = image;
    FBuilt[size_t(index)] = true;
    return FImages[size_t(index)];
}

// --- TRxSpeedButton ------------------------------------------------------------------------

TRxSpeedButton::TRxSpeedButton(QWidget* parent) : QWidget(parent)
{
    resize(25, 25);
    setFocusPolicy(Qt::NoFocus);
    // Hover repaints are off; flat buttons repaint from enterEvent and leaveEvent instead.
    setAttribute(Qt::WA_Hover, false);
}

TRxSpeedButton::~TRxSpeedButton()
{
    if (FShortcutId != 0)
        releaseShortcut(FShortcutId);
}

void TRxSpeedButton::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    // A new caption may carry a different "&" mnemonic, so the shortcut is grabbed again.
    UpdateShortcut();
    update();
}

void TRxSpeedButton::UpdateShortcut()
{
    if (FShortcutId != 0)
        releaseShortcut(FShortcutId);
    FShortcutId = 0;
    // The mnemonic is the Alt combination for the "&" letter of the caption; an id of 0 means
    // nothing is grabbed, and event() matches Shortcut events by this id.
    const QKeySequence mnemonic = QKeySequence::mnemonic(FCaption);
    if (!mnemonic.isEmpty())
        FShortcutId = grabShortcut(mnemonic, Qt::WindowShortcut);
}

void TRxSpeedButton::SetAlignment(Qt::Alignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    update();
}

void TRxSpeedButton::SetAllowAllUp(bool value)
{
    if (value == FAllowAllUp)
        return;
    FAllowAllUp = value;
    UpdateExclusive();
}

void TRxSpeedButton::SetAllowTimer(bool value)
{
    if (value == FAllowTimer)
        return;
    FAllowTimer = value;
    if (!value && FRepeatTimer)
        FRepeatTimer->stop();
}

void TRxSpeedButton::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    UpdateExclusive();
}

void TRxSpeedButton::SetDown(bool value)
{
    // An ungrouped button never stays down; a down button comes up only when AllowAllUp allows it,
    // so a group keeps one button down.
    if (FGroupIndex == 0)
        value = false;
    if (value == FDown)
        return;
    if (FDown && !FAllowAllUp)
        return;
    FDown = value;
    FState = value ? bsExclusive : bsUp;
    update();
    if (value)
        UpdateExclusive();
}

void TRxSpeedButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !parentWidget())
        return;
    // Only direct children of the same parent form a group. Other down members are raised by
    // writing their fields directly, since SetDown would refuse them without AllowAllUp;
    // AllowAllUp is copied to the whole group, so setting it on one button sets it on all.
    const auto siblings = parentWidget()->findChildren<TRxSpeedButton*>(Qt::FindDirectChildrenOnly);
    for (TRxSpeedButton* other : siblings) {
        if (other == this || other->FGroupIndex != FGroupIndex)
            continue;
        if (FDown && other->FDown) {
            other->FDown = false;
            other->FState = bsUp;
            other->update();
        }
        other->FAllowAllUp = FAllowAllUp;
    }
}

void TRxSpeedButton::SetDropDownMenu(QMenu* menu)
{
    if (menu == FDropDownMenu)
        return;
    if (FDropDownMenu)
        disconnect(FDropDownMenu, nullptr, this, nullptr);
    FDropDownMenu = menu;
    // When the menu hides, MenuClosed clears FMenuDropping, which otherwise blocks every press.
    if (menu)
        connect(menu, &QMenu::aboutToHide, this, &TRxSpeedButton::MenuClosed);
    update();
}

void TRxSpeedButton::SetFlat(bool value)
{
    if (value == FFlat)
        return;
    FFlat = value;
    update();
}

void TRxSpeedButton::SetGlyph(const QImage& value)
{
    // An explicit glyph stops later action icons from replacing it.
    FGlyphFromAction = false;
    FGlyph.SetGlyph(value);
    update();
}

void TRxSpeedButton::SetGrayedInactive(bool value)
{
    if (value == FGrayedInactive)
        return;
    FGrayedInactive = value;
    update();
}

void TRxSpeedButton::SetLayout(TButtonLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    update();
}

void TRxSpeedButton::SetMargin(int value)
{
    // -1 asks CalcButtonLayout to compute the margin; values below that are ignored.
    if (value == FMargin || value < -1)
        return;
    FMargin = value;
    update();
}

void TRxSpeedButton::SetMarkDropDown(bool value)
{
    if (value == FMarkDropDown)
        return;
    FMarkDropDown = value;
    update();
}

void TRxSpeedButton::SetNumGlyphs(int value)
{
    FGlyph.SetNumGlyphs(value);
    update();
}

void TRxSpeedButton::SetSpacing(int value)
{
    if (value == FSpacing)
        return;
    FSpacing = value;
    update();
}

void TRxSpeedButton::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    update();
}

void TRxSpeedButton::SetWordWrap(bool value)
{
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    update();
}

void TRxSpeedButton::SetAction(QAction* action)
{
    if (action == FAction)
        return;
    if (FAction)
        disconnect(FAction, nullptr, this, nullptr);
    FAction = action;
    if (action) {
        connect(action, &QAction::changed, this, &TRxSpeedButton::UpdateFromAction);
        UpdateFromAction();
    }
}

void TRxSpeedButton::UpdateFromAction()
{
    if (!FAction)
        return;
    SetCaption(FAction->text());
    setEnabled(FAction->isEnabled());
    setToolTip(FAction->toolTip());
    if (FGroupIndex != 0 && FAction->isCheckable() && FAction->isChecked() != FDown) {
        // The action's state rules, whatever AllowAllUp says.
        FDown = FAction->isChecked();
        FState = FDown ? bsExclusive : bsUp;
        if (FDown)
            UpdateExclusive();
    }
    // The icon is taken only while the button has no glyph or its glyph came from the action, so
    // icon changes keep following the action.
    if ((FGlyph.Empty() || FGlyphFromAction) && !FAction->icon().isNull()) {
        // The icon drawn on magenta, which is the glyph's transparent colour.
        const QSize size = FAction->icon().actualSize(QSize(16, 16));
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(255, 0, 255));
        QPainter p(&image);
        FAction->icon().paint(&p, image.rect());
        p.end();
        FGlyph.SetGlyph(image);
        // SetGlyph took the bottom-left pixel as transparent colour; setting magenta afterwards
        // matters when the icon covers that corner.
        FGlyph.SetTransparentColor(qRgb(255, 0, 255));
        FGlyphFromAction = true;
    }
    update();
}

void TRxSpeedButton::Click()
{
    // OnClick takes precedence: the action is triggered only when no handler is set.
    if (OnClick)
        OnClick();
    else if (FAction)
        FAction->trigger();
    // A nonzero modal result ends the dialog the button sits in; in any other window it does
    // nothing.
    if (FModalResult != 0)
        if (auto* dialog = qobject_cast<QDialog*>(window()))
            dialog->done(FModalResult);
}

void TRxSpeedButton::ButtonClick()
{
    // Ignored while disabled or while the menu is open.
    if (!isEnabled() || FMenuDropping)
        return;
    if (!FDown) {
        FState = bsDown;
        // repaint() paints at once and the sleep keeps the pressed look visible before the toggle.
        repaint();
    }
    QThread::msleep(20);
    if (FGroupIndex != 0) {
        // Set before SetDown, so the state is right even when SetDown refuses to raise the button;
        // when SetDown does toggle, it sets the state itself.
        FState = FDown ? bsExclusive : bsUp;
        SetDown(!FDown);
    } else {
        FState = bsUp;
    }
    repaint();
    Click();
}

void TRxSpeedButton::Press()
{
    if (!FDown) {
        FState = bsDown;
        update();
    }
    // FDragging lets mouseMoveEvent and mouseReleaseEvent act on this press; FMenuDropped is
    // cleared so only this press's menu suppresses the click.
    FDragging = true;
    FMenuDropped = false;
    if (FDropDownMenu)
        DoDropDownMenu();
    if (FAllowTimer) {
        if (!FRepeatTimer) {
            FRepeatTimer = new QTimer(this);
            connect(FRepeatTimer, &QTimer::timeout, this, &TRxSpeedButton::RepeatTimerExpired);
        }
        // The first shot waits FInitPause; RepeatTimerExpired then switches the interval to
        // FRepeatInterval.
        FRepeatTimer->start(FInitPause);
    }
}

void TRxSpeedButton::DoDropDownMenu()
{
    QMenu* menu = FDropDownMenu;
    FMenuDropping = true;
    FMenuDropped = true;
    FDragging = false; // the menu takes the mouse
    // The menu opens below the button's bottom-left corner or beside its top-right corner, mapped
    // to screen coordinates.
    const QPoint at = FMenuPosition == dmpBottom ? QPoint(0, height()) : QPoint(width(), 0);
    menu->popup(mapToGlobal(at));
}

void TRxSpeedButton::MenuClosed()
{
    FMenuDropping = false;
    // The pressed look set by Press ends here, since the release went to the menu.
    FState = FDown ? bsExclusive : bsUp;
    if (FRepeatTimer)
        FRepeatTimer->stop();
    update();
}

void TRxSpeedButton::RepeatTimerExpired()
{
    FRepeatTimer->setInterval(FRepeatInterval);
    // Repeats fire only while the button still looks pressed, which mouseMoveEvent ends when the
    // pointer leaves.
    if (FState == bsDown && FDragging)
        RunGuarded([this] { Click(); });
}

void TRxSpeedButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled() || FMenuDropping)
        return;
    Press();
}

void TRxSpeedButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // OnDblClick runs only for a button that is down; the double click then counts as one more
    // press.
    if (FDown && OnDblClick)
        RunGuarded([this] { OnDblClick(); });
    mousePressEvent(event);
}

void TRxSpeedButton::mouseMoveEvent(QMouseEvent* event)
{
    if (!FDragging)
        return;
    const bool inside = rect().contains(event->position().toPoint());
    // A down button stays exclusive wherever the pointer is; an up button shows pressed only while
    // the pointer is inside.
    const TSpeedButtonState state = inside ? (FDown ? bsExclusive : bsDown) : (FDown ? bsExclusive : bsUp);
    if (state != FState) {
        FState = state;
        update();
    }
}

void TRxSpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The timer stops on every left release, even when no drag is running.
    if (FRepeatTimer)
        FRepeatTimer->stop();
    if (!FDragging)
        return;
    FDragging = false;
    const bool inside = rect().contains(event->position().toPoint());
    // An ungrouped button just springs back; a grouped one toggles only when released inside, and
    // if SetDown refuses, the state is taken from the unchanged FDown.
    if (FGroupIndex == 0) {
        FState = bsUp;
    } else if (inside) {
        SetDown(!FDown);
        FState = FDown ? bsExclusive : bsUp;
    } else {
        FState = FDown ? bsExclusive : bsUp;
    }
    update();
    // No click when the press opened the menu.
    if (inside && !FMenuDropped)
        RunGuarded([this] { Click(); });
}

void TRxSpeedButton::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Hover counts only once, only while enabled and only when the application has the active
    // window.
    if (FMouseInControl || !isEnabled() || !OwnsActiveWindow())
        return;
    FMouseInControl = true;
    if (FFlat)
        update();
    if (OnMouseEnter)
        RunGuarded([this] { OnMouseEnter(); });
}

void TRxSpeedButton::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!FMouseInControl)
        return;
    FMouseInControl = false;
    if (FFlat)
        update();
    if (OnMouseLeave)
        RunGuarded([this] { OnMouseLeave(); });
}

void TRxSpeedButton::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled button drops any drag and repeat, and sends OnMouseLeave now because the
        // hover is considered ended.
        if (!isEnabled()) {
            FState = bsDisabled;
            FDragging = false;
            if (FRepeatTimer)
                FRepeatTimer->stop();
            if (FMouseInControl) {
                FMouseInControl = false;
                if (OnMouseLeave)
                    RunGuarded([this] { OnMouseLeave(); });
            }
        } else if (FState == bsDisabled) {
            // Re-enabled, it returns to exclusive or up, never to a stale pressed look.
            FState = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
        }
        update();
    }
}

bool TRxSpeedButton::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* shortcut = static_cast<QShortcutEvent*>(event);
        // Its own mnemonic is consumed even when disabled or hidden; it then just does not click.
        if (shortcut->shortcutId() == FShortcutId) {
            if (isEnabled() && isVisible())
                RunGuarded([this] { Click(); });
            return true;
        }
    }
    return QWidget::event(event);
}

void TRxSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintButton(painter);
}

TButtonLayoutResult CalcButtonLayout(const QRect& area, QSize glyphSize, const QString& caption, const QFontMetrics& fm,
    TButtonLayout layout, int margin, int spacing, bool wordWrap, Qt::Alignment alignment)
{
    TButtonLayoutResult result;
    const bool hasGlyph = !glyphSize.isEmpty();
    if (!hasGlyph)
        glyphSize = QSize(0, 0);
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
    const bool hasText = !caption.isEmpty();
    // Spacing only separates glyph from caption, so with one of them missing it is 0, which also
    // turns off automatic spacing.
    if (!hasText || !hasGlyph)
        spacing = 0;

    // The caption, fitted to the width left beside or below the glyph.
    int textRoom = area.width() - (horizontal && hasGlyph ? glyphSize.width() + std::max(spacing, 0) : 0);
    textRoom = std::max(textRoom, 0);
    result.TextFlags = Qt::TextShowMnemonic | int(alignment & Qt::AlignHorizontal_Mask);
    QSize textSize(0, 0);
    if (hasText) {
        if (wordWrap) {
            result.TextFlags |= Qt::TextWordWrap;
            result.Text = caption;
            // A 10000-pixel-high box lets boundingRect give the full wrapped height for the
            // available width.
            textSize = fm.boundingRect(QRect(0, 0, textRoom, 10000), result.TextFlags, caption).size();
            textSize.setWidth(std::min(textSize.width(), textRoom));
        } else {
            result.Text = EllipsizeText(caption, fm, textRoom);
            textSize = QSize(std::min(fm.horizontalAdvance(result.Text), textRoom), fm.height());
        }
    }

    // Along the layout direction: margin, glyph, spacing, caption.
    const int along = horizontal ? area.width() : area.height();
    const int glyphAlong = horizontal ? glyphSize.width() : glyphSize.height();
    const int textAlong = horizontal ? textSize.width() : textSize.height();
    // Automatic values, along the layout direction: with both at -1, the free space is split in
    // three (100 px, glyph 16, text 44 gives margin and spacing 13); with only margin at -1, the
    // block is centred (glyph 16, spacing 4, text 40 gives (100 - 60 + 1) / 2 = 20).
    if (margin == -1) {
        if (spacing == -1) {
            margin = (along - (glyphAlong + textAlong)) / 3;
            spacing = margin;
        } else {
            margin = (along - (glyphAlong + spacing + textAlong) + 1) / 2;
        }
    } else if (spacing == -1) {
        // With only spacing at -1, the caption sits halfway between the glyph and the far edge.
        spacing = (along - (margin + glyphAlong) - textAlong) / 2;
    }
    // Across it each is centred for itself.
    QPoint glyphPos;
    QPoint textPos;
    if (horizontal) {
        glyphPos.setY((area.height() - glyphSize.height() + 1) / 2);
        textPos.setY((area.height() - textSize.height() + 1) / 2);
    } else {
        glyphPos.setX((area.width() - glyphSize.width() + 1) / 2);
        textPos.setX((area.width() - textSize.width() + 1) / 2);
    }
    switch (layout) {
    case blGlyphLeft:
        glyphPos.setX(margin);
        textPos.setX(glyphPos.x() + glyphSize.width() + spacing);
        break;
    case blGlyphRight:
        // Glyph-right and glyph-bottom measure the margin from the far edge and put the caption
        // before the glyph.
        glyphPos.setX(area.width() - margin - glyphSize.width());
        textPos.setX(glyphPos.x() - spacing - textSize.width());
        break;
    case blGlyphTop:
        glyphPos.setY(margin);
        textPos.setY(glyphPos.y() + glyphSize.height() + spacing);
        break;
    case blGlyphBottom:
        glyphPos.setY(area.height() - margin - glyphSize.height());
        textPos.setY(glyphPos.y() - spacing - textSize.height());
        break;
    }
    // Positions were computed inside area and are shifted to its top-left corner.
    result.GlyphRect = QRect(glyphPos + area.topLeft(), glyphSize);
    result.TextRect = QRect(textPos + area.topLeft(), textSize);
    return result;
}

void TRxSpeedButton::PaintButton(QPainter& p)
{
    const QPalette& pal = palette();
    QRect r = rect();
    // A disabled widget always paints disabled; an enabled one with a leftover disabled state
    // paints as exclusive or up.
    TSpeedButtonState state = isEnabled() ? FState : bsDisabled;
    if (isEnabled() && state == bsDisabled)
        state = FDown && FGroupIndex != 0 ? bsExclusive : bsUp;
    // A flat button without the pointer over it counts as inactive.
    const bool inactive = FFlat && !FMouseInControl;

    if (!FTransparent)
        p.fillRect(r, pal.color(QPalette::Button));
    const bool sunken = state == bsDown || state == bsExclusive;
    // Such a flat, inactive button draws no frame unless it is down in its group.
    if (!(FFlat && inactive && state != bsExclusive)) {
        if (FFlat)
            qDrawShadePanel(&p, r, pal, sunken, 1);
        else
            qDrawWinButton(&p, r, pal, sunken);
    }
    r.adjust(2, 2, -2, -2);
    // A down grouped button gets a dithered light face, except when transparent or when flat with
    // the pointer over it.
    if (state == bsExclusive && !FTransparent && (!FFlat || inactive))
        p.fillRect(r, QBrush(pal.color(QPalette::Light), Qt::Dense4Pattern));
    // Sunken contents move one pixel right and down, as on a pressed button.
    if (sunken)
        r.translate(1, 1);

    // The glyph of the state.
    TSpeedButtonState imageState = state;
    // Only flat buttons can be inactive, so grey glyphs appear only on flat buttons without the
    // pointer, and never in place of the disabled image.
    if (inactive && FGrayedInactive && state != bsDisabled)
        imageState = bsInactive;
    const QImage* glyph = nullptr;
    if (!FGlyph.Empty())
        glyph = &FGlyph.StateImage(
            imageState, pal.color(QPalette::Button), pal.color(QPalette::Light), pal.color(QPalette::Dark));
    const QSize glyphSize = glyph ? glyph->size() : QSize(0, 0);

    const bool mark = FMarkDropDown && FDropDownMenu;
    QRect area = r;
    // Nine pixels at the right are kept for the drop-down mark.
    if (mark)
        area.setRight(area.right() - 9);

    const TButtonLayoutResult layout = CalcButtonLayout(
        area, glyphSize, FCaption, QFontMetrics(font()), FLayout, FMargin, FSpacing, FWordWrap, FAlignment);
    const bool hasText = !layout.Text.isEmpty();
    const QPoint glyphPos = layout.GlyphRect.topLeft();
    const int textFlags = layout.TextFlags;
    const QString& text = layout.Text;
    if (glyph)
        p.drawImage(glyphPos, *glyph);
    if (hasText) {
        const QRect& textRect = layout.TextRect;
        p.setFont(font());
        // Disabled text is drawn twice, light one pixel down-right and then dark, which gives it
        // an etched look.
        if (state == bsDisabled) {
            p.setPen(pal.color(QPalette::Light));
            p.drawText(textRect.translated(1, 1), textFlags, text);
            p.setPen(pal.color(QPalette::Dark));
        } else {
            p.setPen(pal.color(QPalette::ButtonText));
        }
        p.drawText(textRect, textFlags, text);
    }
    if (mark) {
        // A downward triangle of rows 7, 5, 3 and 1 pixels wide.
        const int x0 = area.right() + 2;
        // The triangle's four rows are centred vertically in the contents rectangle, within the
        // reserved strip.
        const int y0 = r.top() + (r.height() - 4) / 2;
        p.setPen(state == bsDisabled ? pal.color(QPalette::Dark) : pal.color(QPalette::ButtonText));
        for (int row = 0; row < 4; ++row)
            p.drawLine(x0 + row, y0 + row, x0 + 6 - row, y0 + row);
    }
}

} // namespace varnex
