#pragma once

// The about box ("О программе"): the product, its version, and the libraries
// the program ships with and their licences.

#include <QDialog>
#include <vector>

namespace varnex {

// The version the build was made as.
QString ProgramVersion();

struct TShippedLibrary {
    const char* Name;
    const char* Licence;
};
// The libraries the program links and installs with, and their licences.
const std::vector<TShippedLibrary>& ShippedLibraries();

class TfmAbout : public QDialog {
public:
    explicit TfmAbout(QWidget* parent = nullptr);
};

void ExecuteAboutDialog(QWidget* parent);

} // namespace varnex
