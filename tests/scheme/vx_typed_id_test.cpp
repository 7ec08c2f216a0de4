// "ID" typed in the inspector: the history and the links find objects by it,
// so a typed ID is a whole number from 1 up that no other object of the
// document holds; anything else is refused with a message and changes
// nothing. A free ID is taken: the lines stay on their elements through save
// and load, and undo and redo put each ID back.

#include "document_text.h"
#include "drawn_scheme.h"

#include "scheme/vx_element_classes.h"
#include "scheme/vx_palette_classes.h"
#include "tests/support/vector/test_document.h"
#include "vector/flex_history.h"

#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace {

TEST(TypedId, ATakenOrInvalidIdIsRefusedAndAFreeOneFollowsTheLinksAndTheHistory)
{
    RegisterSchemeElementClasses();
    TDrawnScheme s;
    auto* a = s.Place<TVxKabYaschik>(QStringLiteral("A"), 100000, 100000);
    auto* b = s.Place<TVxKabYaschik>(QStringLiteral("B"), 300000, 100000);
    auto* w = s.Link(QStringLiteral("W"), a, 0, b, 0);
    s.Panel.History()->Clear();
    const uint32_t id = a->GetID();
    const QByteArray before = SaveDocumentBytes(s.Panel, false);

    const struct {
        QString Text;
        const char* Message;
    } refused[] = {
        {QString::number(b->GetID()), "уже занят другим объектом документа"},
        {QString::number(w->GetID()), "уже занят другим объектом документа"},
        {QStringLiteral("0"), "Недопустимое значение ID \"0\": ID - целое число от 1 до 2147483647"},
        {QStringLiteral("-3"), "Недопустимое значение ID \"-3\""},
        {QStringLiteral("2147483648"), "Недопустимое значение ID \"2147483648\""},
        {QStringLiteral(" abc "), "Недопустимое значение ID \"abc\""},
        {QString(), "Недопустимое значение ID \"\""},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.Text.toStdString());
        try {
            a->IDProp->SetDisplayValue(r.Text);
            ADD_FAILURE() << "taken";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(r.Message), std::string::npos) << e.what();
        }
        EXPECT_EQ(a->GetID(), id);
        EXPECT_EQ(s.Panel.History()->GetActionCount(), 0);
        EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), before, "refused");
    }

    // The same ID again changes nothing either.
    a->IDProp->SetDisplayValue(QString::number(id));
    EXPECT_EQ(s.Panel.History()->GetActionCount(), 0);

    a->IDProp->SetDisplayValue(QStringLiteral(" 500 "));
    ASSERT_EQ(a->GetID(), 500u);
    EXPECT_EQ(s.Panel.FindControlByID(500), a);
    EXPECT_EQ(s.Panel.FindControlByID(id), nullptr);
    EXPECT_EQ(w->LinkAProp->LinkedControl(), a);
    EXPECT_EQ(s.Panel.History()->GetActionCount(), 1);
    const QByteArray after = SaveDocumentBytes(s.Panel, false);
    {
        TDrawnScheme loaded;
        LoadDocumentBytes(loaded.Panel, after);
        auto* line = dynamic_cast<TVxCable*>(loaded.Panel.FindControlByID(w->GetID()));
        ASSERT_NE(line, nullptr);
        ASSERT_NE(line->LinkAProp->LinkedControl(), nullptr);
        EXPECT_EQ(line->LinkAProp->LinkedControl()->GetID(), 500u);
        EXPECT_EQ(line->LinkAProp->LinkedControl()->GetName(), QStringLiteral("A"));
    }
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(s.Panel.History()->Undo());
        EXPECT_EQ(a->GetID(), id);
        EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), before, "undone");
        ASSERT_TRUE(s.Panel.History()->Redo());
        EXPECT_EQ(a->GetID(), 500u);
        EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), after, "redone");
    }
    // The earlier steps still find the element under its old ID once the
    // change is undone: a move before the change goes back too.
    a->SetLeft(120000);
    a->IDProp->SetDisplayValue(QStringLiteral("600"));
    ASSERT_TRUE(s.Panel.History()->Undo());
    ASSERT_TRUE(s.Panel.History()->Undo());
    EXPECT_EQ(a->GetID(), 500u);
    EXPECT_EQ(a->GetLeft(), 100000);
}

// The inspector types inside a group of its own: the step is that group, and
// a refused text leaves no step behind.
TEST(TypedId, TheInspectorsGroupIsOneStepThatFindsTheObjectBothWays)
{
    RegisterSchemeElementClasses();
    TDrawnScheme s;
    auto* a = s.Place<TVxKabYaschik>(QStringLiteral("A"), 100000, 100000);
    auto* b = s.Place<TVxKabYaschik>(QStringLiteral("B"), 300000, 100000);
    s.Link(QStringLiteral("W"), a, 0, b, 0);
    s.Panel.History()->Clear();
    const uint32_t id = a->GetID();
    TFlexPanelHistory* history = s.Panel.History();
    const THistoryActionClass group = ActionClassOf<TPanelPropsHistoryGroup>();
    const auto typed = [&](const QString& text) {
        const bool opened = history->BeginPanelGroup(group) != nullptr;
        EXPECT_TRUE(opened);
        bool taken = true;
        try {
            a->IDProp->SetDisplayValue(text);
        } catch (const std::exception&) {
            taken = false;
        }
        if (opened)
            history->EndPanelGroup(group);
        return taken;
    };
    const QByteArray before = SaveDocumentBytes(s.Panel, false);
    EXPECT_FALSE(typed(QString::number(b->GetID())));
    EXPECT_FALSE(typed(QStringLiteral("0")));
    EXPECT_EQ(history->GetActionCount(), 0);

    ASSERT_TRUE(typed(QStringLiteral("700")));
    ASSERT_EQ(history->GetActionCount(), 1);
    const QByteArray after = SaveDocumentBytes(s.Panel, false);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(history->Undo());
        EXPECT_EQ(a->GetID(), id);
        EXPECT_EQ(s.Panel.FindControlByID(id), a);
        EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), before, "undone");
        ASSERT_TRUE(history->Redo());
        EXPECT_EQ(a->GetID(), 700u);
        EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), after, "redone");
    }
    // The old ID is free again: another object may take it, and undo of both
    // steps gives each object its own ID back.
    b->IDProp->SetDisplayValue(QString::number(id));
    EXPECT_EQ(b->GetID(), id);
    ASSERT_TRUE(history->Undo());
    ASSERT_TRUE(history->Undo());
    EXPECT_EQ(a->GetID(), id);
    EXPECT_SAME_TEXT(SaveDocumentBytes(s.Panel, false), before, "both undone");
}

} // namespace
