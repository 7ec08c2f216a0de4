#pragma once

// What a document load passed over or put right instead of refusing the
// whole file: objects of classes this program does not know, objects placed
// where they cannot stand, properties it does not know, values it could not
// take (the property keeps the value it had), references to objects the file
// does not hold, IDs held by two objects. Each entry names the object, the
// property and where in the file it stood (a line of the text form, a byte
// of the binary form). The shell shows the whole list as one message and
// asks before the document is saved over the file it came from.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace varnex {

class TFlexFiler;

// A place in the file read: a line of the text form (from 1), or the first
// byte of a record of the binary form (from 0); none when At is below 0.
struct TFilePlace {
    int64_t At = -1;
    bool Byte = false;
    // "строка N", "байт N" or "" for none.
    QString Text() const;
};

class TFlexLoadReport {
public:
    // Entries shown at most; the rest are counted.
    static constexpr int MaxListed = 40;

    void Clear();
    bool IsEmpty() const { return FEntries.empty() && FUnknownClasses.empty(); }

    // The filer read from: entries take their place in the file from it.
    void SetFiler(TFlexFiler* filer) { FFiler = filer; }
    TFlexFiler* Filer() const { return FFiler; }
    // The place of what the filer read last, or, while the references are
    // set, of the reference being set.
    TFilePlace Place() const;
    // "строка N" / "байт N" of Place() ("" without one).
    QString Position() const { return Place().Text(); }
    // While the references are set: the place of the one being set (none: the filer's).
    void SetReferencePlace(const TFilePlace* place) { FReferencePlace = place; }

    // The object whose block is being read (its name, "" when the document's
    // own properties are read). Scopes nest as blocks do.
    class TObjectScope {
    public:
        TObjectScope(TFlexLoadReport* report, const QString& name);
        ~TObjectScope();
        TObjectScope(const TObjectScope&) = delete;
        TObjectScope& operator=(const TObjectScope&) = delete;

    private:
        TFlexLoadReport* FReport;
        int FUnwinding;
    };
    // The innermost object whose reading a failure ended ("" when none).
    const QString& FailedObject() const { return FFailedObject; }
    QString CurrentObject() const { return FObjects.empty() ? QString() : FObjects.back(); }

    void UnknownClass(const QString& className, const QString& objectName);
    void MalformedObject(const QString& header);
    void MisplacedObject(const QString& objectName, const QString& what);
    void UnknownProperty(const QString& propName);
    // The value text could not be taken: reason is the conversion's own text;
    // kept is the value the property holds instead.
    void RefusedValue(const QString& propName, const QString& valueText, const QString& reason, const QString& kept);
    // A reference (queued at position, in object) found nothing to name.
    void MissingLink(
        const QString& objectName, const QString& propName, const QString& valueText, const QString& position);
    // A second object brought an ID another one of the file holds: it got newId.
    void DuplicateId(const QString& objectName, uint32_t id, uint32_t newId);
    bool IsDuplicateId(uint32_t id) const { return FDuplicateIds.count(id) != 0; }
    // A reference of the file named an ID two objects held: it went to target.
    void LinkToDuplicateId(const QString& objectName, const QString& propName, uint32_t id, const QString& target,
        const QString& position);

    // A member the file put on another layer than its group's came on the
    // group's; place is where the file gave the member's layer.
    void MemberLayer(const QString& objectName, const TFilePlace& place, const QString& fileLayer,
        const QString& groupName, const QString& groupLayer);
    // A member's layer was set before its group's: where the file gave it is
    // kept for MemberLayer (the group's layer is set later).
    void NoteLayerPlace(const void* member) { FLayerPlaces[member] = Place(); }
    TFilePlace LayerPlace(const void* member) const;

    // The entries, one line each (unknown classes first, with their counts).
    QStringList Lines() const;
    // The one message shown when a document was opened with entries.
    QString Message(const QString& fileName) const;

    // The ID a reference text names ("\12:Name\Prop", "Doc\12", ...): 0 when none.
    static uint32_t ReferenceId(const QString& text);

private:
    QString Where() const;
    void Add(const QString& text);

    TFlexFiler* FFiler = nullptr;
    const TFilePlace* FReferencePlace = nullptr;
    std::map<const void*, TFilePlace> FLayerPlaces;
    std::vector<QString> FObjects;
    QStringList FEntries;
    int FMore = 0;
    struct TClassCount {
        int Count = 0;
        QString First; // the first one's object and place
    };
    std::map<QString, TClassCount> FUnknownClasses;
    std::set<uint32_t> FDuplicateIds;
    QString FFailedObject;
};

} // namespace varnex
