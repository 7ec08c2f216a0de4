#pragma once

#include <QString>
#include <vector>

namespace varnex {

// The title blocks the program comes with, in the manner of the national
// drafting standard's main inscription: lines and one outer box, fixed
// captions, and fields the user fills in (designation, names, dates, sheet
// numbers). Each is an item library of one item named as its file.
enum class TTitleBlockForm {
    Main,  // 185 x 55 mm: the first sheet of a drawing (A3, A4)
    Short, // 185 x 15 mm: the following sheets
};

struct TTitleBlockTemplate {
    TTitleBlockForm Form;
    QString Name; // file base name and item name
};

// Form1 (main) and Form2a (short).
const std::vector<TTitleBlockTemplate>& TitleBlockTemplates();

// Writes the template as an item library file. Raises when the file cannot be
// written.
void WriteTitleBlockTemplate(const QString& fileName, TTitleBlockForm form);

// Writes every template into the folder as <Name>.rmk.
void WriteTitleBlockTemplates(const QString& folder);

} // namespace varnex
