#pragma once
// "Список проектов контрагента": the projects of one counterparty, or of every
// counterparty, that the user may read, with each project's parameters below; a search
// over the counterparties' data; the chosen project re-aims the caller's one-project
// query (kinds 1, 4, 5) or re-links the caller's task to it (kind 6).
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_SetProcess; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class BandedTableView; class TableView; }

class Tfrm_SetProcess : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CallerQuery READ callerQuery WRITE setCallerQuery)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(int TaskId MEMBER TaskId)
public:
    explicit Tfrm_SetProcess(QWidget* Owner = nullptr);
    ~Tfrm_SetProcess() override;

    // --- public fields ---
    int CompanyId = 0;
    QPointer<ado::DataSet> CallerQuery;
    int CallerKind = 0;   // 1 document card, 4 payment cards, 5 new task dialog, 6 task card
    int TaskId = 0;       // kind 6: ID_CONTACT of the task

    // the search areas, as the area list shows them
    static const QStringList SearchAreas;
    static const QString NoAreaText;
    static const QString UpdateFailedText;
    // the project list's light red and the passed end date's red
    static const QColor NotFinalColour;
    static const QColor OverdueColour;

    // --- handlers ---
    Q_INVOKABLE void Reset();               // the lists as they open
    Q_INVOKABLE void SearchClick();         // "ИСКАТЬ", Enter in the search box
    Q_INVOKABLE void ClearClick();          // the clear button
    Q_INVOKABLE void SelectClick();         // "Выбрать"
    void ParameterValueClick();             // the button of "Значение"

    std::unique_ptr<Ui::Tfrm_SetProcess> ui;
    ado::Query* ADOQuery_select_project = nullptr;
    ado::Query* ADOQuery_SELECT_PROPERTIES = nullptr;
    ado::DataSource* DataSource_select_project = nullptr;
    ado::DataSource* DataSource_SELECT_PROPERTIES = nullptr;
    grid::BandedTableView* DBGrid_PROGECTSDBBandedTableView1 = nullptr;
    grid::TableView* DBGrid_PROGECTSDBTableView1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QObject* callerQuery() const;
    void setCallerQuery(QObject* Query);
    void BuildGrids();
    // the base texts: the readable projects and their parameters
    QString ProjectBaseSql() const;
    QString PropertiesBaseSql() const;
    void OpenLists();
    void FollowProject();
    bool m_shown = false;
    int m_shownProject = 0;
};

extern Tfrm_SetProcess* frm_SetProcess;
