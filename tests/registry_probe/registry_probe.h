#pragma once

// A static library whose one class is referenced by nothing but its
// registration function: the registry test finds it by name after the call,
// which a registration by static initialiser would not (the linker leaves out
// an archive member that nothing references).

#include "platform/object.h"

#include <memory>

namespace varnex::test {

// The family base of the probe's factory.
class TProbeBase : public TObject {
    VARNEX_CLASS(TProbeBase, TObject)
public:
    virtual int Answer() const = 0;
};

void RegisterProbeClasses();

} // namespace varnex::test
