#pragma once

// What scheme objects ask of the owner of their document beyond what every
// owner answers (TFlexControlOwner): copies of objects made as the editor
// makes them, and a bracket around an edit of many steps. The scheme panel
// offers it; a smaller owner (a test's, a tool's) may. Objects find it with
// SchemeOwnerOf and do without what an owner without it cannot give.
//
// Designations come from the document and the options alone, so every owner
// gives the same ones (AutoDesignationIn).

#include <QString>
#include <cstdint>
#include <vector>

namespace varnex {

class TFlexControl;
class TFlexControlOwner;

class IVxSchemeOwner {
public:
    virtual ~IVxSchemeOwner() = default;

    // Copies of the objects (each with its children), moved by (dx, dy), in
    // the parents and on the layers of their originals, with what they refer
    // to among themselves (a label's object, a point's element) taken over
    // by the copies; the copies in the order they were made, none for an
    // object that could not be copied. One step of the history unless a
    // group is open. Objects that cannot be picked are copied too, and their
    // copies cannot be picked either, apart from short-circuit points.
    virtual std::vector<TFlexControl*> DuplicateControls(
        const std::vector<TFlexControl*>& controls, int32_t dx, int32_t dy) = 0;

    // An edit of many steps by an object (an assembly) begins and ends: the
    // owner's listeners hear of none of the changes in between. Brackets nest.
    virtual void BeginBatchEdit() {}
    virtual void EndBatchEdit() {}
};

// The scheme side of the control's owner; none when the owner has none.
IVxSchemeOwner* SchemeOwnerOf(const TFlexControl* control);

// The batch edit of an owner for a scope.
class TVxBatchEdit {
public:
    explicit TVxBatchEdit(IVxSchemeOwner& owner) : FOwner(owner) { FOwner.BeginBatchEdit(); }
    ~TVxBatchEdit() { FOwner.EndBatchEdit(); }
    TVxBatchEdit(const TVxBatchEdit&) = delete;
    TVxBatchEdit& operator=(const TVxBatchEdit&) = delete;

private:
    IVxSchemeOwner& FOwner;
};

// prefix + "-" + the smallest positive number that no object of the owner's
// document but control has in its name as "prefix-n" (letter case ignored).
// The document is the owner's schemes and layers, or its objects without a
// parent when it keeps neither.
QString NextFreeDesignationIn(const TFlexControlOwner* owner, const TFlexControl* control, const QString& prefix);
// The designation of a new object from its class caption and the prefix
// list, as the options say; "" when there is none.
QString AutoDesignationIn(const TFlexControlOwner* owner, const TFlexControl* control);

} // namespace varnex
