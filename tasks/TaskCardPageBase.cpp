/*
 * Gives the task card's pages their context by reading the card's properties on each call, so a
 * page sees whatever the opener has set by then. Only the last edit right is stored.
 */
#include "TaskCardPageBase.h"
#include "Tfrm_ConectWindow.h"
#include "ado/DataSet.h"
#include "ado/DataSource.h"
#include <QVariant>

TTaskPageBase::TTaskPageBase(QWidget* Card, QWidget* Parent) : QWidget(Parent), m_card(Card) {}

ado::DataSet* TTaskPageBase::CallerDataSet() const
{
    // An unset property gives a null pointer and qobject_cast passes null on, so callers must
    // expect null.
    return m_card ? qobject_cast<ado::DataSet*>(m_card->property("CallerDataSet").value<QObject*>()) : nullptr;
}

ado::DataSource* TTaskPageBase::CallerDataSource() const
{
    return m_card ? qobject_cast<ado::DataSource*>(m_card->property("CallerDataSource").value<QObject*>()) : nullptr;
}

bool TTaskPageBase::DesignMode() const { return m_card && m_card->property("DesignMode").toBool(); }

bool TTaskPageBase::HasTask() const
{
    // This test comes before the key reads, so a closed or empty list yields 0.
    const ado::DataSet* list = CallerDataSet();
    return list && list->active() && !list->isEmpty();
}

int TTaskPageBase::TaskId() const
{
    return HasTask() ? CallerDataSet()->fieldByName(QStringLiteral("ID_CONTACT")).asInteger() : 0;
}

int TTaskPageBase::CompanyId() const
{
    return HasTask() ? CallerDataSet()->fieldByName(QStringLiteral("ID_COMPANY")).asInteger() : 0;
}

void TTaskPageBase::RightsApplied(bool Editable)
{
    // Stored first, so that an ApplyEditable override already reads the new value through
    // Editable().
    m_editable = Editable;
    ApplyEditable(Editable);
}

int TaskPageUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }
int TaskPageGroupId() { return frm_ConectWindow ? frm_ConectWindow->CurrentGroupId : 0; }
QString TaskPageUserName() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString(); }
