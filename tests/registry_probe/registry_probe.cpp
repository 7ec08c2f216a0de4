/*
 * Defines a probe class that can be reached only through RegisterProbeClasses, which registers it
 * with a factory that builds it from an int as a TProbeBase.
 */
#include "registry_probe.h"

#include "platform/class_registry.h"

namespace varnex::test {

namespace {

class TUnreferencedProbe : public TProbeBase {
    VARNEX_CLASS(TUnreferencedProbe, TProbeBase)
public:
    explicit TUnreferencedProbe(int answer) : FAnswer(answer) {}
    int Answer() const override { return FAnswer; }

private:
    int FAnswer;
};

} // namespace

void RegisterProbeClasses()
{
    ClassRegistry().Register<TUnreferencedProbe>().SetFactory<TProbeBase, int>(
        [](int answer) { return std::make_unique<TUnreferencedProbe>(answer); });
}

} // namespace varnex::test
