#pragma once

// The reference database browser: the edit form of an element's "Тип"
// property. It lists the catalogue rows of the element's class in the
// family's reference table, copies the chosen row into the element (one undo
// step), makes a row the class's default, and adds, changes and deletes rows
// through the item editor (TfmBaseItemEdit).
//
// Every value reaches the database as a bound parameter; only identifiers are
// put into SQL text: the table name, checked against the known reference
// tables, and field names, checked against the query's own fields.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace varnex {

class TCustomProp;
class TDataSource;
class TDBGridView;
class TFbQuery;
class TfmDB;
class TPropList;

// What the forms need of the object whose type they edit.
struct TBaseItemSubject {
    TPropList* Props = nullptr; // the object's properties: the type property's owner list
    QString TableName;          // the family's reference table
    QString ClassCaption;       // the class caption: CLASS1 of the class's rows
    QString GroupCaption;       // the palette group caption
    QString Name;               // the object's name
};

// Tells whether a type property belongs to an element or a line, and fills
// in what the forms need of it; false for anything else.
using TBaseItemSubjectFinder = std::function<bool(TCustomProp& TypeProp, TBaseItemSubject& Subject)>;

// Registers the browser as the edit form of the type property. The finder
// names the element of a type property (the element classes provide it);
// without one the form finds nothing and does nothing.
void RegisterBaseItemForms(TBaseItemSubjectFinder finder);
// Registers the browser for the type properties of the scheme's elements and
// lines (ElementBaseItemSubject); called at start-up.
void RegisterBaseItemForms();

// The finder of the scheme's elements and lines: the table, captions and name
// of the element or line that owns the property.
bool ElementBaseItemSubject(TCustomProp& TypeProp, TBaseItemSubject& Subject);

// The property of a catalogue field on the subject: "Тип" for TYPE1, else the
// property of the field's dictionary caption; null when there is none.
TCustomProp* CatalogueFieldProp(const TPropList& props, const QString& field);

// Sets a catalogue value into a property through the change protocol: a type
// property takes the trimmed text, an enumeration the index of the trimmed
// text among its items (0 when it is not one), a floating-point property the
// number, an integer property the rounded number (null gives 0).
void SetCatalogueValue(TCustomProp& prop, const QVariant& value);

class TfmBaseItem : public QDialog {
    Q_OBJECT
public:
    // The edited type property and its object; db null means the program's
    // reference-data module (fmDB).
    TfmBaseItem(TCustomProp& typeProp, const TBaseItemSubject& subject, TfmDB* db = nullptr, QWidget* parent = nullptr);
    ~TfmBaseItem() override;

    const TBaseItemSubject& Subject() const { return FSubject; }
    TfmDB* Db() const { return FDb; }
    // The table name as the known table list spells it.
    const QString& TableName() const { return FTable; }

    // Opens the catalogue (done once when the form is first shown). False when
    // the database is not connected or the catalogue cannot be read: the
    // message is shown and the form closes with Cancel.
    bool Prepare();

    // What the buttons do. OK copies the current row into the object in one
    // undo step and closes the form; the others keep it open. A database error
    // is shown with its message and leaves the catalogue as it was.
    void OkClick();
    void SetDefaultClick();
    void AddClick();
    void ChangeClick();
    void DeleteClick();
    // A click on a column header: that column's field goes to the front of the
    // sort fields and the catalogue is read again.
    void ColumnHeaderClick(int column);

    // The statement of the shown catalogue, and the sort fields behind it.
    QString QueryText() const { return BuildQueryText(FTable, FSortFields); }
    const QStringList& SortFields() const { return FSortFields; }
    // The field of the column whose header was clicked last ("" before any).
    const QString& SortedField() const { return FSortedField; }
    TFbQuery* Query() const { return FQuery.get(); }
    TDBGridView* Grid() const { return FGrid; }
    // KEY1 of the current row; -1 when there is none.
    int CurrentKey() const;

    QLineEdit* txtElement() const { return FtxtElement; }
    QPushButton* btnOK() const { return FbtnOK; }
    QPushButton* btnDefault() const { return FbtnDefault; }
    QPushButton* btnAdd() const { return FbtnAdd; }
    QPushButton* btnChange() const { return FbtnChange; }
    QPushButton* btnDelete() const { return FbtnDelete; }

    // Reads the catalogue again and stands on the row of key (the first row
    // when none has it or the key is negative). The shown catalogue is replaced
    // only when the new one was read: a failure raises and leaves it as it was.
    void Reopen(int key);

    // "SELECT * FROM <table> WHERE CLASS1 = ?" with " ORDER BY f1, f2" for the
    // sort fields. Raises EDatabaseError for a table or field name that is no
    // identifier.
    static QString BuildQueryText(const QString& table, const QStringList& sortFields);
    // Moves a field to the front of the sort list, adding it when absent.
    static void PromoteSortField(QStringList& sortFields, const QString& field);

    // How a column of a catalogue field is shown for a property list.
    struct TColumnSetup {
        bool Change = false; // false: the field keeps its default caption and width
        bool Visible = true;
        QString Caption;
        int Width = 0;
    };
    static TColumnSetup ColumnSetup(const QString& field, const TPropList& props);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetupColumns();
    void UpdateButtons();
    // The row whose trimmed TYPE1 is the text; -1 for none.
    int RowOfType(const QString& type) const;
    // Runs an editor; the key of the row to re-open on, or 0 when cancelled.
    int RunEditor(bool add);

    TCustomProp* FTypeProp;
    TBaseItemSubject FSubject;
    TfmDB* FDb;
    QString FTable;
    QString FTypeText;
    QStringList FSortFields{QStringLiteral("TYPE1")};
    QString FSortedField;
    bool FPrepared = false;

    std::unique_ptr<TDataSource> FSource;
    std::unique_ptr<TFbQuery> FQuery;
    QLineEdit* FtxtElement;
    TDBGridView* FGrid;
    QPushButton* FbtnOK;
    QPushButton* FbtnCancel;
    QPushButton* FbtnHelp;
    QPushButton* FbtnDefault;
    QPushButton* FbtnAdd;
    QPushButton* FbtnChange;
    QPushButton* FbtnDelete;
};

} // namespace varnex
