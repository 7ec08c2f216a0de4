#pragma once

// Helpers of the document-object layer that belong to no one object: the
// depth-first walk over a tree of objects, rotation and mirroring of points
// and rectangles, copying objects by saving and loading them, and the text
// form of a reference to an object (and one of its properties).

#include "platform/geometry.h"
#include "vector/flex_types.h"

#include <QString>
#include <functional>
#include <vector>

namespace varnex {

class TCustomProp;
class TFlexControl;
class TFlexFiler;
class TFlexControlOwner;
class TPropRefList;

// The current object of a walk and the child index of every level below the root.
struct TPassControlRec {
    TFlexControl* Control = nullptr;
    std::vector<int> Indexes;
};

// Depth-first, parents before children, never leaving the root's subtree.
// Iterative: any depth is walked without recursion.
TFlexControl* BeginControlWalk(TFlexControl* root, TPassControlRec& rec);
TFlexControl* NextControlInWalk(TPassControlRec& rec, bool skipChildren = false);
void EndControlWalk(TPassControlRec& rec);

// Turns by -Rotate degrees about the centre (mirrored first when asked);
// results rounded half to even.
TPoint RotatePoint(const TPoint& point, const TTransformInfo& info);
void RotatePoints(std::vector<TPoint>& points, const TTransformInfo& info);
// Turns the two corners and normalises: exact for multiples of 90 degrees.
TRect RotateRect(const TRect& rect, const TTransformInfo& info);

// Source's children (or Source itself) saved and loaded into Dest. Without a
// filer a memory stream is used. False without Source or Dest.
bool CopyControlsThroughFiler(TFlexControl* source, TFlexControl* dest, TFlexFiler* filer, bool children);

// "\id:name" or "\id:name\prop", with the document name in front when asked.
QString BuildRefPath(TFlexControl* control, TCustomProp* prop, bool withDocument);
// Resolves a reference text against a panel. Empty text: true, nothing
// referenced. The property, when the text names one, must exist.
bool ResolveRefPath(const QString& text, TFlexControlOwner*& panel, TFlexControl*& control, TFlexControl* scope,
    TPropRefList* translate, TCustomProp*& prop);

// The two replaceable hooks of references into other documents.
using TGetDocumentNameHook = std::function<QString(TFlexControlOwner* panel)>;
using TFindDocumentHook = std::function<TFlexControlOwner*(const QString& name)>;
void SetDocumentNameHook(TGetDocumentNameHook hook); // none: the default
void SetFindDocumentHook(TFindDocumentHook hook);    // none: the default (nothing found)
QString GetDocumentName(TFlexControlOwner* panel);
TFlexControlOwner* FindDocument(const QString& name);

} // namespace varnex
