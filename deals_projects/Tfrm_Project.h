#pragma once
// The project card "Заказ": one project row with its pages, switched by a navigation
// bar. The frame opens, loads, applies the user's edit right, saves with a history row
// and the project rule, and closes; the pages "ПАРАМЕТРЫ", "ПРИМЕЧАНИЯ", "СООБЩЕНИЯ"
// and "ДОПОЛНИТЕЛЬНО" keep free-form information about the project.
//
// Caller protocol: construct with no owner (into frm_Project), set ProjectId and
// CallerDataSet, show modally, delete. The main window may also create it hidden to post
// a step's final status through its steps list (NoStepTaskQuestion 1).
#include "CardForms.h"
#include <QDialog>
#include <QPointer>
#include <QString>
#include <memory>

namespace Ui { class Tfrm_Project; }
namespace ado { class DataSet; class DataSource; class Query; class StoredProc; }
namespace grid { class ButtonEditor; class TableView; class CardView; }
namespace layout { class LayoutControl; }
class QAction;
class QLabel;
class QPlainTextEdit;
class QTimer;

class Tfrm_Project : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(QObject* CallerDataSet READ callerDataSet WRITE setCallerDataSet)
    Q_PROPERTY(QObject* CallerView READ callerView WRITE setCallerView)
    Q_PROPERTY(int NoStepTaskQuestion MEMBER NoStepTaskQuestion)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool ProjectChanged READ projectChanged)
    Q_PROPERTY(int StrictOrder MEMBER StrictOrder)
public:
    explicit Tfrm_Project(QWidget* Owner = nullptr);
    ~Tfrm_Project() override;

    // --- public fields ---
    int ProjectId = 0;
    QPointer<ado::DataSet> CallerDataSet;
    QPointer<QObject> CallerView;
    int NoStepTaskQuestion = 0;

    // --- the frame ---
    void FormShow();
    bool FormCloseQuery();       // false: the card stays open
    void FormClose();
    void LoadProject();          // Load: after the project row opened
    void ReloadProject();        // Reload: after opening and after every post
    void ToolButton1_SAVEClick();     // "Сохранить"
    void dxBarButton4Click();         // "Перенести по времени"
    void dxBarButton5Click();         // "Поручить"
    void dxBarButton6Click();         // "История"
    void CompanyButtonClick();        // the counterparty's glyph button
    void ContactCardClick();          // "Карточка контактного лица"
    void ContactListClick();          // ".."
    void UserMessageClick(bool Responsible);   // "Ответственный:" / "Добавил:" message
    void UserCallClick(bool Responsible);      // the hidden call button of those editors
    void NoteChanged();
    void ConfigButtonClick();         // " КОНСТРУКТОР"

    // --- entry points of the tabs ---
    Q_INVOKABLE void cxTabSheetStepsShow();            // opens the steps and their tasks
    Q_INVOKABLE void dxBarButtonRefreshTasksClick();   // reloads the step tasks
    Q_INVOKABLE void RefreshPaymentsList();            // the money tab's "Обновить"
    // the steps grid's button of the "Ответственный" column: the step's responsible cleared
    Q_INVOKABLE void StepResponsibleClearClick();
    void CustomFieldsTabShow();                        // "ДОПОЛНИТЕЛЬНО"
    void CustomFieldsPost();                           // the card view's row stored

    // --- "ПАРАМЕТРЫ" ---
    void PropertiesAddClick();
    bool PropertiesSaveClick();       // false: the save failed (said)
    void PropertiesRefreshClick();
    void PropertiesDeleteClick();
    void PropertiesValueButtonClick();
    // --- "ПРИМЕЧАНИЯ" ---
    void CommentsAddClick();
    bool CommentsSaveClick();
    void CommentsRefreshClick();
    void CommentsDeleteClick();
    // --- "СООБЩЕНИЯ" ---
    void MessagesAddClick();
    void MessagesAnswerClick();
    void MessagesRefreshClick();
    void MessagesDeleteClick();
    // --- "ФАЙЛЫ" ---
    void AttachOpenLinkClick();       // "Открыть по ссылке"

    // whether the user may edit the project (as last applied by Reload)
    bool CanEdit() const { return m_canEdit; }
    // the status name and key as last loaded or saved
    QString StoredStatusName;
    int StoredStatusId = 0;
    int StrictOrder = 0;

    std::unique_ptr<Ui::Tfrm_Project> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    // the frame's datasets
    ado::Query* ADOQueryProject = nullptr;
    ado::DataSource* DataSourceProject = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::DataSource* DataSource_COMPANY = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_PRIZNAK = nullptr;
    ado::Query* ADOQuery_MANAGER_VED = nullptr;
    ado::Query* ADOQuery_MANAGER_CREATOR = nullptr;
    ado::Query* ADOQuery_NDS = nullptr;
    ado::Query* ADOQuery_SUM_PR = nullptr;
    ado::StoredProc* ADOStoredProc_HISTORY = nullptr;
    // the lists of the tabs
    ado::Query* ADOQueryStepsProject = nullptr;
    ado::Query* ADOQueryTask = nullptr;
    ado::Query* ADOQuery_PROPERTIES = nullptr;
    ado::Query* ADOQuery_PRIM = nullptr;
    ado::Query* ADOQuery_MESSAGES = nullptr;
    ado::Query* ADOQuery_ATTACH = nullptr;
    ado::Query* ADOQuery_TOVAR = nullptr;
    ado::Query* ADOQuery_LIST_MANYS = nullptr;
    ado::Query* ADOQuery_LIST_DOCUMENTS = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;      // the row behind the custom-field card view
    // the views of this card's pages
    grid::TableView* cxGridPropertiesView = nullptr;
    grid::TableView* cxGridPrimView = nullptr;
    grid::TableView* cxGridMessagesView = nullptr;
    grid::CardView* cxGridDBCardView_ADD_FIELD = nullptr;
    QPlainTextEdit* MemoMessageText = nullptr;
    QLabel* LabelPropertiesEmpty = nullptr;
    QLabel* LabelPrimEmpty = nullptr;
    QLabel* LabelMessagesEmpty = nullptr;
    QTimer* TimerBell = nullptr;
    // the commands of the pages
    QAction* PropertiesAdd = nullptr;
    QAction* PropertiesSave = nullptr;
    QAction* PropertiesDelete = nullptr;
    QAction* CommentsAdd = nullptr;
    QAction* CommentsSave = nullptr;
    QAction* CommentsDelete = nullptr;
    QAction* MessagesAdd = nullptr;
    QAction* MessagesAnswer = nullptr;
    QAction* MessagesDelete = nullptr;
    QAction* AttachOpenLink = nullptr;
    // the "Управление" menu
    QAction* dxBarButton4 = nullptr;   // "Перенести по времени"
    QAction* dxBarButton5 = nullptr;   // "Поручить"
    QAction* dxBarButton6 = nullptr;   // "История"

    QObject* callerDataSet() const;
    void setCallerDataSet(QObject* DataSet);
    QObject* callerView() const { return CallerView.data(); }
    void setCallerView(QObject* View) { CallerView = View; }
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }
    bool projectChanged() const { return ProjectChanged; }
    void SetProjectChanged() { ProjectChanged = true; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    void BuildDataSets();
    void BuildPages();
    void BuildPropertiesPage();
    void BuildCommentsPage();
    void BuildMessagesPage();
    void BuildCustomFieldsPage();
    void BuildFilesPage();
    void ConnectMainTab();
    void ShowPage(int Index);
    void ShowProjectRow();
    void ApplyRights(bool CanEditProject);
    void ApplyDesignMode();
    void StepsBeforePost(ado::DataSet& Steps);
    void ProjectAfterPost();
    void WriteStatusHistory(const QString& ActionText);
    void OpenProjectRow(bool ReadOnly);
    void OpenProjectLists();
    void UpdateEmptyLabels();
    // the lists of the pages: the open editor and pending row posted ("Ошибка  сохранения: "
    // on failure, false), reopened on the same row, the focused row deleted after the question
    bool SaveTabList(grid::TableView* View, QAction* Save);
    void RefreshTabList(ado::Query* List, const QString& KeyField, QAction* Save);
    void DeleteTabRow(ado::Query* List);
    void ShowMessageText();
    bool SaveProjectRow();      // false: the save failed (said)
    bool AskSaveFirst(const QString& Question);
    QString CurrentStatusName() const;
    int CompanyKey() const;
    int CurrentUserId() const;
    QString CurrentUserName() const;

    bool ProjectChanged = false;
    // the project rule waiting for the status change to be committed
    struct PendingOffer {
        int ProjectId = 0;
        int OldStatusId = 0;
        int NewStatusId = 0;
    };
    PendingOffer m_pendingOffer;
    grid::ButtonEditor* m_companyEditor = nullptr;       // in DBEdit_project_company
    grid::ButtonEditor* m_responsibleEditor = nullptr;   // in cxButtonEditResponsible
    grid::ButtonEditor* m_creatorEditor = nullptr;       // in cxButtonEditCreator
    bool m_shown = false;
    bool m_closed = false;
    bool m_canEdit = false;
    bool m_bellOn = false;
    bool m_filling = false;
};

extern Tfrm_Project* frm_Project;
