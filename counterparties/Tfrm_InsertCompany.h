#pragma once
// The new counterparty dialog: a legal entity or a private person added by hand, with
// two phones, an e-mail, a web address, an INN, the activity, the source, the
// responsible user, the location and up to two contact persons. Before a counterparty
// is added it looks for counterparties that already look like it
// (CountDuplicateCounterparties), and each key field can search the whole counterparty
// table for its value (SearchCounterparties); both read all users' counterparties,
// names and responsible users only, leaving out the recycle bin. Its fields sit in a
// layout control (card form 3), which the same window shows in design mode for the
// form configurator.
//
// Caller protocol: construct with no owner into frm_InsertCompany, set
// NoNextActionChooser, NoAddNext and PresetPhone, show modally; result 1 means a
// counterparty was added and NewCompanyId holds the last one; delete.
#include "CardForms.h"
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_InsertCompany; }
namespace ado { class DataSource; class Query; }
namespace layout { class LayoutControl; }
class QLineEdit;

class Tfrm_InsertCompany : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(bool NoNextActionChooser MEMBER NoNextActionChooser)
    Q_PROPERTY(bool NoAddNext MEMBER NoAddNext)
    Q_PROPERTY(QString PresetPhone MEMBER PresetPhone)
    // the names the data module's opener sets
    Q_PROPERTY(bool SecondFlag MEMBER NoAddNext)
    Q_PROPERTY(QString PresetName MEMBER PresetPhone)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(int NewCompanyId MEMBER NewCompanyId)
    // the next action, set by the chooser Tfrm_SelectTipRun
    Q_PROPERTY(bool AddNextRequested MEMBER AddNextRequested)
    Q_PROPERTY(bool OpenCardRequested MEMBER OpenCardRequested)
    Q_PROPERTY(bool CreateTaskRequested MEMBER CreateTaskRequested)
    Q_PROPERTY(bool CloseRequested MEMBER CloseRequested)
    // the name parts of the two contact persons, written by the name entry Tfrm_SetFIO
    Q_PROPERTY(QString FamPart1 MEMBER ContactPerson1Surname)
    Q_PROPERTY(QString NamePart1 MEMBER ContactPerson1Name)
    Q_PROPERTY(QString OtchPart1 MEMBER ContactPerson1Patronymic)
    Q_PROPERTY(QString FamPart2 MEMBER ContactPerson2Surname)
    Q_PROPERTY(QString NamePart2 MEMBER ContactPerson2Name)
    Q_PROPERTY(QString OtchPart2 MEMBER ContactPerson2Patronymic)
public:
    explicit Tfrm_InsertCompany(QWidget* Owner = nullptr);
    ~Tfrm_InsertCompany() override;

    // --- public fields ---
    bool NoNextActionChooser = false;  // a save closes the dialog at once, no chooser
    bool NoAddNext = false;            // the chooser's "Добавить следующего контрагента" disabled
    QString PresetPhone;               // put into phone 1's number on show
    int NewCompanyId = 0;              // the counterparty the last save wrote

    // --- private state ---
    bool AddNextRequested = false;
    bool OpenCardRequested = false;
    bool CreateTaskRequested = false;
    bool CloseRequested = false;
    QString ContactPerson1Surname, ContactPerson1Name, ContactPerson1Patronymic;
    QString ContactPerson2Surname, ContactPerson2Name, ContactPerson2Patronymic;

    std::unique_ptr<Ui::Tfrm_InsertCompany> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    ado::Query* ADOQuery_sech = nullptr;               // read-only; its text is replaced per count and list
    ado::Query* ADOQuery_MANAGERS = nullptr;           // the responsible user, :ID_MANAGER
    ado::Query* ADOQuery_groups_company = nullptr;     // the current user's department
    ado::Query* ADOQuery_select_form_sobst = nullptr;  // the forms of ownership
    ado::Query* ADOQuery_select_company_to_id = nullptr;
    ado::DataSource* DataSource_select_company_to_id = nullptr;
    ado::Query* ADOCommandInsertCompany = nullptr;     // every statement of the save

    // --- handlers ---
    void FormShow();
    void FormClose();
    void KindChanged();                 // legal entity or private person
    void ComposePrivateName();          // the name from surname, first name and patronymic
    void CheckBox_tel1Click();
    void CheckBox_email1Click();
    void CheckBox_tel2Click();
    void checkBoxFioClick();
    void AddClick();                    // "Добавить": required fields, duplicates, save
    void SaveCounterparty();
    void AssignTasks();                 // the new-task dialog, again while it asks for the next
    void ConfigButtonClick();           // " КОНСТРУКТОР"
    // the pickers
    void PickReferenceList(const QString& Window, QLineEdit* Target, bool ChoiceEnabled);
    void PickAddress();
    void PickCity();
    void PickResponsible();
    void PickContactName(int Slot);

    // true when no counterparty outside the recycle bin matches any of the conditions;
    // the INN is sought in the requisites of the kind chosen in the dialog
    bool CountDuplicateCounterparties(const QString& Name, const QString& WebAddress, const QString& Email,
                                      const QString& Phone, const QString& Inn);
    // the field search of kind 1..11 (0 counts as 1): the message when nothing is found,
    // else the found counterparties in Tfrm_Sech_company; a failing query raises
    void SearchCounterparties(int SearchKind, const QString& Text);

    bool LegalEntityChosen() const;
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void ConnectSearches();
    void ConnectPickers();
    void ShowKeywordChooser();
    void ApplyDesignMode();
    void ReadKindDefault();
    void FillLists();
    void OpenResponsible(int ManagerId);
    void ClearForNext();
    void ReloadCompanyList(int CompanyId);
    void RunNextActionChooser();
    void SetNodeVisible(const QString& Name, bool Visible);
    QObject* m_keywordWatcher = nullptr;
    bool m_shown = false;
    bool m_closed = false;
};

extern Tfrm_InsertCompany* frm_InsertCompany;
