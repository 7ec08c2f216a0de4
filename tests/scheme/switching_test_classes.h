#pragma once

// Concrete elements over the transformer, switching and converter families for
// their tests, and a motor over the consumer family (plain boxes of a fixed
// size).

#include "drawn_scheme.h"

#include "scheme/vx_dest.h"
#include "scheme/vx_switching.h"
#include "scheme/vx_transformator.h"

namespace varnex::test {

VARNEX_TEST_BOX(TTestTransformator, TVxTransformator0, "Трансформатор", 10, 14);
VARNEX_TEST_BOX(TTestTransformatorDouble, TVxTransformatorDouble0, "Трансформатор с расщепленной обмоткой", 12, 14);
VARNEX_TEST_BOX(TTestCommutator, TVxCommutator0, "Выключатель", 8, 12);
VARNEX_TEST_BOX(TTestInvertor, TVxInvertor0, "Преобразователь частоты", 10, 12);
VARNEX_TEST_BOX(TTestTransCom, TVxTransCom0, "Пускатель с трансформатором", 10, 14);

// A motor over the consumer family.
VARNEX_TEST_BOX(TTestMotor, TVxDest0, "Двигатель", 8, 8);

// A loaded document finds the classes by name.
inline bool RegisterSwitchingTestClasses()
{
    static const bool done = [] {
        RegisterLabelAndPointClasses();
        RegisterControlClass(ControlClassOf<TTestTransformator>());
        RegisterControlClass(ControlClassOf<TTestTransformatorDouble>());
        RegisterControlClass(ControlClassOf<TTestCommutator>());
        RegisterControlClass(ControlClassOf<TTestInvertor>());
        RegisterControlClass(ControlClassOf<TTestTransCom>());
        RegisterControlClass(ControlClassOf<TTestMotor>());
        return true;
    }();
    return done;
}
// Before any test: a test that loads a document may run alone.
inline const bool SwitchingTestClassesRegistered = RegisterSwitchingTestClasses();

// Typed parameters of the test elements (texts as the inspector takes them).
inline void SetTransformer(
    TFlexControl* t, const QString& s, const QString& u1, const QString& u2, const QString& pk, const QString& uk)
{
    TDrawnScheme::Set(t, "S ном", s);
    TDrawnScheme::Set(t, "U ном (ВН)", u1);
    TDrawnScheme::Set(t, "U ном (НН)", u2);
    TDrawnScheme::Set(t, "P кз", pk);
    TDrawnScheme::Set(t, "Uкз%", uk);
}

inline void SetMotor(TFlexControl* m, const QString& p, const QString& u, const QString& cos, const QString& eta,
    const QString& inom, const QString& ipusk)
{
    TDrawnScheme::Set(m, "P ном", p);
    TDrawnScheme::Set(m, "U ном", u);
    TDrawnScheme::Set(m, "cos ф", cos);
    TDrawnScheme::Set(m, "кпд", eta);
    TDrawnScheme::Set(m, "K спр", QStringLiteral("1"));
    TDrawnScheme::Set(m, "I ном", inom);
    TDrawnScheme::Set(m, "I пуск", ipusk);
}

} // namespace varnex::test
