// The program's dialogs behind one table: answers installed for a scope
// reach every kind of dialog, nest, and give the real dialogs back.

#include "app/common/dialogs.h"

#include <QDialog>
#include <QFont>
#include <QPrinter>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace varnex;

namespace {

template <class>
struct TSignature;
template <class R, class... A>
struct TSignature<std::function<R(A...)>> {
    using TPointer = R (*)(A...);
    // An answer that notes its kind and gives the type's empty value.
    static std::function<R(A...)> Noting(QStringList& notes, const QString& note)
    {
        return [&notes, note](A...) {
            notes << note;
            return R();
        };
    }
};

// One kind of dialog: how a test answers it, how the program asks it, and
// whether the dialog in use is the desktop's.
struct TKind {
    const char* Name;
    void (*Answer)(TDialogs& answers, QStringList& notes, const QString& note);
    void (*Ask)(const TDialogs& dialogs);
    bool (*IsDesktop)(const TDialogs& dialogs);
};

template <auto Member>
void Answer(TDialogs& answers, QStringList& notes, const QString& note)
{
    answers.*Member = TSignature<std::remove_reference_t<decltype(answers.*Member)>>::Noting(notes, note);
}

template <auto Member>
bool IsDesktop(const TDialogs& dialogs)
{
    using TPointer = typename TSignature<std::remove_cvref_t<decltype(dialogs.*Member)>>::TPointer;
    const auto* inUse = (dialogs.*Member).template target<TPointer>();
    const auto* desktop = (DesktopDialogs().*Member).template target<TPointer>();
    return inUse && desktop && *inUse == *desktop;
}

template <auto Member>
constexpr TKind Kind(const char* name, void (*ask)(const TDialogs&))
{
    return {name, &Answer<Member>, ask, &IsDesktop<Member>};
}

QPrinter& SomePrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

static_assert(sizeof(TDialogs) == 16 * sizeof(std::function<void()>), "a new kind of dialog gets its row below");

const TKind Kinds[] = {
    Kind<&TDialogs::AskSaveChanges>("AskSaveChanges", [](const TDialogs& d) { d.AskSaveChanges(nullptr, "a"); }),
    Kind<&TDialogs::AskOverwrite>("AskOverwrite", [](const TDialogs& d) { d.AskOverwrite(nullptr, "/x"); }),
    Kind<&TDialogs::AskYesNo>("AskYesNo", [](const TDialogs& d) { d.AskYesNo(nullptr, "a", "b"); }),
    Kind<&TDialogs::ShowMessage>("ShowMessage", [](const TDialogs& d) { d.ShowMessage(nullptr, "a", "b"); }),
    Kind<&TDialogs::ShowReportMessage>(
        "ShowReportMessage", [](const TDialogs& d) { d.ShowReportMessage(nullptr, "a", "b", "c"); }),
    Kind<&TDialogs::GetOpenFileName>("GetOpenFileName", [](const TDialogs& d) { d.GetOpenFileName(nullptr, "", ""); }),
    Kind<&TDialogs::GetSaveFileName>("GetSaveFileName", [](const TDialogs& d) { d.GetSaveFileName(nullptr, "", ""); }),
    Kind<&TDialogs::GetReportFileName>("GetReportFileName",
        [](const TDialogs& d) {
            int index = 0;
            d.GetReportFileName(nullptr, "", "", index);
        }),
    Kind<&TDialogs::GetExportFileName>("GetExportFileName",
        [](const TDialogs& d) {
            QString name, filter;
            d.GetExportFileName(nullptr, {}, name, filter);
        }),
    Kind<&TDialogs::GetPdfFileName>("GetPdfFileName", [](const TDialogs& d) { d.GetPdfFileName(nullptr, ""); }),
    Kind<&TDialogs::OpenFile>("OpenFile", [](const TDialogs& d) { d.OpenFile("/x"); }),
    Kind<&TDialogs::PrinterSetup>("PrinterSetup", [](const TDialogs& d) { d.PrinterSetup(SomePrinter(), nullptr); }),
    Kind<&TDialogs::PageSetup>("PageSetup", [](const TDialogs& d) { d.PageSetup(SomePrinter(), nullptr); }),
    Kind<&TDialogs::PrintDialog>("PrintDialog", [](const TDialogs& d) { d.PrintDialog(SomePrinter(), nullptr); }),
    Kind<&TDialogs::GetFont>("GetFont", [](const TDialogs& d) { d.GetFont(nullptr, QFont()); }),
    Kind<&TDialogs::RunForm>("RunForm",
        [](const TDialogs& d) {
            QDialog form;
            d.RunForm(form);
        }),
};

const TKind& KindNamed(const char* name)
{
    for (const TKind& kind : Kinds)
        if (qstrcmp(kind.Name, name) == 0)
            return kind;
    throw std::invalid_argument(name);
}

// What each kind, asked once through the dialogs in use, noted (a kind that
// reached a real dialog would wait for a person instead).
QStringList AskEveryKind(QStringList& notes)
{
    notes.clear();
    for (const TKind& kind : Kinds)
        kind.Ask(Dialogs());
    return notes;
}

QStringList KindsNotDesktop()
{
    QStringList names;
    for (const TKind& kind : Kinds)
        if (!kind.IsDesktop(Dialogs()))
            names << QString::fromLatin1(kind.Name);
    return names;
}

QStringList Noted(const char* prefix, const char* only = nullptr, const char* instead = nullptr)
{
    QStringList notes;
    for (const TKind& kind : Kinds)
        notes << QString::fromLatin1(only && qstrcmp(kind.Name, only) == 0 ? instead : prefix) +
                     QString::fromLatin1(kind.Name);
    return notes;
}

TEST(Dialogs, AnswersReachEveryKindNestAndGiveTheRealDialogsBack)
{
    ASSERT_EQ(KindsNotDesktop(), QStringList()) << "the desktop's dialogs are in use without answers";
    QStringList notes;
    {
        TDialogAnswers outer;
        for (const TKind& kind : Kinds)
            kind.Answer(*outer, notes, QStringLiteral("outer ") + QString::fromLatin1(kind.Name));
        EXPECT_EQ(static_cast<size_t>(KindsNotDesktop().size()), std::size(Kinds));
        EXPECT_EQ(AskEveryKind(notes), Noted("outer "));
        {
            // An inner guard starts with the outer answers and changes one.
            TDialogAnswers inner;
            KindNamed("AskYesNo").Answer(*inner, notes, QStringLiteral("inner AskYesNo"));
            EXPECT_EQ(AskEveryKind(notes), Noted("outer ", "AskYesNo", "inner "));
        }
        EXPECT_EQ(AskEveryKind(notes), Noted("outer "));
        // An answer set back from the desktop's is the real dialog again.
        outer->AskYesNo = DesktopDialogs().AskYesNo;
        EXPECT_FALSE(KindsNotDesktop().contains(QStringLiteral("AskYesNo")));
    }
    EXPECT_EQ(KindsNotDesktop(), QStringList());

    // A guard that ends out of turn leaves the later one in use.
    auto first = std::make_unique<TDialogAnswers>();
    KindNamed("ShowMessage").Answer(**first, notes, QStringLiteral("first"));
    auto second = std::make_unique<TDialogAnswers>();
    KindNamed("ShowMessage").Answer(**second, notes, QStringLiteral("second"));
    first.reset();
    notes.clear();
    Dialogs().ShowMessage(nullptr, QString(), QString());
    EXPECT_EQ(notes, QStringList{QStringLiteral("second")});
    second.reset();
    EXPECT_EQ(KindsNotDesktop(), QStringList());
}

// An answer may install others while it runs: the dialog asked goes on with
// the answer it was asked with.
TEST(Dialogs, AnAnswerMayInstallOthersWhileItRuns)
{
    TDialogAnswers outer;
    std::unique_ptr<TDialogAnswers> inner;
    QString seen;
    outer->AskYesNo = [&, text = QStringLiteral("outer")](QWidget*, const QString&, const QString&) {
        inner = std::make_unique<TDialogAnswers>();
        (*inner)->AskYesNo = [](QWidget*, const QString&, const QString&) { return false; };
        outer->AskYesNo = nullptr;
        seen = text;
        return true;
    };
    EXPECT_TRUE(Dialogs().AskYesNo(nullptr, QString(), QString()));
    EXPECT_EQ(seen, QStringLiteral("outer"));
    EXPECT_FALSE(Dialogs().AskYesNo(nullptr, QString(), QString()));
    inner.reset();
}

} // namespace
