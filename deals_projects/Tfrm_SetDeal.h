#pragma once
// "Список сделок контрагента": the deals of one counterparty; the chosen deal reaches
// the caller by its one-deal query, reopened with the deal's key.
#include <QColor>
#include <QDialog>
#include <QPointer>
#include <memory>

namespace Ui { class Tfrm_SetDeal; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class TableView; }

class Tfrm_SetDeal : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* CallerDealQuery READ callerDealQuery WRITE setCallerDealQuery)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
public:
    explicit Tfrm_SetDeal(QWidget* Owner = nullptr);
    ~Tfrm_SetDeal() override;

    int CompanyId = 0;
    QPointer<ado::DataSet> CallerDealQuery;   // one deal by :ID_DEAL
    int CallerKind = 0;                       // 1 new task dialog, 2 payment cards

    // "n% " and the band of a chance (empty: 0), and the band's background
    struct ChanceShown {
        QString Text;
        QColor Background;
    };
    static ChanceShown ChanceText(const QVariant& Chance);

    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void SelectClick();   // "Выбрать"

    std::unique_ptr<Ui::Tfrm_SetDeal> ui;
    ado::Query* ADOQueryDeal = nullptr;
    ado::DataSource* DataSourceDeal = nullptr;
    grid::TableView* cxGrid1DBTableView1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QObject* callerDealQuery() const;
    void setCallerDealQuery(QObject* Query);
    bool m_shown = false;
};

extern Tfrm_SetDeal* frm_SetDeal;
