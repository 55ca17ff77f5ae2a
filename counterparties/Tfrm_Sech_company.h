#pragma once
// "Найденные компании ": the counterparties a field search of the new counterparty
// dialog found, by name and responsible user only. Its list is the caller's search
// query (FoundQuery), closed when the window closes; "Выбрать" just closes it.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_Sech_company; }
namespace ado { class DataSet; class DataSource; }
namespace grid { class Grid; class TableView; }

class Tfrm_Sech_company : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* FoundQuery READ foundQuery WRITE setFoundQuery)
public:
    explicit Tfrm_Sech_company(QWidget* Owner = nullptr);
    ~Tfrm_Sech_company() override;

    std::unique_ptr<Ui::Tfrm_Sech_company> ui;
    QPointer<ado::DataSet> FoundQuery;
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

    QObject* foundQuery() const;
    void setFoundQuery(QObject* Query);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
};

extern Tfrm_Sech_company* frm_Sech_company;
