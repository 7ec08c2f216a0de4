#include "scheme/vx_element_classes.h"

#include "platform/cursors.h"
#include "vector/editor_cursors.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <algorithm>

namespace varnex {

namespace {

std::vector<TVxElementClassInfo>& Classes()
{
    static std::vector<TVxElementClassInfo> classes;
    return classes;
}

// The class names whose cursor resource was found, in the order they were.
std::vector<QString>& CursorNames()
{
    static std::vector<QString> names;
    return names;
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
    // The resources live in the vector library; loading an editor cursor
    // image makes sure they are registered.
    EditorCursorImage("CREATE_CTRL_CUR");
    const QString path = QStringLiteral(":/cursors/%1.png").arg(name);
    if (!QFile::exists(path))
        return;
    const QImage image(path);
    if (image.isNull())
        return;
    // Our cursor images have the creation point where the editor's own create
    // cursor has it, in the middle of the cross.
    TScreenCursors::Set(static_cast<int>(names.size()) + FirstElementCursor,
                        QCursor(QPixmap::fromImage(image), 8, 8));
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

void RegisterElementClass(const TVxElementClassInfo& info)
{
    if (!info.Class || FindElementClassInfo(info.Class))
        return;
    RegisterSchemeClass(info.Class);
    TVxElementClassInfo record = info;
    record.Cursor = ElementCreateCursor(info.Class->ClassName());
    Classes().push_back(record);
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
