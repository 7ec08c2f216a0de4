/*
 * Dialog that adds or changes one row of the reference table shown by a TfmBaseItem browser. The
 * constructor takes the captions, the TYPE1 length limit and, when changing, the current key and
 * type from the browser's open query. BuildLines then makes one editor for each other field that
 * has a dictionary property. Each edit re-runs CanAccept to enable OK. accept calls Save, which
 * validates the input and runs a parameterised INSERT or UPDATE, and it closes the dialog only
 * when that succeeds.
 */
#include "app/dbforms/base_item_edit_form.h"

#include "app/dbforms/base_item_form.h"
#include "app/common/dialog_buttons.h"
#include "controls/num_edit.h"
#include "database/fb_query.h"
#include "platform/user_feedback.h"
#include "platform/user_messages.h"
#include "scheme/prop_dictionary.h"
#include "scheme/reference_data.h"
#include "scheme/vx_prop.h"
#include "vector/custom_prop.h"
#include "vector/value_props.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace varnex {

namespace {

bool IsField(const QString& name, const char* field)
{
    return name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0;
}

QLineEdit* ReadOnlyText(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

} // namespace

TfmBaseItemEdit::TfmBaseItemEdit(TfmBaseItem& browser, TEditMode mode, QWidget* parent)
    : QDialog(parent), FBrowser(browser), FMode(mode)
{
    setWindowTitle(mode == emAdd ? QStringLiteral("Добавить новый тип") : QStringLiteral("Изменить тип"));
    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout();
    FtxtGroup = ReadOnlyText(this);
    FtxtClass = ReadOnlyText(this);
    FtxtType = new QLineEdit(this);
    head->addWidget(new QLabel(QStringLiteral("Группа"), this), 0, 0);
    head->addWidget(FtxtGroup, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("Элемент"), this), 1, 0);
    head->addWidget(FtxtClass, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("Тип"), this), 2, 0);
    head->addWidget(FtxtType, 2, 1);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);

    auto* box = new QGroupBox(this);
    FLinesBox = box;
    layout->addWidget(box, 1);

    // (OK calls this dialog's accept, which stores the record first.)
    layout->addLayout(OkCancelHelpRow(this, FbtnOK, FbtnCancel, FbtnHelp));

    const TBaseItemSubject& subject = FBrowser.Subject();
    FtxtGroup->setText(subject.GroupCaption);
    FtxtClass->setText(subject.ClassCaption);
    // A TYPE1 field size of 0 turns off the type length check in Save.
    TFbQuery* query = FBrowser.Query();
    if (query && query->Active()) {
        if (const TField* type = query->FindField(QStringLiteral("TYPE1")))
            FTypeMaxLength = type->Size();
        if (mode == emChange && !query->IsEmpty()) {
            // The key is captured when the dialog opens, so the UPDATE targets that row even if
            // the browser's cursor moves meanwhile.
            FChangeKey = FBrowser.CurrentKey();
            if (const TField* type = query->FindField(QStringLiteral("TYPE1")))
                FtxtType->setText(type->AsString().trimmed());
        }
    }
    BuildLines();
    connect(FtxtType, &QLineEdit::textChanged, this, &TfmBaseItemEdit::UpdateOkButton);
    // Called after BuildLines so the first OK state reflects both the filled editors and the type
    // text.
    UpdateOkButton();
    FtxtType->setFocus();
}

TfmBaseItemEdit::~TfmBaseItemEdit() = default;

void TfmBaseItemEdit::BuildLines()
{
    TFbQuery* query = FBrowser.Query();
    const TBaseItemSubject& subject = FBrowser.Subject();
    // Without an open query or a property list, no lines are built and the dialog edits only the
    // type.
    if (!query || !query->Active() || !subject.Props)
        return;
    const bool fill = FMode == emChange && !query->IsEmpty();
    auto* grid = new QGridLayout(FLinesBox);
    int row = 0;
    for (int i = 0; i < query->FieldCount(); ++i) {
        const TField* field = query->Fields(i);
        const QString& name = field->FieldName();
        // KEY1, CLASS1 and TYPE1 get no editor because Save writes them itself.
        if (IsField(name, "KEY1") || IsField(name, "CLASS1") || IsField(name, "TYPE1"))
            continue;
        // Fields without a dictionary caption, or whose caption has no property in the subject,
        // get no editor and are left out of the INSERT or UPDATE.
        const QString caption = PropCaptionByField(name.toUpper());
        if (caption.isEmpty())
            continue;
        TCustomProp* prop = subject.Props->GetPropByName(caption);
        if (!prop)
            continue;
        TEditorLine line;
        line.Field = name;
        line.Caption = caption;
        if (prop->InheritsFrom(TDoubleProp::StaticClass())) {
            auto* edit = new TRxCalcEdit(FLinesBox);
            edit->SetButtonWidth(0); // typed only, no calculator
            edit->SetDecimalPlaces(10);
            edit->SetDisplayFormat(QStringLiteral("0.##########"));
            edit->SetZeroEmpty(false);
            connect(edit, &QLineEdit::textChanged, this, &TfmBaseItemEdit::UpdateOkButton);
            line.Kind = ekCalc;
            line.Editor = edit;
        } else if (prop->InheritsFrom(TIntProp::StaticClass())) {
            auto* edit = new QSpinBox(FLinesBox);
            edit->setRange(INT_MIN, INT_MAX);
            connect(edit, &QSpinBox::valueChanged, this, &TfmBaseItemEdit::UpdateOkButton);
            line.Kind = ekSpin;
            line.Editor = edit;
        } else if (prop->InheritsFrom(TEnumProp::StaticClass())) {
            auto* edit = new QComboBox(FLinesBox);
            edit->addItems(static_cast<TEnumProp*>(prop)->Items());
            // Index -1 means nothing is chosen. CanAccept then keeps OK disabled until the user
            // picks an item.
            edit->setCurrentIndex(-1);
            connect(edit, &QComboBox::currentIndexChanged, this, &TfmBaseItemEdit::UpdateOkButton);
            line.Kind = ekList;
            line.Editor = edit;
        } else {
            auto* edit = new QLineEdit(FLinesBox);
            connect(edit, &QLineEdit::textChanged, this, &TfmBaseItemEdit::UpdateOkButton);
            line.Kind = ekText;
            line.Editor = edit;
        }
        // Only string fields get a length limit; other lines keep MaxLength at 0, which Save
        // treats as unchecked.
        if (field->DataType() == ftString || field->DataType() == ftWideString)
            line.MaxLength = field->Size();
        line.CaptionLabel = new QLabel(caption, FLinesBox);
        line.Editor->setMinimumWidth(120);
        auto* editorBox = new QHBoxLayout();
        editorBox->setSpacing(8);
        editorBox->addWidget(line.Editor, 1);
        const QString unit = PropUnitText(caption).trimmed();
        if (!unit.isEmpty()) {
            line.UnitLabel = new QLabel(unit, FLinesBox);
            line.UnitLabel->setMinimumWidth(40);
            editorBox->addWidget(line.UnitLabel);
        } else {
            // 48 equals the unit label's 40-pixel minimum plus the 8-pixel spacing, so editors in
            // rows without a unit line up with those that have one.
            editorBox->addSpacing(48);
        }
        line.DescriptionLabel = new QLabel(PropDescription(caption), FLinesBox);
        grid->addWidget(line.CaptionLabel, row, 0);
        grid->addLayout(editorBox, row, 1);
        grid->addWidget(line.DescriptionLabel, row, 2);
        ++row;
        // The value is set before the line is copied into FLines. The copy shares the same widget
        // pointers, so this is enough.
        if (fill)
            SetEditorValue(line, field->Value());
        FLines.push_back(line);
    }
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row, 1);
}

// Case-insensitive lookup. The returned pointer points into FLines and is valid only while FLines
// is not changed.
const TfmBaseItemEdit::TEditorLine* TfmBaseItemEdit::LineOf(const QString& field) const
{
    for (const TEditorLine& line : FLines)
        if (line.Field.compare(field, Qt::CaseInsensitive) == 0)
            return &line;
    return nullptr;
}

QVariant TfmBaseItemEdit::EditorValue(const TEditorLine& line) const
{
    switch (line.Kind) {
    case ekCalc: return static_cast<TRxCalcEdit*>(line.Editor)->Value();
    case ekSpin: return static_cast<QSpinBox*>(line.Editor)->value();
    case ekList: return static_cast<QComboBox*>(line.Editor)->currentText().trimmed();
    case ekText: return static_cast<QLineEdit*>(line.Editor)->text().trimmed();
    }
    return {};
}

void TfmBaseItemEdit::SetEditorValue(const TEditorLine& line, const QVariant& value)
{
    // A null database value shows as 0 in the numeric editors and as empty text in the text
    // editor.
    const bool isNull = !value.isValid() || value.isNull();
    switch (line.Kind) {
    case ekCalc: static_cast<TRxCalcEdit*>(line.Editor)->SetValue(isNull ? 0.0 : value.toDouble()); break;
    case ekSpin: {
        // Rounded to a whole number and clamped to the int range: 2.6 gives 3, and 1e12 gives
        // INT_MAX.
        const double v = isNull ? 0.0 : value.toDouble();
        static_cast<QSpinBox*>(line.Editor)
            ->setValue(static_cast<int>(std::clamp(std::nearbyint(v), double(INT_MIN), double(INT_MAX))));
        break;
    }
    case ekList: {
        auto* list = static_cast<QComboBox*>(line.Editor);
        // A value that is not among the items gives index -1, which leaves nothing chosen and OK
        // disabled.
        list->setCurrentIndex(list->findText(value.toString().trimmed(), Qt::MatchExactly));
        break;
    }
    case ekText: static_cast<QLineEdit*>(line.Editor)->setText(value.toString().trimmed()); break;
    }
}

bool TfmBaseItemEdit::CanAccept() const
{
    if (FtxtType->text().trimmed().isEmpty())
        return false;
    // Numeric editors always hold a value, so only text and list lines must be non-empty.
    for (const TEditorLine& line : FLines)
        if ((line.Kind == ekText || line.Kind == ekList) && EditorValue(line).toString().isEmpty())
            return false;
    return true;
}

void TfmBaseItemEdit::UpdateOkButton() { FbtnOK->setEnabled(CanAccept()); }

bool TfmBaseItemEdit::Save()
{
    // Checked again here so nothing is written with an empty type or an empty required line.
    if (!CanAccept())
        return false;
    try {
        TfmDB* db = FBrowser.Db();
        const QString table = FBrowser.TableName();
        if (!db || !db->Connected())
            throw EDatabaseError(QStringLiteral("База данных не подключена"));
        // The table name and field names are spliced into the SQL text, so each must pass
        // IsIdentifier. Values are always passed as parameters.
        if (!TFbDatabase::IsIdentifier(table))
            throw EDatabaseError(QStringLiteral("Неизвестная таблица справочника \"%1\"").arg(table));
        const QString type = FtxtType->text().trimmed();
        if (FTypeMaxLength > 0 && type.size() > FTypeMaxLength)
            throw EDatabaseError(QStringLiteral("Тип длиннее %1 символов: сократите его").arg(FTypeMaxLength));
        QStringList fields;
        QVariantList values;
        for (const TEditorLine& line : FLines) {
            if (!TFbDatabase::IsIdentifier(line.Field))
                throw EDatabaseError(QStringLiteral("Недопустимое имя поля \"%1\"").arg(line.Field));
            const QVariant value = EditorValue(line);
            if (line.MaxLength > 0 && value.typeId() == QMetaType::QString && value.toString().size() > line.MaxLength)
                throw EDatabaseError(QStringLiteral("Значение «%1» длиннее %2 символов: сократите его")
                                         .arg(line.Caption)
                                         .arg(line.MaxLength));
            fields << line.Field;
            values << value;
        }
        if (FMode == emAdd) {
            // The generator name is derived from the table name: table PIPES uses GEN_PIPES_ID.
            // The key must be positive and fit in an int because it is stored as one.
            const int64_t key = db->Database().GenId(QStringLiteral("GEN_") + table + QStringLiteral("_ID"));
            if (key <= 0 || key > INT_MAX)
                throw EDatabaseError(
                    QStringLiteral("Генератор таблицы %1 дал недопустимый ключ %2").arg(table).arg(key));
            QStringList names{QStringLiteral("KEY1"), QStringLiteral("CLASS1"), QStringLiteral("TYPE1")};
            names << fields;
            QStringList marks;
            // One "?" for each column: the three fixed columns plus the editor fields, in the same
            // order as params below.
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            QVariantList params{static_cast<int>(key), FBrowser.Subject().ClassCaption, type};
            params << values;
            db->Database().ExecWrite(
                QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                params);
            FKey = static_cast<int>(key);
        } else {
            // Change mode with no current row at open returns false without a message, and the
            // dialog stays open.
            if (FChangeKey < 0)
                return false;
            QStringList sets{QStringLiteral("TYPE1 = ?")};
            for (const QString& f : fields)
                sets << f + QStringLiteral(" = ?");
            QVariantList params{type};
            // FChangeKey goes last to match the WHERE KEY1 = ? placeholder.
            params << values << FChangeKey;
            const int rows = db->Database().ExecWrite(
                QStringLiteral("UPDATE %1 SET %2 WHERE KEY1 = ?").arg(table, sets.join(QStringLiteral(", "))), params);
            // Zero updated rows means the row no longer exists, and that is reported as an error.
            if (rows == 0)
                throw EDatabaseError(QStringLiteral("Тип удалён из справочника, пока его изменяли"));
            FKey = FChangeKey;
        }
    } catch (const Exception& e) {
        // FKey is reset so a failed save leaves no key from an earlier save. The message names the
        // database when one is attached.
        FKey = 0;
        TfmDB* db = FBrowser.Db();
        ShowUserMessage(DatabaseErrorMessage(db ? db->Database().DatabaseName() : QString(), e.Message()));
        return false;
    }
    return true;
}

void TfmBaseItemEdit::accept()
{
    // On failure the dialog stays open with the user's input intact.
    if (Save())
        QDialog::accept();
}

} // namespace varnex
