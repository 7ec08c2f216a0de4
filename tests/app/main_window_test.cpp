/*
 * Drives the main window through the fixture's shown window and scripted dialog answers. It covers
 * the action table, the menus and tool bars, new, open, save and close of documents, undo, zoom,
 * the palette and creation on the canvas, recent files, start-up, placement and the reference
 * database's connection. The MainWindowTest constructor routes the save question, the file
 * dialogs, the message box and the overwrite question to lambdas that record what was asked and
 * return the fields Answer, SaveAsPath, OpenPath and OverwriteAnswer, so each test sets those
 * before it triggers an action. Documents are written as files by DocumentFile into a temporary
 * folder, opened through the window and checked through their panels, layers and history.
 */
#include "main_window_fixture.h"
#include "reference_db_copy.h"

#include "app/common/document_panel.h"
#include "app/shell/document_window.h"
#include "app/printing/title_block_template.h"
#include "app/shell/main_window.h"
#include "app/common/base_password.h"
#include "app/printing/frame_layer.h"
#include "app/forms/option_form.h"
#include "app/common/options_file.h"
#include "app/forms/sheet_width_frame.h"
#include "app/printing/title_block_template.h"
#include "app/common/dialogs.h"
#include "platform/streams.h"
#include "platform/user_feedback.h"
#include "scheme/program_paths.h"
#include "scheme/reference_data.h"
#include "scheme/vx_class_table.h"
#include "scheme/vx_flex_panel.h"
#include "scheme/vx_frame_shapes.h"
#include "scheme/vx_option.h"
#include "scheme/vx_prop.h"
#include "scheme/vx_symbols.h"
#include "shapes/flex_box.h"
#include "tests/support/scheme/options_reset.h"
#include "vector/flex_containers.h"
#include "vector/flex_history.h"
#include "vector/flex_panel.h"
#include "vector/flex_panel_view.h"
#include "vector/flex_tool_types.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QStatusBar>
#include <QWindow>
#include <QPixmap>
#include <QToolBar>
#include <QToolButton>
#include <QMenuBar>
#include <QMenu>
#include <cstring>
#include <gtest/gtest.h>

using namespace varnex;
using namespace varnex::test;

namespace palette_test {

// A class of the palette's primitives group, for a program in which the
// scheme's own classes are not registered yet.
class TFlexBoxNoLink : public TFlexBox {
    VARNEX_FLEX_CONTROL(TFlexBoxNoLink, TFlexBox)
protected:
    using TFlexBox::TFlexBox;
};

} // namespace palette_test

namespace {

class MainWindowTest : public ::testing::Test, protected TMainWindowFixture {
protected:
    // The stored left and top are zeroed so the window is placed from the origin. The dialog
    // handlers are installed before ShowWindow, so any question the window asks while it is being
    // shown is already answered and recorded here.
    MainWindowTest()
    {
        AppOptions.FormLeft = 0;
        AppOptions.FormTop = 0;
        // Records the question's text and returns Answer. Answer defaults to Cancel, so a close
        // that no test prepared for keeps the window open.
        Answers->AskSaveChanges = [this](QWidget*, const QString& text) {
            Questions << text;
            return Answer;
        };
        // Records the filter and the proposed path, then returns SaveAsPath. An empty SaveAsPath
        // is what a cancelled Save As dialog returns.
        Answers->GetSaveFileName = [this](QWidget*, const QString& filter, const QString& suggested) {
            Filters << filter;
            Suggested << suggested;
            return SaveAsPath;
        };
        // Records the filter and the folder the dialog would open in, then returns OpenPath. An
        // empty OpenPath stands for a cancelled open dialog.
        Answers->GetOpenFileName = [this](QWidget*, const QString& filter, const QString& folder) {
            Filters << filter;
            OpenFolders << folder;
            return OpenPath;
        };
        Answers->ShowMessage = [this](QWidget*, const QString& text, const QString&) { Messages << text; };
        // Only the bare file name is kept, so the cases compare against names such as plan.vxm
        // rather than full paths in the scratch folder.
        Answers->AskOverwrite = [this](QWidget*, const QString& path) {
            Overwrites << QFileInfo(path).fileName();
            return OverwriteAnswer;
        };
        ShowWindow();
    }
    // (The window goes before its scratch folder.)
    ~MainWindowTest() override { Window.reset(); }
    QString Path(const QString& name) const { return Dir.filePath(name); }
    // A document file whose layers hold one box each.
    QString DocumentFile(const QString& name, int layers)
    {
        // Builds the document on a local panel that is destroyed when the function returns; only
        // the saved file outlives it.
        TFlexPanel panel;
        // Only adds layers until the count reaches the request and never removes any.
        while (panel.Layers()->GetChildCount() < layers)
            panel.Layers()->NewLayer();
        // Each box sits 10000 units to the right of the previous one and on its own layer. For two
        // layers, Box0 spans 0..5000 on layer 0 and Box1 spans 10000..15000 on layer 1.
        for (int i = 0; i < layers; ++i) {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.Layers()->GetLayer(i));
            box->SetDocRect({10000 * i, 0, 10000 * i + 5000, 5000});
            box->SetName(QStringLiteral("Box%1").arg(i));
        }
        const QString path = Path(name);
        panel.SaveToFile(path);
        return path;
    }
    // The captions come in the order Documents() returns the windows.
    std::vector<QString> Captions() const
    {
        std::vector<QString> captions;
        for (TfmChild* child : Window->Documents())
            captions.push_back(child->windowTitle());
        return captions;
    }
    // The interface is refreshed first, so the enabled check reflects the active document. A
    // failing ASSERT leaves the helper without triggering, and Settle lets the queued work of the
    // action finish.
    void Trigger(QAction* action)
    {
        Window->UpdateInterface();
        ASSERT_TRUE(action->isEnabled()) << action->objectName().toStdString();
        action->trigger();
        Settle();
    }
    TFlexLayer* LayerOf(TfmChild* child, int i) { return child->Panel()->Layers()->GetLayer(i); }

    QTemporaryDir Dir;
    QStringList Questions, Messages, Filters, Overwrites;
    // Defaults to Cancel so an unexpected save question leaves documents open.
    TSaveAnswer Answer = TSaveAnswer::Cancel;
    // Defaults to yes: writing over an existing file is allowed unless a case says otherwise.
    bool OverwriteAnswer = true;
    QString SaveAsPath, OpenPath;
    // Where the save dialogs proposed to save, and where the open dialogs opened.
    QStringList Suggested, OpenFolders;
};

TEST_F(MainWindowTest, EveryActionHasItsCaptionCategoryAndShortcut)
{
    struct Row {
        const char* Name;
        const char* Caption;
        const char* Category;
        QKeySequence Shortcut;
    } rows[] = {
        {"acFileNew", "Создать", "Файл", QKeySequence("Ctrl+N")},
        {"acFileOpen", "Открыть...", "Файл", QKeySequence("Ctrl+O")},
        {"acFileSave", "Сохранить", "Файл", QKeySequence("Ctrl+S")},
        {"acFileSaveAs", "Сохранить как...", "Файл", {}},
        {"acFileProperty", "Свойства", "Файл", QKeySequence("Ctrl+Q")},
        {"acFilePreview", "Просмотр", "Файл", QKeySequence("Ctrl+W")},
        {"acFilePrint", "Печать", "Файл", QKeySequence("Ctrl+P")},
        {"acEditFind", "Найти", "Правка", QKeySequence("Ctrl+F")},
        {"acEditRedo", "Повторить", "Правка", {}},
        {"acViewOption", "Настройки", "Вид", QKeySequence("F3")},
        {"acMashtZoom", "Масштаб", "Масштаб", {}},
        {"acToolsPointKZ", "Вставить точку КЗ", "Инструменты", {}},
        {"acReportExportWord", "Экспорт Word", "Отчет", {}},
        {"acWindowArrange", "&Arrange", "Окно", {}},
        {"acHelpContens", "Вызов справки", "Help", {}},
    };
    // The window holds 49 actions in all. The rows below check only a sample of them by name.
    EXPECT_EQ(Window->Actions().size(), 49u);
    for (const Row& row : rows) {
        // The lookup is by object name; the ASSERT stops the test at the first missing action.
        QAction* action = Window->Action(QString::fromLatin1(row.Name));
        ASSERT_NE(action, nullptr) << row.Name;
        EXPECT_EQ(action->text(), QString::fromUtf8(row.Caption)) << row.Name;
        EXPECT_EQ(action->property("category").toString(), QString::fromUtf8(row.Category)) << row.Name;
        // An empty key sequence in a row means the action has no shortcut.
        EXPECT_EQ(action->shortcut(), row.Shortcut) << row.Name;
    }
}

// The menus and the tool bars: each command in its place, its groups parted
// by separators ("|"), the recent files in their own group before "Выход".
TEST_F(MainWindowTest, TheMenusAndToolBarsHoldTheCommandsInTheirGroups)
{
    // Turns a list of actions into one line: separators become "|" and actions without an object
    // name are left out.
    const auto names = [](const QList<QAction*>& actions) {
        QStringList list;
        for (QAction* action : actions)
            if (action->isSeparator())
                list << QStringLiteral("|");
            else if (!action->objectName().isEmpty())
                list << action->objectName();
        return list.join(QLatin1Char(' '));
    };
    QStringList menus;
    // Each top-level menu gives its caption, a colon and its actions in order.
    for (QAction* menu : Window->menuBar()->actions())
        menus << menu->text() + QStringLiteral(": ") + names(menu->menu()->actions());
    EXPECT_EQ(menus,
        QStringList({
            "Файл: acFileNew acFileOpen acFileSave acFileSaveAs acFileClose | acFileImport acFileExport | "
            "acFileProperty acFilePrintProp acFilePreview acFilePrint | File0 File1 File2 File3 File4 | acFileExit",
            "Правка: acEditUndo acEditRedo | acEditCut acEditCopy acEditPaste acEditDubl acEditDelete | acEditFind",
            "Вид: acViewEditData acViewEditRamki acViewEditBackground | acViewGrid acViewSnap acViewReport | "
            "acViewOption",
            "Масштаб: acMashtZoomIN acMashtZoomOUT acMashtZoom",
            "Инструменты: acToolsRun | acToolsPointKZ acToolsLines acToolsConnectorON acToolsConnectorOFF "
            "acToolsSborka",
            "Отчет: acReportClear acReportViewControl | acReportPrint acReportSave acReportExportExcel "
            "acReportExportWord",
            "Окно: acWindowCascade acWindowTileHorizontal acWindowTileVertical acWindowMinimizeAll acWindowArrange",
            "Help: acHelpContens acHelpAbout",
        }));
    QStringList bars;
    // The three tool bars are looked up by object name in this order.
    for (const char* bar : {"tbStandard", "tbZoom", "tbView"})
        bars << names(Window->findChild<QToolBar*>(QString::fromLatin1(bar))->actions());
    EXPECT_EQ(bars, QStringList({"acFileNew acFileOpen acFileSave | acEditUndo acEditRedo acEditDelete | acToolsRun",
                        "acMashtZoomIN acMashtZoomOUT acMashtZoom",
                        "acViewEditData acViewEditRamki acViewEditBackground | acViewGrid acViewSnap acViewReport"}));
    // The view commands and the zoom tool show their state; the icons are there.
    for (QAction* action : Window->Actions())
        EXPECT_EQ(action->isCheckable(),
            (action->objectName().startsWith(QLatin1String("acView")) && action != Window->acViewOption) ||
                action == Window->acMashtZoom)
            << action->objectName().toStdString();
    for (QAction* action : {Window->acFileNew, Window->acEditUndo, Window->acToolsRun, Window->acMashtZoomOUT})
        EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
    // The export command is the one checked to have no icon.
    EXPECT_TRUE(Window->acFileExport->icon().isNull());
}

TEST_F(MainWindowTest, NewDocumentsAreCountedOverTheWholeRun)
{
    Trigger(Window->acFileNew);
    Trigger(Window->acFileNew);
    EXPECT_EQ(Captions(), (std::vector<QString>{"Документ 1", "Документ 2"}));
    // Closing the active "Документ 2" does not give its number back: the next new document is
    // number 3.
    Trigger(Window->acFileClose);
    Trigger(Window->acFileNew);
    EXPECT_EQ(Captions().back(), QStringLiteral("Документ 3"));

    // A new document: the sheet of the options, three layers, the drawing active.
    TFlexPanel* panel = Window->ActivePanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(dynamic_cast<TVxFlexPanel*>(panel), nullptr) << "a document is a scheme";
    EXPECT_EQ(panel->DocWidth(), 210 * 4000);
    EXPECT_EQ(panel->DocHeight(), 297 * 4000);
    ASSERT_EQ(panel->Layers()->GetChildCount(), 3);
    // The names are compared exactly as stored, spelling included.
    const char* names[] = {"LAYER_BACKGROUNG", "LAYER_RAMKA", "LAYER_DATA"};
    for (int i = 0; i < 3; ++i) {
        TFlexLayer* layer = panel->Layers()->GetLayer(i);
        EXPECT_EQ(layer->GetName(), QString::fromLatin1(names[i]));
        // The tags run -4, -3, -2 for background, frame and drawing.
        EXPECT_EQ(layer->GetTag(), i - 4);
        // Only the drawing layer takes a selection, and only the background is hidden.
        EXPECT_EQ(layer->GetSelectable(), i == 2);
        EXPECT_EQ(layer->GetVisible(), i != 0);
    }
    EXPECT_EQ(panel->ActiveLayer(), panel->Layers()->GetLayer(2));
    EXPECT_FALSE(panel->Modified);
    // A new document's history holds up to 20 steps.
    EXPECT_EQ(panel->History()->Capacity(), 20);
}

// The title block of new documents from a template file that cannot be read:
// the new document comes all the same, with the border alone, and the reason
// is told.
TEST_F(MainWindowTest, ANewDocumentComesWhenItsTitleBlockTemplateIsDamaged)
{
    QDir(Dir.path()).mkdir(QStringLiteral("Ramki"));
    FramesDir = Path(QStringLiteral("Ramki/"));
    WriteTitleBlockTemplates(FramesDir);
    const QByteArray good = ReadFileBytes(FramesDir + QStringLiteral("Form1.rmk"));
    // Cut.rmk is the first half of a valid template's bytes.
    WriteFileBytes(FramesDir + QStringLiteral("Cut.rmk"), good.left(good.size() / 2));
    // Noise.rmk is a run of repeated bytes that is no template at all.
    WriteFileBytes(FramesDir + QStringLiteral("Noise.rmk"), QByteArray::fromHex("00ff7f80fe01").repeated(50));
    // A template that cannot be read or is missing still leaves the 4 border pieces. Only the cut
    // and the noisy files give an error, and the error names the template. The last case gives
    // neither border nor title block.
    const struct {
        const char* Template;
        int FramePieces; // on the frame layer
        int Errors;
    } cases[] = {
        {"Cut", 4, 1},
        {"Noise", 4, 1},
        {"Missing", 4, 0},
        {"Нет", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Template);
        // Errors are cleared for each case, so the counts are per new document.
        Errors.clear();
        AppOptions.SheetRamka = QString::fromUtf8(c.Template);
        const size_t before = Window->Documents().size();
        Trigger(Window->acFileNew);
        ASSERT_EQ(Window->Documents().size(), before + 1);
        TFlexPanel* panel = Window->ActivePanel();
        ASSERT_NE(panel, nullptr);
        int pieces = 0;
        // Counts the controls on layer 1, the frame layer; each comparison adds 1 when true.
        for (TFlexControl* control : panel->ActiveScheme()->Children())
            pieces += control->Layer() == panel->Layers()->GetLayer(1);
        EXPECT_EQ(pieces, c.FramePieces);
        EXPECT_EQ(Errors.size(), c.Errors);
        for (const QString& error : Errors)
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.Template))) << error.toStdString();
        EXPECT_EQ(panel->ActiveLayer(), panel->Layers()->GetLayer(2));
        EXPECT_FALSE(panel->Modified);
        // Drawing the frame is not a history step: the new document has nothing to undo.
        EXPECT_FALSE(Window->acEditUndo->isEnabled());
    }
}

TEST_F(MainWindowTest, OpeningAnOpenFileBringsItsWindowForward)
{
    const QString file = DocumentFile(QStringLiteral("a.vxm"), 1);
    // The link is a second path to the same file.
    ASSERT_TRUE(QFile::link(file, Path(QStringLiteral("link.vxm"))));
    TfmChild* first = Window->OpenDocument(file);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->windowTitle(), QStringLiteral("a.vxm"));
    // A blank document is made active, so the check can see the first window come back to the
    // front.
    Window->OpenDocument(QString());
    EXPECT_NE(Window->ActiveDocument(), first);

    // The same file by another name: no second window, the first one comes forward.
    EXPECT_EQ(Window->OpenDocument(Path(QStringLiteral("link.vxm"))), nullptr);
    EXPECT_EQ(Window->OpenDocument(Dir.path() + QStringLiteral("/./a.vxm")), nullptr);
    EXPECT_EQ(Window->Documents().size(), 2u);
    EXPECT_EQ(Window->ActiveDocument(), first);
    // A missing file: nothing, and no message.
    EXPECT_EQ(Window->OpenDocument(Path(QStringLiteral("missing.vxm"))), nullptr);
    EXPECT_TRUE(Errors.isEmpty());
    // A file that is no document: the loader's message once, no window.
    QFile bad(Path(QStringLiteral("bad.vxm")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Content the loader cannot read gives exactly one error and no window.
    bad.write("not a document\r\n");
    bad.close();
    EXPECT_EQ(Window->OpenDocument(bad.fileName()), nullptr);
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Window->Documents().size(), 2u);
}

// A document whose file holds objects this program does not know opens with
// one message that lists them; a save over that file asks first, and a No
// leaves the file as it was.
TEST_F(MainWindowTest, APartlyReadDocumentIsToldOnceAndNotSavedOverWithoutAQuestion)
{
    const QString file = DocumentFile(QStringLiteral("part.vxm"), 3);
    QByteArray bytes = ReadFileBytes(file);
    // The two objects of an unknown class are inserted before the last "end" in the file.
    const qsizetype end = bytes.lastIndexOf("end");
    bytes.insert(end, "  object X1: TNoSuchClass\r\n  end\r\n  object X2: TNoSuchClass\r\n  end\r\n");
    WriteFileBytes(file, bytes);
    const int line = static_cast<int>(bytes.left(bytes.indexOf("object X1")).count('\n')) + 1;
    TfmChild* child = Window->OpenDocument(file);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(Errors.size(), 1);
    // The whole message is compared. It carries the canonical path, the count of skipped objects
    // and the line of the first one.
    EXPECT_EQ(Errors[0].toStdString(),
        QStringLiteral("Документ «%1» прочитан не полностью. Пропущено или исправлено:\n"
                       "- пропущены объекты неизвестного класса «TNoSuchClass»: 2 (первый — «X1» (строка %2))\n"
                       "При сохранении поверх этого файла пропущенное будет потеряно: программа спросит "
                       "подтверждение.")
            .arg(QFileInfo(file).canonicalFilePath())
            .arg(line)
            .toStdString());
    QStringList asked;
    bool answer = false;
    // Yes/no questions are answered from the answer variable and recorded; the guard removes the
    // handler at the end.
    TUserFeedback::SetQuestionHandler([&](const QString& text, const QString&) {
        asked << text;
        return answer;
    });
    const auto restore = qScopeGuard([] { TUserFeedback::SetQuestionHandler(nullptr); });
    // With a No, the save is refused and the file keeps the bytes it was opened from.
    EXPECT_FALSE(Window->SaveDocument(child, false));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(
        QStringLiteral("Документ «%1» был прочитан не полностью").arg(QFileInfo(file).canonicalFilePath())));
    EXPECT_EQ(ReadFileBytes(file), bytes);
    answer = true;
    // With a Yes, the document is written over the file and the unknown objects are gone from it.
    EXPECT_TRUE(Window->SaveDocument(child, false));
    EXPECT_FALSE(ReadFileBytes(file).contains("TNoSuchClass"));
    // What is saved now is the whole document: the next save asks nothing.
    EXPECT_TRUE(Window->SaveDocument(child, false));
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(MainWindowTest, LoadedDocumentsGetTheThreeLayersWithNothingLost)
{
    // Files with 1, 2 and 3 layers all come back with exactly the three named layers.
    for (int layers : {1, 2, 3}) {
        TfmChild* child = Window->OpenDocument(DocumentFile(QStringLiteral("doc%1.vxm").arg(layers), layers));
        ASSERT_NE(child, nullptr) << layers;
        TFlexPanel* panel = child->Panel();
        ASSERT_EQ(panel->Layers()->GetChildCount(), 3) << layers;
        EXPECT_EQ(LayerOf(child, 0)->GetName(), QStringLiteral("LAYER_BACKGROUNG"));
        EXPECT_EQ(LayerOf(child, 1)->GetName(), QStringLiteral("LAYER_RAMKA"));
        EXPECT_EQ(LayerOf(child, 2)->GetName(), QStringLiteral("LAYER_DATA"));
        EXPECT_EQ(panel->ActiveLayer(), LayerOf(child, 2));
        EXPECT_TRUE(LayerOf(child, 2)->GetSelectable());
        EXPECT_FALSE(LayerOf(child, 1)->GetSelectable());
        EXPECT_FALSE(LayerOf(child, 0)->GetSelectable());
        EXPECT_FALSE(panel->Modified);
        // The drawing of the file stays on the drawing layer; every object of
        // the file is still there (the first of two layers stays the background).
        TFlexCustomScheme* scheme = panel->ActiveScheme();
        // One box per file layer, and nothing else, is in the scheme: loading adds no controls.
        ASSERT_EQ(scheme->GetChildCount(), layers) << layers;
        TFlexControl* last = scheme->FindChildByName(QStringLiteral("Box%1").arg(layers - 1));
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->GetLayerName(), QStringLiteral("LAYER_DATA")) << layers;
        // With two file layers, the first box keeps its place on the background layer and the last
        // one lands on the drawing layer.
        if (layers == 2) {
            TFlexControl* first = scheme->FindChildByName(QStringLiteral("Box0"));
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->GetLayerName(), QStringLiteral("LAYER_BACKGROUNG"));
        }
    }
}

// A file with neither a scheme nor a layer (written by hand or by another
// program) opens as a document with the three layers and a scheme to draw in,
// and comes back the same from its own file.
TEST_F(MainWindowTest, AFileWithoutSchemeOrLayersOpensAsADocumentToDrawIn)
{
    const QString path = Path(QStringLiteral("bare.vxm"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A document that holds nothing: no scheme and no layer.
        file.write("document\nend\n");
    }
    TfmChild* child = Window->OpenDocument(path);
    ASSERT_NE(child, nullptr) << Errors.join('\n').toStdString();
    TFlexPanel* panel = child->Panel();
    ASSERT_EQ(panel->Layers()->GetChildCount(), 3);
    EXPECT_EQ(LayerOf(child, 0)->GetName(), QStringLiteral("LAYER_BACKGROUNG"));
    EXPECT_EQ(LayerOf(child, 1)->GetName(), QStringLiteral("LAYER_RAMKA"));
    EXPECT_EQ(LayerOf(child, 2)->GetName(), QStringLiteral("LAYER_DATA"));
    EXPECT_EQ(panel->ActiveLayer(), LayerOf(child, 2));
    ASSERT_NE(panel->ActiveScheme(), nullptr);
    EXPECT_FALSE(panel->Modified);
    auto* box = TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    ASSERT_NE(box, nullptr);
    box->SetName(QStringLiteral("Drawn"));
    // The document already has a path, so saving writes to it without a dialog.
    Trigger(Window->acFileSave);
    ASSERT_FALSE(panel->Modified) << Errors.join('\n').toStdString();

    // No is prepared in case the close asks; the document was just saved.
    Answer = TSaveAnswer::No;
    Trigger(Window->acFileClose);
    ASSERT_TRUE(Window->Documents().empty());
    // The reopened file shows what was drawn, still on the drawing layer.
    child = Window->OpenDocument(path);
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->Panel()->Layers()->GetChildCount(), 3);
    EXPECT_EQ(LayerOf(child, 2)->GetName(), QStringLiteral("LAYER_DATA"));
    ASSERT_NE(child->Panel()->ActiveScheme(), nullptr);
    TFlexControl* drawn = child->Panel()->ActiveScheme()->FindChildByName(QStringLiteral("Drawn"));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetLayerName(), QStringLiteral("LAYER_DATA"));
}

TEST_F(MainWindowTest, TitleBlockEditingMakesOnlyThatLayerSelectableEverywhere)
{
    TfmChild* a = Window->OpenDocument(QString());
    TfmChild* b = Window->OpenDocument(DocumentFile(QStringLiteral("b.vxm"), 1));
    ASSERT_TRUE(a && b);
    // The title-block mode changes every open document, the blank one and the loaded one alike.
    Trigger(Window->acViewEditRamki);
    for (TfmChild* child : {a, b}) {
        EXPECT_FALSE(LayerOf(child, 0)->GetSelectable());
        EXPECT_TRUE(LayerOf(child, 1)->GetSelectable());
        EXPECT_FALSE(LayerOf(child, 2)->GetSelectable());
        EXPECT_FALSE(child->Panel()->Modified) << "a view setting is no change of the document";
    }
    EXPECT_TRUE(Window->acViewEditRamki->isChecked());
    EXPECT_FALSE(Window->acViewEditData->isChecked());
    // Not drawing: the drawing's commands are off.
    EXPECT_FALSE(Window->acToolsRun->isEnabled() && Window->HasHandler(Window->acToolsRun));
    EXPECT_FALSE(Window->PaletteButton(1)->isEnabled());
    // Each mode makes only its own layer selectable: background here, the drawing after the next
    // trigger.
    Trigger(Window->acViewEditBackground);
    EXPECT_TRUE(LayerOf(a, 0)->GetSelectable());
    EXPECT_FALSE(LayerOf(a, 1)->GetSelectable());
    Trigger(Window->acViewEditData);
    EXPECT_TRUE(LayerOf(b, 2)->GetSelectable());
    EXPECT_TRUE(Window->PaletteButton(1)->isEnabled());
}

// Nothing can be placed while the title block or the background is edited
// (new objects go onto the drawing's layer, which then takes none): a class
// chosen on the palette gives way to the selection in every document, and a
// click on the canvas is a plain click, not a failed creation. Back on the
// drawing the selection stays until a class is chosen again.
TEST_F(MainWindowTest, APaletteClassGivesWayToTheSelectionWhereNothingCanBePlaced)
{
    for (QAction* mode : {Window->acViewEditRamki, Window->acViewEditBackground}) {
        SCOPED_TRACE(mode->objectName().toStdString());
        TfmChild* a = Window->OpenDocument(QString());
        TfmChild* b = Window->OpenDocument(QString());
        ASSERT_TRUE(a && b);
        Settle();
        // Palette group 11 chooses its first class as the class to create.
        QTest::mouseClick(Window->PaletteButton(11), Qt::LeftButton);
        Settle();
        ASSERT_NE(Window->CreatingClass(), nullptr);
        // Choosing the drawing again while drawing keeps the class.
        Trigger(Window->acViewEditData);
        ASSERT_NE(Window->CreatingClass(), nullptr);
        ASSERT_EQ(b->Panel()->CreatingControlClass(), Window->CreatingClass());

        // Switching to a non-drawing mode drops the class in the window and in every document's
        // panel. The tool goes back to select, palette button 0 is checked and the class box is
        // hidden.
        Trigger(mode);
        EXPECT_EQ(Window->CreatingClass(), nullptr);
        for (TfmChild* child : {a, b}) {
            EXPECT_EQ(child->Panel()->CreatingControlClass(), nullptr);
            EXPECT_EQ(child->Panel()->ToolMode(), ftmSelect);
        }
        EXPECT_TRUE(Window->PaletteButton(0)->isChecked());
        EXPECT_FALSE(Window->ClassBox()->isVisible());
        const int before = b->Panel()->ActiveScheme()->GetChildCount();
        QWidget* viewport = b->Canvas()->viewport();
        // A click on the canvas now creates nothing and reports no error.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(150, 150));
        Settle();
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(b->Panel()->ActiveScheme()->GetChildCount(), before);

        // Back in drawing mode, the class is not restored, so a click still creates nothing.
        Trigger(Window->acViewEditData);
        EXPECT_EQ(Window->CreatingClass(), nullptr);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(150, 150));
        Settle();
        EXPECT_EQ(b->Panel()->ActiveScheme()->GetChildCount(), before);
        EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QStringLiteral("; ")).toStdString();
        Errors.clear();
        for (TfmChild* child : {a, b}) {
            // Clearing Modified lets the windows close without the save question, which Cancel
            // would otherwise answer by keeping them open.
            child->Panel()->Modified = false;
            child->close();
        }
        Settle();
    }
}

TEST_F(MainWindowTest, TheCloseQuestionsThreeAnswers)
{
    const QString file = DocumentFile(QStringLiteral("edit.vxm"), 1);
    TfmChild* child = Window->OpenDocument(file);
    ASSERT_NE(child, nullptr);
    // The QPointer becomes null once the window is deleted, which shows the close went through.
    QPointer<TfmChild> watch(child);
    // Moving the box marks the document modified, so closing asks.
    child->Panel()->ActiveScheme()->GetChild(0)->SetLeft(40000);
    ASSERT_TRUE(child->Panel()->Modified);

    Answer = TSaveAnswer::Cancel;
    Trigger(Window->acFileClose);
    ASSERT_EQ(Questions.size(), 1);
    // The question quotes the file name between three spaces on each side.
    EXPECT_EQ(Questions[0], QStringLiteral("Файл   [edit.vxm]   был изменен.\n\nСохранить изменения ?"));
    EXPECT_TRUE(watch);

    // No closes the window without writing: the file still has the box at left 0.
    Answer = TSaveAnswer::No;
    Trigger(Window->acFileClose);
    EXPECT_FALSE(watch);
    // Not saved; the file is the recent file on top.
    TFlexPanel reread;
    reread.LoadFromFile(file);
    EXPECT_EQ(reread.ActiveScheme()->GetChild(0)->GetLeft(), 0);
    // The closed file becomes the most recent entry, under its canonical path.
    EXPECT_EQ(Window->RecentFiles().Get(0), QFileInfo(file).canonicalFilePath());

    // Yes saves the document, then closes it.
    child = Window->OpenDocument(file);
    watch = child;
    child->Panel()->ActiveScheme()->GetChild(0)->SetLeft(80000);
    Answer = TSaveAnswer::Yes;
    Trigger(Window->acFileClose);
    EXPECT_FALSE(watch);
    reread.LoadFromFile(file);
    EXPECT_EQ(reread.ActiveScheme()->GetChild(0)->GetLeft(), 80000);
}

TEST_F(MainWindowTest, AYesWhoseSaveDoesNotHappenKeepsTheWindow)
{
    TfmChild* child = Window->OpenDocument(QString());
    QPointer<TfmChild> watch(child);
    // An unnamed document with a change, so Yes has to go through Save As.
    TFlexBox::Create(child->Panel(), child->Panel()->ActiveScheme(), child->Panel()->ActiveLayer());
    ASSERT_TRUE(child->Panel()->Modified);
    Answer = TSaveAnswer::Yes;
    SaveAsPath.clear(); // the Save As dialog is cancelled
    Trigger(Window->acFileClose);
    EXPECT_TRUE(watch) << "the edits of a document that was not saved are not thrown away";
    // Only one file dialog was shown, and it offered the single filter *.vxm.
    EXPECT_EQ(Filters, QStringList({"*.vxm"}));

    // A save that fails: the message, and the window stays.
    SaveAsPath = Dir.filePath(QStringLiteral("no-such-folder/x.vxm"));
    Trigger(Window->acFileClose);
    EXPECT_TRUE(watch);
    EXPECT_EQ(Errors.size(), 1);

    // A save that works: the window takes the file's name and closes.
    SaveAsPath = Dir.filePath(QStringLiteral("named"));
    Trigger(Window->acFileClose);
    EXPECT_FALSE(watch);
    EXPECT_TRUE(QFileInfo::exists(Dir.filePath(QStringLiteral("named.vxm"))));
}

TEST_F(MainWindowTest, SaveAsDoesNotWriteOverAFileOpenInAnotherWindow)
{
    const QString shown = DocumentFile(QStringLiteral("shown.vxm"), 1);
    const QString closed = DocumentFile(QStringLiteral("closed.vxm"), 1);
    const QByteArray shownBytes = ReadFileBytes(shown);
    TfmChild* other = Window->OpenDocument(shown);
    ASSERT_NE(other, nullptr);
    TfmChild* child = Window->OpenDocument(QString());
    TFlexBox::Create(child->Panel(), child->Panel()->ActiveScheme(), child->Panel()->ActiveLayer());
    // A link to the shown file, for the case that reaches it by another path.
    ASSERT_TRUE(QFile::link(shown, Path(QStringLiteral("link.vxm"))));

    const struct {
        QString Path;
        bool Saved;
    } cases[] = {
        {shown, false},                                       // the other window's file
        {Dir.path() + QStringLiteral("/./shown.vxm"), false}, // the same file, spelled otherwise
        {Path(QStringLiteral("link.vxm")), false},            // through a link
        {Path(QStringLiteral("shown")), false},               // the suffix added
        {closed, true},                                       // a file no window shows
        {closed, true},                                       // its own file again
    };
    // Each case reactivates the unnamed document, so Save As applies to it and not to the other
    // window.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        Errors.clear();
        SaveAsPath = c.Path;
        Window->ActivateDocument(child);
        Trigger(Window->acFileSaveAs);
        // A refused save leaves the document modified and unnamed and gives one error that names
        // the other window's file.
        EXPECT_EQ(child->Panel()->Modified, !c.Saved);
        EXPECT_EQ(Errors.size(), c.Saved ? 0 : 1);
        for (const QString& error : Errors)
            EXPECT_TRUE(error.contains(QStringLiteral("[shown.vxm]"))) << error.toStdString();
        EXPECT_EQ(ReadFileBytes(shown), shownBytes) << "the other window's file is as it was";
        EXPECT_EQ(other->FileName(), QFileInfo(shown).canonicalFilePath());
        EXPECT_EQ(child->FileName(), c.Saved ? QFileInfo(closed).canonicalFilePath() : QString());
        // After a save, the box is moved again, so the next case has a change to save; the second
        // "closed" case saves over the document's own file.
        if (c.Saved) {
            TFlexControl* box = child->Panel()->ActiveScheme()->GetChild(0);
            box->SetLeft(box->GetLeft() + 1000);
        }
    }
}

// The dialog asks about the name it returns; the suffix added to it names
// another file, which is not written over unasked.
TEST_F(MainWindowTest, SaveAsAsksBeforeWritingOverAFileUnderEverySpelling)
{
    const struct {
        const char* Typed;   // what the dialog returned
        bool Answer;         // to a question about writing over
        const char* Asked;   // the file asked about (none: no question)
        const char* Written; // the file the document went into (none: not saved)
    } cases[] = {
        {"plan", false, "plan.vxm", nullptr},
        {"plan", true, "plan.vxm", "plan.vxm"},
        {"plan.vxm", false, nullptr, "plan.vxm"}, // the dialog asked itself
        {"plan.VXM", false, nullptr, "plan.VXM"}, // another file: plan.vxm stays
        {"plan.v2", false, "plan.v2.vxm", nullptr},
        {"fresh", false, nullptr, "fresh.vxm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed + std::string(c.Answer ? " yes" : " no"));
        // A fresh folder for each case, holding plan.vxm and plan.v2.vxm with the same placeholder
        // text.
        QTemporaryDir dir;
        const QByteArray kept = "kept: another drawing\n";
        for (const char* existing : {"plan.vxm", "plan.v2.vxm"})
            WriteFileBytes(dir.filePath(QString::fromLatin1(existing)), kept);
        TfmChild* child = Window->OpenDocument(QString());
        TFlexBox::Create(child->Panel(), child->Panel()->ActiveScheme(), child->Panel()->ActiveLayer());
        Overwrites.clear();
        OverwriteAnswer = c.Answer;
        SaveAsPath = dir.filePath(QString::fromLatin1(c.Typed));
        Trigger(Window->acFileSaveAs);
        // Only a name whose suffix had to be added is asked about. The dialog already asked about
        // the name it returned.
        EXPECT_EQ(Overwrites, c.Asked ? QStringList{QString::fromLatin1(c.Asked)} : QStringList{});
        if (c.Written) {
            EXPECT_EQ(child->FileName(), QFileInfo(dir.filePath(QString::fromLatin1(c.Written))).canonicalFilePath());
            EXPECT_FALSE(child->Panel()->Modified);
            // The written file holds the document, not the placeholder text.
            EXPECT_NE(ReadFileBytes(dir.filePath(QString::fromLatin1(c.Written))), kept);
        } else {
            EXPECT_TRUE(child->FileName().isEmpty());
            EXPECT_TRUE(child->Panel()->Modified);
        }
        // Every existing file other than the one written keeps its placeholder text. With plan.VXM
        // written, plan.vxm is untouched.
        for (const char* existing : {"plan.vxm", "plan.v2.vxm"}) {
            if (!c.Written || std::strcmp(existing, c.Written) != 0) {
                EXPECT_EQ(ReadFileBytes(dir.filePath(QString::fromLatin1(existing))), kept) << existing;
            }
        }
        // Clearing Modified and closing every window starts the next case with no document and no
        // save question.
        child->Panel()->Modified = false;
        Window->MdiArea()->closeAllSubWindows();
        Settle();
    }
}

TEST_F(MainWindowTest, UndoHintsAndRedoWorkingLikeUndo)
{
    // With no history, the hint is the plain verb.
    EXPECT_EQ(TfmMain20091225::UndoHint(nullptr, false), QStringLiteral("Отменить"));
    TfmChild* child = Window->OpenDocument(QString());
    TFlexPanel* panel = child->Panel();
    Settle();
    EXPECT_FALSE(Window->acEditUndo->isEnabled());
    EXPECT_FALSE(Window->acEditRedo->isEnabled());
    EXPECT_EQ(Window->acEditUndo->toolTip(), QStringLiteral("Отменить"));
    EXPECT_EQ(Window->acEditRedo->toolTip(), QStringLiteral("Повторить"));

    auto* box = TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    box->SetDocRect({0, 0, 20000, 20000});
    // Box creation and sizing are dropped from the history, so the move to 5000 is the only step.
    panel->History()->DeleteActions();
    box->SetLeft(5000);
    Settle();
    const QString step = Window->acEditUndo->toolTip();
    EXPECT_TRUE(step.startsWith(QStringLiteral("Отменить \""))) << step.toStdString();
    EXPECT_TRUE(step.endsWith(QStringLiteral("\""))) << step.toStdString();

    Trigger(Window->acEditUndo);
    EXPECT_EQ(box->GetLeft(), 0);
    ASSERT_TRUE(Window->acEditRedo->isEnabled()) << "redo is offered once there is a step to redo";
    // The plain undo verb is 8 characters long, so mid(8) keeps the space and the quoted step
    // name: "Отменить \"X\"" becomes "Повторить \"X\"".
    EXPECT_EQ(Window->acEditRedo->toolTip(), QStringLiteral("Повторить") + step.mid(8));
    Trigger(Window->acEditRedo);
    EXPECT_EQ(box->GetLeft(), 5000) << "an enabled redo redoes";
    EXPECT_FALSE(Window->acEditRedo->isEnabled());

    // One of the three whole replacements (a step of one action is told by that action).
    auto* other = TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    panel->Select(box);
    panel->Select(other);
    Trigger(Window->acEditDelete);
    EXPECT_EQ(Window->acEditUndo->toolTip(), QStringLiteral("Отменить удаление элемента"));
}

TEST_F(MainWindowTest, ActionsWithoutEffectOrWindowAreDisabled)
{
    Window->OpenDocument(QString());
    Settle();
    // Import and help stay disabled even with a document open.
    for (QAction* action : {Window->acFileImport, Window->acHelpContens})
        EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
    EXPECT_TRUE(Window->acFileProperty->isEnabled()) << "the document properties come with a document";
    bool ran = false;
    // The run command has no effect of its own; once a handler is given to it, it becomes enabled,
    // and triggering it calls the handler.
    Window->SetActionHandler(Window->acToolsRun, [&] { ran = true; });
    Settle();
    ASSERT_TRUE(Window->acToolsRun->isEnabled());
    Window->acToolsRun->trigger();
    EXPECT_TRUE(ran);
}

TEST_F(MainWindowTest, TheZoomBoxAndItsSteps)
{
    // The leading number is read with or without " %". Text without a number, or empty text,
    // returns the fallback passed in.
    EXPECT_EQ(TfmMain20091225::ZoomTextScale(QStringLiteral("150 %"), 100), 150);
    EXPECT_EQ(TfmMain20091225::ZoomTextScale(QStringLiteral("75%"), 100), 75);
    EXPECT_EQ(TfmMain20091225::ZoomTextScale(QStringLiteral("abc"), 60), 60);
    EXPECT_EQ(TfmMain20091225::ZoomTextScale(QString(), 60), 60);

    Settle();
    // With no document, the zoom box is disabled and empty; a new document shows 100 %.
    EXPECT_FALSE(Window->ZoomBox()->isEnabled());
    EXPECT_EQ(Window->ZoomBox()->currentText(), QString());
    TFlexPanel* panel = Window->OpenDocument(QString())->Panel();
    Settle();
    EXPECT_EQ(Window->ZoomBox()->currentText(), QStringLiteral("100 %"));

    struct Step {
        int32_t From;
        int32_t In;
        int32_t Out;
    } steps[] = {{60, 75, 50}, {100, 150, 75}, {10, 20, 10}, {5, 10, 10}, {999, 1000, 750}, {1000, 1000, 750}};
    for (const Step& s : steps) {
        panel->SetScale(s.From);
        Window->ZoomIn();
        EXPECT_EQ(panel->Scale(), s.In) << s.From;
        panel->SetScale(s.From);
        Window->ZoomOut();
        EXPECT_EQ(panel->Scale(), s.Out) << s.From;
    }
    panel->SetScale(1000);
    Window->UpdateInterface();
    EXPECT_FALSE(Window->acMashtZoomIN->isEnabled());
    // Zoom out is there while a smaller step is: at the smallest step and
    // below it, it would change nothing or zoom in.
    for (int32_t scale : {5, 7, 10, 11}) {
        panel->SetScale(scale);
        Window->UpdateInterface();
        EXPECT_EQ(Window->acMashtZoomOUT->isEnabled(), scale > 10) << scale;
    }

    // A typed scale is taken with Enter; Esc puts the panel's back.
    panel->SetScale(100);
    Window->UpdateInterface();
    QLineEdit* edit = Window->ZoomBox()->lineEdit();
    edit->setFocus();
    edit->selectAll();
    // The typed value is applied with Return. With Escape, the box shows the panel's 230 % again
    // and the scale is unchanged.
    QTest::keyClicks(edit, QStringLiteral("230"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(panel->Scale(), 230);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("40"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), QStringLiteral("230 %"));
    EXPECT_EQ(panel->Scale(), 230);
}

TEST_F(MainWindowTest, ThePaletteFillsTheClassBoxAndTheCanvasCreatesByAClick)
{
    // The class is registered only once: registrations outlive a single test in the process.
    if (!FindControlClass(QStringLiteral("TFlexBoxNoLink")))
        RegisterControlClass(ControlClassOf<palette_test::TFlexBoxNoLink>());
    TFlexControlClass boxClass = FindControlClass(QStringLiteral("TFlexBoxNoLink"));
    ASSERT_NE(boxClass, nullptr);
    TfmChild* child = Window->OpenDocument(QString());
    Settle();
    EXPECT_TRUE(Window->PaletteButton(0)->isChecked());
    EXPECT_FALSE(Window->ClassBox()->isVisible());

    // Opening group 11 fills the class box and makes its first item the class to create. The item
    // data holds the class pointer as a const void*.
    QTest::mouseClick(Window->PaletteButton(11), Qt::LeftButton);
    Settle();
    ASSERT_GE(Window->ClassBox()->count(), 1);
    EXPECT_EQ(
        Window->CreatingClass(), static_cast<TFlexControlClass>(Window->ClassBox()->itemData(0).value<const void*>()));
    EXPECT_TRUE(Window->ClassBox()->isVisible());
    EXPECT_FALSE(Window->PaletteButton(0)->isChecked());
    EXPECT_EQ(Window->PaletteButton(11)->toolTip(), QStringLiteral("Примитивы"));
    const int index = Window->ClassBox()->findData(QVariant::fromValue(static_cast<const void*>(boxClass)));
    ASSERT_GE(index, 0);
    // Setting the current index emits no activated signal, so the signal is emitted by hand, as a
    // user's choice would.
    Window->ClassBox()->setCurrentIndex(index);
    emit Window->ClassBox()->activated(index);
    EXPECT_EQ(Window->CreatingClass(), boxClass);
    EXPECT_EQ(child->Panel()->CreatingControlClass(), boxClass);

    // Another group and back: the group remembers its choice.
    QTest::mouseClick(Window->PaletteButton(1), Qt::LeftButton);
    QTest::mouseClick(Window->PaletteButton(11), Qt::LeftButton);
    EXPECT_EQ(Window->CreatingClass(), boxClass);

    // A click on the canvas makes one.
    QWidget* viewport = child->Canvas()->viewport();
    const QPoint at(120, 120);
    // A press, a move and a release create one element of the class, on the drawing layer, as an
    // undoable creation. The new element is selected, so the status bar shows the selection.
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    QTest::mouseMove(viewport, at + QPoint(60, 40));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(60, 40));
    Settle();
    TFlexCustomScheme* scheme = child->Panel()->ActiveScheme();
    ASSERT_EQ(scheme->GetChildCount(), 1);
    EXPECT_EQ(scheme->GetChild(0)->ControlClass(), boxClass);
    EXPECT_EQ(scheme->GetChild(0)->GetLayerName(), QStringLiteral("LAYER_DATA"));
    EXPECT_EQ(Window->acEditUndo->toolTip(), QStringLiteral("Отменить создание элемента"));
    EXPECT_TRUE(Window->StatusText()->text().startsWith(QStringLiteral("Выделено:   ")));

    // Esc with a selection unselects; without one it clears the class.
    QTest::keyClick(child->Canvas(), Qt::Key_Escape);
    EXPECT_EQ(child->Panel()->GetSelectedCount(), 0);
    EXPECT_EQ(Window->CreatingClass(), boxClass);
    QTest::keyClick(child->Canvas(), Qt::Key_Escape);
    EXPECT_EQ(Window->CreatingClass(), nullptr);
    Settle();
    EXPECT_TRUE(Window->PaletteButton(0)->isChecked());
}

// While a line is drawn point by point the history takes no step back and
// the window does not close: undo and close are not offered meanwhile.
TEST_F(MainWindowTest, UndoAndCloseWaitForTheLineBeingDrawn)
{
    TFlexControlClass cable = FindControlClass(QStringLiteral("TVxCable"));
    ASSERT_NE(cable, nullptr);
    TfmChild* child = Window->OpenDocument(QString());
    Settle();
    // Something to undo first.
    auto* box = TFlexBox::Create(child->Panel(), child->Panel()->ActiveScheme(), child->Panel()->ActiveLayer());
    ASSERT_NE(box, nullptr);
    Settle();
    Window->UpdateInterface();
    ASSERT_TRUE(Window->acEditUndo->isEnabled());

    // The cable is drawn point by point: after the first press and release, the panel stays in its
    // gesture.
    Window->SetCreatingClass(cable);
    QWidget* viewport = child->Canvas()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseMove(viewport, QPoint(380, 300));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(380, 300));
    Settle();
    ASSERT_TRUE(child->Panel()->InGesture()) << child->Panel()->ToolMode();
    Window->UpdateInterface();
    // While the gesture lasts, neither undo nor close is offered, even though there is a step to
    // undo.
    EXPECT_FALSE(Window->acEditUndo->isEnabled());
    EXPECT_FALSE(Window->acFileClose->isEnabled());

    // Esc ends the line; then both are there again.
    QTest::keyClick(child->Canvas(), Qt::Key_Escape);
    Settle();
    ASSERT_FALSE(child->Panel()->InGesture());
    Window->UpdateInterface();
    EXPECT_TRUE(Window->acEditUndo->isEnabled());
    EXPECT_TRUE(Window->acFileClose->isEnabled());
}

// The zoom tool's action shows and toggles the tool of the canvas in front,
// also when another document's window put the window's tool back to select.
TEST_F(MainWindowTest, TheZoomToolActionFollowsTheActiveCanvas)
{
    TfmChild* first = Window->OpenDocument(QString());
    Settle();
    // The zoom tool is turned on in the first document; the second document is then opened and
    // closed.
    Trigger(Window->acMashtZoom);
    ASSERT_EQ(first->Panel()->ToolMode(), ftmZoom);
    Window->OpenDocument(QString());
    Settle();
    Answer = TSaveAnswer::No;
    Trigger(Window->acFileClose);
    ASSERT_EQ(Window->ActiveDocument(), first);
    Window->UpdateInterface();
    // The action's check state is read from the tool of the canvas in front.
    EXPECT_EQ(Window->acMashtZoom->isChecked(), first->Panel()->ToolMode() == ftmZoom);
    const int before = first->Panel()->ToolMode();
    Trigger(Window->acMashtZoom);
    EXPECT_NE(first->Panel()->ToolMode(), before) << "the action changed nothing";
}

TEST_F(MainWindowTest, TheClassBoxShowsEachElementClassBySymbol)
{
    Window->OpenDocument(QString());
    Settle();
    // Palette groups 1 to 10 are opened one after the other.
    for (int tag = 1; tag <= 10; ++tag) {
        int symbols = 0;
        QTest::mouseClick(Window->PaletteButton(tag), Qt::LeftButton);
        Settle();
        const QStringList& names = TfmMain20091225::PaletteGroups()[static_cast<size_t>(tag)];
        for (int i = 0; i < Window->ClassBox()->count(); ++i) {
            const QIcon icon = Window->ClassBox()->itemIcon(i);
            ASSERT_FALSE(icon.isNull());
            // Compares each item's icon with its class's own 16-pixel image, both converted to
            // ARGB32 so that only pixels are compared. Classes without an image are not counted.
            for (const QString& name : names) {
                if (static_cast<TFlexControlClass>(Window->ClassBox()->itemData(i).value<const void*>()) !=
                    FindControlClass(name))
                    continue;
                const QImage own = ElementClassImage(name, 16);
                if (own.isNull())
                    continue;
                ++symbols;
                EXPECT_EQ(icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
                    own.convertToFormat(QImage::Format_ARGB32))
                    << name.toStdString();
            }
        }
        // Every group of elements but the fittings has classes of the palette table.
        if (tag <= 9) {
            EXPECT_GT(symbols, 0) << tag;
        }
    }
}

TEST_F(MainWindowTest, OneRefreshForAChangeOfManyProperties)
{
    TfmChild* child = Window->OpenDocument(QString());
    TFlexPanel* panel = child->Panel();
    auto* box = TFlexBox::Create(panel, panel->ActiveScheme(), panel->ActiveLayer());
    panel->Select(box);
    Settle();
    // SetDocRect changes four properties, yet the window refreshes only once after the queued
    // events run.
    const int before = Window->UpdateCount();
    box->SetDocRect({1000, 2000, 30000, 40000}); // left, top, width and height
    Settle();
    EXPECT_EQ(Window->UpdateCount(), before + 1);
}

TEST_F(MainWindowTest, RecentFilesFollowOpeningAndClosing)
{
    const QString a = DocumentFile(QStringLiteral("a.vxm"), 1);
    const QString b = DocumentFile(QStringLiteral("b.vxm"), 1);
    Window->OpenDocument(a);
    Window->OpenDocument(b);
    // An open file is not in the recent list: the first entry stays hidden while both are open.
    EXPECT_FALSE(Window->RecentItem(0)->isVisible());
    Trigger(Window->acFileClose); // b
    Trigger(Window->acFileClose); // a
    // Closing b and then a puts a on top and b second; the third entry stays hidden.
    EXPECT_TRUE(Window->RecentItem(0)->isVisible());
    EXPECT_TRUE(Window->RecentItem(1)->isVisible());
    EXPECT_FALSE(Window->RecentItem(2)->isVisible());
    // The entry's text is the canonical path shortened to 30 characters.
    EXPECT_EQ(Window->RecentItem(0)->text(), TOpenedLastFiles::ShortenFileName(QFileInfo(a).canonicalFilePath(), 30));

    // Clicking an entry opens it, and it leaves the menu while open.
    Window->RecentItem(1)->trigger();
    Settle();
    ASSERT_NE(Window->ActiveDocument(), nullptr);
    EXPECT_EQ(Window->ActiveDocument()->FileName(), QFileInfo(b).canonicalFilePath());
    EXPECT_FALSE(Window->RecentItem(1)->isVisible());

    // An entry whose file went: nothing opens, the entry goes.
    QFile::remove(a);
    Window->RecentItem(0)->trigger();
    Settle();
    EXPECT_EQ(Window->Documents().size(), 1u);
    EXPECT_FALSE(Window->RecentItem(0)->isVisible());

    // At exit the shown entries are stored in the options.
    Window->close();
    EXPECT_EQ(AppOptions.Files[0], QFileInfo(b).canonicalFilePath());
}

TEST_F(MainWindowTest, StartUpWithAndWithoutDocuments)
{
    const QString file = DocumentFile(QStringLiteral("start.vxm"), 1);
    struct Case {
        bool CreateNewDoc;
        QStringList Arguments;
        std::vector<QString> Windows;
    } cases[] = {
        {true, {}, {"Документ 1"}},
        {false, {}, {}},
        {true, {file}, {"start.vxm"}},
        {true, {Path(QStringLiteral("missing.vxm"))}, {}},
    };
    // Each case builds a new window with its own arguments and replaces the previous one. A
    // missing file argument gives no window at all, not even a new blank document.
    for (const Case& c : cases) {
        AppOptions.CreateNewDoc = c.CreateNewDoc;
        Window = std::make_unique<TfmMain20091225>(c.Arguments);
        Window->show();
        Settle();
        EXPECT_EQ(Captions(), c.Windows) << c.CreateNewDoc << " " << c.Arguments.join(' ').toStdString();
    }
}

// Watches the loading bar of the status bar: each time it is painted, whether
// the window was on the screen by then, the bar's place, and (once, half-way)
// a picture of the whole window.
class TLoadBarWatch : public QObject {
public:
    // The bar is found by object name; the filter is installed only when it exists, and the test
    // asserts that it does.
    TLoadBarWatch(TfmMain20091225& window) : FWindow(window)
    {
        Bar = window.findChild<QWidget*>(QStringLiteral("LoadProgress"));
        if (Bar)
            Bar->installEventFilter(this);
    }
    // Returns false, so every paint still reaches the bar. A paint while the native window is
    // missing or not exposed counts as one before the window was shown.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++Paints;
            const QWindow* handle = FWindow.windowHandle();
            if (!handle || !handle->isExposed())
                ++PaintsBeforeShown;
            Places << Bar->geometry();
            // The window is grabbed once, on the 20th paint.
            if (Paints == 20)
                Picture = FWindow.grab();
        }
        return false;
    }
    QWidget* Bar = nullptr;
    int Paints = 0;
    int PaintsBeforeShown = 0;
    QList<QRect> Places;
    QPixmap Picture;

private:
    TfmMain20091225& FWindow;
};

// A document named at the start is read once the window is on the screen:
// show() returns with the window up and no document yet; the load then
// paints its progress in the status bar, and the document comes.
TEST_F(MainWindowTest, TheStartDocumentIsReadAfterTheWindowIsShownWithItsProgress)
{
    QString path;
    {
        TFlexPanel panel;
        // 3000 boxes in rows of 60, with an 8000-unit pitch and a 5000-unit size: box 61 lands in
        // column 1, row 1, at (8000, 8000)-(13000, 13000). This is enough work for at least 20
        // progress paints.
        for (int i = 0; i < 3000; ++i) {
            auto* box = TFlexBox::Create(&panel, panel.ActiveScheme(), panel.ActiveLayer());
            box->SetDocRect({(i % 60) * 8000, (i / 60) * 8000, (i % 60) * 8000 + 5000, (i / 60) * 8000 + 5000});
        }
        path = Path(QStringLiteral("big.vxm"));
        panel.SaveToFile(path);
    }
    Window = std::make_unique<TfmMain20091225>(QStringList{path});
    TLoadBarWatch watch(*Window);
    ASSERT_NE(watch.Bar, nullptr);
    Window->show();
    // Right after show() no document exists and the load is still pending; the loop waits up to
    // 100 times 10 ms.
    EXPECT_TRUE(Window->Documents().empty());
    EXPECT_TRUE(Window->StartDocumentPending());
    for (int i = 0; i < 100 && Window->StartDocumentPending(); ++i) {
        QTest::qWait(10);
    }
    Settle();
    ASSERT_EQ(Captions(), std::vector<QString>{QStringLiteral("big.vxm")});
    EXPECT_GE(watch.Paints, 20);
    EXPECT_EQ(watch.PaintsBeforeShown, 0);
    const QRect bar = Window->statusBar()->rect();
    for (const QRect& place : watch.Places) {
        // Every paint found the bar 200 pixels wide and inside the status bar.
        EXPECT_EQ(place.width(), 200);
        EXPECT_TRUE(bar.contains(place)) << place.x() << "," << place.y() << " " << place.width() << "x"
                                         << place.height();
    }
    // Done: the bar has gone, the selection text is back.
    EXPECT_FALSE(watch.Bar->isVisible());
    EXPECT_TRUE(Window->StatusText()->isVisible());
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(watch.Picture.save(QStringLiteral(VARNEX_TEST_OUTPUT "/start_document_loading.png")));
}

// A window closed before the start document was read reads it no more.
TEST_F(MainWindowTest, AWindowClosedBeforeTheStartDocumentWasReadDoesNotReadIt)
{
    const QString file = DocumentFile(QStringLiteral("start.vxm"), 1);
    Window = std::make_unique<TfmMain20091225>(QStringList{file});
    Window->show();
    // Closing before the event loop runs cancels the pending read: no document, nothing pending.
    Window->close();
    Settle();
    EXPECT_TRUE(Window->Documents().empty());
    EXPECT_FALSE(Window->StartDocumentPending());
}

// The document dialogs open where a document was last chosen (open or save
// as), kept in the options; the home folder before that, and once the
// remembered folder has gone.
TEST_F(MainWindowTest, TheDocumentDialogsOpenWhereADocumentWasLastChosen)
{
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Участки/Лава 5")));
    ASSERT_TRUE(QDir(Dir.path()).mkpath(QStringLiteral("Архив")));
    const QString lava = QDir(Dir.path()).filePath(QStringLiteral("Участки/Лава 5"));
    const QString archive = QDir(Dir.path()).filePath(QStringLiteral("Архив"));
    // The document lies in a folder whose name has Cyrillic letters and a space.
    OpenPath = DocumentFile(QStringLiteral("Участки/Лава 5/a.vxm"), 1);
    Trigger(Window->acFileOpen);
    ASSERT_EQ(Captions(), std::vector<QString>{QStringLiteral("a.vxm")});
    // Opening remembers the file's folder, not the file.
    EXPECT_EQ(AppOptions.FolderDocuments, lava);

    // A new document is saved as, proposed in that folder, into another.
    Trigger(Window->acFileNew);
    SaveAsPath = QDir(archive).filePath(QStringLiteral("b.vxm"));
    Trigger(Window->acFileSaveAs);
    ASSERT_TRUE(QFile::exists(SaveAsPath));
    EXPECT_EQ(AppOptions.FolderDocuments, archive);
    // A cancelled open dialog, then the remembered folder removed and a third dialog opened.
    OpenPath.clear();
    Trigger(Window->acFileOpen);
    ASSERT_TRUE(QDir(archive).removeRecursively());
    Trigger(Window->acFileOpen);
    // A cancelled dialog remembers nothing.
    EXPECT_EQ(AppOptions.FolderDocuments, archive);
    // The dialogs opened first in the home folder, then in the archive, then in the home folder
    // again once the archive was gone.
    EXPECT_EQ(OpenFolders, (QStringList{QDir::homePath(), archive, QDir::homePath()}));
    EXPECT_EQ(Suggested, QStringList{QDir(lava).filePath(QStringLiteral("Документ 1.vxm"))});
}

// The copies of unsaved documents kept when the program was last ended from
// outside are told once the window is up: each document with where its copy
// is (one since deleted is not told), then forgotten.
TEST_F(MainWindowTest, CopiesKeptAtTheLastEndAreToldAtTheNextStart)
{
    // The fixture's window is destroyed first, so the next window reads the lists set here.
    Window.reset();
    // A real document file stands as the kept copy; the second list entry names a file that does
    // not exist.
    const QString copy = DocumentFile(QStringLiteral("Документ 1 (не сохранено 2026-12-14 10-00-00).vxm"), 1);
    AppOptions.RescuedDocuments = QStringList{QStringLiteral("Документ 1"), QStringLiteral("/d/gone.vxm")};
    AppOptions.RescuedCopies = QStringList{copy, QStringLiteral("/d/gone (не сохранено 2026-12-14 10-00-00).vxm")};
    Window = std::make_unique<TfmMain20091225>();
    Window->show();
    // Nothing is told during show(); the message comes once the event loop runs.
    EXPECT_TRUE(Messages.isEmpty()) << "not before the window is up";
    Settle();
    ASSERT_EQ(Messages.size(), 1);
    EXPECT_TRUE(Messages[0].contains(QStringLiteral("«Документ 1»\n    ") + copy)) << Messages[0].toStdString();
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("gone"))) << Messages[0].toStdString();
    // Both lists are emptied after telling, so the next window tells nothing.
    EXPECT_TRUE(AppOptions.RescuedCopies.isEmpty());
    EXPECT_TRUE(AppOptions.RescuedDocuments.isEmpty());
    // Once only.
    Window = std::make_unique<TfmMain20091225>();
    Window->show();
    Settle();
    EXPECT_EQ(Messages.size(), 1);
    // A start that only checks the program leaves them to the next.
    AppOptions.RescuedDocuments = QStringList{QStringLiteral("Документ 1")};
    AppOptions.RescuedCopies = QStringList{copy};
    Window = std::make_unique<TfmMain20091225>();
    // With telling switched off, the lists are kept for a later start.
    Window->TellRescuedAtStart = false;
    Window->show();
    Settle();
    EXPECT_EQ(Messages.size(), 1);
    EXPECT_EQ(AppOptions.RescuedCopies, QStringList{copy});
    // The desktop's box, as the user meets it over the window.
    Answers->ShowMessage = DesktopDialogs().ShowMessage;
    QString shown;
    WhenModal<QMessageBox>([&](QMessageBox& box) {
        shown = box.text();
        QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
        EXPECT_TRUE(box.grab().save(QStringLiteral(VARNEX_TEST_OUTPUT "/unsaved_copies_told.png")));
        box.accept();
    });
    Window = std::make_unique<TfmMain20091225>();
    Window->show();
    for (int i = 0; i < 200 && shown.isEmpty(); ++i)
        QTest::qWait(10);
    EXPECT_TRUE(shown.contains(copy)) << shown.toStdString();
}

TEST_F(MainWindowTest, PlacementIsStoredAtExit)
{
    Window->showNormal();
    // A placement partly left of and above the origin is stored as 0, 0 at exit, with the width
    // the window actually has.
    Window->setGeometry(-20, -5, 900, 650);
    Settle();
    Window->close();
    EXPECT_EQ(AppOptions.FormLeft, 0);
    EXPECT_EQ(AppOptions.FormTop, 0);
    EXPECT_EQ(AppOptions.FormWidth, Window->geometry().width());
    EXPECT_FALSE(AppOptions.FormMaximized);
}

// A placement from a damaged or foreign options file: the window takes a size
// it can have and comes where a screen shows it.
TEST_F(MainWindowTest, AStoredPlacementOffEveryScreenComesBack)
{
    // Extreme, negative and far-off values for the stored placement.
    const int32_t Max = std::numeric_limits<int32_t>::max(), Min = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t Left, Top, Width, Height;
    } cases[] = {
        {Max, Max, Max, Max},
        {Min, Min, Min, Min},
        {Max - 100, 0, 1000, 700},
        {0, Min + 5, 1000, 700},
        {-1, -1, -1, -1},
        {100000, 100000, 500, 400},
    };
    const QRect screens = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Left << " " << c.Top << " " << c.Width << " " << c.Height);
        AppOptions.FormLeft = c.Left;
        AppOptions.FormTop = c.Top;
        AppOptions.FormWidth = c.Width;
        AppOptions.FormHeight = c.Height;
        // The window is only constructed here, never shown. Its geometry must meet the screens'
        // available area and be between 200 by 150 and 32768 pixels on each side.
        TfmMain20091225 window;
        const QRect placed = window.geometry();
        EXPECT_TRUE(placed.intersects(screens)) << placed.x() << "," << placed.y();
        EXPECT_GE(placed.width(), 200);
        EXPECT_GE(placed.height(), 150);
        EXPECT_LE(placed.width(), 1 << 15);
        EXPECT_LE(placed.height(), 1 << 15);
    }
    // A placement on the screen is kept as it is.
    AppOptions.FormLeft = 10;
    AppOptions.FormTop = 20;
    AppOptions.FormWidth = 640;
    AppOptions.FormHeight = 480;
    // A placement that lies on the screen is taken exactly.
    EXPECT_EQ(TfmMain20091225().geometry(), QRect(10, 20, 640, 480));
}

TEST_F(MainWindowTest, HandedOverPathsAreOpenedOneAfterTheOther)
{
    const QString a = DocumentFile(QStringLiteral("a.vxm"), 1);
    const QString b = DocumentFile(QStringLiteral("b.vxm"), 1);
    Window->ReceiveHandOver(a);
    Window->ReceiveHandOver(b);
    // An empty path only brings the window forward; a missing file opens nothing and reports no
    // error.
    Window->ReceiveHandOver(QString()); // only to the front
    Window->ReceiveHandOver(Path(QStringLiteral("missing.vxm")));
    EXPECT_EQ(Captions(), (std::vector<QString>{"a.vxm", "b.vxm"}));
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(MainWindowTest, DroppedFilesAreOpened)
{
    const QString a = DocumentFile(QStringLiteral("a.vxm"), 1);
    const QString b = DocumentFile(QStringLiteral("b.vxm"), 1);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // QWidget::event is protected, but QObject::event is public, so the drop is delivered through
    // the QObject base.
    static_cast<QObject*>(Window.get())->event(&drop);
    EXPECT_EQ(Captions(), (std::vector<QString>{"a.vxm", "b.vxm"}));
}

TEST_F(MainWindowTest, ScreenshotOfTheMainWindowWithADocument)
{
    if (!FindControlClass(QStringLiteral("TFlexBoxNoLink")))
        RegisterControlClass(ControlClassOf<palette_test::TFlexBoxNoLink>());
    Window->setGeometry(0, 0, 1280, 800);
    AppOptions.GridShow = true;
    TfmChild* child = Window->OpenDocument(QString());
    ASSERT_NE(child, nullptr);
    TFlexPanel* panel = child->Panel();
    // One object of every class of the palette that the program has, in rows.
    int placed = 0;
    // Places one element of every registered palette class, 4 to a row, 45 mm apart, starting at
    // 20 mm and 30 mm: the sixth, with placed = 5, goes to 65 mm, 75 mm.
    for (const QStringList& group : TfmMain20091225::PaletteGroups())
        for (const QString& name : group) {
            TFlexControlClass cls = FindControlClass(name);
            if (!cls)
                continue;
            const int32_t x = MmToDocUnits(20 + 45 * (placed % 4)), y = MmToDocUnits(30 + 45 * (placed / 4));
            panel->CreateControl(cls, x, y);
            ++placed;
        }
    ASSERT_GT(placed, 0);
    panel->UnselectAll();
    // Selecting the first element fills the status text that the screenshot shows.
    panel->Select(panel->ActiveScheme()->GetChild(0));
    Settle();
    QTest::mouseClick(Window->PaletteButton(11), Qt::LeftButton);
    panel->SetScale(75);
    Settle();
    EXPECT_TRUE(Window->ClassBox()->isVisible());
    EXPECT_TRUE(Window->StatusText()->text().startsWith(QStringLiteral("Выделено:   ")));
    const QImage shot = Window->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1280, 800));
    QDir().mkpath(QStringLiteral(VARNEX_TEST_OUTPUT));
    EXPECT_TRUE(shot.save(QStringLiteral(VARNEX_TEST_OUTPUT "/main_window.png")));
}

} // namespace

namespace {

TEST_F(MainWindowTest, AnElementOfThePaletteIsCreatedAndTakesAShortCircuitPoint)
{
    TFlexControlClass source = FindControlClass(QStringLiteral("TVxSource"));
    ASSERT_NE(source, nullptr) << "the program registers the scheme's element classes";
    TfmChild* child = Window->OpenDocument(QString());
    Settle();
    // Group 1 lists the source class with its palette caption.
    QTest::mouseClick(Window->PaletteButton(1), Qt::LeftButton);
    Settle();
    const int index = Window->ClassBox()->findData(QVariant::fromValue(static_cast<const void*>(source)));
    ASSERT_GE(index, 0);
    EXPECT_EQ(Window->ClassBox()->itemText(index), PaletteCaption(source));
    Window->ClassBox()->setCurrentIndex(index);
    emit Window->ClassBox()->activated(index);
    ASSERT_EQ(Window->CreatingClass(), source);

    QWidget* viewport = child->Canvas()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(150, 150));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(150, 150));
    Settle();
    TFlexCustomScheme* scheme = child->Panel()->ActiveScheme();
    TFlexControl* element = nullptr;
    for (TFlexControl* c : scheme->Children())
        if (c->ControlClass() == source)
            element = c;
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetLayerName(), QStringLiteral("LAYER_DATA"));
    ASSERT_EQ(child->Panel()->GetSelectedCount(), 1);
    // The status text is the prefix, the class's palette caption, three spaces and the element's
    // name.
    EXPECT_EQ(Window->StatusText()->text(),
        QStringLiteral("Выделено:   ") + PaletteCaption(source) + QStringLiteral("   ") + element->GetName());

    // A short-circuit point: added, or refused with the message.
    const int before = scheme->GetChildCount();
    Trigger(Window->acToolsPointKZ);
    const bool added = scheme->GetChildCount() > before;
    // Exactly one of two outcomes: a new point is added, or the message saying the element already
    // has one is shown.
    EXPECT_NE(added, Messages.contains(QStringLiteral("Элемент уже содержит точку КЗ")));
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

} // namespace

namespace {

TEST_F(MainWindowTest, AReferenceDatabaseThatCannotBeOpenedIsToldOnceAndTheProgramRunsOn)
{
    // The catalogue defaults file goes to a folder of the test's own.
    QTemporaryDir config;
    // The catalogue's defaults file is written under XDG_CONFIG_HOME, which is pointed at a
    // temporary folder. The guard restores the variable and clears fmDB even when an assertion
    // returns early.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        fmDB = nullptr;
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    AppOptions.BasePath = Path(QStringLiteral("missing/ELEMENTS.FDB"));
    AppOptions.CreateNewDoc = true;
    {
        TfmDB db;
        // The global fmDB points at the local database only inside this block, and it is cleared
        // before the database is destroyed.
        fmDB = &db;
        Window = std::make_unique<TfmMain20091225>();
        Window->show();
        Settle();
        Window->UpdateInterface();
        Settle();
        fmDB = nullptr;
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
    // A base that cannot be opened gives one error naming the reference database and no message
    // box, and the program still opens its new document.
    ASSERT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_TRUE(Errors[0].contains(QStringLiteral("Справочная база данных"))) << Errors[0].toStdString();
    EXPECT_EQ(Captions(), (std::vector<QString>{"Документ 1"})) << "the program runs on";
}

// While the database engine starts beside the window, the window is up and
// says so in its status bar; a read of the catalogue meanwhile makes the
// connection at once rather than go on without catalogue values, and the
// engine's later word connects nothing twice. A database that cannot be
// opened leaves its word in the status bar.
TEST_F(MainWindowTest, TheWindowComesUpBeforeTheDatabaseAndACatalogueReadWaitsForIt)
{
    QTemporaryDir config;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        fmDB = nullptr;
        if (savedConfig.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    const test::TReferenceDbCopy copy;
    const struct {
        const char* What;
        QString Base;
        bool Read; // a catalogue read before the engine has started
        bool Connected;
    } cases[] = {
        {"the engine starts first", copy.Path, false, true},
        {"a read comes first", copy.Path, true, true},
        {"no database", Path(QStringLiteral("missing/ELEMENTS.FDB")), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Messages.clear();
        Errors.clear();
        AppOptions.BasePath = c.Base;
        TfmDB db;
        fmDB = &db;
        Window = std::make_unique<TfmMain20091225>();
        std::function<void()> engineStarted;
        // Hooks replace the engine's start: the window hands over its connect step for the test to
        // call when it chooses, and each connection is counted. Every case expects exactly one
        // connection.
        Window->WhenEngineStarted = [&](std::function<void()> connect) { engineStarted = std::move(connect); };
        int connects = 0;
        Window->BeforeConnect = [&] { ++connects; };
        Window->show();
        Settle();
        ASSERT_TRUE(engineStarted);
        EXPECT_FALSE(db.Connected());
        EXPECT_TRUE(Window->DatabaseText()->isVisible());
        EXPECT_EQ(Window->DatabaseText()->text(), QStringLiteral("Подключение справочной базы данных..."));
        // A catalogue read before the engine has started connects at once: the read gets the value
        // from the reference copy when the base can be opened, and 0 when it cannot.
        if (c.Read) {
            TPropList props;
            auto* power = props.Add<T_kVt_Prop>("P ном");
            db.LoadElementParams(props, "TBLMOTOR", QStringLiteral("Двигатель"), 1);
            EXPECT_EQ(power->GetValue(), c.Connected ? 55 : 0);
            EXPECT_EQ(connects, 1);
        }
        // The engine's late start does not connect a second time.
        engineStarted();
        Settle();
        EXPECT_EQ(connects, 1);
        EXPECT_EQ(db.Connected(), c.Connected);
        // The database text stays in the status bar only while the base is not connected.
        EXPECT_EQ(Window->DatabaseText()->isVisible(), !c.Connected);
        if (!c.Connected) {
            EXPECT_EQ(Window->DatabaseText()->text(), QStringLiteral("Справочная база данных не подключена"));
        }
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
        EXPECT_EQ(Errors.size(), c.Connected ? 0 : 1) << Errors.join('\n').toStdString();
        // The window is destroyed before fmDB is cleared, and the local database goes out of scope
        // at the end of the case.
        Window.reset();
        fmDB = nullptr;
    }
}

// The catalogue deleted while the window is up: the lookup that finds it
// gone tells it once and the status bar says so until a later lookup finds
// the file back and connects again.
TEST_F(MainWindowTest, ALostCatalogueIsToldOnceAndShownInTheStatusBarUntilItIsBack)
{
    const auto restore = qScopeGuard([&] { fmDB = nullptr; });
    const test::TReferenceDbCopy copy;
    QByteArray good;
    {
        QFile f(copy.Path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
    }
    AppOptions.BasePath = copy.Path;
    TfmDB db;
    fmDB = &db;
    Window = std::make_unique<TfmMain20091225>();
    Window->show();
    Settle();
    ASSERT_TRUE(db.Connected());
    EXPECT_FALSE(Window->DatabaseText()->isVisible());
    TPropList props;
    auto* power = props.Add<T_kVt_Prop>("P ном");
    // Each lookup resets the value to 0 first, so the value returned comes from that lookup alone.
    const auto lookup = [&] {
        power->SetValue(0);
        db.LoadElementParams(props, "TBLMOTOR", QStringLiteral("Двигатель"), 1);
        Settle();
        return power->GetValue();
    };
    ASSERT_TRUE(QFile::remove(copy.Path));
    // Two lookups with the file gone: both read 0, but only the first tells the loss.
    EXPECT_EQ(lookup(), 0);
    EXPECT_EQ(lookup(), 0);
    ASSERT_EQ(Errors.size(), 1) << Errors.join('\n').toStdString();
    EXPECT_TRUE(Errors[0].startsWith(QStringLiteral("Связь со справочной базой данных потеряна: ") + copy.Path))
        << Errors[0].toStdString();
    EXPECT_TRUE(Window->DatabaseText()->isVisible());
    EXPECT_EQ(Window->DatabaseText()->text(), QStringLiteral("Справочная база данных не подключена"));
    {
        QFile f(copy.Path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good);
    }
    // With the bytes written back, the next lookup reconnects, reads the value and hides the
    // status text, without a new error.
    EXPECT_EQ(lookup(), 55);
    EXPECT_FALSE(Window->DatabaseText()->isVisible());
    EXPECT_EQ(Errors.size(), 1);
    Window.reset();
}

} // namespace

namespace {

// The controls of a document's frame layer.
std::vector<TFlexControl*> FramePieces(TFlexPanel* panel)
{
    // Collects the controls on layer 1 in every scheme of the panel, not only the active one.
    std::vector<TFlexControl*> pieces;
    TFlexLayer* frame = panel->Layers()->GetLayer(1);
    for (TFlexControl* scheme : panel->Schemes()->Children())
        for (TFlexControl* control : scheme->Children())
            if (control->Layer() == frame)
                pieces.push_back(control);
    return pieces;
}
template <typename T>
size_t CountOf(const std::vector<TFlexControl*>& controls)
{
    // Counts the controls whose dynamic type is T or derives from it.
    return std::count_if(controls.begin(), controls.end(), [](TFlexControl* c) { return dynamic_cast<T*>(c); });
}

// The sheet and title block chosen in the options dialog go to every new
// document, in this run and, through the options file, in the next; the
// file holds no password. A template gone by then leaves the border alone.
TEST_F(MainWindowTest, NewDocumentsGetTheSheetAndTitleBlockOfTheOptions)
{
    // The program beside its options file and templates.
    const QString exeDir = Dir.filePath(QStringLiteral("program/"));
    ASSERT_TRUE(QDir().mkpath(exeDir + QStringLiteral("Ramki")));
    const test::TOptionsReset reset(exeDir + QStringLiteral("varnex"));
    QMap<QString, QString> secrets;
    // Secrets go to an in-memory map in place of the platform store, so the password can be
    // checked to stay out of the options file. The guard resets the store and empties the
    // title-block list.
    SecretStore().Write = [&](const QString& key, const QString& value) {
        secrets[key] = value;
        return true;
    };
    SecretStore().Read = [&](const QString& key) -> std::optional<QString> {
        if (!secrets.contains(key))
            return std::nullopt;
        return secrets[key];
    };
    const auto cleanUp = qScopeGuard([] {
        SecretStore() = {};
        RamkaList.Clear();
    });
    // The templates are written into FramesDir, then the options are loaded from the fresh options
    // file: a new document has no title block until one is chosen.
    WriteTitleBlockTemplates(FramesDir);
    LoadProgramOptions();
    AppOptions.CreateNewDoc = false;
    ASSERT_TRUE(IsNoRamka(AppOptions.SheetRamka));

    Trigger(Window->acFileNew);
    EXPECT_TRUE(FramePieces(Window->ActivePanel()).empty()) << "no title block by default";

    // The options dialog: an A3 landscape sheet with the main title block,
    // and something on every other page.
    bool dialogSeen = false;
    // The zero-delay timer fires once the options dialog's modal loop is running. It fills the
    // dialog's pages and accepts it, and flags that it ran.
    QTimer::singleShot(0, [&] {
        auto* form = dynamic_cast<TfmOption*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        dialogSeen = true;
        form->chkGridShow->setChecked(true);
        form->txtGridWidth->setValue(8);
        form->frSheetWidth1->cboSize->setCurrentIndex(3);
        form->frSheetWidth1->cboPortition->setCurrentIndex(0);
        form->frSheetWidth1->cboRamka->setCurrentIndex(form->frSheetWidth1->cboRamka->findText("Form1"));
        form->ControlPen->SetValue(700);
        form->chkElemEmptyName->setChecked(true);
        form->chkPrintColor->setChecked(true);
        form->KCh->SetValue(1700);
        form->KSpr->SetValue(850);
        form->txtBaseUser->setText(QStringLiteral("ENGINEER"));
        form->txtBasePass->setText(QStringLiteral("Kl7#pass"));
        form->SetPage(6);
        form->accept();
    });
    Trigger(Window->acViewOption);
    ASSERT_TRUE(dialogSeen);
    ASSERT_EQ(AppOptions.SheetRamka, QStringLiteral("Form1"));

    // An A3 landscape sheet has the 4 border lines, one title-block box, some text on the frame
    // layer, the template's name as the layer's hint, and no history step.
    const auto expectA3WithTheMainTitleBlock = [&] {
        Trigger(Window->acFileNew);
        TFlexPanel* panel = Window->ActivePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->DocWidth(), MmToDocUnits(420));
        EXPECT_EQ(panel->DocHeight(), MmToDocUnits(297));
        const std::vector<TFlexControl*> pieces = FramePieces(panel);
        EXPECT_EQ(CountOf<TRLineTemp>(pieces), 4u);
        ASSERT_EQ(CountOf<TRBox>(pieces), 1u);
        const TFlexControl* box =
            *std::find_if(pieces.begin(), pieces.end(), [](TFlexControl* c) { return dynamic_cast<TRBox*>(c); });
        EXPECT_EQ(box->GetDocRect().Right, MmToDocUnits(415) + 100);
        EXPECT_EQ(box->GetDocRect().Bottom, MmToDocUnits(292) + 100);
        EXPECT_GT(CountOf<TRText>(pieces), 0u);
        EXPECT_EQ(panel->Layers()->GetLayer(1)->GetHint(), QStringLiteral("Form1"));
        EXPECT_FALSE(panel->Modified);
        EXPECT_EQ(panel->History()->GetActionCount(), 0);
    };
    expectA3WithTheMainTitleBlock();

    // Exit (the window's placement goes into the options), and the next start.
    Window.reset();
    // The options after exit are kept for comparison with a fresh load of the written file, which
    // must hold the template and not the password.
    const TVxOption atExit = AppOptions;
    ASSERT_TRUE(SaveProgramOptions().isEmpty());
    QFile file(IniFileName);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.contains("Kl7#pass"));
    EXPECT_TRUE(written.contains("Ramka=Form1")) << written.toStdString();
    AppOptions = TVxOption();
    LoadProgramOptions();
    EXPECT_TRUE(AppOptions == atExit);
    Window = std::make_unique<TfmMain20091225>();
    Window->show();
    Settle();
    expectA3WithTheMainTitleBlock();

    // With the template deleted, a new document gets the 4 border lines alone and an empty hint,
    // and no error is reported.
    ASSERT_TRUE(QFile::remove(FramesDir + QStringLiteral("Form1.rmk")));
    Trigger(Window->acFileNew);
    const std::vector<TFlexControl*> pieces = FramePieces(Window->ActivePanel());
    EXPECT_EQ(pieces.size(), 4u);
    EXPECT_EQ(CountOf<TRLineTemp>(pieces), 4u);
    EXPECT_EQ(Window->ActivePanel()->Layers()->GetLayer(1)->GetHint(), QString());
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
}

} // namespace
