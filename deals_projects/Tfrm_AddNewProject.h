#pragma once
// The new project dialog "Новый процесс": a project for one counterparty, or one for
// every ticked counterparty of the main window's counterparty list, made from a
// template whose steps and tasks are laid out in one go. Its fields sit in a layout
// control (card form 7), which the same window shows in design mode for the form
// configurator.
//
// Caller protocol: construct with no owner (into frm_AddNewProject), set CompanyId,
// CallerProjectQuery and CallerKind, show modally, delete.
#include "CardForms.h"
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_AddNewProject; }
namespace ado { class DataSet; class Query; class StoredProc; }
namespace grid { class TableView; }
namespace layout { class LayoutControl; }

class Tfrm_AddNewProject : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CallerProjectQuery READ callerProjectQuery WRITE setCallerProjectQuery)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(int NewProjectId MEMBER NewProjectId)
    Q_PROPERTY(bool OpenCardAfterAdd MEMBER OpenCardAfterAdd)
    Q_PROPERTY(QObject* CompanyView READ companyView WRITE setCompanyView)
public:
    explicit Tfrm_AddNewProject(QWidget* Owner = nullptr);
    ~Tfrm_AddNewProject() override;

    // --- public fields ---
    int CompanyId = 0;                       // counterparty preset (0 = none)
    QPointer<ado::DataSet> CallerProjectQuery;
    int CallerKind = 0;                      // 1 projects page, 2 counterparty card
    int NewProjectId = 0;                    // the project created last
    bool OpenCardAfterAdd = false;
    QPointer<grid::TableView> CompanyView;   // the counterparty view walked for ticked rows

    // what one project is made of (the dialog's entries)
    struct ProjectValues {
        int TemplateId = 0;
        int StatusId = 0;
        QVariant ContactManId;               // null: none
        QVariant ResponsibleId;              // null: none
        QDateTime Start;
        QDateTime End;
        QString Note;
    };

    // --- handlers ---
    void FormShow();
    void FormClose();
    void ToolButtonAddClick();                      // "Добавить"
    void DBEdit1PropertiesButtonClick(int Index);   // 0 search, 1 new counterparty
    void ContactCardClick();                        // "Карточка контактного лица"
    void ContactListClick();                        // ".."
    void ResponsibleClick();                        // "Ответственный:"
    void NoteChanged();
    void ConfigButtonClick();                       // " КОНСТРУКТОР"

    // --- the two operations that carry the work ---
    // one project with its steps and tasks, in one transaction; throws on failure
    // (nothing of the project stays then); leaves the key in NewProjectId
    void AddProjectRecord(int Company, const ProjectValues& Values);
    void InstantiateProjectTemplate(int ProjectId, int Company, const QDateTime& Start, int TemplateId,
                                    const QVariant& ContactManId, const QVariant& ProjectResponsible);

    // the time of day of a template time value added to a moment, to the second
    static QDateTime PlusTimeOfDay(const QDateTime& Moment, const QVariant& TimeOfDay);

    std::unique_ptr<Ui::Tfrm_AddNewProject> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;
    ado::Query* ADOQuery_COMPANY = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_select_list_tip_progect = nullptr;
    ado::Query* ADOQuery_PRIZNAK = nullptr;
    ado::Query* ADOQuery_USERS = nullptr;
    ado::Query* ADOQuery_SPR_STEPS = nullptr;
    ado::Query* ADOQuery_SPR_TASKS = nullptr;
    ado::Query* ADOQuery_Check = nullptr;
    ado::StoredProc* ADOStoredProc_ADD_PROJECT = nullptr;
    ado::StoredProc* ADOStoredProc_ADD_STEP = nullptr;
    ado::StoredProc* ADOStoredProc_ADD_CONTACT = nullptr;

    QObject* callerProjectQuery() const;
    void setCallerProjectQuery(QObject* Query);
    QObject* companyView() const;
    void setCompanyView(QObject* View);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    int CurrentCompanyId() const;
    void LoadCompany(int Id);
    void CompanyOpened();
    void RefillContactPersons();
    void LoadResponsible(const QVariant& Id);
    void ApplyDesignMode();
    bool RowExists(const QString& Sql, int Key);
    // the bulk mode: one project per ticked counterparty the user may edit
    void AddForTickedCompanies(const ProjectValues& Values);
    // one project; false (after the message) on failure
    bool TryAddProject(int Company, const ProjectValues& Values);
    bool m_shown = false;
    bool m_closed = false;
};

extern Tfrm_AddNewProject* frm_AddNewProject;
