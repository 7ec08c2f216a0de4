/*
 * Writes every title block template into a temporary folder with WriteTitleBlockTemplates, loads
 * each file back through a fresh TFlexLibraries and checks it against the kTemplates table.
 * CheckTemplate does all the checking, and both tests call it: one on freshly written files and
 * one on the files next to the program. A template passes when it has one item of the right size
 * and only frame shapes inside it. Every named field and caption must also be present.
 */
#include "app/common/document_panel.h"
#include "app/printing/title_block_template.h"
#include "scheme/vx_frame_shapes.h"
#include "shapes/flex_library.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

// One row per template. Name is both the item's name and the file's base name. Fields must appear
// as TRText names and Captions as TRCaption texts. Both lists are minimums: extra fields or
// captions do not fail the check.
struct TExpected {
    const char* Name;
    int HeightMm;
    std::vector<const char*> Fields;
    std::vector<const char*> Captions;
};

// The first test asserts that TitleBlockTemplates() has exactly as many entries as this array, so
// every written template needs a row here.
const TExpected kTemplates[] = {
    {"Form1", 55,
        {"Designation", "Title", "Material", "Firm", "Sheet", "Sheets", "Scale", "Mass", "NameDeveloper",
            "DateDeveloper", "NameApprover", "DateApprover"},
        {"Изм.", "Лист", "№ докум.", "Подп.", "Дата", "Разраб.", "Пров.", "Н.контр.", "Утв.", "Лит.", "Масса",
            "Масштаб", "Листов"}},
    {"Form2a", 15, {"Designation", "Sheet"}, {"Изм.", "Лист", "№ докум.", "Подп.", "Дата"}},
};

bool Contains(const TRect& outer, const TRect& inner)
{
    // Edges are inclusive, so a piece lying on the border counts as inside. For example, a line
    // with Bottom equal to the block's Bottom passes.
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Loads the template back and checks its pieces: one item named as the file,
// of 185 mm by the form's height, one outer box, straight lines inside it, the
// fields as TRText and the captions as TRCaption, and nothing else.
void CheckTemplate(const QString& fileName, const TExpected& expected)
{
    SCOPED_TRACE(fileName.toStdString());
    ASSERT_TRUE(QFileInfo::exists(fileName));
    TFlexLibraries libraries;
    TFlexLibrary* library = libraries.New(fileName);
    ASSERT_NE(library, nullptr);
    // Exactly one item per file; a second item would also fail the size and name checks.
    ASSERT_EQ(library->GetItemCount(), 1);
    TFlexLibItem* item = library->GetItem(0);
    EXPECT_EQ(item->GetName(), QLatin1String(expected.Name));
    EXPECT_EQ(item->GetWidth(), MmToDocUnits(185));
    EXPECT_EQ(item->GetHeight(), MmToDocUnits(expected.HeightMm));

    std::vector<TRBox*> boxes;
    QStringList fields, captions;
    int lines = 0;
    // The block starts at the origin, so every piece's doc rect is compared in the item's own
    // coordinates.
    const TRect block{0, 0, MmToDocUnits(185), MmToDocUnits(expected.HeightMm)};
    for (TFlexControl* part : item->Children()) {
        const TRect r = part->GetDocRect();
        if (auto* box = dynamic_cast<TRBox*>(part)) {
            boxes.push_back(box);
        } else if (dynamic_cast<TRLine*>(part)) {
            ++lines;
            // A line counts as straight when its width or its height is at most one doc unit,
            // which allows for rounding. For example, (0,10)-(500,11) passes, but (0,0)-(500,40)
            // fails.
            EXPECT_TRUE(r.Right - r.Left <= 1 || r.Bottom - r.Top <= 1)
                << "a slanting line " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
            EXPECT_TRUE(Contains(block, r));
        } else if (auto* field = dynamic_cast<TRText*>(part)) {
            fields << field->GetName();
            EXPECT_TRUE(field->GetSelectable());
            EXPECT_EQ(field->GetText().trimmed(), QString()) << "a field that is not blank";
            EXPECT_TRUE(Contains(block, r)) << field->GetName().toStdString();
        } else if (auto* caption = dynamic_cast<TRCaption*>(part)) {
            captions << caption->GetText();
            EXPECT_FALSE(caption->GetSelectable());
            EXPECT_TRUE(Contains(block, r)) << caption->GetText().toStdString();
        } else {
            ADD_FAILURE() << "a piece that is no frame shape: " << part->GetName().toStdString();
        }
    }
    // There must be exactly one box, and it must match the whole block exactly, not merely lie
    // inside it.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetDocRect(), block);
    // More than five lines is a floor, not an exact count, so the grid can change without failing
    // this check.
    EXPECT_GT(lines, 5);
    for (const char* name : expected.Fields)
        EXPECT_TRUE(fields.contains(QLatin1String(name))) << name;
    for (const char* text : expected.Captions)
        EXPECT_TRUE(captions.contains(QString::fromUtf8(text))) << text;
}

TEST(TitleBlockTemplate, WrittenTemplatesLoadBackWithTheirPieces)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteTitleBlockTemplates(dir.path());
    ASSERT_EQ(TitleBlockTemplates().size(), std::size(kTemplates));
    for (const TExpected& expected : kTemplates)
        CheckTemplate(dir.filePath(QLatin1String(expected.Name) + QStringLiteral(".rmk")), expected);
}

#ifdef VARNEX_PROGRAM_EXE
// The build puts the same templates into the program's Ramki folder.
TEST(TitleBlockTemplate, ProgramFolderHoldsTheTemplates)
{
    const QDir folder(QFileInfo(QStringLiteral(VARNEX_PROGRAM_EXE)).dir().filePath(QStringLiteral("Ramki")));
    for (const TExpected& expected : kTemplates)
        CheckTemplate(folder.filePath(QLatin1String(expected.Name) + QStringLiteral(".rmk")), expected);
}
#endif

} // namespace
