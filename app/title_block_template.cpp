/*
 * Builds a title-block template library in code. WriteTitleBlockTemplate makes a library with one
 * item, lays out its frame and field boxes through Field and its caption through Text, and saves
 * the library to the given file. Field and Text both create their shape on the libraries' panel
 * inside that item, and take its rectangle as left, top, width and height in millimetres,
 * converted to document units as left, top, right and bottom.
 */
#include "app/title_block_template.h"

#include "app/document_panel.h"
#include "shapes/flex_box.h"
#include "shapes/flex_library.h"
#include "shapes/flex_text.h"

#include <QFile>

namespace varnex {

namespace {

TFlexBox* Field(TFlexPanel* panel, TFlexControl* item, int32_t leftMm, int32_t topMm, int32_t widthMm,
                int32_t heightMm, int32_t penWidth)
{
    auto* box = TFlexBox::Create(panel, item, nullptr);
    box->SetDocRect({MmToDocUnits(leftMm), MmToDocUnits(topMm), MmToDocUnits(leftMm + widthMm),
                     MmToDocUnits(topMm + heightMm)});
    box->BrushProp->SetBrushStyle(bsClear);
    box->PenProp->SetWidth(penWidth);
    return box;
}

void Text(TFlexPanel* panel, TFlexControl* item, int32_t leftMm, int32_t topMm, int32_t widthMm, int32_t heightMm,
          const QString& text, int32_t sizePt)
{
    auto* label = TFlexText::Create(panel, item, nullptr);
    label->SetDocRect({MmToDocUnits(leftMm), MmToDocUnits(topMm), MmToDocUnits(leftMm + widthMm),
                       MmToDocUnits(topMm + heightMm)});
    label->FontProp->SetSize(sizePt * 1000);
    label->SetAlignment(2); // centred
    label->SetLayout(1);    // middle
    label->SetText(text);
}

} // namespace

void WriteTitleBlockTemplate(const QString& fileName)
{
    QFile::remove(fileName);
    TFlexLibraries libraries;
    TFlexLibrary* library = libraries.New(fileName);
    library->SetName(QStringLiteral("Ramka"));
    TFlexLibItem* item = library->NewItem();
    item->SetName(QStringLiteral("Form1"));
    TFlexPanel* panel = libraries.Panel();
    const int32_t thick = 2000, thin = 1000;
    // The frame, the signature block (left 65 mm), the name and the sheet fields.
    Field(panel, item, 0, 0, 185, 55, thick);
    Field(panel, item, 0, 0, 65, 55, thick);
    // Rows 1 to 10 add ten 5 mm boxes at 5 to 50 mm; with the block's own top edge, the 55 mm
    // height splits into eleven rows.
    for (int row = 1; row < 11; ++row)
        Field(panel, item, 0, row * 5, 65, 5, thin);
    Field(panel, item, 65, 0, 120, 15, thick);
    Field(panel, item, 65, 15, 70, 25, thick);
    Field(panel, item, 65, 40, 70, 15, thick);
    Field(panel, item, 135, 15, 50, 25, thick);
    Field(panel, item, 135, 40, 50, 15, thick);
    // The caption goes into the 70 x 25 mm name field made just above.
    Text(panel, item, 65, 15, 70, 25, QStringLiteral("Varnex"), 14);
    libraries.SaveLibrary(library);
}

} // namespace varnex
