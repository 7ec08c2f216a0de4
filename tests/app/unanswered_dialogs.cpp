// Under every test of this program: a dialog that no test answers fails the
// test that opened it, naming the kind and its text, and gets the answer of a
// person who cancels, instead of a modal window that nobody closes and that
// would hold the run until its time-out. A test that means to meet a real
// dialog sets that member back from DesktopDialogs() in its own guard.

#include "app/common/dialogs.h"

#include <QFont>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace varnex;

static_assert(sizeof(TDialogs) == 16 * sizeof(std::function<void()>), "a new kind of dialog gets its answer below");

void Unanswered(const char* kind, const QString& text = QString())
{
    ADD_FAILURE() << "a dialog no test answers was opened: " << kind
                  << (text.isEmpty() ? std::string() : " \"" + text.toStdString() + "\"");
}

class TUnansweredDialogs : public ::testing::Environment {
public:
    void SetUp() override
    {
        Guard = std::make_unique<TDialogAnswers>();
        TDialogs& d = **Guard;
        d.AskSaveChanges = [](QWidget*, const QString& text) {
            Unanswered("AskSaveChanges", text);
            return TSaveAnswer::Cancel;
        };
        d.AskOverwrite = [](QWidget*, const QString& path) {
            Unanswered("AskOverwrite", path);
            return false;
        };
        d.AskYesNo = [](QWidget*, const QString& text, const QString&) {
            Unanswered("AskYesNo", text);
            return false;
        };
        d.ShowMessage = [](QWidget*, const QString& text, const QString&) { Unanswered("ShowMessage", text); };
        d.ShowReportMessage = [](QWidget*, const QString& text, const QString&, const QString&) {
            Unanswered("ShowReportMessage", text);
        };
        d.GetOpenFileName = [](QWidget*, const QString& filter, const QString&) {
            Unanswered("GetOpenFileName", filter);
            return QString();
        };
        d.GetSaveFileName = [](QWidget*, const QString& filter, const QString&) {
            Unanswered("GetSaveFileName", filter);
            return QString();
        };
        d.GetReportFileName = [](QWidget*, const QString& filters, const QString&, int&) {
            Unanswered("GetReportFileName", filters);
            return QString();
        };
        d.GetExportFileName = [](QWidget*, const QStringList&, QString&, QString&) {
            Unanswered("GetExportFileName");
            return false;
        };
        d.GetPdfFileName = [](QWidget*, const QString& suggested) {
            Unanswered("GetPdfFileName", suggested);
            return QString();
        };
        d.OpenFile = [](const QString& path) {
            Unanswered("OpenFile", path);
            return false;
        };
        d.PrinterSetup = [](QPrinter&, QWidget*) {
            Unanswered("PrinterSetup");
            return false;
        };
        d.PageSetup = [](QPrinter&, QWidget*) {
            Unanswered("PageSetup");
            return false;
        };
        d.PrintDialog = [](QPrinter&, QWidget*) {
            Unanswered("PrintDialog");
            return false;
        };
        d.GetFont = [](QWidget*, const QFont&) {
            Unanswered("GetFont");
            return std::optional<QFont>();
        };
        d.RunForm = [](QDialog&) {
            Unanswered("RunForm");
            return false;
        };
    }
    void TearDown() override { Guard.reset(); }

private:
    std::unique_ptr<TDialogAnswers> Guard;
};

[[maybe_unused]] ::testing::Environment* const Registered = ::testing::AddGlobalTestEnvironment(new TUnansweredDialogs);

} // namespace
