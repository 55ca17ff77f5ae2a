#pragma once
// The document card "Документ": one row of LIST_DOCUMENTS with its header editors and
// its goods lines, new or existing, editable or read-only by the user's right, in
// design mode for the form configurator, or set up without being shown (print-only,
// and the document types list's hidden card).
//
// Caller protocol: construct with no owner (into frm_InsertDoc), set CompanyId,
// ListQuery (an existing document is its current row), IsNew, ProjectId and DealId,
// then show modally, or run FormShow, set DocTypeId and run ButtonPrintDocClick
// without showing it; delete it afterwards.
//
// The goods lines live in a temporary table of the card's own (documents::
// TDocumentLinesTable), dropped when the card goes; the lines dataset
// ADOQuery_select_tovar_temp reads it with the money worked out on the server.
// Set-up and header: Tfrm_InsertDoc.cpp; the lines: Tfrm_InsertDoc_Lines.cpp; save
// tracking and closing: Tfrm_InsertDoc_Close.cpp.
#include "CardForms.h"
#include <QDialog>
#include <QPointer>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace Ui { class Tfrm_InsertDoc; }
namespace ado { class DataSet; class DataSource; class Query; class StoredProc; }
namespace grid { class BandedTableView; class ButtonEditor; class CardView; class Column; }
namespace layout { class LayoutControl; }
namespace documents { class TDocumentLinesTable; }
namespace report { class Report; }
class QAction;
class QComboBox;
class QMenu;

class Tfrm_InsertDoc : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int CompanyId MEMBER CompanyId)
    Q_PROPERTY(QObject* ListQuery READ listQuery WRITE setListQuery)
    Q_PROPERTY(bool IsNew MEMBER IsNew)
    Q_PROPERTY(int ProjectId MEMBER ProjectId)
    Q_PROPERTY(int DealId MEMBER DealId)
    Q_PROPERTY(int DocTypeId MEMBER DocTypeId)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool DocumentFormed MEMBER DocumentFormed)
    Q_PROPERTY(bool Saved MEMBER Saved)
    Q_PROPERTY(QString LinesTableName READ LinesTableName)
public:
    explicit Tfrm_InsertDoc(QWidget* Owner = nullptr);
    ~Tfrm_InsertDoc() override;

    // --- public fields ---
    int CompanyId = 0;
    QPointer<ado::DataSet> ListQuery;
    bool IsNew = false;
    int ProjectId = 0;
    int DealId = 0;
    int DocTypeId = 0;
    bool DocumentFormed = false;   // set by printing
    bool Saved = false;            // set by the save

    // --- card state ---
    int DocumentId() const { return m_documentId; }
    bool CanEdit() const { return m_canEdit; }
    bool Loading() const { return m_loading; }
    int UserId() const { return m_userId; }
    int GroupId() const { return m_groupId; }
    // the VAT direction of the document ("НДС начислять") and the type's rounding flag
    bool NdsDirection() const;
    void SetNdsDirection(bool On);
    bool IsRound4() const { return m_isRound4; }
    void SetIsRound4(bool On);
    // the type's IS_ROUND4 (false for no type or no flag)
    bool TypeIsRound4(int TypeId) const;

    // --- the set-up and the commands ---
    Q_INVOKABLE void FormShow();
    Q_INVOKABLE void ButtonPrintDocClick();   // "Печать"
    void ButtonSaveClick();                   // "Добавить и закрыть" / "Сохранить и закрыть"
    // "Зарезервировать": the document saved (the card closes), then the reserve dialog on it
    void ButtonReserveClick();
    void OpenTypePicker();                    // the type editor's button
    void BaseDocumentClick();                 // "Выписать на основании другого документа"
    void NumberReminderClick();
    void ShowPage(int Index);                 // 0 "Общее", 1 " Дополнительно"
    void ConfigButtonClick();                 // " КОНСТРУКТОР"
    // the save button follows Enabled only while it reads "Сохранить и закрыть"
    void SetSaveEnabled(bool Enabled);
    bool SaveEnabled() const;
    bool FormCloseQuery();                    // false: the card stays open
    void FormClose();
    // the sum editor's text as the lines total gives it; the words follow
    void SetSumText(const QString& Text);
    void UpdateAmountInWords();

    // --- the goods lines (Tfrm_InsertDoc_Lines.cpp) ---
    QString LinesTableName() const;
    documents::TDocumentLinesTable& LinesTable() { return *m_lines; }
    void CreateLinesTable();                  // step 5 of the set-up; a failure is said
    bool LoadStoredLines(int DocumentId);     // false: failed (said; the lines' save is off)
    void CopyProjectGoods(int ProjectId);     // errors reach the caller
    void RefreshLines();                      // nothing while Loading
    Q_INVOKABLE void dxBarButtonRefreshListTovarClick();
    // the lines into LIST_TOVAR_DOC for the document (inside the caller's transaction);
    // refused (ado::Error) after a failed load of the stored lines
    int StoreLines(int DocumentId);
    bool LinesStoreBlocked() const { return m_linesLoadFailed; }
    // the catalogue's replace command on one line
    Q_INVOKABLE void ADOCommand_UPDATE_TOVAR_NAME(int LineId, const QString& TovarDoc, const QVariant& TovarId,
                                                  const QVariant& Price, const QString& Unit, const QVariant& UnitId,
                                                  const QVariant& Nds);
    void AddLineClick();                      // 1 "Добавить"
    void CatalogueClick();                    // 2 "Справочник", Insert
    void ReplaceGoodsClick();                 // 3 "..." of "Наименование"
    void UnitButtonClick();                   // 4 "Ед. изм."
    void DiscountButtonClick();               // the button of "Скидка [%]"
    void SaveLineClick();                     // "Сохранить": the line posted
    void DeleteLineClick();                   // 6 "Удалить"
    void ChooseColumnsClick();                // 8 "Выбрать"
    void NewFieldClick();                     // 9 "Создать новое"
    void ToggleFooter();                      // 10
    void PostCurrentLine();                   // the line into edit and posted (errors said)
    // the stock warning of a line of goods: MIN_QNT > REMAINS_TOVAR - KOL_VO (empty counts as 0)
    bool StockWarning(int Record) const;
    QString DocumentTotalText() const;        // the first footer sum ("0" without lines)

    // --- saving and numbering (Tfrm_InsertDoc_Save.cpp) ---
    int StatusId = 0;
    int ContactManId = 0;
    int NewDocumentId = 0;
    // Validates the header, stores it through ADD_NEW_DOCUMENT or UPDATE_DOCUMENT with the
    // lines in one transaction, reopens the list on the document and closes the card;
    // every refusal is said and leaves the card as it was
    void ButtonSaveDocClick();
    void InsertDocument();
    void UpdateDocument();
    void cxButton_max_nClick();               // "[Напомнить последний]"
    // the number editor's border flashing red and white (a duplicate number)
    bool NumberFlashing() const;
    // the number of documents other than this one with the number, type, year and own
    // requisites of the card, outside the recycle bin
    int DuplicateCount();

    // --- line pricing (Tfrm_InsertDoc_Pricing.cpp) ---
    bool GetTypeIsRound4(int TypeId) const { return TypeIsRound4(TypeId); }
    bool GetNdsDirection() const { return NdsDirection(); }
    // the rules run before every post of a line: the minimum price, then the unit code
    void MinimumPriceRule(ado::DataSet& Line);
    void UnitCodeRule(ado::DataSet& Line);
    void dxBarButtonSetNDSClick();            // "Установить НДС"
    void dxBarButtonSetDiscountClick();       // "Установить скидку"

    // --- the header's links to other records (Tfrm_InsertDoc_Links.cpp) ---
    static const QString ProjectLinesQuestion;
    void CompanyCardClick();                  // "Контрагент:", first button
    void CompanySearchClick();                // "Контрагент:", second button
    void OwnRequisitesListClick();            // cxButton3
    void OwnBasesClick();                     // cxButton4
    void CounterpartyRequisitesClick(bool Legal);   // cxButton6 (legal), cxButton7 (private)
    void CounterpartyBasesClick();            // cxButton8
    void ContactPersonsClick();               // cxButton9
    void ResponsibleClick();                  // "Ответственный:" button
    void ProjectCardClick();                  // "Карточка проекта"
    void ProjectPickClick();                  // "Выбрать проект"
    void CustomFieldsPostClick();             // the post button of the second page
    // the goods lines of a stored document appended after the card's own, with the
    // custom columns of the lines (errors reach the caller)
    void AppendDocumentLines(int DocumentId);
    // every line replaced by the goods of the project, in one transaction: a failed
    // copy keeps the lines (errors reach the caller)
    void ReplaceLinesByProject(int ProjectId);
    // the counterparty's requisites lists read again, standing on these keys when
    // they are still there (exact keys)
    void RereadCounterpartyRequisites(const QVariant& LegalKey, const QVariant& PrivateKey);
    // the combo's item whose key equals Key exactly (12 never finds 120); none such: no
    // item, or the first with FirstWhenMissing
    static void SelectExactKey(QComboBox* Combo, const QVariant& Key, bool FirstWhenMissing = false);
    QAction* DBEdit1Card = nullptr;           // the counterparty's buttons
    QAction* DBEdit1Search = nullptr;
    QAction* DBEdit_manager_ved_progectButton = nullptr;
    QAction* DBButtonEdit_PROCESS_NAMECard = nullptr;
    QAction* DBButtonEdit_PROCESS_NAMEPick = nullptr;
    QAction* cxDBNavigator1Post = nullptr;    // the second page's post button
    ado::Query* ADOQuery_NA_OASNOV_DOC2 = nullptr;   // the base of the base document

    // --- printing (Tfrm_InsertDoc_Print.cpp, the Word fill Tfrm_InsertDoc_Word.cpp) ---
    // Steps of "Печать" (ButtonPrintDocClick reaches it through the card's links): the
    // type by its shown name, its template's path, the report data sets reopened, then a
    // report preview or a .docx filled from the template
    void PrintDocument();
    // the three report functions added to frxReport1 once per card
    void RegisterReportFunctions();
    bool ReportFunctionsRegistered = false;
    QVariant frxReport1UserFunction(const QString& Name, const QVariantList& Args);
    // the type's report template loaded (KEY_DOC as stored, else DIR_DOC) and the
    // designer opened on it; a failed load throws
    void DesignTemplate(ado::DataSet& Types, QWidget* Parent = nullptr);
    // the .docx template filled with the tags' values and the goods tables, written as
    // a new document and opened by the desktop; failures are said
    void FillWordTemplate(const QString& Path);
    static QString MonthName(const QString& Month);
    // every known tag's value, from the editors, the opened data sets and the user
    QMap<QString, QString> WordTagValues();
    static const QStringList& KnownWordTags();
    QString LastWordDocument;   // the document the last fill wrote
    report::Report* frxReport1 = nullptr;
    ado::Query* ADOQuery_requis_yur = nullptr;
    ado::Query* ADOQuery_requis_fiz = nullptr;
    ado::Query* ADOQuery_select_data_suma_valuta = nullptr;
    ado::Query* ADOQuery_select_user = nullptr;
    ado::Query* ADOQuery_PRODUCT_PROJECT = nullptr;
    ado::Query* ADOQuery_WEBS = nullptr;
    ado::Query* ADOQuery_ADDRESSES = nullptr;
    ado::Query* qALL_CONTACT_MEN = nullptr;
    ado::Query* ADOQuery_wvere_contact_man = nullptr;
    ado::Query* ADOQuery_CONTACT_MAN = nullptr;
    ado::Query* ADOQuery_SELECT_KURS = nullptr;
    ado::Query* ADOQuery_DIR_DOVER = nullptr;
    ado::Query* ADOQuery_DIR_DOVER_CLIENT = nullptr;
    ado::Query* ADOQuery_SELECT_ALL_DOC_FIELDS = nullptr;
    ado::Query* ADOQueryListTovar = nullptr;
    ado::Query* ADOQueryComposition = nullptr;
    ado::Query* ADOQuery_tegs_to_doc = nullptr;

    std::unique_ptr<Ui::Tfrm_InsertDoc> ui;
    layout::LayoutControl* dxLayoutControl1 = nullptr;

    // header datasets
    ado::Query* ADOQuery_SELECT_COMPANY = nullptr;
    ado::DataSource* DataSource_SELECT_COMPANY = nullptr;
    ado::Query* ADOQuery_select_requis_fill = nullptr;
    ado::Query* ADOQuery_requis = nullptr;
    ado::Query* ADOQuery_select_requis_client_FILL = nullptr;
    ado::Query* ADOQuery_select_requis_client_fiz_FILL = nullptr;
    ado::Query* ADOQuery_FILL_OSNOV = nullptr;
    ado::Query* ADOQuery_FILL_OSNOV_COMPANY = nullptr;
    ado::Query* ADOQuery_select_contact_man = nullptr;
    ado::Query* ADOQuery_select_priznak = nullptr;
    ado::Query* ADOQuery_Currency = nullptr;
    ado::Query* ADOQuery_where_valuta = nullptr;
    ado::Query* ADOQuery_MANAGERS = nullptr;
    ado::Query* ADOQuery_select_project = nullptr;
    ado::Query* ADOQuery_SELECT_PROPERTIES = nullptr;
    ado::Query* ADOQuery_NA_OASNOV_DOC = nullptr;
    ado::Query* ADOQuery_DOCUMENT = nullptr;
    ado::DataSource* DataSource_DOCUMENT = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;
    ado::Query* ADOQuery_NDS = nullptr;
    // the lines
    ado::Query* ADOQuery_select_tovar_temp = nullptr;
    ado::DataSource* DataSource_select_tovar_temp = nullptr;
    grid::BandedTableView* dxDBGridTovarDBBandedTableView1 = nullptr;
    grid::CardView* cxGridDBCardView_ADD_FIELD = nullptr;
    grid::ButtonEditor* TypeEditor = nullptr;
    // lines commands
    QAction* dxBarButtonSelectColumns = nullptr;   // "Выбрать"
    QAction* dxBarButtonNewField = nullptr;        // "Создать новое"
    QAction* dxBarButtonMarkAll = nullptr;         // "Отметить список"
    QAction* dxBarButtonUnmarkAll = nullptr;       // "Снять отметки"
    QAction* dxBarButtonDeleteMarked = nullptr;    // "Удалить все отмеченные"
    QAction* dxBarButtonSetNDS = nullptr;          // "Установить НДС"
    QAction* dxBarButtonSetDiscount = nullptr;     // "Установить скидку"
    QMenu* PopupMenuTovar = nullptr;

    QObject* listQuery() const;
    void setListQuery(QObject* DataSet);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    void BuildDataSets();
    void BuildHeader();
    void BuildLines();        // Tfrm_InsertDoc_Lines.cpp
    void BuildCustomFieldsPage();
    void BuildLinks();                        // Tfrm_InsertDoc_Links.cpp
    void BuildPrinting();                     // Tfrm_InsertDoc_Print.cpp
    void SetHeaderRow(bool Placeholder);
    void OpenPrintDataSets();
    QString TemplatePath(int TypeId, bool& Stop);
    void ApplyDesignMode();
    void ApplyReadOnly();
    void OpenHeaderLists();
    void FillFromListRow();
    void SetUpNewDocument();
    void ApplyOwnRequisites();
    void LinesAfterOpen();
    void ShowChoiceInEditor(const QString& Field);
    void PickIntoLine(const QString& ClassName, bool StoreGlobal, const QList<QPair<const char*, QString>>& Fields,
                      const QString& ShownField);
    const std::function<void(int, ado::DataSet*, int, QWidget*, int)>* Catalogue() const;
    void FillCombo(ado::Query* Query, class QComboBox* Combo, const QString& Field, const QString& KeyField);
    QVariant RowValue(const QString& Field) const;
    void ReadCurrencyDefault();
    // the save's parts (Tfrm_InsertDoc_Save.cpp)
    bool ResolveHeaderIds();
    int ShownTypeId() const;
    std::optional<QVariant> ParsedSum(bool InfoWindow, const QString& Message);
    void SetHeaderParams(ado::StoredProc& Proc, const QVariant& Sum);
    void StartNumberFlash();
    void AskPendingLine();
    bool StoreHeaderAndLines(const std::function<void()>& Header, const std::function<void()>& Lines,
                             const QString& StopQuestion);
    void ReopenListOn(int DocumentId);
    // the marked lines' keys, each line then given Apply and posted (the bulk commands)
    void ApplyToMarkedLines(const std::function<void(ado::DataSet&)>& Apply, const QString& ErrorPrefix);
    class QTimer* m_numberFlash = nullptr;
    bool m_numberRed = false;

    std::unique_ptr<documents::TDocumentLinesTable> m_lines;
    QPointer<Tfrm_InsertDoc> m_outer;   // the card frm_InsertDoc named before this one
    int m_documentId = 0;
    int m_userId = 0;
    int m_groupId = 0;
    bool m_canEdit = true;
    bool m_loading = false;
    bool m_isRound4 = false;
    bool m_shown = false;
    bool m_setUp = false;
    bool m_closed = false;
    bool m_inCloseQuery = false;    // the close question is running
    bool m_linesLoadFailed = false;
    bool m_linesChanged = false;    // a line was added, changed or deleted since the set-up
    bool m_linePosted = false;      // the line was posted since the last Enter, Up or Down
};

extern Tfrm_InsertDoc* frm_InsertDoc;
