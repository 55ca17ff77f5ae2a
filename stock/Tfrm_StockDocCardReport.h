#pragma once
// The print of one stock document: a window that is never shown and holds the report
// of the document's type, the data sets its template reads and the functions that write
// numbers and amounts in words. The stock document card prints its current document
// through it; the stock document types window opens a type's template in the designer.
#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <memory>

namespace Ui { class Tfrm_StockDocCardReport; }
namespace ado { class DataSet; class Query; }
namespace report { class Report; }
class Tfrm_StockDocCard;

class Tfrm_StockDocCardReport : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* StockDocCard READ stockDocCard WRITE setStockDocCard)
public:
    // Card: the card whose current document is printed, also the window's owner; none:
    // a hidden card of the window's own, deleted with it
    explicit Tfrm_StockDocCardReport(Tfrm_StockDocCard* Card = nullptr);
    ~Tfrm_StockDocCardReport() override;
    std::unique_ptr<Ui::Tfrm_StockDocCardReport> ui;

    QPointer<Tfrm_StockDocCard> StockDocCard;
    report::Report* frxReportStockDoc = nullptr;

    // the type of the printed document: all columns of LIST_SPR_STOCK_DOC_TYPE
    ado::Query* ADOQueryStockDocType = nullptr;
    // the data sets templates read, each under its user name
    ado::Query* ADOQueryStockDoc = nullptr;              // DataSet_StockDoc
    ado::Query* ADOQueryListTovarDoc = nullptr;          // DatasetListTovarDoc
    ado::Query* ADOQueryListTovarDirectory = nullptr;    // DatasetListTovarDirectory
    ado::Query* ADOQueryNaOsnovDoc = nullptr;            // Dataset_NA_OASNOV_DOC
    ado::Query* ADOQueryDataSummaValuta = nullptr;       // DataSetDataSummaValuta
    ado::Query* ADOQueryCompany = nullptr;               // DataSetCompany
    ado::Query* ADOQueryAddresses = nullptr;             // Dataset_ADDRESSES
    ado::Query* ADOQueryAllContactMen = nullptr;         // DataSet_AllContactMen
    ado::Query* ADOQueryContactMan = nullptr;            // DatasetContactMan
    ado::Query* ADOQueryRequisiteYur = nullptr;          // DataSetRequisiteYur
    ado::Query* ADOQueryRequisiteFiz = nullptr;          // DataSetRequisiteFiz
    ado::Query* ADOQueryRequisite = nullptr;             // DataSetRequisite
    ado::Query* ADOQueryDover = nullptr;                 // DataSetDover
    ado::Query* ADOQueryDoverClient = nullptr;           // DataSetDoverClient
    ado::Query* ADOQueryManagerOtvet = nullptr;          // Dataset_MANAGER_OTVET
    ado::Query* ADOQueryUser = nullptr;                  // Dataset_user

    QObject* stockDocCard() const;
    void setStockDocCard(QObject* Card);

public Q_SLOTS:
    // loads the data, prepares the report and shows it in the preview
    void PrintStockDoc();
    // the template of the card's document and the data of that document
    bool LoadStockDocReportData();
    // the template of the current row of a types dataset (LIST_SPR_STOCK_DOC_TYPE)
    bool LoadStockDocTemplate(QObject* TypesDataSet);
    void RegisterAmountInWordsFunctions();

public:
    QVariant frxReportStockDocUserFunction(const QString& Name, const QVariantList& Args);

private:
    void BuildDataSets();
    Tfrm_StockDocCard* m_ownCard = nullptr;
};

extern Tfrm_StockDocCardReport* frm_StockDocCardReport;
