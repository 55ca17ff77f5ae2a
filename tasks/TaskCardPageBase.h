#pragma once
// What every page of the task card besides "ОБЩЕЕ" shares: the card it sits on, the
// list the card edits (the caller's dataset and data source, read from the card when
// needed, since the opener sets them after the pages are made), the task's keys from
// the caller's current row and the last answer of the card's rights display.
#include "TaskCardPage.h"
#include <QWidget>

namespace ado { class DataSet; class DataSource; }

class TTaskPageBase : public QWidget, public TTaskCardPage {
    Q_OBJECT
public:
    TTaskPageBase(QWidget* Card, QWidget* Parent);

    QWidget* Card() const { return m_card; }
    ado::DataSet* CallerDataSet() const;
    ado::DataSource* CallerDataSource() const;
    bool DesignMode() const;
    // of the caller's current row; 0 without a row
    int TaskId() const;
    int CompanyId() const;
    // whether the user may edit the task, as the card's rights display last said
    bool Editable() const { return m_editable; }
    void RightsApplied(bool Editable) override;

protected:
    // a page reacts to a change of the rights here
    virtual void ApplyEditable(bool) {}
    // the caller's list is open and holds a row
    bool HasTask() const;

private:
    QWidget* m_card;
    bool m_editable = false;
};

// the current user, as the login window holds it
int TaskPageUserId();
int TaskPageGroupId();
QString TaskPageUserName();
