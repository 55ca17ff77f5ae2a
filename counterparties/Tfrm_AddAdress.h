#pragma once
// "НОВЫЙ АДРЕС": one typed extra address of a counterparty, its text typed or composed
// by the address builder.
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_AddAdress; }
namespace ado { class DataSet; class Query; }

class Tfrm_AddAdress : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CallerAddressQuery READ callerAddressQuery WRITE setCallerAddressQuery)
public:
    explicit Tfrm_AddAdress(QWidget* Owner = nullptr);
    ~Tfrm_AddAdress() override;
    std::unique_ptr<Ui::Tfrm_AddAdress> ui;

    int CompanyId = 0;
    QPointer<ado::DataSet> CallerAddressQuery;
    ado::Query* ADOQuery_TIP_ADDRESS = nullptr;

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void AddClick();     // "Добавить"
    Q_INVOKABLE void BuildClick();   // "Собрать": the builder writes into "Адрес:"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QObject* callerAddressQuery() const;
    void setCallerAddressQuery(QObject* o);
    bool m_opened = false;
};

extern Tfrm_AddAdress* frm_AddAdress;
