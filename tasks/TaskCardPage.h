#pragma once
// A page of the task card other than "ОБЩЕЕ". The card calls these at its moments;
// every one is optional. A page registers itself with Tfrm_TaskDescript::RegisterPage.
#include <QString>

class TTaskCardPage {
public:
    virtual ~TTaskCardPage() = default;
    // the page was selected on the page bar (a page loads its list here)
    virtual void PageShown() {}
    // the caller's current row changed (the card's own detail lists have followed it)
    virtual void RowChanged() {}
    // after each rights display: whether the user may edit the task
    virtual void RightsApplied(bool /*Editable*/) {}
    // the card is shown in normal mode, bound and with its rights displayed
    virtual void CardShown() {}
    // the card is shown in design mode: nothing is bound and no query may run
    virtual void DesignModeShow() {}
    // at close: what is pending is posted; false (with the reason) keeps the card open
    virtual bool PostPending(QString& /*Error*/) { return true; }
};
