#pragma once
// "ABC-классификация": counterparties and goods classed A, B and C by their share of
// the turnover over a period, and goods classed X, Y and Z by the stability of their
// monthly demand. Each calculation runs on the server for this window alone and may be
// stopped; the window keeps the last result of each tab, which "Обновить" shows again.
#include <QDate>
#include <QDialog>
#include <QList>
#include <memory>

namespace Ui { class Tfrm_ReportABC; }
namespace ado { class DataSource; }
namespace grid { class Grid; class TableView; }
namespace reports { class TResultDataSet; }
class QMenu;
class QSpinBox;
class QDateEdit;

class Tfrm_ReportABC : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_ReportABC(QWidget* Owner = nullptr);
    ~Tfrm_ReportABC() override;
    std::unique_ptr<Ui::Tfrm_ReportABC> ui;

    reports::TResultDataSet* ResultCompany;    // counterparties
    reports::TResultDataSet* ResultProduct;    // goods
    reports::TResultDataSet* ResultXYZ;        // demand stability
    ado::DataSource* DataSource1;
    ado::DataSource* DataSource2;
    ado::DataSource* DataSource3;
    grid::Grid* cxGrid1;
    grid::Grid* cxGrid2;
    grid::Grid* cxGrid3;
    grid::TableView* cxGrid1DBTableView1;
    grid::TableView* cxGrid2DBTableView1;
    grid::TableView* cxGrid3DBTableView1;
    QMenu* PopupMenu1;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    bool Calculating = false;   // a calculation is running (its progress window shown)

    void FormShow();
    void cxTabSheetCompanyShow();
    void cxTabSheetProductShow();
    void cxTabSheetXYZShow();
    // the earliest day of a tab's basis (1 January 1899 when there is none)
    QDate GetMinDate(bool Goods, int Basis);
    void AllTimeCompany();         // "Все время" of the counterparties
    void AllTimeProduct();
    void CalculateCompany();       // the calculate buttons
    void CalculateProduct();
    void CalculateXYZ();
    void SetMonthCaptions();
    // the counterparty ids left out, the exclusion box's list
    QList<int> ExcludedIds() const;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void BuildGrid(int Tab);
    void Calculate(reports::TResultDataSet* Target, const QString& Sql, const QList<QPair<QString, QVariant>>& Params);
    void Refresh(reports::TResultDataSet* Result, grid::TableView* View, const QString& Key);
    void Export(grid::TableView* View, const QString& FileName);
    void BalanceChanged(QSpinBox* A, QSpinBox* B, QSpinBox* C, bool AChanged);
    void XChanged();
    void YChanged();
    bool m_shown = false;
    bool m_balancing = false;
};

extern Tfrm_ReportABC* frm_ReportABC;
