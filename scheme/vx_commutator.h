#pragma once

// What the main window asks of an element that can be switched on and off
// (switching devices, converters, transformers with switching). Such an
// element is an IVxElement as well; the window finds both with dynamic_cast.

#include "vector/value_props.h"

namespace varnex {

class IVxCommutator {
public:
    // The state property "Состояние" holds 1 ("Включено").
    virtual bool GetSwitchedOn() = 0;
    // Sets the state's item: 1 when on, else 0 ("Отключено").
    virtual void SetSwitchState(bool On) = 0;

protected:
    ~IVxCommutator() = default;
};

// The two for a family whose state property is State.
inline bool SwitchedOnOf(const TEnumProp* State) { return State && State->EnumIndex() == 1; }
inline void SetSwitchStateOf(TEnumProp* State, bool On)
{
    if (State)
        State->SetEnumIndex(On ? 1 : 0);
}

} // namespace varnex
