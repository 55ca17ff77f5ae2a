#pragma once
// The stock document card: one LIST_STOCK_DOC header of any of the five kinds
// (incoming, outgoing, move, opening balance, reserve) and its goods lines. A new
// document is stored in two steps: the header first ("Добавить документ" or the close
// question), then the lines, which need the header's key. Saving a stored document
// writes its header, lines and custom fields in one transaction. The numbering, the
// final states and the release of a reserve follow the rules of the stock documents
// (Tfrm_StockDocCard_Rules.cpp).
//
// Caller protocol (TDataModule1::OpenStockDocCard): construct with no owner, set IsNew,
// ListQuery, CompanyId, StockDocId, Entity and CallerKind, show modally (or run FormShow
// and ButtonPrintDocClick to print only), delete. The form configurator shows it in
// design mode (card forms 12 and 13).
#include "CardForms.h"
#include "ado/Decimal.h"
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace Ui { class Tfrm_StockDocCard; }
namespace ado { class Command; class DataSet; class DataSource; class Query; class StoredProc; }
namespace grid { class ButtonEditor; class CardView; class Grid; class TableView; }
namespace layout { class LayoutControl; }
class QAbstractButton;
class QComboBox;
class QLineEdit;
class QAction;
class QMenu;

class Tfrm_StockDocCard : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(bool IsNew MEMBER IsNew)
    Q_PROPERTY(QObject* ListQuery READ listQuery WRITE setListQuery)
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(int StockDocId MEMBER StockDocId)
    Q_PROPERTY(int Entity MEMBER Entity)
    Q_PROPERTY(int CallerKind MEMBER CallerKind)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(int BaseDocId MEMBER BaseDocId)
    Q_PROPERTY(int DocTypeId MEMBER DocTypeId)
    Q_PROPERTY(int DocStateId MEMBER DocStateId)
    Q_PROPERTY(QString DocNumber MEMBER DocNumber)
    Q_PROPERTY(int ManagerId MEMBER ManagerId)
public:
    explicit Tfrm_StockDocCard(QWidget* Owner = nullptr);
    ~Tfrm_StockDocCard() override;
    std::unique_ptr<Ui::Tfrm_StockDocCard> ui;

    // --- public fields ---
    bool IsNew = false;
    QPointer<ado::DataSet> ListQuery;
    int CompanyId = 0;
    int StockDocId = 0;
    int Entity = 0;        // the kind: 1..5, 0 not chosen yet
    int CallerKind = 0;    // 1 main window list, 2 list of a counterparty card, 0 other
    // presets of a reserve made from a sales document
    int BaseDocId = 0;
    int DocTypeId = 0;
    int DocStateId = 0;
    QString DocNumber;
    int ManagerId = 0;

    // --- datasets ---
    ado::Query* ADOQueryStockDoc = nullptr;
    ado::DataSource* DataSourceStockDoc = nullptr;
    ado::Query* ADOQueryAddFileds = nullptr;
    ado::Query* ADOQueryCompany = nullptr;
    ado::DataSource* DataSourceCompany = nullptr;
    ado::Query* ADOQueryDocument = nullptr;
    ado::Query* ADOQueryRequisiteYur = nullptr;
    ado::Query* ADOQueryRequisiteFiz = nullptr;
    ado::Query* ADOQueryActionOnBaseCompany = nullptr;
    ado::Query* ADOQueryContactMan = nullptr;
    ado::Query* ADOQueryManagers = nullptr;
    ado::Query* ADOQueryStock = nullptr;
    ado::Query* ADOQueryDocTypes = nullptr;
    ado::Query* ADOQueryCurrency = nullptr;
    ado::Query* ADOQueryRequisite = nullptr;
    ado::Query* ADOQueryActionOnBase = nullptr;
    ado::Query* ADOQueryStockDocTovar = nullptr;
    ado::DataSource* DataSourceStockDocTovar = nullptr;
    // the remains of the lines' goods after this document (RemainsSql or EmptyRemainsSql)
    ado::Query* ADOQueryRemainsTovar = nullptr;
    // the composition of a kit (QNT, ID_TOVAR_CHILD of :ID_TOVAR)
    ado::Query* ADOQueryComposition = nullptr;
    // the goods lines of a sales document (:ID_DOC), read-only
    ado::Query* ADOQueryTovarDoc = nullptr;
    ado::Query* ADOQueryGetMaxDocNumber = nullptr;
    ado::Query* ADOQueryCheckDocNumber = nullptr;
    ado::StoredProc* ADOStoredProcAddStockDoc = nullptr;
    ado::StoredProc* ADOStoredProcUpdateStockDoc = nullptr;
    // a line of a catalogue good (the catalogue's stock document mode)
    ado::StoredProc* ADOStoredProcAddGoodFromDirectory = nullptr;
    ado::Command* ADOCommandAll = nullptr;

    // --- controls made in code ---
    layout::LayoutControl* dxLayoutControlStockDoc = nullptr;
    grid::ButtonEditor* cxDBButtonEditCompany = nullptr;
    grid::ButtonEditor* cxDBButtonEditManager = nullptr;
    QLineEdit* cxButtonEditDocNum = nullptr;
    QAbstractButton* ButtonLastNumber = nullptr;          // "[Напомнить последний]"
    QComboBox* cxLookupComboBoxRequisiteYur = nullptr;
    QComboBox* cxLookupComboBoxRequisiteFiz = nullptr;
    QComboBox* cxComboBoxCompanyActionBasedOn = nullptr;
    QComboBox* cxLookupComboBoxCompanyContactMan = nullptr;
    grid::Grid* cxGridTovar = nullptr;
    grid::TableView* cxGridTovarDBTableView = nullptr;
    grid::CardView* GridDBCardView_ADD_FIELD = nullptr;
    QAbstractButton* ButtonAddLine = nullptr;             // "Добавить"
    QAbstractButton* ButtonDeleteLine = nullptr;          // "Удалить"
    QAbstractButton* ButtonSaveLines = nullptr;           // "Сохранить"
    QAbstractButton* ButtonRefreshLines = nullptr;        // "Обновить"
    QAbstractButton* ButtonChooseLineColumns = nullptr;   // "Выбрать поля таблицы"
    QAbstractButton* ButtonShowMore = nullptr;            // "Показать больше"
    QAbstractButton* ButtonExportLines = nullptr;         // "MS Excel"
    QAbstractButton* ButtonMarks = nullptr;               // "Отметки"
    QAbstractButton* ButtonLinesFooter = nullptr;         // "Показать суммирование по строкам"
    QMenu* PopupMenuLines = nullptr;                      // the grid's pop-up menu
    QAction* ActionDeleteMarkedLines = nullptr;           // "Удалить все отмеченные"

    // the texts of the remains dataset
    static const QString RemainsSql;
    static const QString EmptyRemainsSql;
    // "Не удалось скопировать список услуг, товаров из выбранного Вами документа "
    static const QString CopyFailedText;

    // --- the frame ---
    Q_INVOKABLE void FormShow();
    bool FormCloseQuery();          // false: the card stays open
    void FormClose();

    // --- operations ---
    void LoadStockDocHeader();
    bool ValidateStockDocHeader();
    bool SaveNewStockDoc();
    // (base sales document or 0, state or 0, take the note) -> the new key or -1
    int InsertStockDocHeader(int BaseSalesDocId, int StateIdToStore, bool TakeNote);
    bool UpdateStockDocHeader();
    void SetLinesEnabled(bool Enabled);
    void UpdateNewDocButtons();
    void ReloadDocTypes();
    void SetWarehouseCaptions();
    void MarkHeaderModified();
    void ClearHeaderModified() { HeaderModified = false; }
    void SetSaveAndCloseEnabled(bool Enabled);
    bool IsFinalOutgoing() const { return Entity == 2 && IsFinalState; }

    // --- the goods lines ---
    void RefreshLineRemains();
    void UpdateDocSum();
    void SetLinesToolbarEnabled(bool Enabled);
    void RemoveStockDocLine(int LineId);
    void AddLineClick();                    // "Добавить"
    bool SaveLinesClick();                  // "Сохранить": false when the post failed
    void RefreshLinesClick();               // "Обновить"
    void DeleteLineClick();                 // "Удалить"
    void ChooseLineColumnsClick();          // "Выбрать поля таблицы"
    void ShowMoreClick();                   // "Показать больше"
    void ExportLinesClick();                // "MS Excel"
    void MarkAllLines(bool Mark);           // "Отметить список", "Снять отметки"
    void DeleteMarkedLinesClick();          // "Удалить все отмеченные"
    void ToggleLinesFooterClick();          // "Показать суммирование по строкам"
    void KitQuantityChanged();              // a new value in "Кол-во"
    void UnitButtonClick();                 // "Ед. изм."
    void DiscountButtonClick();             // "Тип скидки", "[%]"
    void CountryButtonClick();              // "Страна"
    void GoodsNameDblClick();               // "Наименование"
    // the line's name drawn red: an outgoing document not final leaves too little
    bool LineBelowMinimum(int Record) const;

    // --- documents made on a basis ---
    // one stock line per row of Lines (a sales document's goods lines), the counterparty
    // and date taken from Header's current row
    void AddStockDocLine(ado::DataSet* Header, ado::DataSet* Lines, int SalesDocId);
    void FillHeaderFromSalesDocument();
    bool CopyGoodsFromSalesDocument();

    // --- the rules of numbers, states and reserves ---
    void LastNumberClick();                 // "[Напомнить последний]"
    bool CheckStockDocNumberUnique();
    void StateChanged();                    // a new value of the state editor
    void ApplyFinalStateLock();
    void AddTitleStockDocClick();           // "Добавить документ"
    void CreateOnBaseClick();               // "Создать на основании документа"

    // --- commands ---
    Q_INVOKABLE void ButtonPrintDocClick();
    void ButtonSaveDocClick();              // "Сохранить и закрыть"
    void CompanyButtonClick(int Index);
    void ManagerButtonClick();
    void RequisitesListClick(bool Legal);   // "..." beside the counterparty's requisites
    void CompanyBasesClick();               // "..." beside "Действует на основании:"
    void ContactPersonsClick();             // "..." beside "Адресовано для:"
    void ConfigButtonClick();               // " КОНСТРУКТОР"
    void PageChanged(int Index);

    // the selected key of a list editor (invalid when none)
    static QVariant SelectedKey(const QComboBox* Combo);
    static void SelectKey(QComboBox* Combo, const QVariant& Key);

    int stateId() const { return StateId; }
    bool isFinalState() const { return IsFinalState; }
    bool headerModified() const { return HeaderModified; }
    bool canEdit() const { return CanEdit; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    QObject* listQuery() const;
    void setListQuery(QObject* Query);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

    void BuildDataSets();
    void BuildEditors();
    void BuildLines();
    void CompanyAfterOpen();
    void OpenCompany(int Id);
    void FillList(QComboBox* Combo, ado::Query* List, const QString& KeyField, const QString& TextField);
    void FillHeaderLists();
    void ReopenCompanyLists();
    void RecomputeAmountInWords();
    void QueueAmountInWords();
    void ApplyReadOnly();
    // the stored state of the loaded header and its reserve release armed or not
    bool ArmReserveRelease();
    void RunReserveRelease();
    void ReopenLines();
    bool LinesModified() const;
    void BuildLineColumns();
    void BuildLinesToolbar();
    void LinesBeforePost(ado::DataSet& Lines);
    void CheckMinimumPrice(ado::DataSet& Lines);
    void LinesPosted();
    void LineSumChanged(int Row);

    bool Loading = false;
    bool HeaderModified = false;
    bool CanEdit = true;
    int StateId = 0;
    bool IsFinalState = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_settingState = false;
    bool m_kitUpdating = false;
    bool m_kitPending = false;
    bool m_refreshQueued = false;
    bool m_wordsQueued = false;
    QHash<qint64, QVariant> m_remains;      // REMAINS_TOVAR by ID_TOVAR of the remains dataset
    // the document's sum and each line's part of it, kept up as lines change
    std::vector<ado::Decimal> m_lineSums;
    ado::Decimal m_docSum;
    bool m_docSumValid = false;
};

extern Tfrm_StockDocCard* frm_StockDocCard;

namespace stock {
// The lines of the base stock document copied into a new one in one statement, each
// kit component naming the copy of its kit line.
void CopyStockDocLines(ado::Command* Command, int FromDocId, int ToDocId);
// The printed form of the card's document (the stock document report window).
void PrintStockDoc(Tfrm_StockDocCard* Card);
} // namespace stock
