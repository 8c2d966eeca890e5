/*
 * Ties one drawing to its view, tools, panels, selection and undo stack, and carries out the
 * command words that reach it. Words from keys, typing and panels go through runCommand, which
 * offers them to a running tool first, while commands in XML from the host go straight to the
 * registry. Changes come back as signals of the document and the selection, and go out through
 * OnProcess if the host signed up for them. Opening or starting a drawing swaps the contents of
 * the one Document and never replaces the object, because the view, the chrome and the tools hold
 * references to it.
 */
#include "cadeditor/CadEditor.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QTimer>
#include <QUndoStack>

#include "cadeditor/document/Document.h"
#include "cadeditor/document/DocumentCommands.h"
#include "cadeditor/document/EntityName.h"
#include "cadeditor/envelope/CommandRegistry.h"
#include "cadeditor/envelope/Envelope.h"
#include "cadeditor/formats/DxfReader.h"
#include "cadeditor/formats/DxfWriter.h"
#include "cadeditor/formats/FileSniffer.h"
#include "cadeditor/output/PdfExporter.h"
#include "cadeditor/output/PrintService.h"
#include "cadeditor/panels/CommandLinePanel.h"
#include "cadeditor/panels/EditorChrome.h"
#include "cadeditor/panels/FileDialogs.h"
#include "cadeditor/panels/PrintDialog.h"
#include "cadeditor/panels/TypingRouter.h"
#include "cadeditor/tools/Clipboard.h"
#include "cadeditor/tools/Selection.h"
#include "cadeditor/tools/SnapSettings.h"
#include "cadeditor/tools/ToolManager.h"
#include "cadeditor/tools/Tools.h"
#include "cadeditor/view/CadView.h"

namespace cad {

namespace {

const QString kOpenFilter = QStringLiteral("도면 (*.dwg *.dxf);;모든 파일 (*)");
const QString kDxfFilter = QStringLiteral("DXF 도면 (*.dxf *.DXF);;모든 파일 (*)");

bool hasDxfSuffix(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("dxf"), Qt::CaseInsensitive) == 0;
}

// A DWG by its name or by its first bytes: such a file is never written over.
bool isDwgFile(const QString& path) {
    // The name is tested first, so a path ending in .dwg counts as DWG even when no such file
    // exists yet.
    if (QFileInfo(path).suffix().compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0)
        return true;
    // A file that cannot be opened counts as not DWG. This lets saveDxf write to a new name, where
    // there is nothing to read yet.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than 6 bytes gives a shorter array, so the size actually read is passed on
    // and not the 6 asked for.
    const QByteArray head = file.read(6);
    return sniffFileKind(head.constData(), size_t(head.size())) == FileKind::Dwg;
}

// The name a drawing that does not come from a DXF file is offered to be saved under.
QString dxfNameFor(const QString& path) {
    if (path.isEmpty() || (hasDxfSuffix(path) && !isDwgFile(path)))
        return path;
    const QFileInfo info(path);
    // completeBaseName cuts only the last suffix, so /a/plan.v2.dwg is offered as /a/plan.v2.dxf
    // in the same folder.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".dxf"));
}

QString onOff(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Gives one list of name and value pairs per entity, in the order of the input, to be passed to
// report() as its children. The layer of an entity is used as an index into the layers of the
// document given, so the entities must belong to that document.
std::vector<std::vector<std::pair<QString, QString>>> describe(
    const Document& document, const std::vector<Entity*>& entities) {
    std::vector<std::vector<std::pair<QString, QString>>> children;
    children.reserve(entities.size());
    for (const Entity* e : entities)
        children.push_back({{QStringLiteral("Id"), QString::number(e->id)},
                            {QStringLiteral("Type"), entityName(*e)},
                            {QStringLiteral("Layer"), document.layers()[e->layer].name}});
    return children;
}

}  // namespace

// Passes the calls of the envelope on to the editor. As a nested class it may use the editor's
// private members. It holds only a reference and lives on the stack of ProcessXML for one call.
class CadEditor::Handler : public EnvelopeHandler {
public:
    explicit Handler(CadEditor& editor) : m_editor(editor) {}
    CommandResult command(const CommandCall& call) override {
        return m_editor.m_commands->run(call);
    }
    CommandResult load(const QString& fileName) override { return m_editor.load(fileName); }
    CommandResult save(const QString& fileName,
                       const std::optional<ExportParams>& params) override {
        // Turns the optional into a pointer, null when there are no export parameters. The pointer
        // is good only during this call, and save() does not keep it.
        return m_editor.save(fileName, params ? &*params : nullptr);
    }
    CommandResult signToEvent(const QString& event, bool enabled) override {
        return m_editor.signToEvent(event, enabled);
    }

private:
    CadEditor& m_editor;
};

CadEditor::CadEditor(QWidget* parent)
    : QWidget(parent),
      m_document(std::make_unique<Document>()),
      m_selection(std::make_unique<Selection>()),
      m_undoStack(std::make_unique<QUndoStack>()),
      m_snaps(std::make_unique<SnapSettings>()),
      m_toolSettings(std::make_unique<ToolSettings>()),
      m_commands(std::make_unique<CommandRegistry>()) {
    m_view = new CadView(*m_document, *m_selection, this);
    m_chrome = std::make_unique<EditorChrome>(this, m_view, *m_document, *m_selection, *m_undoStack,
                                              [this](const QString& text) { runCommand(text); });
    // The tools get references to objects the editor owns, so the manager has to go before them.
    // The callbacks look up m_chrome and m_choosePicture when they are called, not now.
    ToolContext context{*m_view,
                        *m_document,
                        *m_selection,
                        *m_undoStack,
                        *m_snaps,
                        *m_toolSettings,
                        [this](const QString& text) { m_chrome->commandLine().setPrompt(text); },
                        [this](const QString& text) { m_chrome->showMessage(text); },
                        [this](const QString& command, const ResultAttributes& values) {
                            reportMeasure(command, values);
                        },
                        [this](const QString&, const QString&) { return m_choosePicture(); },
                        this,
                        {}};
    m_tools = std::make_unique<ToolManager>(context);
    m_view->setToolManager(m_tools.get());
    // Echoes typed text in the command line before it is run, after the running tool's prompt or,
    // when no tool runs, after the idle prompt.
    connect(m_tools.get(), &ToolManager::typedEntered, this, [this](const QString& text) {
        m_chrome->commandLine().appendMessage(QStringLiteral("%1 %2").arg(
            m_tools->isIdle() ? QStringLiteral("명령:") : m_tools->prompt(), text));
        runCommand(text);
    });
    // A request to repeat is sent as an empty text, which runCommand takes as the last tool word
    // when no tool runs.
    connect(m_tools.get(), &ToolManager::repeatRequested, this, [this] { runCommand(QString()); });
    // This and the two functions below put the dialogs behind members, so the commands call
    // whatever function the member holds at that moment. The tool context above was built earlier,
    // but its lambda reads this member only when a tool asks for a picture.
    m_choosePicture = [this] {
        return chooseFile(
            this, QStringLiteral("그림 삽입"), dialogFolder(),
            QStringLiteral("그림 (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;모든 파일 (*)"),
            false);
    };
    // Saving starts from the drawing's own path with a .dxf name, or from the dialog folder when
    // the drawing has no name yet. Opening starts from the folder alone.
    m_chooseFile = [this](bool save) {
        return save ? chooseFile(this, QStringLiteral("다른 이름으로 저장"),
                                 m_fileName.isEmpty() ? dialogFolder() : dxfNameFor(m_fileName),
                                 kDxfFilter, true)
                    : chooseFile(this, QStringLiteral("도면 열기"), dialogFolder(), kOpenFilter,
                                 false);
    };
    m_askToSave = [this](const QString& text) {
        return QMessageBox::question(this, QStringLiteral("미르캐드"), text,
                                     QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                     QMessageBox::Save);
    };

    connect(m_view, &CadView::cursorMoved, this,
            [this](double x, double y) { m_chrome->showCursor(x, y); });
    connect(m_view, &CadView::deleteRequested, this,
            [this] { runCommand(QStringLiteral("Delete")); });
    const auto editingKey = [this](const QString& word) {
        // The keys cut and copy what is selected, as a host's actions do; without a selection
        // they ask for nothing, like Delete.
        const bool onSelection = word == QLatin1String("Cut") || word == QLatin1String("Copy");
        // This test is for the keys only. Cut or Copy typed as a word goes to runCommand directly
        // and starts its tool even when nothing is selected.
        if (!onSelection || !m_selection->sortedIds().empty())
            runCommand(word);
    };
    connect(m_view, &CadView::commandRequested, this, editingKey);
    m_typing = std::make_unique<TypingRouter>(*this, *m_view, m_chrome->commandLine());
    connect(m_typing.get(), &TypingRouter::commandRequested, this, editingKey);
    connect(m_typing.get(), &TypingRouter::cancelRequested, this, [this] { m_tools->cancel(); });
    // Focus given to the editor goes to the view, so keys reach the drawing without a click on it.
    setFocusProxy(m_view);
    connect(m_view, &CadView::selectAllRequested, this,
            [this] { runCommand(QStringLiteral("Selectall")); });
    // The selection count on screen follows each change, but the host hears of it only after
    // signToEvent has switched the event on.
    connect(m_selection.get(), &Selection::changed, this, [this](int count) {
        m_chrome->showSelection(count);
        if (m_reportSelection)
            report(QStringLiteral("OnSelectEntity"), QStringLiteral("Selection"),
                   {{QStringLiteral("SelectedCount"), QString::number(count)}});
    });
    connect(m_document.get(), &Document::entitiesAdded, this,
            [this](const std::vector<Entity*>& added) {
                if (m_reportCreate)
                    report(QStringLiteral("OnCreateEntities"), QStringLiteral("Entities"),
                           {{QStringLiteral("Count"), QString::number(added.size())}},
                           describe(*m_document, added));
            });
    // Entities added to a layout are reported like those of the model. The first argument is
    // ignored, so the host is not told which layout it was.
    connect(m_document.get(), &Document::layoutEntitiesAdded, this,
            [this](int, const std::vector<Entity*>& added) {
                if (m_reportCreate)
                    report(QStringLiteral("OnCreateEntities"), QStringLiteral("Entities"),
                           {{QStringLiteral("Count"), QString::number(added.size())}},
                           describe(*m_document, added));
            });
    // Listens to the signal sent before the removal, because describe() still has to read the id,
    // type and layer of each entity.
    connect(m_document.get(), &Document::entitiesAboutToBeRemoved, this,
            [this](const std::vector<Entity*>& removed) {
                if (m_reportDelete)
                    report(QStringLiteral("OnDeleteEntities"), QStringLiteral("Entities"),
                           {{QStringLiteral("Count"), QString::number(removed.size())}},
                           describe(*m_document, removed));
            });
    // Undoing back to the last saved state makes the stack clean again, and with it the document
    // unmodified. Modification by any other way does not pass here, which is why load, save and
    // new also set the flag themselves.
    connect(m_undoStack.get(), &QUndoStack::cleanChanged, this,
            [this](bool clean) { m_document->setModified(!clean); });
    connect(m_document.get(), &Document::modifiedChanged, this, &CadEditor::modificationChanged);
    m_chrome->setPanelListener(
        [this](const QString& name, bool on) { emit panelChanged(name, on); });
    // Comes last, when the view, chrome and tools the handlers use exist.
    registerCommands();
}

CadEditor::~CadEditor() {
    // The view and the chrome's panels watch the document: they go first.
    m_typing.reset();
    m_tools.reset();
    m_chrome.reset();  // with its window, the view
    m_view = nullptr;
    // Its commands were made with a reference to the document, so they are freed while the
    // document is still there.
    m_undoStack.reset();
}

CommandLinePanel& CadEditor::commandLine() {
    return m_chrome->commandLine();
}

// The folder of the drawing comes first, and m_startFolder serves only while the drawing has no
// file name.
QString CadEditor::dialogFolder() const {
    if (!m_fileName.isEmpty())
        return QFileInfo(m_fileName).absolutePath();
    return m_startFolder;
}

QByteArray CadEditor::panelLayout() const {
    return m_chrome->layout();
}

bool CadEditor::restorePanelLayout(const QByteArray& layout) {
    return m_chrome->restoreLayout(layout);
}

bool CadEditor::isModified() const {
    return m_document->modified();
}

bool CadEditor::isPanelOn(const QString& name) const {
    return m_chrome->panelOn(name);
}
bool CadEditor::isChromeHidden(const QString& name) const {
    return m_chrome->chromeHidden(name);
}

QString CadEditor::ProcessXML(const QString& input) {
    Handler handler(*this);
    Envelope::Outcome outcome = Envelope::process(input, handler);
    // The outcome is stored before OnProcess is emitted, so a slot that asks for the failure or
    // the error gets that of this call.
    m_failed = outcome.failed;
    m_error = outcome.error;
    const QString xml = outcome.report.toXml();
    // An empty report is returned but not emitted. Events raised while the envelope was processed
    // have gone out by now, each as an OnProcess of its own, and are not part of the XML returned
    // here.
    if (!outcome.report.isEmpty())
        emit OnProcess(xml);
    return xml;
}

CommandResult CadEditor::runCommand(const QString& text) {
    // A running tool takes what it understands (points, numbers, its options); other words
    // are commands, carried out beside it (snaps, zoom) or starting another.
    if (!m_tools->isIdle() && m_tools->input(text))
        return CommandResult::success();
    const CommandCall call = CommandRegistry::parse(text);
    if (call.word.isEmpty()) {
        // Empty input repeats the last tool, for example a second Enter after a finished one. If a
        // tool is running and did not take the empty text, nothing happens and the call still
        // succeeds.
        if (m_tools->isIdle() && !m_lastToolWord.isEmpty())
            return runCommand(m_lastToolWord);
        return CommandResult::success();
    }
    // Here the running tool has refused the text. A registered word goes on to run below with the
    // tool still active, and anything else is answered with the tool's prompt, so that the user
    // sees what it waits for.
    if (!m_tools->isIdle() && !m_commands->contains(call.word)) {
        const QString error = QStringLiteral("'%1'은(는) 여기에 맞는 입력이 아닙니다 — %2")
                                  .arg(text.trimmed(), m_tools->prompt());
        m_chrome->showMessage(error);
        return CommandResult::failure(error);
    }
    // Both errors and values are shown to the user: Delete without a selection shows "nothing
    // selected", and GetCommandStatus shows "on" or "off". The plain value "ok" stays silent.
    const CommandResult result = m_commands->run(call);
    if (!result.ok)
        m_chrome->showMessage(result.error);
    else if (result.value != QLatin1String("ok"))
        m_chrome->showMessage(result.value);
    return result;
}

// Sends one event as a complete XML report of its own, at once, without waiting for a ProcessXML
// call that may be under way.
void CadEditor::report(const QString& instruction, const QString& element,
                       std::vector<std::pair<QString, QString>> attributes,
                       std::vector<std::vector<std::pair<QString, QString>>> children) {
    Report r;
    r.add({instruction, element, std::move(attributes), std::move(children)});
    emit OnProcess(r.toXml());
}

// Fills the registry with one handler per word. The handlers capture this, which is sound because
// the editor owns the registry. Words made in the loops are captured by value, since the loop
// variable is gone when the handler runs.
void CadEditor::registerCommands() {
    CommandRegistry& c = *m_commands;
    auto ok = [] { return CommandResult::success(); };

    // A state given with the call sets the switch, and a call without one flips it. With the black
    // background on, the bare word turns it off, while the word with the state on leaves it on.
    // The other switches below work alike, except the Hide words.
    c.add(QStringLiteral("Blackbackground"), [this, ok](const CommandCall& call) {
        m_view->setBlackBackground(call.state.value_or(!m_view->isBlackBackground()));
        return ok();
    });
    c.add(QStringLiteral("Lwdisplay"), [this, ok](const CommandCall& call) {
        m_view->setLineweightsShown(call.state.value_or(!m_view->lineweightsShown()));
        return ok();
    });
    for (const QString& part : {QStringLiteral("SysButtons"), QStringLiteral("LayoutPanel"),
                                QStringLiteral("MenuButtons"), QStringLiteral("QuickAccess"),
                                QStringLiteral("Interface")})
        c.add(QStringLiteral("Hide") + part, [this, part, ok](const CommandCall& call) {
            // Without a state a Hide word hides and does not toggle: HideInterface twice leaves
            // the interface hidden, and only the state off brings it back.
            m_chrome->setChromeHidden(part, call.state.value_or(true));
            return ok();
        });
    for (const QString& panel :
         {QStringLiteral("Explorer"), QStringLiteral("Commandline"), QStringLiteral("Layers"),
          QStringLiteral("Properties"), QStringLiteral("Favorites")})
        c.add(panel, [this, panel, ok](const CommandCall& call) {
            m_chrome->setPanel(panel, call.state.value_or(!m_chrome->panelOn(panel)));
            return ok();
        });
    for (const QString& snap :
         {QStringLiteral("Endpoint"), QStringLiteral("Intersection"), QStringLiteral("Midpoint"),
          QStringLiteral("Nearest"), QStringLiteral("Normal"), QStringLiteral("Ortho")})
        c.add(snap, [this, snap, ok](const CommandCall& call) {
            // The flag is looked up by the same word that GetCommandStatus uses, so a snap added
            // to this list has to be known to SnapSettings::flag, whose pointer is used here
            // unchecked.
            bool* flag = m_snaps->flag(snap);
            *flag = call.state.value_or(!*flag);
            return ok();
        });
    c.add(QStringLiteral("ConfineToDrawingFolder"), [this, ok](const CommandCall& call) {
        // Only a later load reads this switch. Changing it does nothing to the drawing already
        // open.
        m_confineFiles = call.state.value_or(!m_confineFiles);
        return ok();
    });
    c.add(QStringLiteral("GetCommandStatus"),
          [this](const CommandCall& call) { return getStatus(call); });

    c.add(QStringLiteral("New"), [this](const CommandCall&) { return newDrawing(); });
    // Close does not close the widget: it leaves an empty drawing in it, just as New does.
    c.add(QStringLiteral("Close"), [this](const CommandCall&) { return newDrawing(); });
    c.add(QStringLiteral("Open"), [this](const CommandCall& call) {
        if (!maySave())
            return CommandResult::success(QStringLiteral("cancelled"));
        // The arguments are joined with a space, so a path such as "site plan.dxf" that was split
        // into two arguments becomes one name again.
        const QString file =
            call.arguments.isEmpty() ? m_chooseFile(false) : call.arguments.join(QLatin1Char(' '));
        if (file.isEmpty())
            return CommandResult::success(QStringLiteral("cancelled"));
        return load(file);
    });
    c.add(QStringLiteral("Save"), [this](const CommandCall&) { return save(QString(), nullptr); });
    c.add(QStringLiteral("SaveAs"), [this](const CommandCall& call) {
        QString file =
            call.arguments.isEmpty() ? m_chooseFile(true) : call.arguments.join(QLatin1Char(' '));
        if (file.isEmpty())
            return CommandResult::success(QStringLiteral("cancelled"));
        // Only a name without any suffix gets .dxf: "plan" becomes "plan.dxf", but "plan.dwg"
        // stays as it is and is then refused by saveDxf.
        if (QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".dxf");
        return saveDxf(file);
    });
    c.add(QStringLiteral("Print"), [this](const CommandCall&) { return print(false); });
    c.add(QStringLiteral("PrintPreview"), [this](const CommandCall&) { return print(true); });
    c.add(QStringLiteral("MultipagePrinting"), [this](const CommandCall&) {
        return PrintService::multipage(this, *m_document, m_view->space());
    });

    c.add(QStringLiteral("Undo"), [this, ok](const CommandCall&) {
        // A running tool is ended before the step back changes the drawing under it.
        m_tools->cancel();
        m_undoStack->undo();
        return ok();
    });
    c.add(QStringLiteral("Redo"), [this, ok](const CommandCall&) {
        m_undoStack->redo();
        return ok();
    });
    c.add(QStringLiteral("Delete"), [this](const CommandCall&) {
        const std::vector<uint32_t> ids = m_selection->sortedIds();
        if (ids.empty())
            return CommandResult::success(QStringLiteral("nothing selected"));
        // The stack takes ownership of the command and runs it inside push(), so the entities are
        // already gone from the drawing when push() returns.
        m_undoStack->push(
            new DeleteEntitiesCommand(*m_document, ids, QStringLiteral("지우기"), m_view->space()));
        return CommandResult::success();
    });
    c.add(QStringLiteral("Selectall"), [this, ok](const CommandCall&) {
        // What is shown of the space on screen: on a layout its own entities, not the model
        // seen through its viewports, nor its sheet.
        const EntityList* layout = m_view->layoutEntities();
        const EntityList& space = layout ? *layout : m_document->modelSpace();
        std::vector<uint32_t> ids;
        ids.reserve(space.size());
        for (const auto& e : space)
            if (m_document->isShown(*e) && (!layout || !e->bounds.isEmpty()))
                ids.push_back(e->id);
        m_selection->set(ids);
        return ok();
    });
    c.add(QStringLiteral("ZoomIn"), [this, ok](const CommandCall&) {
        m_view->zoomIn();
        return ok();
    });
    c.add(QStringLiteral("ZoomOut"), [this, ok](const CommandCall&) {
        m_view->zoomOut();
        return ok();
    });
    c.add(QStringLiteral("ZoomExtents"), [this, ok](const CommandCall&) {
        m_view->zoomExtents();
        return ok();
    });
    c.add(QStringLiteral("ZoomPrevious"), [this, ok](const CommandCall&) {
        if (!m_view->zoomPrevious())
            m_chrome->showMessage(QStringLiteral("이전 화면이 없습니다"));
        return ok();
    });
    c.add(QStringLiteral("Regen"), [this, ok](const CommandCall&) {
        m_view->regenerate();
        return ok();
    });
    // Each call makes a fresh tool, since the manager takes ownership of the one it starts. The
    // word goes along so that empty input can start the same tool again.
    for (const ToolWord& tool : toolCatalog())
        c.add(tool.word,
              [this, tool](const CommandCall&) { return startTool(tool.word, tool.make()); });
    // Passes an empty word, as Cut, Paste and the window pick do, so these do not replace the last
    // tool: empty input after a Copy repeats the tool used before it.
    c.add(QStringLiteral("Copy"), [this](const CommandCall&) {
        return startTool(QString(), makeSelectionCommand(QStringLiteral("Copy"),
                                                         [this](const std::vector<uint32_t>& ids) {
                                                             copyToClipboard(ids);
                                                         }));
    });
    c.add(QStringLiteral("Cut"), [this](const CommandCall&) {
        return startTool(
            QString(),
            makeSelectionCommand(QStringLiteral("Cut"), [this](const std::vector<uint32_t>& ids) {
                // The entities are deleted only once the clipboard has them. When the copy fails
                // the drawing stays untouched.
                if (copyToClipboard(ids).ok)
                    m_undoStack->push(
                        new DeleteEntitiesCommand(*m_document, ids, QStringLiteral("잘라내기")));
            }));
    });
    c.add(QStringLiteral("Paste"), [this](const CommandCall&) { return paste(); });
}

// Shows the print dialog and then the printer dialog, and prints the page the first one made. A
// window, when given, is the area picked on the drawing in an earlier round, and preview is only
// handed on to the dialog.
CommandResult CadEditor::print(bool preview, const Box* window) {
    QSettings settings;
    PrintChoices choices;
    choices.load(settings);
    // A picked window wins over the layout on screen. A space of 0 or more is a layout, and
    // without either the saved choice of area stands.
    if (window) {
        choices.area = PrintChoices::Area::Window;
        choices.window = *window;
    } else if (m_view->space() >= 0) {
        // On a layout: that layout, as its page setup has it.
        choices.area = PrintChoices::Area::Layout;
    }
    choices.layout = m_view->space();
    const int space = m_view->space();
    PrintDialog dialog(*m_document, space, m_view->viewTransform().visibleWorld(), choices, preview,
                       this);
    const int answer = dialog.exec();
    // Picking needs the view, so the dialog is left and a tool started. The command returns
    // success here although nothing has been printed yet.
    if (answer == PrintDialog::kPickWindow) {
        // The window is picked on the drawing, then the dialog comes back with it.
        return startTool(QString(), makeWindowPickTool([this, preview](const Box& picked) {
                             // The zero timer opens the dialog from the event loop, after the
                             // tool's callback has returned, and not inside it. The box is
                             // captured by value, because the reference to it may be gone by then,
                             // and the pointer passed to print points to that copy.
                             QTimer::singleShot(
                                 0, this, [this, preview, picked] { print(preview, &picked); });
                         }));
    }
    if (answer != QDialog::Accepted)
        return CommandResult::success(QStringLiteral("cancelled"));
    choices = dialog.choices();
    // The choices are kept as soon as the first dialog is accepted, so they survive when the
    // printer dialog after it is cancelled.
    choices.save(settings);
    const PrintPage page = dialog.page();
    QPrinter printer(QPrinter::HighResolution);
    // The paper size and orientation come from the chosen page, with zero margins in the page
    // layout, and are set before the printer dialog opens.
    printer.setPageLayout(QPageLayout(page.pageSize, page.orientation, QMarginsF()));
    QPrintDialog printers(&printer, this);
    printers.setWindowTitle(QStringLiteral("인쇄"));
    if (printers.exec() != QDialog::Accepted)
        return CommandResult::success(QStringLiteral("cancelled"));
    if (!PrintService::printPage(printer, *m_document, page))
        return CommandResult::failure(QStringLiteral("프린터에 인쇄할 수 없습니다"));
    return CommandResult::success();
}

// Success means that the tool was started, not that it has finished. An empty word leaves the last
// tool word as it was.
CommandResult CadEditor::startTool(const QString& word, std::unique_ptr<Tool> tool) {
    if (!word.isEmpty())
        m_lastToolWord = word;
    m_tools->start(std::move(tool));
    return CommandResult::success();
}

CommandResult CadEditor::copyToClipboard(const std::vector<uint32_t>& ids) {
    QString error;
    std::unique_ptr<QMimeData> data = fragmentMimeData(*drawingFragment(*m_document, ids), &error);
    if (!data) {
        m_chrome->showMessage(error);
        return CommandResult::failure(error);
    }
    // The clipboard takes ownership of the data, hence release().
    QApplication::clipboard()->setMimeData(data.release());
    m_chrome->showMessage(QStringLiteral("객체 %1개를 클립보드에 복사했습니다").arg(ids.size()));
    return CommandResult::success();
}

CommandResult CadEditor::paste() {
    ClipboardContent content = readClipboard(QApplication::clipboard()->mimeData());
    // A drawing fragment with entities is preferred to text. An empty fragment falls through, so
    // text on the clipboard can still be pasted.
    if (content.fragment && !content.fragment->modelSpace().empty())
        return startTool(QString(), makePasteTool(std::move(content.fragment)));
    if (!content.text.trimmed().isEmpty())
        return startTool(QString(), makePasteTextTool(content.text.trimmed()));
    m_chrome->showMessage(QStringLiteral("클립보드에 붙여 넣을 것이 없습니다"));
    return CommandResult::success(QStringLiteral("nothing to paste"));
}

void CadEditor::reportMeasure(const QString& command,
                              const std::vector<std::pair<QString, QString>>& values) {
    std::vector<std::pair<QString, QString>> attributes{{QStringLiteral("Command"), command}};
    // The command name stays the first attribute, followed by the measured values in the order the
    // tool gave them.
    attributes.insert(attributes.end(), values.begin(), values.end());
    report(QStringLiteral("Measure"), QStringLiteral("Measure"), std::move(attributes));
}

CommandResult CadEditor::getStatus(const CommandCall& call) {
    if (call.arguments.isEmpty())
        return CommandResult::failure(
            QStringLiteral("GetCommandStatus: 상태를 물을 명령이 없습니다"));
    const QString name = call.arguments.first();
    // The kinds of names are tried in turn: snaps, panels, hidden parts, then the single switches.
    // A null flag only means that the name is no snap.
    if (bool* flag = m_snaps->flag(name))
        return CommandResult::success(onOff(*flag));
    if (EditorChrome::isPanel(name))
        return CommandResult::success(onOff(m_chrome->panelOn(name)));
    // The four letters of "Hide" are cut off before the part is looked up, so HideInterface asks
    // for Interface, and "on" means that it is hidden.
    if (name.startsWith(QLatin1String("Hide"), Qt::CaseInsensitive) &&
        EditorChrome::isChrome(name.mid(4)))
        return CommandResult::success(onOff(m_chrome->chromeHidden(name.mid(4))));
    if (name.compare(QLatin1String("Blackbackground"), Qt::CaseInsensitive) == 0)
        return CommandResult::success(onOff(m_view->isBlackBackground()));
    if (name.compare(QLatin1String("Lwdisplay"), Qt::CaseInsensitive) == 0)
        return CommandResult::success(onOff(m_view->lineweightsShown()));
    if (name.compare(QLatin1String("ConfineToDrawingFolder"), Qt::CaseInsensitive) == 0)
        return CommandResult::success(onOff(m_confineFiles));
    return CommandResult::failure(
        QStringLiteral("GetCommandStatus: '%1'에는 켜고 끄는 상태가 없습니다").arg(name));
}

// Tells whether the drawing may be replaced. Callers must stop on false, which stands for a
// cancelled question as well as for a save that did not happen.
bool CadEditor::maySave() {
    if (!m_document->modified())
        return true;
    const QString name =
        m_fileName.isEmpty() ? QStringLiteral("새 도면") : QFileInfo(m_fileName).fileName();
    switch (m_askToSave(QStringLiteral("'%1'의 바뀐 내용을 저장하시겠습니까?").arg(name))) {
        case QMessageBox::Save:
            // The result alone is not enough: a SaveAs cancelled in the file dialog also returns
            // success, with the value "cancelled". The document is then still modified, and that
            // keeps the changes from being thrown away.
            return save(QString(), nullptr).ok && !m_document->modified();
        case QMessageBox::Discard:
            return true;
        default:
            return false;
    }
}

// Keeps the editor, the document, the chrome and outside listeners on the same name. An empty name
// stands for a drawing without a file.
void CadEditor::setFileName(const QString& fileName) {
    m_fileName = fileName;
    m_document->setFileName(fileName);
    m_chrome->documentRenamed();
    emit fileNameChanged(fileName);
}

CommandResult CadEditor::newDrawing() {
    if (!maySave())
        return CommandResult::success(QStringLiteral("cancelled"));
    m_tools->cancel();
    // Selected ids refer to entities of the old contents, so the selection is emptied before these
    // are replaced.
    m_selection->clear();
    Document empty;
    m_document->takeContents(empty);
    m_document->externalFiles() = ExternalFiles();
    // The commands on the stack were made for the old contents, and undoing one of them would act
    // on a drawing it knows nothing of.
    m_undoStack->clear();
    m_document->setModified(false);
    setFileName(QString());
    return CommandResult::success();
}

CommandResult CadEditor::load(const QString& fileName) {
    if (isVisible() && !maySave())
        return CommandResult::success(QStringLiteral("cancelled"));
    QString error;
    QStringList notes;
    ExternalFiles files;
    // Confines the files the drawing refers to, such as its pictures, to the folder the drawing is
    // in. This has to be set before reading, as the reader is given the same object.
    if (m_confineFiles)
        files.confineTo(QFileInfo(fileName).absolutePath());
    // Reads into a separate document first. When that fails, the drawing on screen, its selection
    // and its undo steps are still as they were.
    std::unique_ptr<Document> loaded = DxfReader::readFile(fileName, &error, &notes, &files);
    if (!loaded)
        return CommandResult::failure(error);
    m_tools->cancel();
    m_selection->clear();
    setFileName(QFileInfo(fileName).absoluteFilePath());
    m_document->externalFiles() = files;
    m_document->takeContents(*loaded);
    m_undoStack->clear();
    // Set explicitly, since the stack signals only a change of its clean state and says nothing
    // when it was clean already.
    m_document->setModified(false);
    // The host is told the count 0 after each load, directly and not by way of the selection's own
    // signal.
    if (m_reportSelection)
        report(QStringLiteral("OnSelectEntity"), QStringLiteral("Selection"),
               {{QStringLiteral("SelectedCount"), QStringLiteral("0")}});
    // What was left out of the drawing, at the command line and in the load's report.
    for (const QString& note : notes)
        m_chrome->commandLine().appendMessage(note);
    CommandResult result = CommandResult::success();
    result.notes = notes;
    return result;
}

CommandResult CadEditor::saveDxf(const QString& fileName) {
    // Checked before anything is written, by name and by content, so a DWG file that is merely
    // called .dxf is refused as well.
    if (isDwgFile(fileName))
        return CommandResult::failure(
            QStringLiteral("'%1' 도면을 저장할 수 없습니다: DWG 파일에는 저장하지 않습니다. "
                           "DXF 파일 이름을 주십시오")
                .arg(QFileInfo(fileName).fileName()));
    // What the file the drawing came from held and the drawing does not: told before writing.
    for (const QString& note : m_document->lostOnSave)
        m_chrome->commandLine().appendMessage(QStringLiteral("'%1'에 저장되지 않습니다: %2")
                                                  .arg(QFileInfo(fileName).fileName(), note));
    QString error;
    if (!DxfWriter::writeFile(*m_document, fileName, &error))
        return CommandResult::failure(error);
    // The drawing takes the new name only after the file was written. A failed write leaves the
    // name and the modified state alone.
    setFileName(QFileInfo(fileName).absoluteFilePath());
    // Marks the present undo position as the saved one, so that undoing past it makes the drawing
    // modified again.
    m_undoStack->setClean();
    m_document->setModified(false);
    CommandResult result = CommandResult::success();
    result.notes = m_document->lostOnSave;
    return result;
}

CommandResult CadEditor::save(const QString& fileName, const ExportParams* params) {
    // Export parameters win over the file name. Without a format the suffix decides, in lower
    // case: "A.PDF" gives ".pdf". A format that is given is compared as it stands, with or without
    // its dot.
    if (params) {
        const QString format =
            params->format.isEmpty()
                ? QStringLiteral(".") + QFileInfo(params->fileName).suffix().toLower()
                : params->format;
        if (format == QLatin1String(".pdf") || format == QLatin1String("pdf")) {
            QString error;
            // Throws away notes gathered before, so the result below carries only those of this
            // export.
            m_document->externalFiles().takeNotes();
            if (!PdfExporter::exportFile(*m_document, *params, m_view->space(), &error))
                return CommandResult::failure(error);
            // The pictures left out of the pages.
            CommandResult result = CommandResult::success();
            result.notes = m_document->externalFiles().takeNotes();
            return result;
        }
        // An export to DXF is a full save: the drawing takes the exported name and counts as
        // unmodified, whereas an export to PDF changes neither.
        if (format == QLatin1String(".dxf") || format == QLatin1String("dxf"))
            return saveDxf(params->fileName);
        return CommandResult::failure(
            QStringLiteral("'%1' 형식으로는 내보낼 수 없습니다 (.pdf, .dxf만 됩니다)")
                .arg(params->format));
    }
    if (!fileName.isEmpty())
        return saveDxf(fileName);
    // A drawing opened from DWG (or from no DXF file) is saved as DXF under a name asked for.
    if (m_fileName.isEmpty() || !hasDxfSuffix(m_fileName) || isDwgFile(m_fileName))
        return m_commands->run(CommandRegistry::parse(QStringLiteral("SaveAs")));
    return saveDxf(m_fileName);
}

CommandResult CadEditor::signToEvent(const QString& event, bool enabled) {
    // Event names are matched without regard to case or outer spaces. Each one only opens or shuts
    // the reports sent from the constructor's connections and from load, and an unknown name
    // changes nothing and fails.
    const QString e = event.trimmed().toLower();
    if (e == QLatin1String("onselectentity"))
        m_reportSelection = enabled;
    else if (e == QLatin1String("oncreateentities"))
        m_reportCreate = enabled;
    else if (e == QLatin1String("ondeleteentities"))
        m_reportDelete = enabled;
    else
        return CommandResult::failure(QStringLiteral("알릴 수 없는 이벤트입니다: '%1'").arg(event));
    return CommandResult::success();
}

}  // namespace cad
