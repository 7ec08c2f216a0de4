/*
 * Handlers for the main window's find, assembly, picture export and about actions;
 * InstallFindCommands binds each of them to its action through a lambda that holds a pointer to
 * the window. Find fills the shared SearchHits list, gives it to the report's search list and
 * shows that tab. Sborka runs the dialog on the single selected element and applies the stored
 * options. Export names the picture after the document. The first three return without effect when
 * there is no active panel or document.
 */
#include "app/shell/find_commands.h"

#include "app/common/shell_dialogs.h"

#include "app/forms/about_form.h"
#include "app/shell/document_window.h"
#include "app/common/element_search.h"
#include "app/forms/find_form.h"
#include "app/shell/main_window.h"
#include "app/shell/picture_export.h"
#include "app/report/report_lists.h"
#include "app/report/report_panel.h"
#include "app/forms/sborka_form.h"
#include "scheme/vx_element_base.h"
#include "scheme/vx_option.h"
#include "scheme/vx_units.h"
#include "vector/flex_panel.h"

#include <QFileInfo>

namespace varnex {

TVirtMessageList& SearchHits()
{
    // One list for the process, built on first use and overwritten by each search.
    static TVirtMessageList hits;
    return hits;
}

void MakeSborkaFromOptions(TVxElementBase& element)
{
    // The width is converted from millimetres to panel units; count and side are passed as stored.
    element.MakeSborka(AppOptions.SborkaCount, MmToFlex(AppOptions.SborkaWidth), AppOptions.SborkaRight);
}

namespace {

void Find(TfmMain20091225& window)
{
    TFlexPanel* panel = window.ActivePanel();
    // A cancelled dialog leaves the previous hits as they were.
    if (!panel || !ExecuteFindDialog(&window, FindCriteria()))
        return;
    FindElements(FindCriteria(), panel, SearchHits());
    window.ReportLists()[TReportLists::rlSearch].Assign(window.ActiveDocument(), panel, SearchHits());
    window.SetReportVisible(true);
    if (TReportPanel* report = window.ReportView()) {
        report->SelectTab(TReportLists::rlSearch);
        report->Refresh();
    }
}

void Sborka(TfmMain20091225& window)
{
    TFlexPanel* panel = window.ActivePanel();
    // Works only when exactly one element is selected.
    if (!panel || panel->GetSelectedCount() != 1)
        return;
    auto* element = dynamic_cast<TVxElementBase*>(panel->GetSelected(0));
    if (!element || !element->CanSborka())
        return;
    // The dialog works on AppOptions; once it is accepted, those options make the assembly.
    TfmSborka dialog(AppOptions, element->GetCaption() + QStringLiteral(" / ") + element->GetName(), &window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    MakeSborkaFromOptions(*element);
}

void Export(TfmMain20091225& window)
{
    TfmChild* child = window.ActiveDocument();
    if (!child || !child->Panel())
        return;
    const QString name =
        child->FileName().isEmpty() ? child->windowTitle() : QFileInfo(child->FileName()).completeBaseName();
    const QString written = ExecuteExportPicture(&window, *child->Panel(), DialogPath(TFileKind::Pictures, name));
    RememberDialogFolder(TFileKind::Pictures, written);
}

} // namespace

void InstallFindCommands(TfmMain20091225& window)
{
    // The lambdas hold this pointer, so the window must outlive its actions.
    TfmMain20091225* w = &window;
    window.SetActionHandler(window.acEditFind, [w] { Find(*w); });
    window.SetActionHandler(window.acToolsSborka, [w] { Sborka(*w); });
    window.SetActionHandler(window.acFileExport, [w] { Export(*w); });
    window.SetActionHandler(window.acHelpAbout, [w] { ExecuteAboutDialog(w); });
}

} // namespace varnex
