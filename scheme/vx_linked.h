#pragma once

// The objects tied to a scheme object: whatever links to it (value labels,
// short-circuit points, connectors), and the connector ends attached to it.

#include "vector/flex_control.h"

#include <QString>
#include <vector>

namespace varnex {

class TLinkPointProp;

// The objects (other than control) whose links point at control, each once,
// in the order control's notify link holds them. The list is emptied first
// when clear is set.
void GetLinkedControls(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear = true);
// The same, keeping only the value labels (TVxLinkTextAbstract).
void GetLinkedLabels(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear = true);
// The same, keeping only the short-circuit points (TVxPointKZAbstract).
void GetLinkedPointsKZ(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear = true);
// The same, keeping both.
void GetLinkedLabelsAndPointsKZ(TFlexControl* control, std::vector<TFlexControl*>& list, bool clear = true);
// The begin or end link properties of the connectors attached to control
// (both when both ends are on it).
void GetAttachedLineLinks(TFlexControl* control, std::vector<TLinkPointProp*>& list, bool clear = true);

// The class's palette caption (item caption, index 1); "" without one.
QString GetControlClassCaption(TFlexControlClass cls);

} // namespace varnex
