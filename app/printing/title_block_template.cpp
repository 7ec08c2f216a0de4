#include "app/printing/title_block_template.h"

#include "app/common/document_panel.h"
#include "scheme/vx_frame_shapes.h"
#include "shapes/flex_library.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace varnex {

namespace {

// Builds the parts of one item; all measures in millimetres from the item's
// top-left corner.
class TBlockBuilder {
public:
    TBlockBuilder(TFlexPanel* panel, TFlexControl* item) : FPanel(panel), FItem(item) {}

    void Box(int left, int top, int width, int height)
    {
        auto* box = TRBox::Create(FPanel, FItem, nullptr);
        box->SetDocRect(Rect(left, top, width, height));
        box->BrushProp->SetBrushStyle(bsClear);
    }
    void HLine(int left, int top, int width) { Line(left, top, width, 0); }
    void VLine(int left, int top, int height) { Line(left, top, 0, height); }
    // A fixed caption, half a millimetre inside the cell's left edge.
    void Caption(int left, int top, const QString& text)
    {
        auto* caption = TRCaption::Create(FPanel, FItem, nullptr);
        caption->SetLeft(MmToDocUnits(left) + MmToDocUnits(1) / 2);
        caption->SetTop(MmToDocUnits(top));
        caption->SetText(text);
    }
    // A field filling the cell; its name tells what it holds. An empty text
    // is not stored and a text loaded without one starts as its name: a
    // blank field holds one space.
    void Field(const QString& name, int left, int top, int width, int height, const QString& text = QStringLiteral(" "))
    {
        auto* field = TRText::Create(FPanel, FItem, nullptr);
        field->SetName(name);
        field->SetDocRect(Rect(left, top, width, height));
        field->SetAlignment(2); // centred
        field->SetLayout(1);    // middle
        field->SetWordWrap(true);
        field->SetText(text);
    }

private:
    static TRect Rect(int left, int top, int width, int height)
    {
        return {MmToDocUnits(left), MmToDocUnits(top), MmToDocUnits(left + width), MmToDocUnits(top + height)};
    }
    void Line(int left, int top, int width, int height)
    {
        auto* line = TRLine::Create(FPanel, FItem, nullptr);
        line->SetPointsEx({{0, 0}, {MmToDocUnits(width), MmToDocUnits(height)}}, {ptNode, ptEndNode});
        line->SetLeft(MmToDocUnits(left));
        line->SetTop(MmToDocUnits(top));
    }

    TFlexPanel* FPanel;
    TFlexControl* FItem;
};

// The columns of the change and signature block: 7, 10, 23, 15, 10 mm.
constexpr int SignColumns[] = {0, 7, 17, 40, 55, 65};

void ChangeCaptions(TBlockBuilder& b, int top)
{
    b.Caption(0, top, QStringLiteral("Изм."));
    b.Caption(7, top, QStringLiteral("Лист"));
    b.Caption(17, top, QStringLiteral("№ докум."));
    b.Caption(40, top, QStringLiteral("Подп."));
    b.Caption(55, top, QStringLiteral("Дата"));
}

// 185 x 55: on the left the changes (rows 0-4), their captions (row 5) and
// the signatures (rows 6-10); on the right the designation, the name, the
// letter, mass and scale, the sheet numbers, the material and the firm.
void BuildMain(TBlockBuilder& b)
{
    b.Box(0, 0, 185, 55);
    for (int row = 1; row < 11; ++row)
        b.HLine(0, row * 5, 65);
    for (int i = 1; i < 5; ++i)
        b.VLine(SignColumns[i], 0, i == 1 ? 30 : 55);
    b.VLine(65, 0, 55);
    ChangeCaptions(b, 25);
    const QString roles[] = {QStringLiteral("Разраб."), QStringLiteral("Пров."), QStringLiteral("Т.контр."),
        QStringLiteral("Н.контр."), QStringLiteral("Утв.")};
    const char* const keys[] = {"Developer", "Checker", "TechControl", "NormControl", "Approver"};
    for (int i = 0; i < 5; ++i) {
        const int top = 30 + i * 5;
        b.Caption(0, top, roles[i]);
        b.Field(QStringLiteral("Name%1").arg(QLatin1String(keys[i])), 17, top, 23, 5);
        b.Field(QStringLiteral("Date%1").arg(QLatin1String(keys[i])), 55, top, 10, 5);
    }
    b.HLine(65, 15, 120);
    b.HLine(65, 40, 120);
    b.VLine(135, 15, 40);
    b.Field(QStringLiteral("Designation"), 65, 0, 120, 15);
    b.Field(QStringLiteral("Title"), 65, 15, 70, 25);
    b.Field(QStringLiteral("Material"), 65, 40, 70, 15);
    // Letter (3 x 5 mm), mass (17), scale (18); sheet and sheets below.
    b.HLine(135, 20, 50);
    b.HLine(135, 35, 50);
    b.VLine(140, 20, 15);
    b.VLine(145, 20, 15);
    b.VLine(150, 15, 20);
    b.VLine(167, 15, 20);
    b.VLine(155, 35, 5);
    b.Caption(135, 15, QStringLiteral("Лит."));
    b.Caption(150, 15, QStringLiteral("Масса"));
    b.Caption(167, 15, QStringLiteral("Масштаб"));
    b.Field(QStringLiteral("Letter1"), 135, 20, 5, 15);
    b.Field(QStringLiteral("Letter2"), 140, 20, 5, 15);
    b.Field(QStringLiteral("Letter3"), 145, 20, 5, 15);
    b.Field(QStringLiteral("Mass"), 150, 20, 17, 15);
    b.Field(QStringLiteral("Scale"), 167, 20, 18, 15);
    b.Caption(135, 35, QStringLiteral("Лист"));
    b.Field(QStringLiteral("Sheet"), 143, 35, 12, 5);
    b.Caption(155, 35, QStringLiteral("Листов"));
    b.Field(QStringLiteral("Sheets"), 168, 35, 17, 5);
    b.Field(QStringLiteral("Firm"), 135, 40, 50, 15);
}

// 185 x 15: changes (rows 0-1) with their captions (row 2), the designation,
// and the sheet number under its caption.
void BuildShort(TBlockBuilder& b)
{
    b.Box(0, 0, 185, 15);
    b.HLine(0, 5, 65);
    b.HLine(0, 10, 65);
    for (int i = 1; i < 6; ++i)
        b.VLine(SignColumns[i], 0, 15);
    b.VLine(175, 0, 15);
    b.HLine(175, 7, 10);
    ChangeCaptions(b, 10);
    b.Field(QStringLiteral("Designation"), 65, 0, 110, 15);
    b.Caption(175, 1, QStringLiteral("Лист"));
    b.Field(QStringLiteral("Sheet"), 175, 7, 10, 8);
}

} // namespace

const std::vector<TTitleBlockTemplate>& TitleBlockTemplates()
{
    static const std::vector<TTitleBlockTemplate> templates = {
        {TTitleBlockForm::Main, QStringLiteral("Form1")},
        {TTitleBlockForm::Short, QStringLiteral("Form2a")},
    };
    return templates;
}

void WriteTitleBlockTemplate(const QString& fileName, TTitleBlockForm form)
{
    QFile::remove(fileName);
    TFlexLibraries libraries;
    TFlexLibrary* library = libraries.New(fileName);
    const QString name = QFileInfo(fileName).completeBaseName();
    library->SetName(QStringLiteral("Ramka"));
    TFlexLibItem* item = library->NewItem();
    item->SetName(name);
    TBlockBuilder builder(libraries.Panel(), item);
    const int heightMm = form == TTitleBlockForm::Main ? 55 : 15;
    item->SetWidth(MmToDocUnits(185));
    item->SetHeight(MmToDocUnits(heightMm));
    if (form == TTitleBlockForm::Main)
        BuildMain(builder);
    else
        BuildShort(builder);
    libraries.SaveLibrary(library);
}

void WriteTitleBlockTemplates(const QString& folder)
{
    QDir().mkpath(folder);
    for (const TTitleBlockTemplate& t : TitleBlockTemplates())
        WriteTitleBlockTemplate(QDir(folder).filePath(t.Name + QStringLiteral(".rmk")), t.Form);
}

} // namespace varnex
