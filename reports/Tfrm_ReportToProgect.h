#pragma once
// "Отчет по проекту": the print-out of projects (the projects page's list, one project
// card) or of a deal card through a template, shown in the window's own preview. The
// opener loads the template into frxReport1, gives it its master rows and links the
// detail queries below to them; every detail selects the rows of the master row's
// ID_LIST_PROJECT_COMPANY (of its ID_DEAL when the master rows are deals).
#include "TReportViewer.h"
#include <memory>

namespace Ui { class Tfrm_ReportToProgect; }
namespace ado { class Query; }

class Tfrm_ReportToProgect : public TReportViewer {
    Q_OBJECT
public:
    explicit Tfrm_ReportToProgect(QWidget* Owner = nullptr);
    ~Tfrm_ReportToProgect() override;
    std::unique_ptr<Ui::Tfrm_ReportToProgect> ui;

    ado::Query* ADOQuery_SELECT_PROPERTIES = nullptr;
    ado::Query* ADOQuery_SELECT_STEPS_PROGECT = nullptr;
    ado::Query* ADOQuery_SLECT_PRIM_PROGECT = nullptr;
    ado::Query* ADOQuery_SELECT_MESSAGE_PROGECT = nullptr;
    ado::Query* ADOQuery_SELECT_ATCH_DOC_PROGECT = nullptr;
    ado::Query* ADOQuery_LIST_TOVAR = nullptr;
    ado::Query* ADOQuery_LIST_DOCUMENTS = nullptr;
    ado::Query* ADOQuery_DATES = nullptr;      // the printed period: DAT1, DAT2

    // the report data sets of the detail queries, in the order above
    static const QList<QPair<const char*, const char*>>& DetailNames();
    // the goods line's amounts from its price, discount (per cent), cost price and
    // quantity: DISCAUNT_SUM, PRICE, ITOG_S, ITOG_SS; an empty operand gives an empty amount
    static QVariant DiscountSum(const QVariant& Price, const QVariant& Discount);
    static QVariant Product(const QVariant& A, const QVariant& B);
    static QVariant Difference(const QVariant& A, const QVariant& B);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // what the opener linked under the query names reaches the template's names
    void FollowOpenersLinks();
    bool m_shown = false;
};

extern Tfrm_ReportToProgect* frm_ReportToProgect;
