#pragma once

// Small types of the document objects: notifications, object state, the
// transform record, the edit-point guide, the hint record and the end-point
// record of figures.

#include "platform/geometry.h"
#include "vector/path_geometry.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace varnex {

// What an object tells its parent, its panel and its linked objects.
enum TFlexNotify : int32_t {
    fnName = 0,
    fnID = 1,
    fnRect = 2,
    fnAnchorPoints = 3,
    fnEditPoints = 4,
    fnLinkPoints = 5,
    fnOrder = 6,
    fnParent = 7,
    fnLoaded = 8,
    fnLayers = 9,
    fnSchemes = 10,
    fnCreated = 11,
    fnDestroyed = 12,
    fnSelect = 13,
    fnSelectPoint = 14,
    fnScale = 15,
    fnPan = 16,
    fnChange = 17,
};

// State bits of an object.
enum TFlexStateBit : uint8_t {
    fsCreating = 1,
    fsDestroying = 2,
    fsInserting = 4,
    fsExtracting = 8,
    fsResizing = 16,
    fsEndUpdating = 32,
    fsHistoryGroup = 64,
    fsLoading = 128,
};

// Rotation (degrees) and mirroring about a centre in document units.
struct TTransformInfo {
    TPoint Center;
    int32_t Rotate = 0;
    bool Mirror = false;
};

// The guide the panel draws while a point is being inserted into a path.
struct TFlexEditPointGuide {
    int32_t Count = 0;
    TPoint Point;
    TPointArray Points;
    TPointTypeArray Types;
    std::vector<bool> Selected;
};

// What an object offers to show as its hint.
struct TFlexHintInfo {
    QString HintStr;
    TRect CursorRect;
    int32_t HideTimeout = 0;
};

// How a figure can be continued at its end.
struct TFlexEndPointInfo {
    bool CanContinue = false; // points can be appended to the figure
    TPoint ContinuePoint;     // the point to continue from
    bool CanEndPoint = false; // the end point below may be continued
    TPoint EndPoint;
};

} // namespace varnex
