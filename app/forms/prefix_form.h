#pragma once

// The designation prefixes of the element classes ("Префикс"): a table of
// element captions and their prefixes, edited on a copy of the list that OK
// writes back; "Добавить" asks for a new pair (TfmNewPrefix).

#include "platform/string_list.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace varnex {

class TExInspector;

class TfmNewPrefix : public QDialog {
public:
    explicit TfmNewPrefix(QWidget* parent = nullptr);

    QString Caption() const;
    // The prefix as it goes into the list (see CleanPrefix).
    QString Prefix() const;

    QComboBox* cboElement;
    QLineEdit* txtPrefix;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
};

class TfmPrefix : public QDialog {
public:
    // Works on a copy of prefixes ("caption=prefix" lines).
    explicit TfmPrefix(TStringList& prefixes, QWidget* parent = nullptr);

    // Writes the copy back to the list, when it differs from it.
    void accept() override;

    const TStringList& Copy() const { return FCopy; }
    // Row of the table: the caption and its prefix.
    int RowCount() const { return FCopy.Count(); }
    QString RowCaption(int row) const { return FCopy.Names(row); }
    QString RowPrefix(int row) const { return FCopy.ValueFromIndex(row); }
    // Stores the prefix of a row as the table's editor does.
    void SetRowPrefix(int row, const QString& text);
    // The prefix of the caption (a caption already listed gets the new prefix).
    void AddPrefix(const QString& caption, const QString& prefix);
    // Asks, and deletes the row on Yes.
    void DeleteRow(int row);

    TExInspector* grdPrefix;
    QPushButton* cmdAdd;
    QPushButton* cmdDelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void Refill();

    TStringList& FPrefixes;
    TStringList FCopy;
};

// A prefix as the list keeps it: line breaks (which would split the file's
// line) become blanks, and an empty prefix is one blank (an empty value would
// drop the line).
QString CleanPrefix(const QString& text);

// Opens the dialog on DesignationPrefixes; true on OK.
bool ExecutePrefixDialog(QWidget* parent);

} // namespace varnex
