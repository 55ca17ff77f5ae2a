#pragma once
// "Список пользователей системы": the picker of an enabled user. By Mode, "Выбрать"
// also hands a task (1, 11), a project (3), a deal (20) or a template task (5) or step
// (6) to the chosen user with a notice, fills the caller's users query (2) or calls the
// user through the softphone (4); any other Mode only closes. SelectedManagerId gives the
// chosen user back (0: none chosen).
//
// Fields the callers set: ContactId, CompanyName, CallerDataSet, ApplyToChecked and
// CheckedTaskIds (mode 1: the ticked tasks the user may hand over), DealId and
// CheckedDealIds (mode 20), ProjectId and PreviousManagerName (mode 3), TaskTemplateId
// (mode 5), StepTemplateId (mode 6), PhoneNumberEdit (mode 4: the softphone's number
// editor, whose window's FBtnDialClick dials).
#include <QDialog>
#include <QPointer>
#include <QVariantList>
#include <memory>

class QLineEdit;
namespace Ui { class Tfrm_SelectUserToContact; }
namespace ado { class DataSet; class Query; }
namespace grid { class Grid; class TableView; }

class Tfrm_SelectUserToContact : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int ContactId MEMBER ContactId)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(int StepTemplateId MEMBER StepTemplateId)
    Q_PROPERTY(int DealId MEMBER DealId)
    Q_PROPERTY(int Mode MEMBER Mode)
    Q_PROPERTY(int TaskTemplateId MEMBER TaskTemplateId)
    Q_PROPERTY(bool ApplyToChecked MEMBER ApplyToChecked)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(QString CompanyName MEMBER CompanyName)
    Q_PROPERTY(QString PreviousManagerName MEMBER PreviousManagerName)
    Q_PROPERTY(QObject* PhoneNumberEdit READ phoneNumberEdit WRITE setPhoneNumberEdit)
    Q_PROPERTY(int SelectedManagerId MEMBER SelectedManagerId)
    Q_PROPERTY(QVariantList CheckedTaskIds MEMBER CheckedTaskIds)
    Q_PROPERTY(QVariantList CheckedDealIds MEMBER CheckedDealIds)
public:
    explicit Tfrm_SelectUserToContact(QWidget* Owner = nullptr);
    ~Tfrm_SelectUserToContact() override;

    std::unique_ptr<Ui::Tfrm_SelectUserToContact> ui;
    int ContactId = 0;
    int ProjectId = 0;
    int StepTemplateId = 0;
    int DealId = 0;
    int Mode = 0;
    int TaskTemplateId = 0;
    bool ApplyToChecked = false;
    QPointer<ado::DataSet> CallerDataSet;
    QString CompanyName;
    QString PreviousManagerName;
    QPointer<QLineEdit> PhoneNumberEdit;
    int SelectedManagerId = 0;
    QVariantList CheckedTaskIds;
    QVariantList CheckedDealIds;

    ado::Query* ADOQuery_users = nullptr;     // the enabled users, narrowed by the search text
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    QObject* phoneNumberEdit() const;
    void setPhoneNumberEdit(QObject* Edit);

    // the users read again for the search text
    void OpenUsers();

public Q_SLOTS:
    void FormShow();
    void ButtonEdit_findChange();
    void ToolButton1Click();      // "Выбрать", Enter, a double click

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // the mode's action for the chosen user; false keeps the window open
    bool Act(int User, const QString& UserName, const QString& UserNumber);
    bool HandTasks(int User);
    bool HandProject(int User, const QString& UserName);
    bool HandDeals(int User);
    bool CallUser(const QString& UserNumber);
    bool SetTemplateManager(int User, const QString& Table, const QString& KeyField, int Key);
    // the value of Field in the caller's row whose KeyField is Key (empty when none)
    QVariant CallerValue(const QString& KeyField, int Key, const QString& Field) const;
    bool WalkChecked() const;
};

extern Tfrm_SelectUserToContact* frm_SelectUserToContact;
