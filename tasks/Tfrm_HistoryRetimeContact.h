#pragma once
// "История": the earlier moves of one task in time, one line per move with the end
// it was moved to. The caller sets the ID_CONTACT parameter of ADOQuery_SELECT.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_HistoryRetimeContact; }
namespace ado { class DataSource; class Query; }
namespace grid { class TableView; }
class QLabel;

class Tfrm_HistoryRetimeContact : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_HistoryRetimeContact(QWidget* Owner = nullptr);
    ~Tfrm_HistoryRetimeContact() override;

    void FormShow();

    std::unique_ptr<Ui::Tfrm_HistoryRetimeContact> ui;
    ado::Query* ADOQuery_SELECT = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    QLabel* Label_empty = nullptr;   // "<Нет истории>"

protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrm_HistoryRetimeContact* frm_HistoryRetimeContact;
