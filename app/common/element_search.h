#pragma once

// The element search of the main window: the criteria kept for the whole run
// of the program (the find dialog edits them) and the search over the
// drawing layer of a document, whose hits go to the report's search tab.

#include "scheme/calc/virt_mash.h"

#include <QString>
#include <QStringList>

namespace varnex {

class TFlexPanel;

struct TFindCriteria {
    // Each criterion is used only while its flag is on; a mask is a file mask
    // ("*", "?", "[set]"), compared upper-cased.
    bool UseName = false;
    bool UseElement = true;
    bool UseType = false;
    bool UseDesignation = false;
    QString Name;
    QString Element;
    QString Type;
    QString Designation;
    // The texts entered before, the latest used first.
    QStringList NameHistory;
    QStringList TypeHistory;
    QStringList DesignationHistory;
};

// The criteria of this run of the program (not stored in the options).
TFindCriteria& FindCriteria();

// Clears the list and adds an "f00" entry for every control of the drawing
// layer (a direct member of a page, not one inside a group) that matches each
// criterion in use: scheme elements and lines by name, caption, type text and
// designation; short-circuit points by name and by the text of their place
// (type and designation do not apply to them). The entry's text is "f00" and
// the one-line parameter summary; its ID names the control. Objects of the
// title-block and background layers are never looked at. No criterion in use
// lists every element and every point of the drawing layer.
void FindElements(const TFindCriteria& criteria, TFlexPanel* panel, TVirtMessageList& list);

} // namespace varnex
