#pragma once
// "Выбрать": the one window in which a user looks up a counterparty for another
// window. It lists the counterparties the user may read, in the scopes of the main
// window's counterparty page, narrows them by a keyword in one of 24 fields, and on
// the choice does what PickMode says with the chosen ID_COMPANY: reopens the caller's
// query, writes the id into the caller's edits or datasets, or only leaves it in
// SelectedCompanyId. It never sets a modal result: callers read the effect from their
// own datasets or from SelectedCompanyId.
//
// Call: create with no owner (through the hook "Tfrm_SerchCompanyInDoc"), set PickMode
// and the fields of that mode, show modally, read SelectedCompanyId, delete.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_SerchCompanyInDoc; }
namespace ado { class Command; class DataSet; class DataSource; class Query; }
namespace grid { class Grid; class BandedTableView; }
class QLabel;
class QLineEdit;

class Tfrm_SerchCompanyInDoc : public QDialog {
    Q_OBJECT
    // the public fields, for callers that open the window through its hook
    Q_PROPERTY(int PickMode MEMBER PickMode)
    Q_PROPERTY(QObject* CallerCompanyQuery READ callerCompanyQuery WRITE setCallerCompanyQuery)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(int AttachmentId MEMBER AttachmentId)
    Q_PROPERTY(QObject* AgentIdEdit READ agentIdEdit WRITE setAgentIdEdit)
    Q_PROPERTY(QObject* AgentNameEdit READ agentNameEdit WRITE setAgentNameEdit)
    Q_PROPERTY(QObject* CardCompanyQuery READ cardCompanyQuery WRITE setCardCompanyQuery)
    Q_PROPERTY(QObject* TargetQuery READ targetQuery WRITE setTargetQuery)
    Q_PROPERTY(int TovarId MEMBER TovarId)
    Q_PROPERTY(int SelectedCompanyId MEMBER SelectedCompanyId)
public:
    explicit Tfrm_SerchCompanyInDoc(QWidget* Owner = nullptr);
    ~Tfrm_SerchCompanyInDoc() override;

    // --- set by the caller (zero or null at construction) ---
    int PickMode = 0;                               // what the choice does
    QPointer<ado::DataSet> CallerCompanyQuery;      // modes 0, 1, 2: reopened by the choice
    int ProjectId = 0;                              // mode 1: the project moved to the counterparty
    int AttachmentId = 0;                           // mode 2: the attached file moved to it
    QPointer<QLineEdit> AgentIdEdit;                // mode 3: receives the id as text
    QPointer<QLineEdit> AgentNameEdit;              // mode 3: receives COMPANY_NAME
    QPointer<ado::DataSet> CardCompanyQuery;        // mode 3: the card's own dataset (not used here)
    QPointer<ado::DataSet> TargetQuery;             // modes 3-6: the agent, supplier or goods dataset
    int TovarId = 0;                                // mode 4: ID_TOVAR of the goods
    // --- read by the caller ---
    int SelectedCompanyId = 0;                      // the last choice; 0: none

    // the fields of the search box, in their order ("Наименование" first)
    static QStringList SearchFields();
    // the scope of the list: 1 added today, 2 favourites, 3 all readable, 4 own
    int ListScope() const { return m_listScope; }

    // --- handlers ---
    void FormShow();                     // the list in the main window's scope
    void cxButtonSelectClick();          // "Выбрать", a double click, Enter in the grid
    void cxButtonSearchClick();          // "ИСКАТЬ", Enter in the box or the chooser
    void cxButtonClearClick();           // the clear button
    void suiEdit1Change();               // emptied during a search: as the clear button
    void suiComboBox1Change();           // a field chosen: the focus into the box
    void CheckBox_filtrClick();          // unticked: the list of the scope again
    void dxBarButtonRefreshClick();      // "Обновить"
    void dxBarButtonTableClick();        // "Таблица": the column chooser
    void box_menu_filterClick();         // the filter caption: the tiles open or close
    void ApplyListScope(int Scope);      // a tile: 1 "За сегодня", 2 "Избранные", 3 "Все"

    std::unique_ptr<Ui::Tfrm_SerchCompanyInDoc> ui;
    ado::Query* ADOQuery1 = nullptr;              // the list (read only)
    ado::DataSource* DataSource1 = nullptr;
    std::unique_ptr<ado::Command> ADOCommand_ALL; // the writes of modes 1 and 2
    grid::Grid* dxDBGrid1 = nullptr;
    grid::BandedTableView* dxDBGrid1DBBandedTableView1 = nullptr;
    QLabel* Label_empty = nullptr;                // "<Нет данных>" over an empty list

    QObject* callerCompanyQuery() const;
    void setCallerCompanyQuery(QObject* Value);
    QObject* agentIdEdit() const;
    void setAgentIdEdit(QObject* Value);
    QObject* agentNameEdit() const;
    void setAgentNameEdit(QObject* Value);
    QObject* cardCompanyQuery() const;
    void setCardCompanyQuery(QObject* Value);
    QObject* targetQuery() const;
    void setTargetQuery(QObject* Value);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // the list rebuilt for Scope (-1: no scope condition) with an extra condition, and
    // opened standing on the counterparty it stood on
    void ReloadList(int Scope, const QString& Condition = QString(), const QString& Text = QString());
    int CurrentCompanyId() const;
    // the choice of each mode; false: the window stays open
    bool ApplyChoice(int Id);
    bool MoveRecordToCompany(int Module, const QString& Table, const QString& KeyField, int Key, int Id);
    bool RefuseDuplicateSupplier(int Id);
    void UpdateEmptyText();
    void ShowFilterHover(bool Hover);

    int m_listScope = 3;
};

extern Tfrm_SerchCompanyInDoc* frm_SerchCompanyInDoc;

namespace counterparties {
// installs the creation hook of the counterparty picker
void InstallCompanyPicker();
}
