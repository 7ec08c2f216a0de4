/*
 * Dialog editors for three property kinds: the element's list of labels, a string list and a
 * picture. RegisterPropertyForms binds each kind to a form that runs modally on the active window
 * and reports whether OK was pressed. Each form keeps its edits local (label rows, the text
 * editor, a cloned graphic) and writes to the property only in accept. The write runs inside one
 * history step of the owning element, through InOneStep. TfmLabels builds one row per visible
 * property of the owning element and matches each row to an existing linked label. Its Apply then
 * creates, restyles or frees labels to match the rows.
 */
#include "app/forms/property_forms.h"

#include "app/common/dialog_buttons.h"
#include "app/common/dialogs.h"
#include "app/common/shell_dialogs.h"
#include "controls/grid_view.h"
#include "platform/qt_canvas.h"
#include "platform/exceptions.h"
#include "platform/graphic.h"
#include "platform/picture_stream.h"
#include "platform/string_list.h"
#include "platform/user_feedback.h"
#include "scheme/prop_dictionary.h"
#include "scheme/vx_control_base.h"
#include "scheme/vx_linked.h"
#include "scheme/vx_prop.h"
#include "scheme/vx_units.h"
#include "vector/custom_prop.h"
#include "vector/flex_control.h"
#include "vector/flex_history.h"
#include "vector/graphic_props.h"
#include "vector/value_props.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace varnex {

namespace {

// The element a property belongs to (the owner of its property list).
TFlexControl* OwnerControl(TCustomProp& prop)
{
    TPropList* list = prop.Owner();
    // The result is null when the property has no list or the list's owner is not an element.
    return list ? dynamic_cast<TFlexControl*>(list->Owner()) : nullptr;
}

// One step of the element's history around work (none when the document
// records nothing); the step ends also when work throws.
template <class F>
void InOneStep(TFlexControl* control, F&& work)
{
    TFlexPanelHistory* history = control && control->Owner() ? control->Owner()->History() : nullptr;
    const THistoryActionClass group = ActionClassOf<TPanelPropsHistoryGroup>();
    // EndPanelGroup is paired only with a BeginPanelGroup that returned a group. Without a
    // history, or when no group was begun, the work runs with no step around it.
    const bool opened = history && history->BeginPanelGroup(group) != nullptr;
    const auto end = qScopeGuard([&] {
        if (opened)
            history->EndPanelGroup(group);
    });
    work();
}

const QString LabelsCaption = QStringLiteral("Метки");
const QString AssemblyCaption = QStringLiteral("Сборка");

// Vertical distance between labels made in one pass, beyond the font's size.
constexpr int32_t LabelStackGap = 9000;
constexpr TColor LabelNewColor = 0xFF0000; // blue

} // namespace

// ---------------------------------------------------------------------------
// TfmLabels

TfmLabels::TfmLabels(TListLabelsProp& prop, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfmLabels"));
    // FElement may be null. The dialog then has no rows and no point choice, and Apply does
    // nothing.
    FElement = OwnerControl(prop);
    resize(680, 420);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    cboPoint = new QComboBox(this);
    cboPoint->setObjectName(QStringLiteral("cboPoint"));
    top->addWidget(cboPoint);
    top->addStretch();
    layout->addLayout(top);

    FGrid = new TGridView(this);
    FGrid->setObjectName(QStringLiteral("grdLabels"));
    layout->addWidget(FGrid, 1);
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    lblDescription->setMinimumHeight(lblDescription->fontMetrics().height() * 2);
    layout->addWidget(lblDescription);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The rows: the visible properties but the labels' and the assembly's
    // own, in the dictionary's order.
    TStringList ordered;
    if (FElement) {
        TPropList& props = FElement->Props();
        for (int i = 0; i < props.Count(); ++i) {
            TCustomProp* p = props.GetProp(i);
            const QString name = props.GetPropName(i);
            // Hidden properties are skipped, and so are the labels and assembly properties
            // themselves, since labels cannot be attached to them.
            if (!p->HasStyle(psVisible) || name == LabelsCaption || name == AssemblyCaption)
                continue;
            // The translated name is the sort key, and the property pointer rides along as the
            // line's object for the rows built below.
            ordered.AddObject(TranslatePropName(name), p);
        }
        SortPropsByOrder(ordered);
    }
    std::vector<TFlexControl*> labels;
    if (FElement)
        GetLinkedLabels(FElement, labels);
    int point = -1;
    for (int i = 0; i < ordered.Count(); ++i) {
        TRow row;
        row.Prop = static_cast<TCustomProp*>(ordered.Objects(i));
        // The first label linked to this property is taken; any further label for the same
        // property is not touched by the dialog.
        for (TFlexControl* c : labels)
            if (auto* label = dynamic_cast<TVxLabelText*>(c); label && label->LinkedProp() == row.Prop) {
                row.Label = label;
                break;
            }
        if (TVxLabelText* label = row.Label) {
            row.Shown = true;
            row.Vertical = label->GetAngle() != 0;
            // The access flag is the inverse of the label's fixed-offset flag; Apply passes it
            // back to ApplyLabelStyle or CreateLabelText.
            row.Access = !label->OffsetFixedProp->GetValue();
            row.Caption = label->ShowNameProp->GetValue();
            row.Units = label->ShowUnitProp->GetValue();
            row.Font.Name = label->FontProp->FontName();
            row.Font.Size = label->FontProp->Size();
            row.Font.Style = label->FontProp->FontStyle();
            // The point is read from the first row that already has a label.
            if (point < 0)
                point = label->NumPointProp->GetValue();
        }
        FRows.push_back(row);
    }

    // A line's labels stand at one of its points.
    const bool connector = dynamic_cast<TVxConnectorBase*>(FElement) != nullptr;
    cboPoint->setVisible(connector);
    if (connector) {
        const int count = FElement->GetPointCount();
        for (int i = 1; i <= count; ++i)
            cboPoint->addItem(QString::number(i));
        // The stored point is a zero-based index into the combo. A value out of range falls back
        // to the first point, or to no selection when the line has no points. For example, a
        // stored 5 on a three-point line selects item "1".
        cboPoint->setCurrentIndex(point >= 0 && point < count ? point : (count > 0 ? 0 : -1));
        connect(cboPoint, &QComboBox::activated, this, [this] { MarkModified(); });
    }

    QString caption = QStringLiteral("Метки   [");
    if (FElement)
        caption += GetControlClassCaption(FElement->ControlClass()) + QStringLiteral("]    ") + FElement->GetName();
    else
        caption += QStringLiteral("]    ");
    setWindowTitle(caption);

    // Both arrays are indexed by the col* constants, so their order must match those constants.
    const char* const titles[colCount] = {"№", "X", "Свойство", "Вертик.", "Доступ", "Подпись", "Ед.изм.", "Шрифт"};
    const int widths[colCount] = {30, 26, 150, 68, 68, 72, 68, 140};
    for (int c = 0; c < colCount; ++c) {
        TCustomGridColumn& column = FGrid->Columns().Add();
        column.SetCaption(QString::fromUtf8(titles[c]));
        column.SetWidth(widths[c]);
        const bool check = c == colShown || c == colVertical || c == colAccess || c == colName || c == colUnits;
        if (check) {
            column.SetCheckKind(gcCheckBox);
            column.SetAlignment(taCenter);
        }
        // Only the font column is editable, and it gets an ellipsis button; OnEditCanModify below
        // then blocks typing into it.
        column.SetReadOnly(c != colFont);
        if (c == colFont)
            column.SetEditStyle(geEllipsis);
    }
    // The header's sections take the captions (they follow the columns' widths by themselves).
    for (int c = 0; c < colCount; ++c)
        if (TGridHeaderSection* section = FGrid->Header().FindSection(c))
            section->SetCaption(QString::fromUtf8(titles[c]));
    FGrid->SetCheckBoxes(true);
    FGrid->SetRowSelect(true);
    FGrid->SetAllowEdit(true);
    FGrid->Rows().SetCount(RowCount());
    FGrid->OnGetCellText = [this](TCustomGridView*, TGridCell cell, QString& value) {
        value = CellText(cell.Row, cell.Col);
    };
    // The in-place editor shows the same text as the cell.
    FGrid->OnGetEditText = FGrid->OnGetCellText;
    FGrid->OnGetCheckAlignment = [](TCustomGridView*, TGridCell, TAlignment& alignment) { alignment = taCenter; };
    FGrid->OnGetCheckState = [this](TCustomGridView*, TGridCell cell, TCheckBoxState& state) {
        if (cell.Row < 0 || cell.Row >= RowCount())
            return;
        const TRow& r = Row(cell.Row);
        bool on = false;
        switch (cell.Col) {
        case colShown: on = r.Shown; break;
        case colVertical: on = r.Vertical; break;
        case colAccess: on = r.Access; break;
        case colName: on = r.Caption; break;
        case colUnits: on = r.Units; break;
        default: break;
        }
        state = on ? cbChecked : cbUnchecked;
    };
    FGrid->OnCheckClick = [this](TCustomGridView*, TGridCell cell) {
        RunGuarded([&] { CheckClick(cell.Row, cell.Col); });
    };
    FGrid->OnEditButtonPress = [this](TCustomGridView*, TGridCell cell) { RunGuarded([&] { EditRowFont(cell.Row); }); };
    // The font text is changed through its dialog only.
    FGrid->OnEditCanModify = [](TCustomGridView*, TGridCell, bool& canModify) { canModify = false; };
    FGrid->OnChange = [this](TCustomGridView*, TGridCell cell, bool) { SetCurrentRow(cell.Row); };
    FGrid->viewport()->installEventFilter(this);
    // OK stays disabled until MarkModified records a change.
    btnOK->setEnabled(false);
    // Focusing the first row also fills the description label.
    if (RowCount() > 0)
        SetCurrentRow(0);
}

TfmLabels::~TfmLabels() = default;

QString TfmLabels::CellText(int row, int col) const
{
    if (row < 0 || row >= RowCount())
        return {};
    const TRow& r = Row(row);
    switch (col) {
    case colNumber: return QString::number(row + 1);
    case colCaption: return TranslatePropName(r.Prop->Name());
    // Sizes are kept in thousandths of a point. Integer division drops the fraction, so a size of
    // 10500 shows as "10".
    case colFont: return r.Font.Name + QStringLiteral("    ") + QString::number(r.Font.Size / 1000);
    default: return {};
    }
}

void TfmLabels::CheckClick(int row, int col)
{
    if (row < 0 || row >= RowCount())
        return;
    TRow& r = FRows[static_cast<size_t>(row)];
    bool* flag = nullptr;
    switch (col) {
    case colShown:
        // Toggling the shown column always sets access, whichever way Shown goes.
        r.Shown = !r.Shown;
        r.Access = true;
        break;
    case colVertical: flag = &r.Vertical; break;
    case colAccess: flag = &r.Access; break;
    case colName: flag = &r.Caption; break;
    case colUnits: flag = &r.Units; break;
    default: return;
    }
    if (flag) {
        *flag = !*flag;
        // Switching any other flag on also switches Shown on; switching a flag off leaves Shown as
        // it is.
        if (*flag)
            r.Shown = true;
    }
    MarkModified();
    // The check states are read from FRows on paint, so repainting the viewport is enough to show
    // the change.
    FGrid->viewport()->update();
}

void TfmLabels::SetRowFont(int row, const TVxLabelFont& font)
{
    if (row < 0 || row >= RowCount())
        return;
    FRows[static_cast<size_t>(row)].Font = font;
    MarkModified();
    FGrid->viewport()->update();
}

void TfmLabels::EditRowFont(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    const TVxLabelFont& font = Row(row).Font;
    QFont initial(font.Name);
    // Thousandths become points here, and the size is converted back after the dialog. For
    // example, 10500 opens as 10.5 pt, and 10.5 pt returns as lround(10500.0) = 10500.
    initial.setPointSizeF(font.Size / 1000.0);
    initial.setBold((font.Style & fsBold) != 0);
    initial.setItalic((font.Style & fsItalic) != 0);
    initial.setUnderline((font.Style & fsUnderline) != 0);
    initial.setStrikeOut((font.Style & fsStrikeOut) != 0);
    const std::optional<QFont> chosen = Dialogs().GetFont(this, initial);
    // A cancelled font dialog leaves the row and the modified flag untouched.
    if (!chosen)
        return;
    TVxLabelFont changed = font;
    changed.Name = chosen->family();
    changed.Size = static_cast<int32_t>(std::lround(chosen->pointSizeF() * 1000));
    changed.Style = TFontStyles((chosen->bold() ? fsBold : 0) | (chosen->italic() ? fsItalic : 0) |
                                (chosen->underline() ? fsUnderline : 0) | (chosen->strikeOut() ? fsStrikeOut : 0));
    SetRowFont(row, changed);
}

void TfmLabels::SetCurrentRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    if (FGrid->CellFocused().Row != row)
        FGrid->SetCellFocused(GridCell(FGrid->CellFocused().Col < 0 ? colCaption : FGrid->CellFocused().Col, row));
    lblDescription->setText(PropDescription(Row(row).Prop->Name()));
}

bool TfmLabels::eventFilter(QObject* watched, QEvent* event)
{
    // A double-click on the font column opens the font dialog, and returning true consumes the
    // event. Every other event goes on to the grid.
    if (watched == FGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        const TGridCell cell = FGrid->GetCellAt(p.x(), p.y());
        if (cell.Col == colFont) {
            RunGuarded([&] { EditRowFont(cell.Row); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfmLabels::MarkModified()
{
    FModified = true;
    // OK stays disabled when there are no rows, since accept would do nothing.
    btnOK->setEnabled(RowCount() > 0);
}

void TfmLabels::Apply()
{
    if (!FElement)
        return;
    const bool connector = dynamic_cast<TVxConnectorBase*>(FElement) != nullptr;
    // The combo index is passed as the zero-based point, and std::max turns "no selection" into
    // point 0. Non-line elements get -1.
    const int32_t point = connector ? std::max(cboPoint->currentIndex(), 0) : -1;
    InOneStep(FElement, [&] {
        // dy stacks the labels created in this pass. Each new label moves the next one down by its
        // font size plus LabelStackGap. For example, two new labels of size 10000 are placed at dy
        // 0 and dy 19000.
        int32_t dy = 0;
        for (TRow& r : FRows) {
            // Shown with a label restyles it, shown without one creates it, and hidden with one
            // frees it. A hidden row without a label needs nothing.
            if (r.Shown && r.Label) {
                ApplyLabelStyle(r.Label, point, r.Access, &r.Font, r.Units, r.Caption, r.Vertical);
            } else if (r.Shown) {
                TVxLabelText* label = CreateLabelText(
                    FElement, r.Prop, 30000, &r.Font, r.Units, r.Caption, r.Vertical, r.Access, point, dy);
                // When creation yields no label, the row keeps no label and dy does not advance.
                if (label) {
                    label->FontProp->SetColor(LabelNewColor);
                    r.Label = label;
                    dy += r.Font.Size + LabelStackGap;
                }
            } else if (r.Label) {
                TVxLabelText* label = r.Label;
                // The row's pointer is cleared before Free, so the row never refers to a freed
                // label.
                r.Label = nullptr;
                label->Free();
            }
        }
    });
}

void TfmLabels::accept()
{
    // With nothing changed, or no rows, OK leaves the dialog open.
    if (!FModified || RowCount() == 0)
        return;
    bool done = false;
    // QDialog::accept runs only when Apply returned without throwing, so a failed apply keeps the
    // dialog and its rows.
    RunGuarded([&] {
        Apply();
        done = true;
    });
    if (done)
        QDialog::accept();
}

// ---------------------------------------------------------------------------
// TStrListPropForm

TStrListPropForm::TStrListPropForm(TStrListProp& prop, QWidget* parent) : QDialog(parent), FProp(prop)
{
    setObjectName(QStringLiteral("TStrListPropForm"));
    setWindowTitle(QStringLiteral("Текст"));
    resize(420, 300);
    auto* layout = new QVBoxLayout(this);
    mmText = new QPlainTextEdit(this);
    mmText->setObjectName(QStringLiteral("mmText"));
    // The list's lines become the editor's lines; accept hands the whole edited text back through
    // SetText.
    mmText->setPlainText(prop.Lines().join(QLatin1Char('\n')));
    layout->addWidget(mmText, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void TStrListPropForm::accept()
{
    bool done = false;
    RunGuarded([&] {
        TFlexControl* owner = OwnerControl(FProp);
        const QString text = mmText->toPlainText();
        // The text is stored as one history step of the owning element, when there is one.
        InOneStep(owner, [&] { FProp.SetText(text); });
        done = true;
    });
    if (done)
        QDialog::accept();
}

// ---------------------------------------------------------------------------
// TPicturePropForm

namespace {

// The preview box: the form's copy drawn by the preview rule.
class TPicturePreview : public QWidget {
public:
    explicit TPicturePreview(TPicturePropForm* form) : QWidget(form), FForm(form)
    {
        setMinimumSize(240, 180);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The whole preview is rebuilt on each paint from the form's current copy, so load and
        // clear only need update().
        painter.drawImage(0, 0, FForm->PreviewImage());
    }

private:
    TPicturePropForm* FForm;
};

} // namespace

TPicturePropForm::TPicturePropForm(TPictureProp& prop, QWidget* parent) : QDialog(parent), FProp(prop)
{
    setObjectName(QStringLiteral("TPicturePropForm"));
    setWindowTitle(QStringLiteral("Рисунок"));
    // The form edits a clone, so the property is untouched until OK. An empty graphic is treated
    // the same as none.
    if (const TGraphic* graphic = prop.Graphic(); graphic && !graphic->Empty())
        FPicture = graphic->Clone();
    auto* layout = new QHBoxLayout(this);
    imgPreview = new TPicturePreview(this);
    imgPreview->setObjectName(QStringLiteral("imgPreview"));
    layout->addWidget(imgPreview, 1);
    auto* side = new QVBoxLayout;
    auto* load = new QPushButton(QStringLiteral("Загрузить ..."), this);
    auto* save = new QPushButton(QStringLiteral("Сохранить ..."), this);
    auto* clear = new QPushButton(QStringLiteral("Очистить"), this);
    QPushButton *ok, *cancel;
    MakeOkCancel(this, ok, cancel);
    for (QPushButton* b : {load, save, clear})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(ok);
    side->addWidget(cancel);
    layout->addLayout(side);
    connect(load, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            const QString name = Dialogs().GetOpenFileName(this, PictureFilter, DialogFolder(TFileKind::Pictures));
            RememberDialogFolder(TFileKind::Pictures, name);
            if (!name.isEmpty())
                LoadPicture(name);
        });
    });
    connect(save, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Saving does nothing while there is no picture.
            if (!FPicture)
                return;
            const QString name = Dialogs().GetSaveFileName(this, PictureFilter, DialogFolder(TFileKind::Pictures));
            RememberDialogFolder(TFileKind::Pictures, name);
            if (!name.isEmpty())
                SavePicture(name);
        });
    });
    connect(clear, &QPushButton::clicked, this, [this] { ClearPicture(); });
    resize(480, 300);
}

TPicturePropForm::~TPicturePropForm() = default;

bool TPicturePropForm::LoadPicture(const QString& fileName)
{
    // When LoadPictureFile throws, the assignment does not happen and the previous picture stays.
    FPicture = LoadPictureFile(fileName);
    imgPreview->update();
    return true;
}

bool TPicturePropForm::SavePicture(const QString& fileName)
{
    if (!FPicture)
        return false;
    FPicture->SaveToFile(fileName);
    return true;
}

void TPicturePropForm::ClearPicture()
{
    FPicture.reset();
    imgPreview->update();
}

QRect TPicturePropForm::PreviewRect(const QSize& box, const QSize& picture, bool bitmap)
{
    // An empty picture or box gives an empty rectangle, and PreviewImage then draws nothing.
    if (picture.isEmpty() || box.isEmpty())
        return {};
    QSize size = picture;
    if (!bitmap || picture.width() > box.width() || picture.height() > box.height()) {
        // The scale fits the picture into the box and is capped at 1, so a picture is never
        // enlarged. The result is centred. For example, 480×180 in a 240×180 box gives scale
        // min(0.5, 1.0, 1.0) = 0.5, which yields 240×90 at (0, 45).
        const double scale =
            std::min({double(box.width()) / picture.width(), double(box.height()) / picture.height(), 1.0});
        size = QSize(static_cast<int>(std::lround(picture.width() * scale)),
            static_cast<int>(std::lround(picture.height() * scale)));
    }
    return QRect(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size);
}

QImage TPicturePropForm::PreviewImage() const
{
    QImage image(imgPreview->size(), QImage::Format_ARGB32_Premultiplied);
    // The background is filled with the widget's window colour first, so an empty picture shows as
    // a plain box.
    image.fill(imgPreview->palette().color(QPalette::Window));
    if (!FPicture || FPicture->Empty())
        return image;
    const bool bitmap = qstrcmp(FPicture->ClassName(), "TBitmap") == 0;
    const QRect at = PreviewRect(image.size(), QSize(FPicture->Width(), FPicture->Height()), bitmap);
    if (at.isEmpty())
        return image;
    {
        // The canvas lives in its own scope, so it is destroyed before the image is returned.
        TQtCanvas canvas(&image);
        // TRect takes right and bottom edges, so they are derived from the width and height.
        FPicture->Draw(canvas, TRect(at.left(), at.top(), at.left() + at.width(), at.top() + at.height()));
    }
    return image;
}

void TPicturePropForm::accept()
{
    bool done = false;
    RunGuarded([&] {
        // After Clear, FPicture is null and null is what gets passed to SetGraphic.
        InOneStep(OwnerControl(FProp), [&] { FProp.SetGraphic(FPicture.get()); });
        done = true;
    });
    if (done)
        QDialog::accept();
}

// ---------------------------------------------------------------------------

QString PictureClassByExtension(const QString& fileName)
{
    // The suffix is lowered, so "PIC.JPG" maps like "pic.jpg". A missing or unlisted suffix yields
    // an empty class name.
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("bmp"))
        return QStringLiteral("TBitmap");
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg"))
        return QStringLiteral("TJPEGImage");
    if (ext == QLatin1String("ico"))
        return QStringLiteral("TIcon");
    if (ext == QLatin1String("emf") || ext == QLatin1String("wmf"))
        return QStringLiteral("TMetafile");
    return {};
}

std::unique_ptr<TGraphic> LoadPictureFile(const QString& fileName)
{
    const QString cls = PictureClassByExtension(fileName);
    // Both an unknown suffix and a class name that CreateGraphic does not return a graphic for end
    // in the same read error.
    std::unique_ptr<TGraphic> graphic = cls.isEmpty() ? nullptr : CreateGraphic(cls);
    if (!graphic)
        throw EReadError(QStringLiteral("Неизвестный формат рисунка: %1").arg(QFileInfo(fileName).fileName()));
    graphic->LoadFromFile(fileName);
    return graphic;
}

// The filter lists the same extensions that PictureClassByExtension maps.
const QString PictureFilter = QStringLiteral("*.bmp *.jpg *.jpeg *.ico *.emf *.wmf");

void RegisterPropertyForms()
{
    // Each kind of property opens its form on the active window; the editor returns true only when
    // the form ends with OK.
    RegisterPropEditForm(TListLabelsProp::StaticClass(), [](TCustomProp& prop) {
        TfmLabels form(static_cast<TListLabelsProp&>(prop), QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    });
    RegisterPropEditForm(TStrListProp::StaticClass(), [](TCustomProp& prop) {
        TStrListPropForm form(static_cast<TStrListProp&>(prop), QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    });
    RegisterPropEditForm(TPictureProp::StaticClass(), [](TCustomProp& prop) {
        TPicturePropForm form(static_cast<TPictureProp&>(prop), QApplication::activeWindow());
        return form.exec() == QDialog::Accepted;
    });
}

} // namespace varnex
