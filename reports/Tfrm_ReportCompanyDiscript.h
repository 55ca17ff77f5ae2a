#pragma once
// "Отчет по клиенту": the print-out of one counterparty card through a template (its
// contact persons, the tasks the user may read, its phones and e-mails), shown in the
// window's own preview. The counterparty cards' print command opens it.
#include "TReportViewer.h"
#include <memory>

namespace Ui { class Tfrm_ReportCompanyDiscript; }
namespace ado { class Query; }

class Tfrm_ReportCompanyDiscript : public TReportViewer {
    Q_OBJECT
public:
    explicit Tfrm_ReportCompanyDiscript(QWidget* Owner = nullptr);
    ~Tfrm_ReportCompanyDiscript() override;
    std::unique_ptr<Ui::Tfrm_ReportCompanyDiscript> ui;

    ado::Query* ADOQuery1 = nullptr;   // the counterparty (:ID_COMPANY, set by the opener)
    ado::Query* ADOQuery2 = nullptr;   // contact persons not in the recycle bin
    ado::Query* ADOQuery3 = nullptr;   // tasks the user may read, built on show
    ado::Query* ADOQuery4 = nullptr;   // phones
    ado::Query* ADOQuery5 = nullptr;   // e-mail addresses

    // the text of the tasks query with the user's read filter
    static QString TasksSql(const QString& ReadFilter);
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};

extern Tfrm_ReportCompanyDiscript* frm_ReportCompanyDiscript;
