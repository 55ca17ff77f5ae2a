#pragma once
// "Перенести выполнение задачи": gives one task, or every ticked task of the main
// window's task list that the user may edit, a new start and end through
// PERENOS_CONTACT, all in one transaction, then reopens the caller's list on TaskId.
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QVariantList>
#include <memory>

namespace Ui { class Tfrm_PerenosContact; }
namespace ado { class DataSet; class StoredProc; }

class Tfrm_PerenosContact : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int TaskId MEMBER TaskId)
    Q_PROPERTY(QDateTime TaskStart MEMBER TaskStart)
    Q_PROPERTY(bool FromMainTaskList MEMBER FromMainTaskList)
    Q_PROPERTY(bool ReopenCallerTasks MEMBER ReopenCallerTasks)
    Q_PROPERTY(bool ReopenFromTaskCard MEMBER ReopenFromTaskCard)
    Q_PROPERTY(QObject* CallerTaskQuery READ callerTaskQuery WRITE setCallerTaskQuery)
public:
    explicit Tfrm_PerenosContact(QWidget* Owner = nullptr);
    ~Tfrm_PerenosContact() override;

    // --- public fields (zero on creation) ---
    int TaskId = 0;                  // the task; in the bulk mode the last one moved
    QDateTime TaskStart;             // the task's current start (not used by the window)
    bool FromMainTaskList = false;   // the main window's task page: bulk mode allowed, its list reopened
    bool ReopenCallerTasks = false;
    bool ReopenFromTaskCard = false;
    QPointer<ado::DataSet> CallerTaskQuery;

    void FormShow();
    void ButtonTomorrowClick();      // "Завтра"
    void dxBarLargeButton1Click();   // "Перенести"
    void KeepStartBeforeEnd(bool StartChanged);

    std::unique_ptr<Ui::Tfrm_PerenosContact> ui;
    ado::StoredProc* ADOStoredProc1 = nullptr;   // PERENOS_CONTACT

    QObject* callerTaskQuery() const;
    void setCallerTaskQuery(QObject* Query);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // the ticked tasks of the main list in the view's order that the user may edit;
    // Refused counts the others
    QList<int> TickedTasks(int& Refused) const;
    bool m_adjusting = false;
};

extern Tfrm_PerenosContact* frm_PerenosContact;
