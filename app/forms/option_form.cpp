/*
 * Builds the settings dialog over a TVxOption: seven pages in a tab widget whose tab bar is
 * hidden, with a list beside it that selects them. FillControls copies the options into the
 * controls and accept copies them back, so Cancel discards edits on the pages. The two font
 * buttons are the exception: they write to the options as soon as a font is chosen.
 * TThousandthsPair joins a spin box holding an integer in thousandths with a three-decimal edit
 * showing the same value, and is used for the pen widths and the coefficients.
 */
#include "app/forms/option_form.h"

#include "app/common/base_password.h"
#include "app/common/dialogs.h"
#include "app/common/printer_setup.h"
#include "app/forms/sheet_width_frame.h"
#include "app/common/options_file.h"
#include "controls/num_edit.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace varnex {

// Both widgets get the same range, the edit in whole units: 100..3000 thousandths shows as
// 0.100..3.000. FUpdating breaks the loop in which each side's change signal would set the other.
TThousandthsPair::TThousandthsPair(QWidget* parent, int minimum, int maximum, int step)
{
    UpDown = new QSpinBox(parent);
    UpDown->setRange(minimum, maximum);
    UpDown->setSingleStep(step);
    // Only the arrows show: the number edit shows the value.
    UpDown->setFixedWidth(18);
    UpDown->setFocusPolicy(Qt::NoFocus);
    Edit = new TRxCalcEdit(parent);
    Edit->SetButtonWidth(0);
    Edit->SetDecimalPlaces(3);
    Edit->SetMinValue(minimum / 1000.0);
    Edit->SetMaxValue(maximum / 1000.0);
    // The spin box's integer shown as a real number: 1500 displays as 1.500.
    QObject::connect(UpDown, &QSpinBox::valueChanged, Edit, [this](int value) {
        if (FUpdating)
            return;
        FUpdating = true;
        Edit->SetValue(value / 1000.0);
        FUpdating = false;
    });
    // The edit's text is turned back into thousandths, rounding up: 2.0071 gives 2007.1, and after
    // subtracting 1e-6 the ceiling is 2008.
    QObject::connect(Edit, &QLineEdit::textChanged, UpDown, [this] {
        if (FUpdating)
            return;
        FUpdating = true;
        // The ceiling of thousandths; a number of three decimals is exact
        // (2.007 x 1000 is 2007.0000000000002 in binary).
        UpDown->setValue(static_cast<int>(std::ceil(Edit->Value() * 1000.0 - 1e-6)));
        FUpdating = false;
    });
}

// The spin box's integer is the value read; the edit only mirrors it.
int TThousandthsPair::Value() const { return UpDown->value(); }

void TThousandthsPair::SetValue(int thousandths)
{
    // The spin box clamps to its range first, and the edit is then set from the clamped value, so
    // LinePen's SetValue(5000) shows 3.000. Setting the edit here also covers a value equal to the
    // current one, which emits no valueChanged.
    UpDown->setValue(thousandths);
    FUpdating = true;
    Edit->SetValue(UpDown->value() / 1000.0);
    FUpdating = false;
}

namespace {

// A size of zero or below leaves the font's default point size.
QFont FontOf(const QString& name, int size, bool bold)
{
    QFont font(name);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    return font;
}

QCheckBox* Check(const char* caption, QWidget* parent) { return new QCheckBox(QString::fromUtf8(caption), parent); }

QSpinBox* Spin(int minimum, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    return spin;
}

// No margins, so the row adds no padding inside the page layout, and a trailing stretch keeps the
// widgets packed to the left.
QWidget* Row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch(1);
    return row;
}

} // namespace

// An empty onPrefix disables the prefix button and leaves it unconnected. onInspectorFont, when
// set, is passed each inspector font chosen here.
TfmOption::TfmOption(TVxOption& options, QWidget* parent, std::function<void()> onPrefix,
    std::function<void(const QFont&)> onInspectorFont)
    : QDialog(parent), FOptions(options), FOnInspectorFont(std::move(onInspectorFont))
{
    setObjectName(QStringLiteral("fmOption"));
    setWindowTitle(QStringLiteral("Настройки"));
    lstOption = new QListWidget(this);
    lstOption->setFixedWidth(190);
    pgcOption = new QTabWidget(this);
    // The list names the pages: the tabs of seven captions would not fit
    // beside it and would scroll, clipped.
    pgcOption->tabBar()->hide();

    // "Вид"
    auto* view = new QWidget;
    chkGridShow = Check("Отображать сетку", view);
    chkGridSnap = Check("Притягивать к сетке", view);
    txtGridWidth = Spin(2, 50, view);
    cmdInspFont = new QPushButton(QStringLiteral("Шрифт"), view);
    lblInspFontName = new QLabel(view);
    lblInspFontSize = new QLabel(view);
    {
        auto* layout = new QVBoxLayout(view);
        auto* grid = new QGroupBox(QStringLiteral("Сетка"), view);
        auto* gridLayout = new QVBoxLayout(grid);
        gridLayout->addWidget(chkGridShow);
        gridLayout->addWidget(chkGridSnap);
        gridLayout->addWidget(
            Row(grid, {new QLabel(QStringLiteral("Шаг"), grid), txtGridWidth, new QLabel(QStringLiteral("мм"), grid)}));
        auto* insp = new QGroupBox(QStringLiteral("Инспектор"), view);
        auto* inspLayout = new QVBoxLayout(insp);
        inspLayout->addWidget(lblInspFontName);
        inspLayout->addWidget(lblInspFontSize);
        inspLayout->addWidget(Row(insp, {cmdInspFont}));
        layout->addWidget(grid);
        layout->addWidget(insp);
        layout->addStretch(1);
    }
    pgcOption->addTab(view, QStringLiteral("Вид"));

    // "Новый документ"
    auto* sheet = new QWidget;
    frSheetWidth1 = new TfrSheetWidth(sheet);
    chkSheetCreateNewDoc = Check("Создавать новый документ при открытии", sheet);
    {
        auto* layout = new QVBoxLayout(sheet);
        layout->addWidget(frSheetWidth1);
        layout->addWidget(chkSheetCreateNewDoc);
        layout->addStretch(1);
    }
    pgcOption->addTab(sheet, QStringLiteral("Новый документ"));

    // "Элемент"
    auto* element = new QWidget;
    // Pen widths are in thousandths of a millimetre: 0.1 to 3 mm in steps of 0.1.
    LinePen = std::make_unique<TThousandthsPair>(element, 100, 3000, 100);
    ControlPen = std::make_unique<TThousandthsPair>(element, 100, 3000, 100);
    chkElemEmptyName = Check("Без имени", element);
    chkElemAutoIndexName = Check("Автонумерация", element);
    cmdElemPrefix = new QPushButton(QStringLiteral("Префикс"), element);
    cmdElemPrefix->setEnabled(bool(onPrefix));
    {
        auto* layout = new QVBoxLayout(element);
        auto* pens = new QGroupBox(QStringLiteral("Ширина линии"), element);
        auto* pensLayout = new QFormLayout(pens);
        pensLayout->addRow(QStringLiteral("Кабеля"),
            Row(pens, {LinePen->Edit, LinePen->UpDown, new QLabel(QStringLiteral("мм"), pens)}));
        pensLayout->addRow(QStringLiteral("Элемента"),
            Row(pens, {ControlPen->Edit, ControlPen->UpDown, new QLabel(QStringLiteral("мм"), pens)}));
        layout->addWidget(pens);
        layout->addWidget(chkElemEmptyName);
        layout->addWidget(chkElemAutoIndexName);
        layout->addWidget(Row(element, {cmdElemPrefix}));
        layout->addStretch(1);
    }
    pgcOption->addTab(element, QStringLiteral("Элемент"));

    // "Печать"
    auto* print = new QWidget;
    chkPrintColor = Check("Печать в цвете", print);
    chkPrintBackground = Check("Печать фона", print);
    cmdPrinter = new QPushButton(QStringLiteral("Выбор принтера"), print);
    cmdPage = new QPushButton(QStringLiteral("Настройка полей"), print);
    cmdReportFont = new QPushButton(QStringLiteral("Шрифт"), print);
    lblReportFontName = new QLabel(print);
    lblReportFontSize = new QLabel(print);
    {
        auto* layout = new QVBoxLayout(print);
        layout->addWidget(chkPrintColor);
        layout->addWidget(chkPrintBackground);
        layout->addWidget(Row(print, {cmdPrinter, cmdPage}));
        auto* report = new QGroupBox(QStringLiteral("Отчет"), print);
        auto* reportLayout = new QVBoxLayout(report);
        reportLayout->addWidget(lblReportFontName);
        reportLayout->addWidget(lblReportFontSize);
        reportLayout->addWidget(Row(report, {cmdReportFont}));
        layout->addWidget(report);
        layout->addStretch(1);
    }
    pgcOption->addTab(print, QStringLiteral("Печать"));

    // "Расчет"
    auto* resolve = new QWidget;
    // KCh runs from 0.5 to 10 in steps of 0.1; KSpr below runs from 0.05 to 1.2 in steps of 0.01.
    KCh = std::make_unique<TThousandthsPair>(resolve, 500, 10000, 100);
    txtResolveUup = Spin(100, 200, resolve);
    txtResolveUdown = Spin(10, 100, resolve);
    chkResolveUseMotor = Check("Учитывать рекуперацию энегрии", resolve);
    chkResolveShowError = Check("Отображать ошибки", resolve);
    chkResolveShowMessage = Check("Отображать сообщения", resolve);
    chkResolveShowResult = Check("Отображать результат расчета", resolve);
    {
        auto* layout = new QVBoxLayout(resolve);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Минимальный   Kчувст"), Row(resolve, {KCh->Edit, KCh->UpDown}));
        form->addRow(QStringLiteral("Uмакс"), Row(resolve, {txtResolveUup, new QLabel(QStringLiteral("%"), resolve)}));
        form->addRow(QStringLiteral("Uмин"), Row(resolve, {txtResolveUdown, new QLabel(QStringLiteral("%"), resolve)}));
        layout->addLayout(form);
        for (QCheckBox* box : {chkResolveUseMotor, chkResolveShowError, chkResolveShowMessage, chkResolveShowResult})
            layout->addWidget(box);
        layout->addStretch(1);
    }
    pgcOption->addTab(resolve, QStringLiteral("Расчет"));

    // "Параметры по умолчанию"
    auto* defaults = new QWidget;
    KSpr = std::make_unique<TThousandthsPair>(defaults, 50, 1200, 10);
    {
        auto* layout = new QVBoxLayout(defaults);
        auto* form = new QFormLayout;
        form->addRow(QStringLiteral("Kспр"), Row(defaults, {KSpr->Edit, KSpr->UpDown}));
        layout->addLayout(form);
        auto* ro = new QGroupBox(QStringLiteral("Удельные соротивления   Ro Xo  [Ом/км]"), defaults);
        auto* roLayout = new QHBoxLayout(ro);
        // These buttons have no effect: shown, not enabled.
        for (const char* caption : {"медная", "алюминиевая", "стальная", "сталеалюмин."}) {
            auto* button = new QPushButton(QString::fromUtf8(caption), ro);
            button->setEnabled(false);
            roLayout->addWidget(button);
        }
        layout->addWidget(ro);
        layout->addStretch(1);
    }
    pgcOption->addTab(defaults, QStringLiteral("Параметры по умолчанию"));

    // "База данных"
    auto* base = new QWidget;
    txtBasePath = new QLineEdit(base);
    cmdBasePath = new QPushButton(QStringLiteral("..."), base);
    txtBaseHost = new QLineEdit(base);
    // The full range of TCP port numbers.
    spnBasePort = Spin(1, 65535, base);
    txtBaseUser = new QLineEdit(base);
    txtBasePass = new QLineEdit(base);
    txtBasePass->setEchoMode(QLineEdit::Password);
    lblBasePass = new QLabel(base);
    lblBasePass->setWordWrap(true);
    {
        auto* form = new QFormLayout(base);
        auto* pathRow = new QWidget(base);
        auto* pathLayout = new QHBoxLayout(pathRow);
        pathLayout->setContentsMargins(0, 0, 0, 0);
        pathLayout->addWidget(txtBasePath, 1);
        pathLayout->addWidget(cmdBasePath);
        form->addRow(QStringLiteral("Путь"), pathRow);
        form->addRow(QStringLiteral("Адрес"), txtBaseHost);
        form->addRow(QStringLiteral("Порт"), spnBasePort);
        form->addRow(QStringLiteral("Логин"), txtBaseUser);
        form->addRow(QStringLiteral("Пароль"), txtBasePass);
        form->addRow(lblBasePass);
    }
    pgcOption->addTab(base, QStringLiteral("База данных"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    body->addWidget(lstOption);
    body->addWidget(pgcOption, 1);
    layout->addLayout(body, 1);
    layout->addWidget(buttons);

    // The list rows are made from the tab captions after every page exists, so row i is tab i;
    // SetPage and the stored PageIndex rely on this.
    for (int i = 0; i < pgcOption->count(); ++i)
        lstOption->addItem(pgcOption->tabText(i));
    // Each side blocks the other's signals while moving it, so a change does not echo back. Row
    // -1, meaning no selection, leaves the page as it is.
    connect(lstOption, &QListWidget::currentRowChanged, this, [this](int row) {
        const QSignalBlocker block(pgcOption);
        if (row >= 0)
            pgcOption->setCurrentIndex(row);
    });
    connect(pgcOption, &QTabWidget::currentChanged, this, [this](int index) {
        const QSignalBlocker block(lstOption);
        lstOption->setCurrentRow(index);
    });
    connect(chkGridShow, &QCheckBox::clicked, this, [this] { GridShowClicked(); });
    connect(chkElemEmptyName, &QCheckBox::toggled, this, [this] { EmptyNameClicked(); });
    connect(cmdInspFont, &QPushButton::clicked, this, [this] { RunGuarded([&] { InspectorFontClicked(); }); });
    connect(cmdReportFont, &QPushButton::clicked, this, [this] { RunGuarded([&] { ReportFontClicked(); }); });
    connect(cmdBasePath, &QPushButton::clicked, this, [this] { RunGuarded([&] { BasePathClicked(); }); });
    // Captured by value, so the callback stays alive in the connection after the constructor's
    // parameter is gone.
    if (onPrefix)
        connect(cmdElemPrefix, &QPushButton::clicked, this, [onPrefix] { RunGuarded(onPrefix); });
    connect(cmdPrinter, &QPushButton::clicked, this, [this] {
        RunGuarded([&] {
            // Printer() may return null, and then this button and the page button do nothing.
            if (QPrinter* printer = Printer())
                RunPrinterSetup(*printer, this);
        });
    });
    connect(cmdPage, &QPushButton::clicked, this, [this] {
        RunGuarded([&] {
            if (QPrinter* printer = Printer())
                Dialogs().PageSetup(*printer, this);
        });
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &TfmOption::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TfmOption::reject);
    FillControls();
}

TfmOption::~TfmOption() = default;

// An index outside the pages opens the first page: a stored PageIndex of 9 with seven pages gives
// 0. The list is set here as well, because an unchanged tab index emits no currentChanged.
void TfmOption::SetPage(int index)
{
    if (index < 0 || index >= pgcOption->count())
        index = 0;
    pgcOption->setCurrentIndex(index);
    const QSignalBlocker block(lstOption);
    lstOption->setCurrentRow(index);
}

void TfmOption::FillControls()
{
    // Read through a const reference: filling the controls never changes the options.
    const TVxOption& o = FOptions;
    SetPage(o.PageIndex);
    chkGridShow->setChecked(o.GridShow);
    chkGridSnap->setChecked(o.GridSnap);
    txtGridWidth->setValue(o.GridWidth);
    // A template that is not in the list is none.
    const QString ramka = RamkaList.IndexOf(o.SheetRamka) >= 0 ? o.SheetRamka : QString();
    frSheetWidth1->Setup(RamkaList.ToStringList(), ramka, o.SheetWidth, o.SheetHeight);
    chkSheetCreateNewDoc->setChecked(o.CreateNewDoc);
    LinePen->SetValue(o.LinePenWidth);
    ControlPen->SetValue(o.ControlPenWidth);
    chkElemEmptyName->setChecked(o.EmptyName);
    chkElemAutoIndexName->setChecked(o.AutoIndexName);
    chkPrintColor->setChecked(o.PrintColor);
    chkPrintBackground->setChecked(o.PrintBackground);
    KCh->SetValue(o.KCh);
    txtResolveUup->setValue(o.UUp);
    txtResolveUdown->setValue(o.UDown);
    chkResolveUseMotor->setChecked(o.UseMotor);
    chkResolveShowError->setChecked(o.ShowError);
    chkResolveShowMessage->setChecked(o.ShowMessage);
    chkResolveShowResult->setChecked(o.ShowResult);
    KSpr->SetValue(o.KSpr);
    txtBasePath->setText(o.BasePath);
    txtBaseHost->setText(o.BaseHost);
    spnBasePort->setValue(o.BasePort);
    txtBaseUser->setText(o.BaseUser);
    txtBasePass->setText(o.BasePass);
    // The note under the password follows BasePasswordInMemoryOnly as it is when the dialog opens.
    lblBasePass->setText(BasePasswordInMemoryOnly()
                             ? QStringLiteral("Хранилище паролей недоступно: пароль хранится только до выхода из "
                                              "программы.")
                             : QStringLiteral("Пароль не записывается в файл настроек."));
    // setChecked does not emit clicked, so the enabled states are set here by hand.
    // EmptyNameClicked also covers a box that already held its stored state and so emitted no
    // toggled.
    GridShowClicked();
    EmptyNameClicked();
    UpdateFontLabels();
}

void TfmOption::GridShowClicked()
{
    // Snapping and the grid step matter only while the grid is shown, so they are disabled along
    // with it.
    const bool on = chkGridShow->isChecked();
    chkGridSnap->setEnabled(on);
    txtGridWidth->setEnabled(on);
}

// Automatic numbering applies only to elements that get names, so it is disabled when "Без имени"
// is checked.
void TfmOption::EmptyNameClicked() { chkElemAutoIndexName->setEnabled(!chkElemEmptyName->isChecked()); }

void TfmOption::UpdateFontLabels()
{
    lblInspFontName->setText(QStringLiteral("Шрифт: ") + FOptions.InspectorFontName);
    lblInspFontSize->setText(QStringLiteral("Размер: ") + QString::number(FOptions.InspectorFontSize));
    lblReportFontName->setText(QStringLiteral("Шрифт: ") + FOptions.ReportFontName);
    lblReportFontSize->setText(QStringLiteral("Размер: ") + QString::number(FOptions.ReportFontSize));
}

void TfmOption::InspectorFontClicked()
{
    TVxOption& o = FOptions;
    // The result tests false when the font dialog is cancelled, and then nothing changes.
    const auto font = Dialogs().GetFont(this, FontOf(o.InspectorFontName, o.InspectorFontSize, o.InspectorFontBold));
    if (!font)
        return;
    // Stored at once: Cancel of this dialog keeps it.
    o.InspectorFontName = font->family();
    o.InspectorFontSize = font->pointSize();
    o.InspectorFontBold = font->bold();
    UpdateFontLabels();
    // The caller is told at once, before this dialog's OK or Cancel.
    if (FOnInspectorFont)
        FOnInspectorFont(*font);
}

void TfmOption::ReportFontClicked()
{
    TVxOption& o = FOptions;
    const auto font = Dialogs().GetFont(this, FontOf(o.ReportFontName, o.ReportFontSize, o.ReportFontBold));
    if (!font)
        return;
    // Like the inspector font, this is written to the options at once, so Cancel keeps it.
    o.ReportFontName = font->family();
    o.ReportFontSize = font->pointSize();
    o.ReportFontBold = font->bold();
    UpdateFontLabels();
}

void TfmOption::BasePathClicked()
{
    // Starts in the folder of the current file when the path names an existing file, otherwise in
    // base/ under ExeDir. Cancel returns an empty name and the path stays as it was.
    const QFileInfo current(txtBasePath->text());
    const QString folder =
        !txtBasePath->text().isEmpty() && current.isFile() ? current.absolutePath() : ExeDir + QStringLiteral("base/");
    const QString filter = QStringLiteral("База данных (*.gdb *.fdb);;Все Файлы (*)");
    const QString file = Dialogs().GetOpenFileName(this, filter, folder);
    if (!file.isEmpty())
        txtBasePath->setText(file);
}

// The fonts are not read here, because they went into the options when they were chosen.
void TfmOption::accept()
{
    TVxOption& o = FOptions;
    // The open page is stored, so the next opening returns to it through SetPage.
    o.PageIndex = pgcOption->currentIndex();
    o.GridShow = chkGridShow->isChecked();
    o.GridSnap = chkGridSnap->isChecked();
    o.GridWidth = txtGridWidth->value();
    o.SheetWidth = frSheetWidth1->SheetWidth();
    o.SheetHeight = frSheetWidth1->SheetHeight();
    o.SheetRamka = frSheetWidth1->RamkaName();
    o.CreateNewDoc = chkSheetCreateNewDoc->isChecked();
    o.LinePenWidth = LinePen->Value();
    o.ControlPenWidth = ControlPen->Value();
    o.EmptyName = chkElemEmptyName->isChecked();
    o.AutoIndexName = chkElemAutoIndexName->isChecked();
    o.PrintColor = chkPrintColor->isChecked();
    o.PrintBackground = chkPrintBackground->isChecked();
    // Printer settings are copied only when a printer is available.
    if (QPrinter* printer = Printer())
        StorePrinterOptions(o, printer);
    o.UseMotor = chkResolveUseMotor->isChecked();
    o.KCh = KCh->Value();
    o.UUp = txtResolveUup->value();
    o.UDown = txtResolveUdown->value();
    o.ShowError = chkResolveShowError->isChecked();
    o.ShowMessage = chkResolveShowMessage->isChecked();
    o.ShowResult = chkResolveShowResult->isChecked();
    o.KSpr = KSpr->Value();
    o.BasePath = txtBasePath->text();
    o.BaseHost = txtBaseHost->text();
    o.BasePort = spnBasePort->value();
    o.BaseUser = txtBaseUser->text();
    const QString password = txtBasePass->text();
    // StoreBasePassword runs only for a changed password. If it fails, the password is still kept
    // in the options and the dialog closes after the message.
    const bool changed = password != o.BasePass;
    o.BasePass = password;
    if (changed && !StoreBasePassword(password))
        TUserFeedback::ShowError(
            QStringLiteral("Хранилище паролей недоступно: пароль к базе данных будет "
                           "действовать только до выхода из программы."));
    QDialog::accept();
}

// Works on AppOptions directly, so OK changes the program's options in place.
bool ExecuteOptionsDialog(
    QWidget* parent, std::function<void()> onPrefix, std::function<void(const QFont&)> onInspectorFont)
{
    TfmOption dialog(AppOptions, parent, std::move(onPrefix), std::move(onInspectorFont));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace varnex
