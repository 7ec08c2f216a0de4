#pragma once

// The options dialog ("Настройки"): every page edits fields of the options
// record; OK stores them.

#include "scheme/vx_option.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace varnex {

class TRxCalcEdit;
class TfrSheetWidth;

// An up-down holding thousandths with a number edit showing them as a real
// number (position / 1000); each follows the other.
class TThousandthsPair {
public:
    TThousandthsPair(QWidget* parent, int minimum, int maximum, int step);
    QSpinBox* UpDown;
    TRxCalcEdit* Edit;
    int Value() const;
    void SetValue(int thousandths);

private:
    bool FUpdating = false;
};

class TfmOption : public QDialog {
public:
    // Edits the record (AppOptions in the program). The prefix button calls
    // onPrefix (disabled without one); a new inspector font is handed to
    // onInspectorFont at once.
    explicit TfmOption(TVxOption& options, QWidget* parent = nullptr, std::function<void()> onPrefix = {},
        std::function<void(const QFont&)> onInspectorFont = {});

    ~TfmOption() override;
    void accept() override;
    void SetPage(int index);

    QListWidget* lstOption;
    QTabWidget* pgcOption;
    // "Вид"
    QCheckBox* chkGridShow;
    QCheckBox* chkGridSnap;
    QSpinBox* txtGridWidth;
    QPushButton* cmdInspFont;
    QLabel* lblInspFontName;
    QLabel* lblInspFontSize;
    // "Новый документ"
    TfrSheetWidth* frSheetWidth1;
    QCheckBox* chkSheetCreateNewDoc;
    // "Элемент"
    std::unique_ptr<TThousandthsPair> LinePen;
    std::unique_ptr<TThousandthsPair> ControlPen;
    QCheckBox* chkElemEmptyName;
    QCheckBox* chkElemAutoIndexName;
    QPushButton* cmdElemPrefix;
    // "Печать"
    QCheckBox* chkPrintColor;
    QCheckBox* chkPrintBackground;
    QPushButton* cmdPrinter;
    QPushButton* cmdPage;
    QPushButton* cmdReportFont;
    QLabel* lblReportFontName;
    QLabel* lblReportFontSize;
    // "Расчет"
    std::unique_ptr<TThousandthsPair> KCh;
    QSpinBox* txtResolveUup;
    QSpinBox* txtResolveUdown;
    QCheckBox* chkResolveUseMotor;
    QCheckBox* chkResolveShowError;
    QCheckBox* chkResolveShowMessage;
    QCheckBox* chkResolveShowResult;
    // "Параметры по умолчанию"
    std::unique_ptr<TThousandthsPair> KSpr;
    // "База данных"
    QLineEdit* txtBasePath;
    QPushButton* cmdBasePath;
    QLineEdit* txtBaseHost;
    QSpinBox* spnBasePort;
    QLineEdit* txtBaseUser;
    QLineEdit* txtBasePass;
    QLabel* lblBasePass;

private:
    void FillControls();
    void GridShowClicked();
    void EmptyNameClicked();
    void InspectorFontClicked();
    void ReportFontClicked();
    void BasePathClicked();
    void UpdateFontLabels();

    TVxOption& FOptions;
    std::function<void(const QFont&)> FOnInspectorFont;
};

// The options dialog of the main window (acViewOption) on AppOptions; true on
// OK (the caller then applies the view settings to every document).
bool ExecuteOptionsDialog(
    QWidget* parent, std::function<void()> onPrefix = {}, std::function<void(const QFont&)> onInspectorFont = {});

} // namespace varnex
