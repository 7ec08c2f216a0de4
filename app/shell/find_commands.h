#pragma once

// The main window's element search, assembly, picture export and about
// commands: their handlers, given to the window's actions.

#include "scheme/calc/virt_mash.h"

namespace varnex {

class TFlexPanel;
class TVxElementBase;
class TfmMain20091225;

// Gives the window's acEditFind, acToolsSborka, acFileExport and acHelpAbout their work.
void InstallFindCommands(TfmMain20091225& window);

// The hits of the last search: "f00" rows naming their controls by ID.
TVirtMessageList& SearchHits();

// The assembly of the element as the assembly dialog's options say (count,
// width in millimetres, side): one step of the document's history.
void MakeSborkaFromOptions(TVxElementBase& element);

} // namespace varnex
