#pragma once

#include <QString>
#include <cstdint>

namespace varnex {

struct TVirtMashParams;

// What the calculation machine and the report reach on every scheme element and
// line. Elements implement it beside their control base. An element keeps the
// records of a run only as handles (TVirtRecordRef) that the run's stores give
// out: the machine never tells an element that a record went.
class IVxElement {
public:
    virtual ~IVxElement() = default;

    virtual void ClearResults() = 0;
    virtual void UpdateBranchText() = 0;
    virtual QString GetName() const = 0;
    // The element's document ID: the calculation's messages refer to the element by
    // it, so an entry never points at an element that was deleted since.
    virtual int32_t GetID() const = 0;
    virtual QString GetCaption() const = 0;
    virtual QString GetTypeText() const = 0;
    virtual QString GetDesignation() const = 0;
    virtual void WriteResults() = 0;
    virtual void CheckResults(TVirtMashParams& Params) = 0;
    virtual QString GetParamsText() const = 0;
    virtual QString GetParamText(int n) const = 0;
    virtual int GetParamCount() const = 0;
};

// A short-circuit point of the scheme as the calculation holds it: the node it
// marks names it, and the scheme sets its fault currents
// (IVirtMashScheme::SetPointKZResults).
class IVxPointKZ {
protected:
    ~IVxPointKZ() = default;
};

} // namespace varnex
