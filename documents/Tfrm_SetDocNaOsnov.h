#pragma once
// "Список документов по указанному контрагенту": the documents of one counterparty, or
// of every counterparty, that the user may read, with the goods lines of the focused
// document below; a keyword search over every counterparty's documents. Choosing a
// document ("Выбрать", a double click, Enter) carries out what the caller's Mode asks
// and closes the dialog; the caller reads nothing back:
//   1 the open document card frm_InsertDoc takes the document's sum, currency,
//     requisites, contact person, goods lines and the document as its base;
//   2 the stock document card StockDocCard stores a stock document on its basis with
//     its goods lines;
//   3 BaseDocQuery re-opened on the document (the file attach dialog);
//   4 as 3, and CompanyQuery on the document's counterparty when every counterparty's
//     documents were listed;
//   5 as 3, and the document's sum into SumEdit;
//   6 the attachment AttachmentId linked to the document, BaseDocQuery re-read on it.
// Caller protocol: construct with no owner (into frm_SetDocNaOsnov), set the fields (or
// the ID_COMPANY parameter of ADOQuery_LIST_DOCUMENTS and ADOQuery_tovar_to_docs in
// place of CompanyId), show modally, delete. The choice: Tfrm_SetDocNaOsnov_Choose.cpp.
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <memory>

namespace Ui { class Tfrm_SetDocNaOsnov; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class TableView; }

class Tfrm_SetDocNaOsnov : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int Mode MEMBER Mode)
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(bool ShowAllDocuments MEMBER ShowAllDocuments)
    Q_PROPERTY(QObject* BaseDocQuery READ baseDocQuery WRITE setBaseDocQuery)
    Q_PROPERTY(QObject* CompanyQuery READ companyQuery WRITE setCompanyQuery)
    Q_PROPERTY(QObject* SumEdit MEMBER SumEdit)
    Q_PROPERTY(QObject* StockDocCard MEMBER StockDocCard)
    Q_PROPERTY(int AttachmentId MEMBER AttachmentId)
public:
    explicit Tfrm_SetDocNaOsnov(QWidget* Owner = nullptr);
    ~Tfrm_SetDocNaOsnov() override;

    // --- public fields ---
    int Mode = 0;
    int CompanyId = 0;
    bool ShowAllDocuments = false;
    QPointer<ado::DataSet> BaseDocQuery;
    QPointer<ado::DataSet> CompanyQuery;
    QPointer<QObject> SumEdit;        // mode 5: an editor with a "text" property
    QPointer<QObject> StockDocCard;   // mode 2: the calling Tfrm_StockDocCard
    int AttachmentId = 0;

    static const QStringList SearchAreas;
    static const QString NoAreaText;
    static const QString CopyFailedText;

    // --- handlers ---
    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ToolButton1Click();                   // choosing
    void suiEdit1PropertiesButtonClick(int ButtonIndex);   // 0 clear, 1 "ИСКАТЬ"
    void cxButtonFilterCompanyAllClick();
    void CheckBox_filtrClick();
    void FormClose();

    std::unique_ptr<Ui::Tfrm_SetDocNaOsnov> ui;
    ado::Query* ADOQuery_LIST_DOCUMENTS = nullptr;   // the documents
    ado::Query* ADOQuery_tovar_to_docs = nullptr;    // the lines of the focused document
    ado::Query* ADOQuery_tovar2 = nullptr;           // the lines of the chosen document (mode 2)
    ado::Query* ADOQueryCheckCreateClosedStocDoc = nullptr;
    ado::DataSource* DataSource_documents = nullptr;
    ado::DataSource* DataSource_tovar = nullptr;
    grid::TableView* cxGrid4DBTableView1 = nullptr;
    grid::TableView* cxGrid4DBTableView2 = nullptr;

    // The picker opened through its window hook for a caller with a one-document query:
    // the counterparty's documents when CompanyId > 0, else every counterparty's; a
    // failure to open it is said as "Ошибка вызова окна " and the reason
    static void PickFor(int Mode, int CompanyId, ado::DataSet* BaseDocQuery, ado::DataSet* CompanyQuery);

    // the base texts: the documents and the lines the user may read, outside the bin
    static QString DocumentBaseSql();
    static QString LinesBaseSql();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int Result) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    QObject* baseDocQuery() const;
    void setBaseDocQuery(QObject* DataSet);
    QObject* companyQuery() const;
    void setCompanyQuery(QObject* DataSet);
    void BuildGrids();
    // both lists closed, given their base text and Condition, the parameters set, opened
    void OpenLists(const QString& Condition, const QString& Keyword);
    // the keyword condition of the area (none for no area)
    static QString KeywordCondition(int Area);
    // the choice steps by mode (Tfrm_SetDocNaOsnov_Choose.cpp)
    void ChooseIntoDocumentCard();
    void ChooseIntoStockCard();
    // the chosen document's lines (ADOQuery_tovar2) as lines of the stock document
    void ReopenOnDocument(ado::DataSet* Query, const QString& Param, const QVariant& Value);
    void LinkAttachment();
    QVariant Value(const QString& Field) const;
    bool m_shown = false;
    bool m_closed = false;
};

extern Tfrm_SetDocNaOsnov* frm_SetDocNaOsnov;
