// The create cursors: drawn from the symbols for the class table's classes,
// from their images for the others.
#include "platform/cursors.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_element_classes.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

using namespace varnex;

namespace {

bool Dark(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) >= 128 && qGray(p) < 128;
}

QImage CursorImage(const char* className)
{
    const QCursor cursor = TScreenCursors::Get(ElementCreateCursor(className));
    return cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The classes outside the table keep their cursor images; a name with neither
// gets the standard create cursor.
TEST(VxCreateCursor, ClassesOutsideTheTableKeepTheirImages)
{
    RegisterSchemeElementClasses();
    for (const char* name : {"TVxShina", "TVxArmaturaZeml", "TVxArmaturaRazr"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FindVxClassDescription(name), nullptr);
        EXPECT_GE(ElementCreateCursor(name), FirstElementCursor);
        EXPECT_TRUE(Dark(CursorImage(name), 8, 8));
    }
    EXPECT_EQ(ElementCreateCursor("TNoSuchClass"), 7);
    // A sheet of every drawn cursor on a coloured ground, for the eye.
    const auto& rows = VxClassDescriptions();
    QImage sheet(40 * static_cast<int>(rows.size()), 40, QImage::Format_ARGB32);
    sheet.fill(QColor(128, 128, 255));
    QPainter painter(&sheet);
    for (size_t i = 0; i < rows.size(); ++i)
        painter.drawImage(40 * static_cast<int>(i) + 4, 4, CursorImage(rows[i].ClassName));
    painter.end();
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme"));
    sheet.save(QStringLiteral(VARNEX_TEST_OUTPUT "/scheme/create_cursors.png"));
}

} // namespace
