#pragma once
// The deal card "СДЕЛКА": one deal row of LIST_DEAL with its editors, the three state
// toggles, the counterparty's web address, phones and e-mails, the service commands
// "Новая", "Поручить" and "Печать", and the pages of its tasks, documents, payments and
// attached files behind the toolbar buttons.
//
// Caller protocol: construct with no owner (into frm_DealCard), set DealId and
// CallerDataSet, show modally, delete. The form configurator shows it in design mode.
//
// The pages "ЗАДАЧИ", "ДОКУМЕНТЫ", "ФИНАНСЫ" and "ФАЙЛЫ" are built by BuildTabs()
// (Tfrm_DealCard_Tabs.cpp), called last by the constructor; they follow the card through
// the signals below.
#include "AttachmentUpload.h"
#include "CardForms.h"
#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_DealCard; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class ButtonEditor; class TableView; class CardView; }
namespace layout { class LayoutControl; }
class QAbstractButton;
class QAction;
class QLabel;
class QVBoxLayout;

class Tfrm_DealCard : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int DealId MEMBER DealId)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool RecordChanged READ recordChanged)
    Q_PROPERTY(bool NewDealOnClose READ newDealOnClose)
public:
    explicit Tfrm_DealCard(QWidget* Owner = nullptr);
    ~Tfrm_DealCard() override;

    // --- public fields ---
    int DealId = 0;
    QPointer<ado::DataSet> CallerDataSet;

    // --- what the pages use ---
    // ID_COMPANY of the deal row; 0 when the row is closed or empty
    int CompanyId() const;
    // whether the user may edit this deal (module 20, the deal's counterparty and key)
    bool CanEditDeal() const;
    // CanEditDeal as last applied by the loaded-or-saved steps
    bool CanEdit() const { return m_canEdit; }
    // the deal row's "Сохранить" enabled (the row has unsaved edits)
    bool DealModified() const;
    // the running upload of the files page (one at a time; the card is not destroyed
    // before its completion has run)
    TWindowUpload CardUpload;

    // --- the frame ---
    void FormShow();
    bool FormCloseQuery();            // false: the card stays open
    void FormClose();
    void ADOQuery_DealAfterOpen();
    void ADOQuery_DealAfterScroll();  // loaded or saved
    void ShowDealStateButton();
    void StateButtonClick(int State); // "Открыта" 1, "Оплачена" 2, "Отказ" 3
    bool ToolButtonSaveClick();       // "Сохранить"; false: the save failed (said)
    void ShowPage(int Index);         // 0 "ОБЩЕЕ" … 5 "ФАЙЛЫ"
    void ConfigButtonClick();         // " КОНСТРУКТОР"
    void ChanceChanged();
    void NoteChanged();
    void CustomFieldsTabShow();       // "ДОПОЛНИТЕЛЬНО"
    void CustomFieldsPost();

    // --- contacts and service commands ---
    void CompanyButtonClick();                // "Контрагент:"
    void UserMessageClick(bool Responsible);  // "Ответственный:" / "Назначил:" button 1
    void UserCallClick(bool Responsible);     // button 0 (hidden)
    void WebRefreshClick();
    void PhoneAddClick();
    bool PhoneSaveClick();
    void PhoneRefreshClick();
    void PhoneDeleteClick();
    void PhoneCallClick();                    // "Позвонить"
    void EmailAddClick();
    bool EmailSaveClick();
    void EmailRefreshClick();
    void EmailDeleteClick();
    void EmailWriteClick();                   // "Написать"
    void NewDealClick();                      // "Новая"
    void ReassignClick();                     // "Поручить"
    void PrintClick();                        // "Печать"

    std::unique_ptr<Ui::Tfrm_DealCard> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;

    // the deal row and its details
    ado::Query* ADOQuery_Deal = nullptr;
    ado::DataSource* DataSource_Deal = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::DataSource* DataSource_COMPANY = nullptr;
    ado::Query* ADOQuery_MANAGER = nullptr;       // the responsible user
    ado::Query* ADOQuery_MANAGER_ADD = nullptr;   // the creator
    ado::Query* ADOQuery_WEB = nullptr;
    ado::Query* ADOQuery_TELEPHONES = nullptr;
    ado::Query* ADOQuery_TIP_TELEPHONES = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_EMAIL = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;     // the row behind "ДОПОЛНИТЕЛЬНО"
    ado::Query* ADOQuery_DealPrint = nullptr;
    grid::TableView* cxGridPhonesView = nullptr;
    grid::TableView* cxGridEmailView = nullptr;
    grid::CardView* cxGridDBCardView_ADD_FIELD = nullptr;

    // the pages of the tabs: empty containers, each with its QVBoxLayout
    QWidget* cxTabSheetTasks = nullptr;       // "ЗАДАЧИ"
    QWidget* cxTabSheetDocuments = nullptr;   // "ДОКУМЕНТЫ"
    QWidget* cxTabSheetMoney = nullptr;       // "ФИНАНСЫ"
    QWidget* cxTabSheetFiles = nullptr;       // "ФАЙЛЫ"
    QVBoxLayout* cxTabSheetTasksLayout = nullptr;
    QVBoxLayout* cxTabSheetDocumentsLayout = nullptr;
    QVBoxLayout* cxTabSheetMoneyLayout = nullptr;
    QVBoxLayout* cxTabSheetFilesLayout = nullptr;

    // the "Управление" menu
    QAction* dxBarButtonNew = nullptr;        // "Новая"
    QAction* dxBarButtonReassign = nullptr;   // "Поручить"
    QAction* dxBarButtonPrint = nullptr;      // "Печать"

    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }
    bool recordChanged() const { return RecordChanged; }
    bool newDealOnClose() const { return NewDealOnClose; }
    void SetRecordChanged() { RecordChanged = true; }

Q_SIGNALS:
    // Show: emitted after the deal row and the contacts have been opened (not in design
    // mode); the pages build their list texts, apply the module rights to their commands,
    // add their custom-field columns, restore their grid layouts and turn grouping off.
    void TabsShow();
    // Show in design mode: the pages disable their navigation and open nothing.
    void TabsDesignMode();
    // The deal row was opened (also when it is reopened for another lock type): the
    // attachments take the row's lock type, the documents and payments texts are rebuilt.
    void DealOpened();
    // The deal row was loaded or saved; CanEdit is the user's edit right on the deal.
    void DealLoadedOrSaved(bool CanEdit);
    // A page became the current one (Page is one of the cxTabSheet… widgets).
    void PageShown(QWidget* Page);
    // Close query: the pages post their pending rows (attachments, payments); a failure
    // sets *KeepOpen and the card stays open.
    void TabsCloseQuery(bool* KeepOpen);
    // Close: the pages store their grid layouts (errors ignored).
    void TabsClose();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    // builds the pages of tasks, documents, payments and files (Tfrm_DealCard_Tabs.cpp)
    void BuildTabs();

    void BuildDataSets();
    void BuildCommonPage();
    void BuildContacts();
    void BuildCustomFieldsPage();
    void ApplyDesignMode();
    void OpenDealRow(bool ReadOnly);
    void ShowDealRow();
    void OpenContacts();
    QString DealSumText() const;
    QList<QAbstractButton*> PageButtons() const;
    QList<QAbstractButton*> StateButtons() const;
    int CurrentUserId() const;

    bool RecordChanged = false;
    bool NewDealOnClose = false;
    grid::ButtonEditor* m_companyEditor = nullptr;
    grid::ButtonEditor* m_responsibleEditor = nullptr;
    grid::ButtonEditor* m_creatorEditor = nullptr;
    bool m_shown = false;
    bool m_closed = false;
    bool m_canEdit = false;
    bool m_filling = false;
    int m_companyOnClose = 0;
    bool m_sumInvalid = false;    // the typed sum is no number     // the counterparty a new deal starts with
    QLabel* LabelCustomFieldsEmpty = nullptr;
};

extern Tfrm_DealCard* frm_DealCard;
