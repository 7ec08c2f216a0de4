/*
 * Collects what went wrong while a document file was read and turns it into one message for the
 * user. Add keeps at most MaxListed entries and only counts the rest, while unknown classes are
 * tallied per class with their first occurrence. Where appends the file place of the current read,
 * taken from a set reference place, else from the filer. TObjectScope keeps an object's name on a
 * stack while it is read, so messages can name the current object, and marks the innermost object
 * an exception escaped from as the failed one. Lines and Message put the report together: class
 * tallies first, then the entries, then the count of those left out.
 */
#include "vector/flex_load_report.h"

#include "platform/user_messages.h"
#include "vector/flex_filer.h"

#include <exception>

namespace varnex {

namespace {

// Every object, property and value name in the messages is shown inside these guillemets.
QString Quoted(const QString& s) { return QStringLiteral("«") + s + QStringLiteral("»"); }

// A value as the message shows it: long texts cut.
QString ShownValue(const QString& text)
{
    constexpr qsizetype kMax = 60;
    // A text longer than 60 characters keeps its first 60 and gets an ellipsis, so a 100-character
    // value shows as 60 characters plus "…".
    return text.size() > kMax ? text.left(kMax) + QStringLiteral("…") : text;
}

QString ObjectText(const QString& name)
{
    // An empty name stands for the document itself, so the message speaks of the document instead
    // of a named object.
    return name.isEmpty() ? QStringLiteral("документа") : QStringLiteral("объекта ") + Quoted(name);
}

} // namespace

// Resets every list, tally and place so the report can serve another read; FFiler is left as it
// is.
void TFlexLoadReport::Clear()
{
    FObjects.clear();
    FEntries.clear();
    FMore = 0;
    FUnknownClasses.clear();
    FDuplicateIds.clear();
    FFailedObject.clear();
    FReferencePlace = nullptr;
    FLayerPlaces.clear();
}

QString TFilePlace::Text() const
{
    // A negative position is unknown and gives empty text, so callers add no brackets; otherwise
    // Byte chooses between a byte offset and a line number.
    if (At < 0)
        return QString();
    return (Byte ? QStringLiteral("байт %1") : QStringLiteral("строка %1")).arg(At);
}

TFilePlace TFlexLoadReport::Place() const
{
    // A set reference place takes priority over the filer's current position.
    if (FReferencePlace)
        return *FReferencePlace;
    return FFiler ? FFiler->Place() : TFilePlace();
}

TFilePlace TFlexLoadReport::LayerPlace(const void* member) const
{
    const auto it = FLayerPlaces.find(member);
    // A member with no recorded layer place gives a default-constructed place.
    return it == FLayerPlaces.end() ? TFilePlace() : it->second;
}

TFlexLoadReport::TObjectScope::TObjectScope(TFlexLoadReport* report, const QString& name)
    : FReport(report), FUnwinding(std::uncaught_exceptions())
{
    if (FReport)
        FReport->FObjects.push_back(name);
}

TFlexLoadReport::TObjectScope::~TObjectScope()
{
    if (!FReport || FReport->FObjects.empty())
        return;
    // The innermost scope unwinds first and names the failed object; outer scopes find
    // FFailedObject already set and leave it.
    if (std::uncaught_exceptions() > FUnwinding && FReport->FFailedObject.isEmpty())
        FReport->FFailedObject = FReport->FObjects.back();
    FReport->FObjects.pop_back();
}

QString TFlexLoadReport::Where() const
{
    const QString at = Position();
    return at.isEmpty() ? QString() : QStringLiteral(" (") + at + u')';
}

void TFlexLoadReport::Add(const QString& text)
{
    // Past MaxListed entries a message is only counted, and Lines later shows the count as one
    // closing line.
    if (FEntries.size() >= MaxListed) {
        ++FMore;
        return;
    }
    FEntries.append(text);
}

void TFlexLoadReport::UnknownClass(const QString& className, const QString& objectName)
{
    TClassCount& entry = FUnknownClasses[className];
    // Count++ yields the old count, so only the first object of a class records its name and
    // place.
    if (entry.Count++ == 0)
        entry.First = Quoted(objectName) + Where();
}

void TFlexLoadReport::MalformedObject(const QString& header)
{
    Add(QStringLiteral("пропущен объект с неполным заголовком ") + Quoted(ShownValue(header)) + Where());
}

void TFlexLoadReport::MisplacedObject(const QString& objectName, const QString& what)
{
    Add(QStringLiteral("пропущен ") + what + u' ' + Quoted(objectName) + QStringLiteral(" внутри другого объекта") +
        Where());
}

void TFlexLoadReport::UnknownProperty(const QString& propName)
{
    Add(QStringLiteral("пропущено неизвестное свойство ") + Quoted(propName) + u' ' + ObjectText(CurrentObject()) +
        Where());
}

void TFlexLoadReport::RefusedValue(
    const QString& propName, const QString& valueText, const QString& reason, const QString& kept)
{
    QString text = QStringLiteral("не принято значение ") + Quoted(ShownValue(valueText)) +
                   QStringLiteral(" свойства ") + Quoted(propName) + u' ' + ObjectText(CurrentObject()) + Where();
    // The reason as the inspector gives it for the same value.
    const QString why = ValueRefusalReason(reason);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    text += QStringLiteral("; оставлено ") + Quoted(ShownValue(kept));
    Add(text);
}

void TFlexLoadReport::MissingLink(
    const QString& objectName, const QString& propName, const QString& valueText, const QString& position)
{
    Add(QStringLiteral("ссылка ") + Quoted(propName) + u' ' + ObjectText(objectName) +
        (position.isEmpty() ? QString() : QStringLiteral(" (") + position + u')') +
        QStringLiteral(" на отсутствующий объект ") + Quoted(ShownValue(valueText)) + QStringLiteral(" снята"));
}

void TFlexLoadReport::DuplicateId(const QString& objectName, uint32_t id, uint32_t newId)
{
    // The clashing ID is also kept in FDuplicateIds, apart from the listed message.
    FDuplicateIds.insert(id);
    Add(QStringLiteral("ID %1 ").arg(id) + ObjectText(objectName) + Where() +
        QStringLiteral(" уже занят другим объектом: объекту присвоен ID %1").arg(newId));
}

void TFlexLoadReport::LinkToDuplicateId(
    const QString& objectName, const QString& propName, uint32_t id, const QString& target, const QString& position)
{
    Add(QStringLiteral("ссылка ") + Quoted(propName) + u' ' + ObjectText(objectName) +
        (position.isEmpty() ? QString() : QStringLiteral(" (") + position + u')') +
        QStringLiteral(" на ID %1, занятый двумя объектами, отнесена к ").arg(id) + Quoted(target));
}

void TFlexLoadReport::MemberLayer(const QString& objectName, const TFilePlace& place, const QString& fileLayer,
    const QString& groupName, const QString& groupLayer)
{
    // A named object or group adds a space and its quoted name; an unnamed one adds nothing.
    const auto named = [](const QString& name) { return name.isEmpty() ? QString() : u' ' + Quoted(name); };
    const QString at = place.Text();
    Add(QStringLiteral("объект") + named(objectName) + (at.isEmpty() ? QString() : QStringLiteral(" (") + at + u')') +
        QStringLiteral(" перенесён со слоя ") + Quoted(fileLayer) + QStringLiteral(" на слой ") + Quoted(groupLayer) +
        QStringLiteral(" своей группы") + named(groupName));
}

QStringList TFlexLoadReport::Lines() const
{
    QStringList lines;
    // Unknown classes come first, one line each with their count and first occurrence, in the
    // map's iteration order.
    for (const auto& [className, entry] : FUnknownClasses)
        lines.append(QStringLiteral("пропущены объекты неизвестного класса ") + Quoted(className) +
                     QStringLiteral(": %1 (первый — ").arg(entry.Count) + entry.First + u')');
    lines += FEntries;
    if (FMore > 0)
        lines.append(QStringLiteral("и ещё %1").arg(FMore));
    return lines;
}

QString TFlexLoadReport::Message(const QString& fileName) const
{
    QString text = QStringLiteral("Документ ") + Quoted(fileName) +
                   QStringLiteral(" прочитан не полностью. Пропущено или исправлено:");
    for (const QString& line : Lines())
        text += QStringLiteral("\n- ") + line;
    text += QStringLiteral(
        "\nПри сохранении поверх этого файла пропущенное будет потеряно: программа спросит "
        "подтверждение.");
    return text;
}

uint32_t TFlexLoadReport::ReferenceId(const QString& text)
{
    // Reads the decimal digits right after the first backslash, so "Obj\42" gives 42; no
    // backslash, no digits or a value above UINT32_MAX gives 0.
    const qsizetype slash = text.indexOf(u'\\');
    if (slash < 0)
        return 0;
    uint64_t id = 0;
    qsizetype i = slash + 1;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        id = id * 10 + static_cast<uint64_t>(text[i].unicode() - u'0');
        // id is 64-bit and checked after each digit, so a value past the 32-bit range is caught
        // before it can wrap: at most 4294967295 * 10 + 9 is ever formed.
        if (id > UINT32_MAX)
            return 0;
    }
    // When i is still just past the slash no digit followed, so "\x" gives 0.
    return i > slash + 1 ? static_cast<uint32_t>(id) : 0;
}

} // namespace varnex
