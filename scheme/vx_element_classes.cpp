#include "scheme/vx_element_classes.h"

#include "platform/cursors.h"
#include "vector/editor_cursors.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <utility>

namespace varnex {

namespace {

std::vector<TVxElementClassInfo>& Classes()
{
    static std::vector<TVxElementClassInfo> classes;
    return classes;
}

// The palette: each class with its group, in the order they were added.
std::vector<std::pair<int, TFlexControlClass>>& Palette()
{
    static std::vector<std::pair<int, TFlexControlClass>> palette;
    return palette;
}

// The class names whose cursor resource was found, in the order they were.
std::vector<QString>& CursorNames()
{
    static std::vector<QString> names;
    return names;
}

} // namespace

namespace {

// The create cursor of a class of the class table: the editor's creation
// cross (its centre at 8, 8) with the class's symbol at the lower right, in
// black, every stroke ringed in white so that the cursor shows on dark
// drawings.
QImage DrawnElementCursor(const QString& className)
{
    const QImage symbol = ElementClassImage(className, 15);
    if (symbol.isNull())
        return {};
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QRgb black = qRgba(0, 0, 0, 255);
    auto line = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                image.setPixel(x, y, black);
    };
    line(8, 0, 8, 5);
    line(8, 11, 8, 16);
    line(0, 8, 5, 8);
    line(11, 8, 16, 8);
    line(8, 8, 8, 8);
    // The symbol is painted anti-aliased: a pixel covered enough is a stroke.
    for (int y = 0; y < symbol.height(); ++y)
        for (int x = 0; x < symbol.width(); ++x)
            if (qAlpha(symbol.pixel(x, y)) >= 96)
                image.setPixel(16 + x, 16 + y, black);
    QImage out = image;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (image.pixel(x, y) == black)
                continue;
            bool nearStroke = false;
            for (int dy = -1; dy <= 1 && !nearStroke; ++dy)
                for (int dx = -1; dx <= 1 && !nearStroke; ++dx)
                    nearStroke = x + dx >= 0 && x + dx < 32 && y + dy >= 0 && y + dy < 32 &&
                                 image.pixel(x + dx, y + dy) == black;
            if (nearStroke)
                out.setPixel(x, y, qRgba(255, 255, 255, 255));
        }
    return out;
}

} // namespace

void RegisterElementCursor(const char* className)
{
    const QString name = QString::fromLatin1(className);
    auto& names = CursorNames();
    if (std::find(names.begin(), names.end(), name) != names.end())
        return;
    // A cursor is a pixmap: only with a GUI application (registration itself
    // must work without one).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // A class of the class table draws its cursor from its symbol; another
    // (the bus bar, the fittings) has its image among the resources. Either
    // is made when the class is first chosen for creating.
    QString path;
    if (!FindVxClassDescription(name)) {
        EditorCursorImage("CREATE_CTRL_CUR");
        path = QStringLiteral(":/cursors/%1.png").arg(name);
        if (!QFile::exists(path))
            return;
    }
    // The creation point is where the editor's own create cursor has it, in
    // the middle of the cross.
    TScreenCursors::SetMade(static_cast<int>(names.size()) + FirstElementCursor, [name, path] {
        const QImage image = path.isEmpty() ? DrawnElementCursor(name) : QImage(path);
        return image.isNull() ? TScreenCursors::Get(crCreateControlCursor) : QCursor(QPixmap::fromImage(image), 8, 8);
    });
    names.push_back(name);
}

int ElementCreateCursor(const char* className)
{
    const QString name = QString::fromLatin1(className);
    const auto& names = CursorNames();
    const auto it = std::find(names.begin(), names.end(), name);
    if (it == names.end())
        return crCreateControlCursor;
    return static_cast<int>(it - names.begin()) + FirstElementCursor;
}

bool ElementPaletteCaption(int index, const QString& group, const QString& caption, QString& result)
{
    if (index == 0) {
        result = group;
        return true;
    }
    if (index == 1) {
        result = caption;
        return true;
    }
    return false;
}

void RegisterSchemeClass(TFlexControlClass cls)
{
    if (!cls)
        return;
    RegisterControlClass(cls);
    RegisterElementCursor(cls->ClassName());
}

const TVxClassDescription& RegisterVxClass(TVxClassDescription row)
{
    // In the table first: the create cursor is drawn from the row's symbol.
    const TVxClassDescription& d = AddVxClassRow(std::move(row));
    RegisterElementClass(
        TVxElementClassInfo{d.Class, d.GroupCaption, d.Caption, d.TableName, crCreateControlCursor, d.PaletteGroup});
    return d;
}

void RegisterElementClass(const TVxElementClassInfo& info)
{
    if (!info.Class || FindElementClassInfo(info.Class))
        return;
    RegisterSchemeClass(info.Class);
    TVxElementClassInfo record = info;
    record.Cursor = ElementCreateCursor(info.Class->ClassName());
    Classes().push_back(record);
    if (info.PaletteGroup != pgNone)
        AddPaletteClass(info.PaletteGroup, info.Class);
}

void AddPaletteClass(int group, TFlexControlClass cls)
{
    if (!cls || group < 1 || group > PaletteGroupCount)
        return;
    auto& palette = Palette();
    for (const auto& [g, c] : palette)
        if (c == cls)
            return;
    palette.emplace_back(group, cls);
}

std::vector<TFlexControlClass> PaletteClasses(int group)
{
    std::vector<TFlexControlClass> classes;
    for (const auto& [g, c] : Palette())
        if (g == group)
            classes.push_back(c);
    return classes;
}

const std::vector<TVxElementClassInfo>& ElementClasses() { return Classes(); }

const TVxElementClassInfo* FindElementClassInfo(TFlexControlClass cls)
{
    for (const TVxElementClassInfo& info : Classes())
        if (info.Class == cls)
            return &info;
    return nullptr;
}

void ListElementCaptions(QStringList& list, bool clear)
{
    if (clear)
        list.clear();
    for (const TVxElementClassInfo& info : Classes())
        list.append(info.Caption);
    list.append(QStringLiteral("Точка КЗ"));
}

} // namespace varnex
