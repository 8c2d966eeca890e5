#pragma once

// The CAD editor control: a DXF drawing editor widget that its host drives with XML texts.
//
// The host calls ProcessXML with an envelope
//
//     <?xml version="1.0" encoding="UTF-8"?>
//     <cadeditor version="2"> ...instructions... </cadeditor>
//
// whose instructions are carried out in order, and the call returns when they are done:
//   <command text="WORD [ARGUMENT...]"/>, optionally followed by <command text="on"/> or
//       "off" (also "true"/"false"), the command's switch value;
//   <load file="PATH"/>                       opens a drawing (DXF);
//   <save/>, <save file="PATH"/>              saves the drawing (DXF);
//   <save><ExportParams FileName="PATH" Format=".pdf">...</ExportParams></save>   exports;
//   <signtoevent Event="OnSelectEntity|OnCreateEntities|OnDeleteEntities" Enabled="True"/>.
//
// Results and subscribed events are reported through the signal OnProcess as an XML text
// with the root "cadeditor", a first child "Results" and one "Result" per instruction or
// event, carrying an "Instruction" attribute and one first child with the details:
//   command results   <Result Instruction="command"><Command Text="..." Result="ok"/></Result>
//                     ("on"/"off" only as the answer to GetCommandStatus; "failed" with Error)
//   selection         <Result Instruction="OnSelectEntity"><Selection SelectedCount="3"/></Result>
//   created, deleted  <Result Instruction="OnCreateEntities"><Entities Count="2"><Entity .../>...
// ProcessXML returns the same report of its own instructions (events go out on their own).
//
// Failure: the first instruction that fails ends the envelope (the rest is not carried out)
// and its Result carries Result="failed" and an Error text for the member, naming what failed
// and why. After every call lastProcessFailed() tells the host whether the call failed and
// lastError() gives that text, which the host shows in its error box. Nothing open is lost by
// a failed load or save.

#include <functional>
#include <memory>

#include <QMessageBox>
#include <QWidget>

class QUndoStack;

namespace cad {

class CadView;
class CommandLinePanel;
class CommandRegistry;
class Document;
class Selection;
class Tool;
class ToolManager;
struct SnapSettings;
struct ToolSettings;
struct CommandCall;
struct CommandResult;
struct Box;
struct ExportParams;
class EditorChrome;
class TypingRouter;

class CadEditor : public QWidget {
    Q_OBJECT
public:
    explicit CadEditor(QWidget* parent = nullptr);
    ~CadEditor() override;

    QString ProcessXML(const QString& input);
    bool lastProcessFailed() const { return m_failed; }
    QString lastError() const { return m_error; }

    // Runs one command as the command line does, without an envelope or a report.
    CommandResult runCommand(const QString& text);

    Document& document() { return *m_document; }
    CadView& view() { return *m_view; }
    Selection& selection() { return *m_selection; }
    QUndoStack& undoStack() { return *m_undoStack; }
    SnapSettings& snaps() { return *m_snaps; }
    CommandRegistry& commands() { return *m_commands; }
    ToolManager& tools() { return *m_tools; }
    CommandLinePanel& commandLine();
    QString fileName() const { return m_fileName; }

    // The dock panels ("Explorer", "Commandline", "Layers", "Properties", "Favorites") and the
    // control's own chrome ("SysButtons", "LayoutPanel", "MenuButtons", "QuickAccess",
    // "Interface") as switched by their commands.
    bool isPanelOn(const QString& name) const;
    bool isChromeHidden(const QString& name) const;

    // The dialogs, replaceable by hosts and tests: a file to open (save false) or save as,
    // empty when cancelled; and the question before unsaved changes are dropped.
    using FileChooser = std::function<QString(bool save)>;
    using SaveQuestion = std::function<QMessageBox::StandardButton(const QString& text)>;
    using PictureChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    void setSaveQuestion(SaveQuestion question) { m_askToSave = std::move(question); }
    // The picture the Image command places.
    void setPictureChooser(PictureChooser chooser) { m_choosePicture = std::move(chooser); }

    // What the drawing tools remember (fillet radius, hatch pattern, text height, ...).
    ToolSettings& toolSettings() { return *m_toolSettings; }

    // The folder the file dialogs start in while the drawing has no file of its own (a host
    // keeps the member's last folder).
    void setStartFolder(const QString& folder) { m_startFolder = folder; }
    QString startFolder() const { return m_startFolder; }
    // Where the panels lie and how large they are; restoring it keeps which panels are on.
    QByteArray panelLayout() const;
    bool restorePanelLayout(const QByteArray& layout);

    // Whether the drawing has changes not saved (undoing back to the saved drawing clears it).
    bool isModified() const;

signals:
    void OnProcess(const QString& xml);
    void fileNameChanged(const QString& fileName);
    void modificationChanged(bool modified);
    // A panel switched on or off, by its command or by its own close button; `name` as its
    // command spells it ("Explorer", "Commandline", "Layers", "Properties", "Favorites").
    void panelChanged(const QString& name, bool on);

private:
    class Handler;
    friend class Handler;

    void registerCommands();
    CommandResult load(const QString& fileName);
    CommandResult save(const QString& fileName, const ExportParams* params);
    CommandResult saveDxf(const QString& fileName);
    CommandResult signToEvent(const QString& event, bool enabled);
    CommandResult getStatus(const CommandCall& call);
    CommandResult newDrawing();
    CommandResult startTool(const QString& word, std::unique_ptr<Tool> tool);
    // The print dialog (with a larger preview for PrintPreview), a window picked for it when
    // given; its choices kept in the application's settings.
    CommandResult print(bool preview, const Box* window = nullptr);
    CommandResult copyToClipboard(const std::vector<uint32_t>& ids);
    CommandResult paste();
    void reportMeasure(const QString& command,
                       const std::vector<std::pair<QString, QString>>& values);
    bool maySave();
    QString dialogFolder() const;
    void setFileName(const QString& fileName);
    void report(const QString& instruction, const QString& element,
                std::vector<std::pair<QString, QString>> attributes,
                std::vector<std::vector<std::pair<QString, QString>>> children = {});

    std::unique_ptr<Document> m_document;
    std::unique_ptr<Selection> m_selection;
    std::unique_ptr<QUndoStack> m_undoStack;
    std::unique_ptr<SnapSettings> m_snaps;
    std::unique_ptr<ToolSettings> m_toolSettings;
    std::unique_ptr<CommandRegistry> m_commands;
    CadView* m_view = nullptr;
    std::unique_ptr<ToolManager> m_tools;
    std::unique_ptr<EditorChrome> m_chrome;
    std::unique_ptr<TypingRouter> m_typing;
    QString m_fileName;
    bool m_failed = false;
    QString m_error;
    bool m_reportSelection = false;
    bool m_reportCreate = false;
    bool m_reportDelete = false;
    FileChooser m_chooseFile;
    SaveQuestion m_askToSave;
    PictureChooser m_choosePicture;
    QString m_lastToolWord;  // what Enter at an empty prompt repeats
    QString m_startFolder;
    // Drawings loaded read pictures and references only from their own folder and below.
    bool m_confineFiles = false;
};

}  // namespace cad
