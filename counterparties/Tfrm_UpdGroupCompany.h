#pragma once
// "Список отделов": moves the main window's current counterparty, or every ticked one
// the user may edit, to the department chosen here.
#include "AdminListView.h"
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_UpdGroupCompany; }
namespace ado { class Query; class DataSource; }

class Tfrm_UpdGroupCompany : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_UpdGroupCompany(QWidget* Owner = nullptr);
    ~Tfrm_UpdGroupCompany() override;

    std::unique_ptr<Ui::Tfrm_UpdGroupCompany> ui;
    ado::Query* ADOQuery1 = nullptr;          // the departments
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList List;

public Q_SLOTS:
    void cxButtonSelectClick();               // "Выбрать", double click, Enter

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    void MoveCompany(int CompanyId, int DepartmentId);
};

extern Tfrm_UpdGroupCompany* frm_UpdGroupCompany;
