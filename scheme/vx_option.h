#pragma once

#include "platform/string_list.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace varnex {

// The fixed default password of the reference-database connection. It is a
// setting (BASE / "pass"), never written to a log or shown in clear.
inline constexpr const char* DefaultBasePass = "dovetail";

// Every setting of the program. The one instance is AppOptions; the options
// file (section / key in the comments) is read and written by the application.
struct TVxOption {
    bool FormMaximized = true;                                   // FORM / "Maximaze"
    int32_t FormLeft = 80;                                       // FORM / "FormLeft"
    int32_t FormTop = 80;                                        // FORM / "FormTop"
    int32_t FormWidth = 800;                                     // FORM / "FormWidth"
    int32_t FormHeight = 600;                                    // FORM / "FormHeighth"
    int32_t InspectorWidth = 240;                                // FORM / "FormWidthInspector"
    int32_t PageIndex = 0;                                       // PAGE / "PageIndex": the options dialog's last page
    bool GridShow = false;                                       // GRID / "Show"
    bool GridSnap = false;                                       // GRID / "Snap"
    int32_t GridWidth = 5;                                       // GRID / "Width"
    int32_t InspectorCol0Width = 100;                            // INSPECTOR / "WidthCol0"
    QString InspectorFontName = QStringLiteral("MS Sans Serif"); // INSPECTOR / "FontName"
    int32_t InspectorFontSize = 8;                               // INSPECTOR / "FontSize"
    bool InspectorFontBold = false;                              // INSPECTOR / "FontBold"
    int32_t SheetWidth = 210;                                    // SHEET / "Width", mm
    int32_t SheetHeight = 297;                                   // SHEET / "Height", mm
    QString SheetRamka = QStringLiteral("нет"); // SHEET / "Ramka": title-block template name, "нет" = none
    bool CreateNewDoc = true;                   // SHEET / "CreateNewDoc"
    int32_t ControlPenWidth = 500;              // ELEMENT / "ControlPenWidth", micrometres (MicronToFlex)
    int32_t LinePenWidth = 500;                 // ELEMENT / "LinePenWidth", micrometres (MicronToFlex)
    bool EmptyName = false;                     // ELEMENT / "EmptyName": new elements get no automatic designation
    bool AutoIndexName = true;                  // ELEMENT / "AutoIndexName": numbered designations
    bool PrintColor = false;                    // PRINT / "Color"
    bool PrintBackground = true;                // PRINT / "Background"
    QString PrinterName;                        // PRINT / "Printer"
    // PRINT / "Width", "Height": 210 x 297 until a run with a printer stores the
    // printable page size in device pixels there; nothing else reads them.
    int32_t PrintWidth = 210;
    int32_t PrintHeight = 297;
    uint8_t PrintOrientation = 0;                   // PRINT / "Orientation": 0 portrait, 1 landscape
    int32_t MarginLeft = 2500;                      // PRINT / "MarginLeft", page set-up units
    int32_t MarginTop = 500;                        // PRINT / "MarginTop"
    int32_t MarginRight = 600;                      // PRINT / "MarginRight"
    int32_t MarginBottom = 700;                     // PRINT / "MarginBottom"
    bool UseMotor = false;                          // RESOLVE / "UseMotor": motors feed short circuits
    int32_t KCh = 1200;                             // RESOLVE / "K_ch", thousandths: minimum sensitivity factor
    int32_t UUp = 110;                              // RESOLVE / "U_up", percent: upper voltage limit
    int32_t UDown = 90;                             // RESOLVE / "U_down", percent: lower voltage limit
    bool ShowError = true;                          // RESOLVE / "ShowError"
    bool ShowMessage = true;                        // RESOLVE / "ShowMessage"
    bool ShowResult = false;                        // RESOLVE / "ShowResult"
    int32_t KSpr = 900;                             // DEFAULT / "K_spr", thousandths: default demand factor
    QString BasePath;                               // BASE / "path": ExeDir + "base/ELEMENTS.FDB" by default
    QString BaseHost = QStringLiteral("127.0.0.1"); // BASE / "host"
    int32_t BasePort = 3050;                        // BASE / "port"
    QString BaseUser = QStringLiteral("SYSDBA");    // BASE / "user"
    QString BasePass = QString::fromLatin1(DefaultBasePass);  // BASE / "pass"
    int32_t SborkaCount = 5;                                  // SBORKA / "count"
    int32_t SborkaWidth = 2;                                  // SBORKA / "width", mm
    bool SborkaRight = true;                                  // SBORKA / "right"
    bool SborkaKZ = true;                                     // SBORKA / "kz": copy short-circuit points
    std::array<QString, 5> Files;                             // FILES / "File0" ... "File4": recent files
    QString ReportFontName = QStringLiteral("MS Sans Serif"); // REPORT / "FontName"
    int32_t ReportFontSize = 8;                               // REPORT / "FontSize"
    bool ReportFontBold = false;                              // REPORT / "FontBold"
    // The folders the file dialogs last used, per kind of file (empty: none
    // yet): FOLDERS / "Documents", "Reports", "Pictures", "Print".
    QString FolderDocuments;
    QString FolderReports;
    QString FolderPictures;
    QString FolderPrint;
    // The copies of unsaved documents written when the program was ended
    // from outside, not yet told to the user: UNSAVED / "Count", then
    // "Document<i>" (the document's name or file) and "Copy<i>".
    QStringList RescuedDocuments;
    QStringList RescuedCopies;

    bool operator==(const TVxOption&) const = default;
};

// The program's settings.
extern TVxOption AppOptions;

// Designation prefixes: sorted "caption=prefix" lines (file "Prefix.ini").
extern TStringList DesignationPrefixes;

// The decimal separator the process had before SetDefaultOptions set ".".
extern QChar SavedDecimalSeparator;

// The record with every default; BasePath lies under ExeDir.
TVxOption DefaultOptions();

// Fills AppOptions with the defaults. Before that it keeps the process's decimal
// separator in SavedDecimalSeparator and makes "." the separator for the run.
void SetDefaultOptions();

// Thousandths (KCh, KSpr) as a real number: value / 1000.
double ThousandthsToFloat(int32_t value);

} // namespace varnex
