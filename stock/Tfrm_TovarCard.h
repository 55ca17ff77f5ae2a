#pragma once
// The goods card "ТОВАР": one row of LIST_TOVAR with its main data (page "Общее"), its
// picture, dimensions, barcode, manufacturer and batch (page "Еще") and its custom
// fields (page "Дополнительно"), its kit composition and suppliers, and the pages that
// show where it stands in the warehouses: remains, reserves and movements.
//
// Caller protocol: construct with no owner (into frm_TovarCard), set GoodId and
// CallerQuery, show modally, delete (ShowGoodsCard does all of it). The form
// configurator shows it in design mode (card form 16).
#include "CardForms.h"
#include <QDate>
#include <QDialog>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <memory>

namespace Ui { class Tfrm_TovarCard; }
namespace ado { class DataSet; class DataSource; class Query; }
namespace grid { class CardView; class Column; class TableView; }
namespace layout { class LayoutControl; }
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;

class Tfrm_TovarCard : public QDialog, public TConfigurableForm {
    Q_OBJECT
    Q_PROPERTY(int GoodId MEMBER GoodId)
    Q_PROPERTY(QObject* CallerQuery READ callerQuery WRITE setCallerQuery)
    Q_PROPERTY(bool DesignMode READ designMode WRITE setDesignMode)
    Q_PROPERTY(bool Changed READ changed)
public:
    explicit Tfrm_TovarCard(QWidget* Owner = nullptr);
    ~Tfrm_TovarCard() override;
    std::unique_ptr<Ui::Tfrm_TovarCard> ui;

    // --- public fields ---
    int GoodId = 0;
    QPointer<ado::DataSet> CallerQuery;

    // --- components ---
    ado::Query* ADOQuery_Tovar = nullptr;
    ado::DataSource* DataSource_Tovar = nullptr;
    ado::Query* ADOQuery_ADD_FIELD = nullptr;
    ado::Query* ADOQueryActiveCurrency = nullptr;
    ado::Query* ADOQueryBarcodeType = nullptr;
    ado::Query* ADOQueryGoodType = nullptr;
    ado::Query* ADOQueryNDS = nullptr;
    layout::LayoutControl* dxLayoutControlTovar = nullptr;
    layout::LayoutControl* dxLayoutControlAddInfo = nullptr;
    grid::CardView* cxGridDBCardView_ADD_FIELD = nullptr;
    QLineEdit* cxDBButtonEditUnit = nullptr;
    QLineEdit* cxDBButtonEditWeightUnit = nullptr;
    QLineEdit* cxDBButtonEditVolumeUnit = nullptr;
    QLineEdit* cxDBButtonEditManufacturer = nullptr;
    QAbstractButton* ButtonUnit = nullptr;
    QAbstractButton* ButtonWeightUnit = nullptr;
    QAbstractButton* ButtonVolumeUnit = nullptr;
    QAbstractButton* ButtonManufacturer = nullptr;
    QAbstractButton* ButtonExtCodeHelp = nullptr;      // "[?]"
    QLabel* cxDBImagePicture = nullptr;
    QAbstractButton* ButtonLoadPicture = nullptr;
    QAbstractButton* ButtonClearPicture = nullptr;    // "Очистить"

    // the kit composition ("СОСТАВ") and the suppliers ("ПОСТАВЩИКИ")
    ado::Query* ADOQuery_Composition = nullptr;
    ado::DataSource* DataSource_Composition = nullptr;
    grid::TableView* cxGridDBTableViewComposition = nullptr;
    ado::Query* ADOQuery_Supplier = nullptr;
    ado::DataSource* DataSource_Supplier = nullptr;
    grid::TableView* cxGridDBTableViewSupplier = nullptr;
    // the stock pages: remains per warehouse, reserve documents, movements of a period
    ado::Query* ADOQueryRemains = nullptr;
    grid::TableView* cxGridDBTableViewRemains = nullptr;
    ado::Query* ADOQueryReserveDocs = nullptr;
    grid::TableView* cxGridDBTableViewReserveDocs = nullptr;
    ado::Query* ADOQueryStockDocs = nullptr;
    grid::TableView* cxGridDBTableViewStockDocs = nullptr;

    // pages of the card
    enum Page { MainPage = 0, AddInfoPage, CustomFieldsPage, CompositionPage, RemainsPage, ReservesPage,
                MovementsPage, SuppliersPage };
    void ShowPage(int Index);

    // --- the frame ---
    void FormShow();
    bool FormCloseQuery();            // false: the card stays open
    void FormClose();
    // the right USE_ADMIN_TOVAR_LIST: editors, custom fields and "[Read only] "
    void ApplyEditRights();

    // --- commands ---
    bool ToolButtonSaveClick();                      // "Сохранить"; false when the row was not stored
    void UnitButtonClick(const QString& Field);      // UNITID, ID_MEASURE_WEIGHT, ID_MEASURE_VOLUME
    void ManufacturerButtonClick();
    void LoadPictureClick();
    void LoadPictureFile(const QString& FileName);
    void ClearPictureClick();
    void ExtCodeHelpClick();                          // "[?]"
    void ConfigButtonClick();                         // " КОНСТРУКТОР"

    // --- composition ---
    void CompositionAddClick();                       // the catalogue picks components
    void CompositionDetailsClick();                   // the component's card
    void CompositionSaveClick();
    void CompositionRefreshClick();
    void CompositionDeleteClick();
    // --- suppliers ---
    void OpenSupplierPicker();                        // "Добавить"
    void SupplierDetailsClick();                      // "Подробней": the counterparty's card
    void SupplierSaveClick();
    void SupplierRefreshClick();
    void SupplierDeleteClick();

    // --- stock pages ---
    void RemainsRefreshClick();
    void ReservesRefreshClick();
    void StockDocCardClick();                         // "Карточка движения"
    void DocumentCardClick();                         // "Карточка документа"
    void ReserveColumnsClick();                       // "Выбрать поля таблицы"
    void ReserveAutoWidthClick();                     // "Авторазмер таблицы"
    void ReserveGroupBoxClick();                      // "Показать панель группировки"
    enum Period { Today = 0, Tomorrow, Yesterday, Week, Month };
    void PeriodClick(int Preset);                     // the preset's days, then "ПОКАЗАТЬ"
    void ShowMovementsClick();                        // "ПОКАЗАТЬ"
    // a preset's first and last day seen from Day (the week runs Monday to Sunday)
    static QPair<QDate, QDate> PeriodDays(int Preset, const QDate& Day);

    // the pictures taken: at most this many bytes
    static constexpr qint64 MaxPictureBytes = 5 * 1024 * 1024;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int Result) override;

private:
    QObject* callerQuery() const;
    void setCallerQuery(QObject* Query);
    bool designMode() const { return DesignMode; }
    void setDesignMode(bool On) { DesignMode = On; }
    bool changed() const { return Changed; }

    void BuildDataSets();
    void BuildEditors();
    void BuildCustomFieldsPage();
    void OpenGoods();
    void ShowGoodsRow();
    void ShowCaption();
    void FillLookup(QComboBox* Combo, ado::Query* List, const QString& KeyField, const QString& TextField);
    // puts the row in edit and writes one field (nothing while the row is being shown)
    void WriteField(const QString& Field, const QVariant& Value);
    void CustomFieldsPageShow();
    // the composition, supplier and stock pages (Tfrm_TovarCard_Kit.cpp, Tfrm_TovarCard_Stock.cpp)
    void BuildKitPages();
    void BuildStockPages();
    void ApplyKitEditRights();
    void KitPageShow(int Index);
    void StockPageShow(int Index);
    // a page's list opened on the card's good the first time (open already: left as it is)
    void OpenPageList(ado::Query* List);
    // "Обновить" of a page: reopened keeping the current row's key (opened when never shown)
    void RefreshPageList(grid::TableView* View, ado::Query* List, const QString& KeyField);
    // a grid of a page: one column per field; a summed column right-aligned, summed in the
    // footer and in group rows; EmptyText while it shows no row
    struct TPageColumn {
        const char* Field;
        const char* Caption;
        int Width;
        bool Editable;
        bool Sum;
    };
    static void ShowAsNumber(grid::Column* Column);
    grid::TableView* AddPageGrid(QWidget* Page, const QString& Name, ado::Query* List,
                                 std::initializer_list<TPageColumn> Columns, const QString& EmptyText);
    void SaveGridLayouts() const;
    void RestoreGridLayouts();
    QList<grid::TableView*> GridViews() const;
    // the buttons of the bar "Main" and the pages they show
    QList<std::pair<QAbstractButton*, int>> PageButtons() const;

    bool Changed = false;
    bool m_shown = false;
    bool m_closed = false;
    bool m_filling = false;
    bool m_canEdit = false;
    bool m_movementsShown = false;
    QList<QPair<QLineEdit*, QString>> m_texts;       // text editors and their fields
    QList<QPair<QLineEdit*, QString>> m_numbers;     // number editors and their fields
    QList<QPair<QComboBox*, QString>> m_combos;      // choice lists and their fields
};

extern Tfrm_TovarCard* frm_TovarCard;

// The goods card of the good named by the current row's IdField of DataSet, modal; the
// list reopened on it when the card changed it. No current row: "Не выбрано ни одной
// позиции." and no card.
void ShowGoodsCard(ado::DataSet* DataSet, const QString& IdField);
// Whether the unit in UnitField of DataSet may stay: a group row of the units (or a
// unit that is gone) is refused with "Выберите единицу измерения, а не группу." and
// the dataset's pending edit cancelled.
bool CheckUnitIsNotGroup(ado::DataSet* DataSet, const QString& UnitField);
