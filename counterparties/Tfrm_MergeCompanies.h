#pragma once
// "Объединение карточек компаний": merges duplicate counterparty cards into one target
// card. The caller sets SourceCompanyList (the ids of the cards marked in its list)
// before the show; modal result 1 after "Объединить" has run.
#include "AdminListView.h"
#include <QDialog>
#include <QList>
#include <QStringList>
#include <memory>

class QCheckBox;
class QMenu;
namespace Ui { class Tfrm_MergeCompanies; }
namespace ado { class Query; class DataSource; }

class Tfrm_MergeCompanies : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QList<int> SourceCompanyList MEMBER SourceCompanyList)
public:
    explicit Tfrm_MergeCompanies(QWidget* Owner = nullptr);
    ~Tfrm_MergeCompanies() override;

    std::unique_ptr<Ui::Tfrm_MergeCompanies> ui;
    QList<int> SourceCompanyList;
    ado::Query* ADOQueryCompanyTarget = nullptr;
    ado::DataSource* DataSourceCompanyTarget = nullptr;
    ado::Query* ADOQueryCompanySource = nullptr;
    ado::DataSource* DataSourceCompanySource = nullptr;
    counterparties::TAdminList SourceList;   // cxGrid1 / cxGrid1DBTableView1
    QMenu* PopupMenuSource = nullptr;

    // the fourteen kinds of data, in the order of MERGE_COMPANIES' flags
    QList<QCheckBox*> MergeFlags() const { return m_flags; }
    int TargetId() const;
    void SetTarget(int CompanyId);      // both lists read again around this target
    void Rebuild();                     // both lists read again, the target kept

public Q_SLOTS:
    void FormShow();
    void cxButtonMergeClick();          // "Объединить"
    void cxButtonPickTargetClick();     // the button beside the target chooser
    void dxBarButtonAddClick();         // "Добавить"
    void dxBarButtonDeleteClick();      // "Удалить"
    void SelectAllClick();              // "Выделить все"
    void UnselectAllClick();            // "Снять все"

protected:
    void showEvent(QShowEvent* Event) override;

private:
    int PickCompany();
    QString IdsText(bool WithoutTarget) const;
    bool MergeOne(int SourceId, int TargetId, int Action);
    QList<QCheckBox*> m_flags;
    bool m_rebuilding = false;
};

extern Tfrm_MergeCompanies* frm_MergeCompanies;
