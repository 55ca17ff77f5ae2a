#pragma once
// "Искать во всех записях без учета указанного периода": the keyword search over a
// list of the main window (or of a report window). It rewrites the SQL of the list's
// dataset so that the list holds the records whose value in one chosen grid column
// contains (text) or equals (anything else) the typed keyword, over every record the
// user may read, whatever the page's period; then it reopens the list and shows the
// caller's result panel. For the projects list it can search the values of project
// parameters instead, for the stock documents list the goods lines.
//
// Use: create with no owner, set the fields, show modally, delete.
//     Tfrm_Filter2 w(nullptr);
//     w.SourceView = view; w.SearchKind = 2; w.ListQuery = list;
//     w.ResultLabel = label; w.ResultPanel = panel; w.CancelCheckBox = box;
//     w.exec();
// The same fields are Qt properties of the same names (QObject* for the pointers), so
// windows of other subsystems can open it through its window hook ("Tfrm_Filter2").
//
// Search kinds and the list text each rewrites (the user's read filter appended):
//   2 tasks, 3 projects, 4 documents, 5 finance, 6 stock documents, 20 deals: the
//     module's base SELECT (Tfrm_MainWindow::LoadModuleMainSql) and its read filter;
//   40 attached files: Tfrm_MainWindow::SqlAttachedFiles and the counterparty filter;
//   41, 42, 43 the full counterparty report's three lists: PivotReportSqlTexts[0..2] of
//     the main window, no filter; :ID_MANAGER = ReportManagerId when it is above 0.
// Typed values reach SQL only as the parameters :SEARCH_TEXT, :PROPERTY_NAME,
// :PROPERTY_VALUE and :GOODS_TEXT ("%" + text + "%" for contains, where a typed % or _
// keeps its wildcard meaning); field names come only from the columns' bindings and
// are identifiers (letters, digits, "_").
//
// The result panel: the window writes ResultLabel, shows ResultPanel and ticks
// CancelCheckBox when it reopens the list; when the list cannot be opened it says
// "Ошибка создания фильтра, не верный тип данных: " + the error, hides the panel,
// unticks the box and leaves the list closed. The box is ticked and unticked with its
// signals blocked: the caller's own handler runs only for the user's clicks. The
// window stays open for another search.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

namespace Ui { class Tfrm_Filter2; }
namespace ado { class DataSet; class Query; struct FieldDef; }
namespace grid { class Column; class TableView; }
class QCheckBox;
class QComboBox;
class QLabel;

class Tfrm_Filter2 : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* SourceView READ sourceViewObject WRITE setSourceViewObject)
    Q_PROPERTY(int SearchKind MEMBER SearchKind)
    Q_PROPERTY(int CallerGroupId MEMBER CallerGroupId)
    Q_PROPERTY(int CallerUserId MEMBER CallerUserId)
    Q_PROPERTY(QObject* ListQuery READ listQueryObject WRITE setListQueryObject)
    Q_PROPERTY(QObject* DetailQuery READ detailQueryObject WRITE setDetailQueryObject)
    Q_PROPERTY(QObject* DetailView READ detailViewObject WRITE setDetailViewObject)
    Q_PROPERTY(QObject* ResultLabel READ resultLabelObject WRITE setResultLabelObject)
    Q_PROPERTY(QObject* ResultPanel READ resultPanelObject WRITE setResultPanelObject)
    Q_PROPERTY(QObject* CancelCheckBox READ cancelCheckBoxObject WRITE setCancelCheckBoxObject)
    Q_PROPERTY(int ReportManagerId MEMBER ReportManagerId)
public:
    explicit Tfrm_Filter2(QWidget* Owner = nullptr);
    ~Tfrm_Filter2() override;

    // --- fields the caller sets before the show ---
    QPointer<grid::TableView> SourceView;   // the list's view: its columns are offered
    int SearchKind = 0;
    int CallerGroupId = 0;                  // kept for the callers; the window reads neither
    int CallerUserId = 0;
    QPointer<ado::Query> ListQuery;         // the list whose SQL is rewritten and reopened
    QPointer<ado::Query> DetailQuery;       // rewritten with it: parameters (3), goods lines (6)
    QPointer<grid::TableView> DetailView;   // the goods-lines view (6)
    QPointer<QLabel> ResultLabel;
    QPointer<QWidget> ResultPanel;
    QPointer<QCheckBox> CancelCheckBox;
    int ReportManagerId = 0;                // kinds 41 to 43: the report's chosen user

    std::unique_ptr<Ui::Tfrm_Filter2> ui;
    ado::Query* ADOQuery_select_properties = nullptr;   // the project parameters' names

    // --- handlers ---
    void FormShow();
    void cxButton1Click();                  // "Искать", also Enter in the three text boxes
    void CheckBox_ParamPropertiesChange();
    void cxCheckBoxFoundInGoodPropertiesChange();
    // The searchable columns of the view into the combo box, in column order, each item
    // bound to its column: only columns offered in the column chooser, bound to a field
    // that the dataset has (not a calculated one) and named as an identifier, whose
    // editor is text, memo, hyperlink or button (no check box, picture, date, time or
    // lookup list). A column captioned " ", "" or "::" is offered under its alternate
    // caption. The first item is selected.
    void FillSearchColumns(grid::TableView* View, QComboBox* ComboBox, ado::DataSet* Query);
    // the goods comparison on Column appended to the list and to the goods lines
    void AppendGoodsCondition(grid::Column* Column);

    // the column an item of one of the window's column lists is bound to (null: none)
    static grid::Column* ColumnOfItem(const QComboBox* ComboBox);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // the list text of the search kind: base SELECT, read filter, and the setting the
    // base comes from (empty: a text of the program)
    struct TListText {
        QString base, filter, origin;
    };
    TListText ListText() const;
    // the column search's editors enabled, or (Other) the parameter or goods search's
    void SwitchSearch(bool Other, QWidget* Value, QWidget* Choice);
    void SearchProjectParameter();
    void SearchGoods();
    void SearchColumn();
    void OpenList();   // the result panel shown, the box ticked, the list opened
    // a column is compared by "contains" when its field is text or its editor a memo
    bool SearchesByContains(grid::Column* Column) const;
    QString FieldExpression(grid::Column* Column) const;
    // the offered columns, and whether each one's field is text
    QHash<grid::Column*, bool> m_textFields;

    QObject* sourceViewObject() const;
    void setSourceViewObject(QObject* o);
    QObject* listQueryObject() const;
    void setListQueryObject(QObject* o);
    QObject* detailQueryObject() const;
    void setDetailQueryObject(QObject* o);
    QObject* detailViewObject() const;
    void setDetailViewObject(QObject* o);
    QObject* resultLabelObject() const;
    void setResultLabelObject(QObject* o);
    QObject* resultPanelObject() const;
    void setResultPanelObject(QObject* o);
    QObject* cancelCheckBoxObject() const;
    void setCancelCheckBoxObject(QObject* o);
};

extern Tfrm_Filter2* frm_Filter2;

namespace mainwindow {
// installs the creation hooks of the main window's search windows (Tfrm_Filter2,
// Tfrm_Filtr), for the windows of other subsystems that open them
void InstallSearchWindows();
}
