/*
 * Builds the program's About dialog: a group holding the enlarged bold product name, the version
 * supplied by the build, a one-line description, and one label per shipped library with its
 * licences. A centred OK button below the group accepts the dialog, and ExecuteAboutDialog shows
 * it modally.
 */
#include "app/forms/about_form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#ifndef VARNEX_VERSION
#error "the build names the program's version (VARNEX_VERSION)"
#endif

namespace varnex {

// The version comes from the build; the #error above stops any build that does not define
// VARNEX_VERSION.
QString ProgramVersion() { return QStringLiteral(VARNEX_VERSION); }

const std::vector<TShippedLibrary>& ShippedLibraries()
{
    // Built once, on the first call; names and licences are UTF-8 byte strings, converted when the
    // labels are made.
    static const std::vector<TShippedLibrary> libraries = {
        {"Qt 6", "GNU LGPL 3.0"},
        {"Firebird client and embedded engine", "IDPL 1.0, IPL 1.0"},
        {"libjpeg-turbo", "IJG License, BSD 3-Clause, zlib License"},
        {"SuiteSparse KLU", "GNU LGPL 2.1 or later"},
        {"QtKeychain", "BSD 3-Clause"},
        {"libxlsxwriter", "BSD 2-Clause; its tmpfileplus part MPL 2.0"},
        {"minizip, zlib", "zlib License"},
    };
    return libraries;
}

TfmAbout::TfmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    auto* group = new QGroupBox(this);
    auto* texts = new QVBoxLayout(group);
    auto* product = new QLabel(QStringLiteral("Varnex"), group);
    QFont big = product->font();
    big.setBold(true);
    // The product name is bold and one and a half times the default size.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    product->setFont(big);
    texts->addWidget(product);
    texts->addWidget(new QLabel(QStringLiteral("Версия ") + ProgramVersion(), group));
    texts->addWidget(
        new QLabel(QStringLiteral("Расчёт сетей электроснабжения участков шахт и токов короткого замыкания"), group));
    texts->addSpacing(8);
    texts->addWidget(new QLabel(QStringLiteral("Программа использует библиотеки:"), group));
    for (const TShippedLibrary& library : ShippedLibraries())
        texts->addWidget(new QLabel(QStringLiteral("    ") + QString::fromUtf8(library.Name) + QStringLiteral(" — ") +
                                        QString::fromUtf8(library.Licence),
            group));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    // Stretches on both sides centre the OK button.
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void ExecuteAboutDialog(QWidget* parent)
{
    // Shown modally on the stack and destroyed when it closes.
    TfmAbout dialog(parent);
    dialog.exec();
}

} // namespace varnex
