#pragma once
// The shape every small reference-list window shares: one table read whole into
// ADOQuery_SELECT, edited in place in the grid cxGrid1DBTableView1, the tool bar
// "Управление списком" (add, save, refresh, delete) and its context menu, the keyword
// box ButtonEdit_find, the choice panel CHOICE_PANEL, the USE_SPR gate, and handing
// the chosen name to the caller's text control (TargetEdit) or dataset field
// (TargetField of TargetFieldDataSet), never posting the caller's dataset.
//
// A member window is a class of its own with its own forms/<Class>.ui holding the
// named controls (see TReferenceListWindow::BindControls); what it does differently is
// the data of its TReferenceListShape, and a few virtual steps.
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QMenu;
class QWidget;
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Grid; class TableView; class Column; enum class EditorKind; }

struct TReferenceListColumn {
    QString Field;
    QString Caption;
    int Width = 120;            // pixels on screen
    int MaxLength = 0;          // characters a text may hold (0: no limit checked here)
    bool Visible = true;
    bool ReadOnly = false;
    int Kind = 0;               // grid::EditorKind as int (0: text)
};

struct TReferenceListShape {
    enum class Gesture { None, Always, WhileChoiceEnabled };
    QString Caption;
    QString SelectSql;          // all columns of the one table, in its order
    QString UpdateTable;
    QString KeyField;
    QString NameField;          // edited, searched and picked
    QList<TReferenceListColumn> Columns;   // the key column is added hidden
    bool Gated = true;          // adding, deleting and editing need USE_SPR
    bool Search = true;         // the keyword box is shown
    QString FindHint = QStringLiteral("<Ключевое слово для поиска>");
    bool ChoicePanel = true;
    QString ChoiceButton = QStringLiteral("ToolButton1");
    Gesture DoubleClick = Gesture::None;   // a double click on a row picks
    Gesture EnterOnRow = Gesture::None;    // Enter on a row (no editor open) picks
    bool SaveFailureMessage = true;        // "Ошибка  сохранения: " in the information window
    QString DeleteQuestion = QStringLiteral("Удалить запись ?");
    bool DeleteFailureErrorBox = false;    // a refused delete in the application's error box
    QString EmptyText;
    bool ContextMenu = true;
    bool IncrementalSearch = true;
    bool GroupByBox = false;
    bool FooterCount = true;
    QString FooterFormat;                  // "%1" = the count; empty: the count alone
    QString AddCaption = QStringLiteral("Добавить");
    bool InsertKeyAdds = false;
    bool HeaderFilters = true;             // filter buttons in the column headers
    bool SaveButton = true;                // false: "Сохранить" stays off; rows post as the grid leaves them
    QList<int> BuiltInKeys;                // rows whose "Удалить" is off (kept by the database too)
};

class TReferenceListWindow : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* TargetEdit READ targetEdit WRITE setTargetEdit)
    Q_PROPERTY(QString TargetField MEMBER TargetField)
    Q_PROPERTY(QObject* TargetFieldDataSet READ targetFieldDataSet WRITE setTargetFieldDataSet)
public:
    ~TReferenceListWindow() override;

    // --- public fields of the pick protocol ---
    QPointer<QWidget> TargetEdit;          // its text := the chosen name
    QString TargetField;                   // a field of TargetFieldDataSet := the chosen name
    QPointer<ado::DataSet> TargetFieldDataSet;

    // --- components ---
    ado::Query* ADOQuery_SELECT = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QAbstractButton* dxBarButton1 = nullptr;     // "Добавить"
    QAbstractButton* BarButton_save = nullptr;   // "Сохранить"
    QAbstractButton* dxBarButton4 = nullptr;     // "Обновить"
    QAbstractButton* dxBarButton3 = nullptr;     // "Удалить"
    QAbstractButton* ChoiceButton = nullptr;     // "Выбрать" (ToolButton1 / ToolButtonSelect)
    QLineEdit* ButtonEdit_find = nullptr;
    QWidget* CHOICE_PANEL = nullptr;
    QWidget* ToolBarPanel = nullptr;             // "Управление списком"
    QMenu* PopupMenu1 = nullptr;                 // the grid's context menu

    const TReferenceListShape& Shape() const { return m_shape; }

    // --- handlers ---
    Q_INVOKABLE void FormShow();                 // opens the list, then the rights gate
    Q_INVOKABLE void AddClick();                 // "Добавить"
    Q_INVOKABLE bool SaveClick();                // "Сохранить"; false: the post failed (said)
    Q_INVOKABLE void RefreshClick();             // "Обновить"
    Q_INVOKABLE void DeleteClick();              // "Удалить"
    Q_INVOKABLE virtual void ChooseClick();      // "Выбрать"
    // the keyword box's text changed: the rows whose name holds it, literally
    void KeywordChanged(const QString& Text);
    // whether the list may be changed (the gate's outcome)
    bool EditAllowed() const { return m_editAllowed; }
    bool ChoiceEnabled() const;
    // whether the focused row is one of the shape's built-in rows
    bool FocusedRowBuiltIn() const;
    // the key of a grid record (0: none)
    int RecordKey(int Record) const;
    // rows the grid shows
    int VisibleRowCount() const;

    // text of a row's value as the search compares it
    static bool ContainsLiterally(const QVariant& Value, const QString& Text);

protected:
    TReferenceListWindow(TReferenceListShape Shape, QWidget* Owner);
    // after the member's setupUi: finds the named controls and builds the grid
    void BindControls();
    // a client-side filter on one field (empty text: none); replaces any other
    void SetFieldFilter(const QString& Field, const QString& Text);

    // member steps
    virtual void AfterOpen() {}
    virtual void ApplyGate(bool UseSpr);
    virtual void OnNewRow(ado::DataSet&) {}
    virtual void CheckRow(ado::DataSet& Data);   // before a post: throws ado::Error for bad values
    virtual void AfterRowPosted() {}
    virtual bool BeforeDelete() { return true; }   // false: refused (said)
    virtual void DeleteRow();                    // deletes the current row (throws)
    // a failed delete said (SqlState: the server's error code, empty when not the server's)
    virtual void ReportDeleteFailure(const QString& Message, const QString& SqlState);
    virtual void WriteChoice();                  // the targets get the current row
    bool TryWriteChoice();                       // WriteChoice; false: it failed (said)
    virtual void OnDoubleClick();
    virtual void OnEnterOnRow();
    virtual void ApplyKeyword(const QString& Text) { SetFieldFilter(m_shape.NameField, Text); }

    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    bool m_editAllowed = true;

private:
    QObject* targetEdit() const { return TargetEdit.data(); }
    void setTargetEdit(QObject* o) { TargetEdit = qobject_cast<QWidget*>(o); }
    QObject* targetFieldDataSet() const;
    void setTargetFieldDataSet(QObject* o);
    void UpdateEmptyText();
    const QStringList& FoldedTexts();
    void UpdateSaveButton();
    void UpdateDeleteButton();
    bool CurrentRowHasName();
    void DropUnnamedAddedRows();

    TReferenceListShape m_shape;
    QLabel* m_emptyLabel = nullptr;
    QStringList m_folded;             // the filtered field's texts, case-folded, by row
    QString m_foldedField;
    QList<QVariant> m_added;          // keys of rows "Добавить" wrote in this showing
    bool m_shown = false;
    bool m_closing = false;
};

// Writes a text into a caller's control: a line edit, a combo box, a label, a button,
// a plain or rich text edit, or any widget with a "text" property.
void SetControlText(QWidget* Control, const QString& Text);
// The text a caller's control shows (the same kinds as SetControlText).
QString ControlText(const QWidget* Control);
// Shrinks a window to the screen's available area and centres it there.
void CentreInsideScreen(QWidget* Window);
// On a window's first show (Shown still false): marks it shown, centres it as above and
// answers true; on later shows answers false and leaves the window where it is.
bool CentreOnFirstShow(QWidget* Window, bool& Shown);
