#pragma once
// "Перенести даты проекта": the one place where a project's start and end move. The new
// dates are posted through the caller's project row and a history row is added, both in
// one transaction.
#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_PerenosDateEndProgect; }
namespace ado { class DataSet; class StoredProc; }

class Tfrm_PerenosDateEndProgect : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* CallerProjectQuery READ callerProjectQuery WRITE setCallerProjectQuery)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
public:
    explicit Tfrm_PerenosDateEndProgect(QWidget* Owner = nullptr);
    ~Tfrm_PerenosDateEndProgect() override;

    // the open dataset positioned on the project to change
    QPointer<ado::DataSet> CallerProjectQuery;
    int ProjectId = 0;   // given by some callers; the key is read from the row

    void FormShow();
    void Button_PerenosClick();   // "Перенести"

    // the action text of the history row
    static QString ActionText(const QDateTime& OldStart, const QDateTime& OldEnd, const QDateTime& NewStart,
                              const QDateTime& NewEnd);

    std::unique_ptr<Ui::Tfrm_PerenosDateEndProgect> ui;
    ado::StoredProc* ADOStoredProc_HISTORY = nullptr;   // ADD_LIST_HISTORY_PROJECT_COMPANY

    QObject* callerProjectQuery() const;
    void setCallerProjectQuery(QObject* Query);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QDateTime m_oldStart, m_oldEnd;
};

extern Tfrm_PerenosDateEndProgect* frm_PerenosDateEndProgect;
