#pragma once
// "Текст сообщения": one stored e-mail message with its body, following the current
// row of the caller's list (the card's received or sent messages): next and previous
// move that list. The original is opened from the user's message store; the contact
// person's card and a message to the user who imported it are a button away. Nothing
// typed in the window is stored.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ViewTxtEmailMessage; }
namespace ado { class DataSource; class Query; }

class Tfrm_ViewTxtEmailMessage : public QDialog {
    Q_OBJECT
    // the caller's list: the message shown is its current row
    Q_PROPERTY(QObject* MasterSource READ MasterSource WRITE SetMasterSource)
public:
    explicit Tfrm_ViewTxtEmailMessage(QWidget* Owner = nullptr);
    ~Tfrm_ViewTxtEmailMessage() override;
    std::unique_ptr<Ui::Tfrm_ViewTxtEmailMessage> ui;

    ado::Query* ADOQuery1 = nullptr;          // the message with its body
    ado::Query* ADOQuery_MANAGER = nullptr;   // the user who imported it

    QObject* MasterSource() const;
    void SetMasterSource(QObject* Source);

    void FormShow();
    void ADOQuery1AfterOpen();
    void ToolButton1Click();                       // next
    void ToolButton2Click();                       // previous
    void cxButton1Click();                         // hide the details
    void cxButton2Click();                         // show the details
    void cxButton3Click();                         // "Показать оригинал"
    void cxDBButtonEdit2PropertiesButtonClick();   // the contact person's card
    void cxDBButtonEdit1PropertiesButtonClick();   // a message to the importing user

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void ShowMessageRow();
    ado::DataSource* m_master = nullptr;
    bool m_shown = false;
};

extern Tfrm_ViewTxtEmailMessage* frm_ViewTxtEmailMessage;
