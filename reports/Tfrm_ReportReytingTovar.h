#pragma once
// "Отчет [Рейтинг продаваемых товаров и услуг]": the goods sold in a period through final
// outgoing stock documents, by name, with the quantity, the discounted sum and the
// average price, the best-selling first; narrowed to a department or a responsible user.
#include <QDialog>
#include <memory>

namespace Ui { class Tfrm_ReportReytingTovar; }
namespace ado { class DataSource; class Query; }
namespace grid { class Grid; class TableView; }
namespace reports { class TPeriodReportFrame; }

class Tfrm_ReportReytingTovar : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportReytingTovar(QWidget* Owner = nullptr);
    ~Tfrm_ReportReytingTovar() override;
    std::unique_ptr<Ui::Tfrm_ReportReytingTovar> ui;

    ado::Query* ADOQuery1 = nullptr;
    ado::DataSource* DataSource1 = nullptr;
    grid::Grid* cxGrid1 = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;
    reports::TPeriodReportFrame* Frame = nullptr;

    // What narrows the counterparties, by the user's login: the condition and which of
    // the two ids it carries as parameters.
    struct TFilter {
        QString Text;
        bool Department = false;
        bool User = false;
    };
    static TFilter CounterpartyFilter(bool DbAdmin, int GroupId, const QString& Visibility, const QString& DepartmentText,
                                      const QString& UserText);
    // the rating statement: the base text, the filter, the stock documents the user may
    // read (their read filter, " WHERE ..."), the goods line conditions and the order
    static QString RatingSql(const QString& Base, const QString& Filter, const QString& StockReadFilter);

    static int GetDepartmentIdByName(const QString& Name);
    static int GetManagerIdByName(const QString& Name);

    void FormShow();
    void ButtonSearchClick();
    void dxBarButtonRefreshClick();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool m_shown = false;
};

extern Tfrm_ReportReytingTovar* frm_ReportReytingTovar;
