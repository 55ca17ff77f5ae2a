#pragma once
// One set of the firm's own requisites as a vertical card ("Реквизиты"): every line of
// the set, the bank chosen from the bank directory (which writes into this card's row
// while it is open, never posting it), export, and on close the list it was opened from
// re-read on the same set.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_Requis; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class VerticalGrid; }

class Tfrm_Requis : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* ListQuery READ listQuery WRITE setListQuery)
    Q_PROPERTY(int RequisId MEMBER RequisId)
public:
    explicit Tfrm_Requis(QWidget* Owner = nullptr);
    ~Tfrm_Requis() override;
    std::unique_ptr<Ui::Tfrm_Requis> ui;

    QPointer<ado::DataSet> ListQuery;          // the list's rows, or none
    int RequisId = 0;                          // ID_REQUIS of the set
    ado::Query* ADOQuery_SELECT = nullptr;     // the set's row, parameter ID_REQUIS
    ado::DataSource* DataSource1 = nullptr;
    grid::VerticalGrid* cxDBVerticalGrid1 = nullptr;
    bool Saved() const { return m_saved; }

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE bool SaveClick();              // false: nothing was written
    Q_INVOKABLE void BankClick();              // "::Выбрать" of the bank line
    Q_INVOKABLE void ExportClick();            // "Сохрнаить в Excel"

protected:
    void showEvent(QShowEvent* Event) override;
    void reject() override;

private:
    bool Editing() const;
    void UpdateEmptyText();
    QObject* listQuery() const;
    void setListQuery(QObject* Query);
    bool m_saved = false;
};

extern Tfrm_Requis* frm_Requis;
