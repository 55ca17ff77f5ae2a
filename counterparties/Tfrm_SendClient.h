#pragma once
// "Передать контрагента": makes another user responsible for one counterparty (of a
// card or of the main window's focused row) or for every ticked row of the main
// window's counterparty list, tells him by an internal message and logs the hand-over.
#include "AdminListView.h"
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_SendClient; }
namespace ado { class Query; class DataSource; }

class Tfrm_SendClient : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(QObject* LegalCard READ LegalCardObject WRITE SetLegalCard)
    Q_PROPERTY(QObject* PrivateCard READ PrivateCardObject WRITE SetPrivateCard)
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
public:
    explicit Tfrm_SendClient(QWidget* Owner = nullptr);
    ~Tfrm_SendClient() override;

    std::unique_ptr<Ui::Tfrm_SendClient> ui;
    int CallerKind = 3;               // 0 legal card, 1 private card, 3 the main window's list
    QPointer<QDialog> LegalCard;
    QPointer<QDialog> PrivateCard;
    int CompanyId = 0;                // the card's counterparty (the card's id edit)
    ado::Query* ADOQuery1 = nullptr;  // the users offered
    ado::DataSource* DataSource1 = nullptr;
    counterparties::TAdminList Users; // cxGrid1 / cxGrid1DBTableView1
    int HandedOver = 0;               // counterparties handed over by the last "Передать"

    QObject* LegalCardObject() const { return LegalCard; }
    void SetLegalCard(QObject* Card);
    QObject* PrivateCardObject() const { return PrivateCard; }
    void SetPrivateCard(QObject* Card);

public Q_SLOTS:
    void FormShow();
    void ToolButton1Click();          // "Передать"
    void ButtonEdit_findChange();
    void UpdatePreview();

protected:
    void showEvent(QShowEvent* Event) override;
    void done(int Result) override;

private:
    QDialog* Card() const;
    bool CalledFromCard() const { return Card() != nullptr; }
    int SingleCompanyId() const;
    QString SingleCompanyName() const;
    void HandOver(int CompanyId, const QString& CompanyName, int ReceiverId, int ReceiverDepartment);
};

extern Tfrm_SendClient* frm_SendClient;
