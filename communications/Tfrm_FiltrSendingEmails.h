#pragma once
// "Фильтровать ": narrows the recipients window's candidates by properties of the
// counterparty, of the contact person and of the contact persons' custom fields. One
// window for the program's life: what was typed stays for the next showing.
#include <QDialog>
#include <QVariantMap>
#include <memory>

namespace Ui { class Tfrm_FiltrSendingEmails; }
namespace ado { class Query; }
class QCheckBox;
class QComboBox;
class QLineEdit;

class Tfrm_FiltrSendingEmails : public QDialog {
    Q_OBJECT
    // the recipients window whose candidates are filtered (set by that window)
    Q_PROPERTY(QObject* RecipientsWindow MEMBER RecipientsWindow)
public:
    explicit Tfrm_FiltrSendingEmails(QWidget* Owner = nullptr);
    ~Tfrm_FiltrSendingEmails() override;

    std::unique_ptr<Ui::Tfrm_FiltrSendingEmails> ui;
    QObject* RecipientsWindow = nullptr;
    ado::Query* ADOQuery_if_id_tip_company = nullptr;
    ado::Query* ADOQuery_WHERE_ID_SELECT_LIST_STATUS = nullptr;
    ado::Query* ADOQuery_WHERE_ID_MANAGER = nullptr;

    // the criteria as they stand: the conditions (" AND ..." with the visibility clause)
    // and their parameters, as the candidates take them
    struct Criteria {
        QString Conditions;
        QVariantMap Parameters;
        int Count = 0;          // criteria appended
    };
    Criteria BuildCriteria();

public Q_SLOTS:
    void FormShow();
    void cxButton1Click();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    int IdByName(ado::Query* Query, const QString& Name);
    QString CustomFieldColumn(const QString& Caption);
    void Tick(QCheckBox* Box, const QLineEdit* Edit);
    void PickInto(const QString& Window, QLineEdit* Edit);
};

extern Tfrm_FiltrSendingEmails* frm_FiltrSendingEmails;
