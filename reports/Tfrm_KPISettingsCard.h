#pragma once
// "Конфигуратор KPI": one KPI profile over the list's dataset (ListDataSet): its name,
// the monthly targets of new counterparties and completed tasks by type, the paid-income
// target and the pay terms. A new profile gets its targets only after its first save,
// which also makes its money-terms row. While the card is open it takes over the list
// dataset's after-edit, after-post and after-cancel notifications.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui { class Tfrm_KPISettingsCard; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
class QLineEdit;
class QMenu;

class Tfrm_KPISettingsCard : public QDialog {
    Q_OBJECT
public:
    Tfrm_KPISettingsCard(ado::DataSet* ListDataSet, QWidget* Owner = nullptr);
    ~Tfrm_KPISettingsCard() override;
    std::unique_ptr<Ui::Tfrm_KPISettingsCard> ui;

    ado::DataSet* ListDataSet;                       // the list's profiles, on the profile shown
    ado::DataSource* DataSourceKPI;
    ado::Query* ADOQueryKPISettingsCompany;          // targets of counterparty types (module 1)
    ado::Query* ADOQueryKPISettingsTask;             // targets of task types (module 2)
    ado::Query* ADOQueryKPISettingsOverall;          // the money terms row
    ado::Query* ADOQueryVidCompany;                  // lookup: counterparty types
    ado::Query* ADOQueryVidContact;                  // lookup: task types
    grid::Grid* cxGridCompany;
    grid::TableView* cxGridCompanyDBTableView1;
    grid::Grid* cxGridTask;
    grid::TableView* cxGridTaskDBTableView1;
    QMenu* PopupMenuCompany;
    QMenu* PopupMenuTask;

    // writes the card; true when it may close (a failure is said, the card keeps its data)
    bool SaveCard();
    void UpdateSaveButton();
    void UpdateInsertMode();
    bool HasUnsavedChanges() const;
    bool IsNewProfile() const;

public Q_SLOTS:
    void FormShow();
    void cxButtonAddClick();          // "Добавить" of a new profile
    void cxButtonSaveClick();         // "Сохранить"
    void AddCompanyTargetClick();
    void RefreshCompanyTargetsClick();
    void DeleteCompanyTargetClick();
    void AddTaskTargetClick();
    void RefreshTaskTargetsClick();
    void DeleteTaskTargetClick();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    struct Target {
        int Module;
        ado::Query* Data;
        grid::TableView* View;
        QString Picker;
    };
    Target TargetOf(int Module) const;
    void AddTarget(int Module);
    void RefreshTargets(int Module);
    void DeleteTarget(int Module);
    void BuildTargetGrid(int Module);
    void OpenDetails();
    void ShowMoneyTerms();
    void BindMoneyEdit(QLineEdit* Edit, const QString& Field);
    void NameEdited(const QString& Text);
    std::function<void(ado::DataSet&)> m_listAfterEdit, m_listAfterPost, m_listAfterCancel;
    bool m_shown = false;
    bool m_closing = false;
    bool m_showingMoney = false;
};
