#include "controls/grid_edit.h"

#include "controls/grid_view.h"

namespace varnex {

TCustomGridEdit::TCustomGridEdit(TCustomGridView* grid) : QLineEdit(grid->viewport()), FGrid(grid)
{
    setFrame(false);
    QWidget::hide();
}

TCustomGridEdit::~TCustomGridEdit() = default;

void TCustomGridEdit::SetEditStyle(TGridEditStyle value)
{
    if (FEditStyle == value)
        return;
    FEditStyle = value;
    update();
}

void TCustomGridEdit::SetText(const QString& value)
{
    if (text() != value)
        setText(value);
}

void TCustomGridEdit::UpdateBounds(bool /*showing*/)
{
    const TRect r = FGrid->GetEditRect(FGrid->EditCell());
    setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

void TCustomGridEdit::UpdateColors()
{
    TGridCanvas canvas;
    canvas.BrushColor = FGrid->Color();
    canvas.Font = FGrid->font();
    canvas.FontColor = FGrid->FontColor();
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ColorToQColor(canvas.BrushColor));
    pal.setColor(QPalette::Text, ColorToQColor(canvas.FontColor));
    setPalette(pal);
    setFont(canvas.Font);
}

void TCustomGridEdit::UpdateContents()
{
    const TGridCell cell = FGrid->EditCell();
    if (!FGrid->IsCellValid(cell))
        return;
    const TCustomGridColumn& column = FGrid->Columns()[cell.Col];
    setMaxLength(column.MaxLength() > 0 ? column.MaxLength() : 32767);
    setReadOnly(!FGrid->EditCanModify(cell));
    SetWordWrap(column.WordWrap());
    SetWantReturns(column.WantReturns());
    SetEditStyle(FGrid->GetEditStyle(cell));
    const TAlignment alignment = column.EditAlignment();
    setAlignment(alignment == taRightJustify ? Qt::AlignRight
                 : alignment == taCenter     ? Qt::AlignHCenter
                                             : Qt::AlignLeft);
    SetText(FGrid->GetEditText(cell));
    UpdateColors();
}

void TCustomGridEdit::UpdateStyle() {}

void TCustomGridEdit::Show()
{
    UpdateBounds(true);
    if (!isVisible())
        QWidget::show();
    if (FGrid->hasFocus() || FGrid->IsActiveControl())
        setFocus();
}

void TCustomGridEdit::Hide()
{
    if (!isVisible())
        return;
    const bool hadFocus = hasFocus();
    QWidget::hide();
    if (hadFocus)
        FGrid->setFocus();
}

} // namespace varnex
