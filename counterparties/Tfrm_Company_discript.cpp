/*
 * Configures two counterparty cards, one for legal entities and one for private persons, on a
 * shared TCompanyCard base. Each CardKind returns the values that set the cards apart: layout
 * names, window size names, SQL conditions and the warning for a mismatched counterparty. A
 * constructor passes that description to the base, creates the widgets with setupUi and then calls
 * BuildCard. InstallCompanyCards registers both cards by class name and by number, and its
 * factories record each new card in that card's global pointer.
 */
#include "Tfrm_Company_discript.h"
#include "WindowHooks.h"
#include "ui_Tfrm_Company_discript.h"
#include "ui_Tfrm_Company_discript_fiz.h"

Tfrm_Company_discript* frm_Company_discript = nullptr;
Tfrm_Company_discript_fiz* frm_Company_discript_fiz = nullptr;

namespace {

// Arguments go in the order view, key, storage. All are const char*, so the compiler will not
// notice two of them swapped.
TCardGridLayout layoutOf(const char* view, const char* key, const char* storage)
{
    return {QLatin1String(view), QLatin1String(key), QLatin1String(storage)};
}

} // namespace

// Called while the TCompanyCard base is being initialised, so it can use no member of the card; it
// fills a local value and returns it.
TCompanyCardKind Tfrm_Company_discript::CardKind()
{
    TCompanyCardKind k;
    k.PrivatePerson = false;
    // The same number selects the legal card's factory in InstallCompanyCards; keep the two in
    // step.
    k.FormId = 1;
    k.DefaultLayoutKey = QStringLiteral("FORM1_DEFAULT_LAYOUT");
    k.WidthValue = QStringLiteral("company_yur_width53");
    k.HeightValue = QStringLiteral("company_yur_height53");
    // The names follow no strict pattern: the first storage name lacks the _53 ending the others
    // carry, and the width and height names above have no underscore before 53. Copy them exactly
    // instead of deriving them.
    k.Layouts = {
        layoutOf("cxGrid9DBTableView1", "0_card_yur", "MainGrid_card_yur"),
        layoutOf("cxGrid_AdressesDBTableView1", "16_card_yur", "MainGrid16_card_yur_53"),
        layoutOf("cxGridDBTableView2", "17_card_yur", "MainGrid17_card_yur_53"),
        layoutOf("cxGrid1DBTableView1", "18_card_yur", "MainGrid18_card_yur_53"),
        layoutOf("dxDBGrid2DBBandedTableView1", "2_card_yur", "MainGrid2_card_yur_53"),
        layoutOf("cxGridDBBandedTableViewDeal", "20_card_yur", "MainGrid20_card_yur_53"),
        layoutOf("DBGrid_PROGECTSDBBandedTableView1", "3_card_yur", "MainGrid3_card_yur_53"),
        layoutOf("GridDBBandedTableView_DOCS", "4_card_yur", "MainGrid4_card_yur_53"),
        layoutOf("GridDBBandedTableView_attach_doc", "4_1_card_yur", "MainGrid4_1_card_yur_53"),
        layoutOf("GridDBBandedTableViewMONY", "5_card_yur", "MainGrid5_card_yur_53"),
        layoutOf("GridStockDBBandedTableViewDoc", "6_card_yur", "MainGrid6_card_yur_53"),
        layoutOf("cxGrid_AdressesDBTableView1", "16_card_yur", "MainGrid16_card_yur_53"),
        layoutOf("GridLogCallDBTableView1", "GridLogCall_card_yur", "GridLogCall_card_yur_53"),
    };
    k.RequisitesPage = 0;
    k.WarnYurFiz = 2;
    k.WrongKindWarning = QStringLiteral(
        "Вы переместили курсор на контрагента с типом [ФИЗ. ЛИЦО] в данный момент активирована карточка [ЮР. ЛИЦА].  "
        "Закройте и откройте карточку контрагента для приведения в соответствие набора данных.");
    // Begins with AND, so the query it extends needs a WHERE already, while AttachCondition brings
    // its own. :ID_COMPANY has to be bound before the query runs.
    k.InboxCondition = QStringLiteral(" AND (LIST_MSOUTLOOK_MESSAGES.ID_COMPANY = :ID_COMPANY AND DIRECTION = 1) ");
    k.OutboxCondition = QStringLiteral(" AND (LIST_MSOUTLOOK_MESSAGES.ID_COMPANY = :ID_COMPANY AND DIRECTION = 2) ");
    // NULL = 0 is not true in SQL, so the IS NULL test is what keeps rows whose TRASH is unset.
    k.AttachCondition = QStringLiteral(" WHERE (LIST_ATACH_DOCUMENTS.ID_COMPANY = :ID_COMPANY) AND "
                                       "(LIST_ATACH_DOCUMENTS.TRASH = 0 OR LIST_ATACH_DOCUMENTS.TRASH IS NULL)");
    return k;
}

// A view may share its key with the legal card but not its storage name: key 3_card_yur goes with
// MainGrid3_card_fiz_53 here and MainGrid3_card_yur_53 there.
TCompanyCardKind Tfrm_Company_discript_fiz::CardKind()
{
    TCompanyCardKind k;
    k.PrivatePerson = true;
    k.FormId = 2;
    k.DefaultLayoutKey = QStringLiteral("FORM2_DEFAULT_LAYOUT");
    k.WidthValue = QStringLiteral("company_fiz_width_53");
    k.HeightValue = QStringLiteral("company_fiz_height_53");
    // the private card keeps keys of its own for contact persons, tasks and deals, and
    // its own storage names under the legal card's keys for the rest
    k.Layouts = {
        layoutOf("cxGrid9DBTableView1", "0_card_fiz", "MainGrid_card_fiz_53"),
        layoutOf("dxDBGrid2DBBandedTableView1", "2_card_fiz", "MainGrid2_card_fiz_53"),
        layoutOf("cxGridDBBandedTableViewDeal", "20_card_fiz", "MainGrid20_card_fiz_53"),
        layoutOf("DBGrid_PROGECTSDBBandedTableView1", "3_card_yur", "MainGrid3_card_fiz_53"),
        layoutOf("GridDBBandedTableView_DOCS", "4_card_yur", "MainGrid4_card_fiz_53"),
        layoutOf("GridDBBandedTableView_attach_doc", "4_1_card_yur", "MainGrid4_1_card_fiz_53"),
        layoutOf("GridDBBandedTableViewMONY", "5_card_yur", "MainGrid5_card_fiz_53"),
        layoutOf("GridStockDBBandedTableViewDoc", "6_card_yur", "MainGrid6_card_fiz_53"),
        layoutOf("cxGrid_AdressesDBTableView1", "16_card_yur", "MainGrid16_card_fiz_53"),
        layoutOf("GridLogCallDBTableView1", "GridLogCall_card_yur", "GridLogCall_card_fiz_53"),
        layoutOf("cxGridDBTableView2", "17_card_yur", "MainGrid17_card_fiz_53"),
        layoutOf("cxGrid1DBTableView1", "18_card_yur", "MainGrid18_card_fiz_53"),
    };
    k.RequisitesPage = 1;
    k.WarnYurFiz = 1;
    k.WrongKindWarning = QStringLiteral(
        "Вы переместили курсор на контрагента с типом [ЮР. ЛИЦО] в данный момент активирована карточка [ФИЗ. ЛИЦА].  "
        "Закройте и откройте карточку контрагента для приведения в соответствие набора данных.");
    k.InboxCondition = QStringLiteral(" AND LIST_MSOUTLOOK_MESSAGES.ID_COMPANY =:ID_COMPANY AND DIRECTION =1 ");
    k.OutboxCondition = QStringLiteral(" AND LIST_MSOUTLOOK_MESSAGES.ID_COMPANY =:ID_COMPANY AND DIRECTION =2 ");
    k.AttachCondition = QStringLiteral(" WHERE  (LIST_ATACH_DOCUMENTS.ID_COMPANY = :ID_COMPANY)  AND  "
                                       "(LIST_ATACH_DOCUMENTS.TRASH = 0  OR  LIST_ATACH_DOCUMENTS.TRASH IS NULL)");
    return k;
}

Tfrm_Company_discript::Tfrm_Company_discript(QWidget* Owner)
    : TCompanyCard(CardKind(), Owner), ui(std::make_unique<Ui::Tfrm_Company_discript>())
{
    ui->setupUi(this);
    // BuildCard comes after setupUi because the form's widgets do not exist before it.
    BuildCard();
}

Tfrm_Company_discript::~Tfrm_Company_discript()
{
    // A newer card may already have taken the global pointer, and then it must stay.
    if (frm_Company_discript == this)
        frm_Company_discript = nullptr;
}

Tfrm_Company_discript_fiz::Tfrm_Company_discript_fiz(QWidget* Owner)
    : TCompanyCard(CardKind(), Owner), ui(std::make_unique<Ui::Tfrm_Company_discript_fiz>())
{
    ui->setupUi(this);
    BuildCard();
}

Tfrm_Company_discript_fiz::~Tfrm_Company_discript_fiz()
{
    if (frm_Company_discript_fiz == this)
        frm_Company_discript_fiz = nullptr;
}

namespace counterparties {

void InstallCompanyCards()
{
    InstallWindowHook<Tfrm_Company_discript>(QStringLiteral("Tfrm_Company_discript"), &frm_Company_discript);
    InstallWindowHook<Tfrm_Company_discript_fiz>(QStringLiteral("Tfrm_Company_discript_fiz"), &frm_Company_discript_fiz);
    // The card has no parent, so Qt will not delete it along with another window; the global is
    // set only once the constructor has finished.
    InstallCardFormFactory(1, [] { return frm_Company_discript = new Tfrm_Company_discript(nullptr); });
    InstallCardFormFactory(2, [] { return frm_Company_discript_fiz = new Tfrm_Company_discript_fiz(nullptr); });
}

} // namespace counterparties
