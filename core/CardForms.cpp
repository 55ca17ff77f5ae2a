/*
 * Builds the table of card forms once and answers lookups in it by id, by class name and by the id
 * a form asks with. Each lookup walks the rows in table order and takes the first match, so row
 * order decides between rows that share a class. A separate map from id to factory is filled at
 * run time, and installing a factory doesn't check its id against the table.
 */
#include "CardForms.h"
#include <QHash>
#include <QObject>

const QString FormsKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms");

namespace {

// Starts from a fresh TCardForm, so what key and fields don't set later keeps its default, such as
// DesignModule -1 for id 3. Descriptions hold Cyrillic and must be decoded as UTF-8.
TCardForm row(int id, const char* className, const char* description, int askedId)
{
    TCardForm form;
    form.Id = id;
    form.ClassName = QLatin1String(className);
    form.Description = QString::fromUtf8(description);
    form.LayoutControls = {QStringLiteral("dxLayoutControl1")};
    form.AskedId = askedId;
    return form;
}

TCardForm& key(TCardForm& form, const char* registryKey)
{
    form.RegistryKeys = {QLatin1String(registryKey)};
    return form;
}

TCardForm& fields(TCardForm& form, int module, const char* caption, bool mainWindow, const char* source, const char* dataSet)
{
    form.DesignModule = module;
    form.DesignCaption = QString::fromUtf8(caption);
    form.DesignFromMainWindow = mainWindow;
    form.DesignDataSource = QLatin1String(source);
    form.DesignDataSet = QLatin1String(dataSet);
    return form;
}

QList<TCardForm> makeTable()
{
    QList<TCardForm> t;
    // Reused for all rows: assigning from row replaces it whole and << stores a copy, so nothing
    // carries over from the previous card. A change to LayoutControls must therefore follow its
    // row call.
    TCardForm f;
    f = row(1, "Tfrm_Company_discript", "Карточка юридического лица", 1);
    t << fields(key(f, "FORM1_DEFAULT_LAYOUT"), 1, "Поля контрагента", false, "DataSource1", "ADOQuery1");
    f = row(2, "Tfrm_Company_discript_fiz", "Карточка физического лица", 2);
    t << fields(key(f, "FORM2_DEFAULT_LAYOUT"), 1, "Поля контрагента", false, "DataSource1", "ADOQuery1");
    f = row(3, "Tfrm_InsertCompany", "Новый контрагент", 3);
    t << key(f, "FORM3_DEFAULT_LAYOUT");
    f = row(4, "Tfrm_TaskDescript", "Карточка задачи", 4);
    t << fields(key(f, "FORM4_DEFAULT_LAYOUT"), 2, "Поля задачи", true, "DataSource_plan", "ADOQuery_plan");
    f = row(5, "Tfrm_InsertContact", "Новая задача", 5);
    t << key(f, "FORM5_DEFAULT_LAYOUT");
    // the caption is written with a Latin "e", as the card shows it
    f = row(6, "Tfrm_Project", "Карточка проекта", 6);
    t << fields(key(f, "FORM6_DEFAULT_LAYOUT"), 3, "Поля проeкта", false, "DataSourceProject", "ADOQueryProject");
    f = row(7, "Tfrm_AddNewProject", "Новый проект", 7);
    t << key(f, "FORM7_DEFAULT_LAYOUT");
    f = row(8, "Tfrm_InsertDoc", "Карточка документа", 8);
    t << fields(key(f, "FORM8_9_DEFAULT_LAYOUT"), 4, "Поля документа", true, "DataSource_LIST_DOCUMENTS",
                "ADOQuery_LIST_DOCUMENTS");
    f = row(9, "Tfrm_InsertDoc", "Новый документ", 9);
    t << key(f, "FORM8_9_DEFAULT_LAYOUT");
    f = row(10, "Tfrm_UpdateMany", "Карточка платежа", 10);
    t << fields(key(f, "FORM10_DEFAULT_LAYOUT"), 5, "Поля финансов", true, "DataSource_LIST_MONY", "ADOQuery_LIST_MONY");
    // the new-payment card keeps its built-in layout where it writes it
    f = row(11, "Tfrm_InsertMany", "Новый платеж", 11);
    t << key(f, "FORM9_DEFAULT_LAYOUT");
    f = row(12, "Tfrm_StockDocCard", "Карточка складского документа", 12);
    f.LayoutControls = {QStringLiteral("dxLayoutControlStockDoc")};
    t << fields(key(f, "FORM_STOCKDOCCARD_DEFAULT_LAYOUT"), 6, "Поля складских документов", true, "DataSourceStockDoc",
                "ADOQueryStockDoc");
    f = row(13, "Tfrm_StockDocCard", "Новый складской документ", 13);
    f.LayoutControls = {QStringLiteral("dxLayoutControlStockDoc")};
    t << key(f, "FORM_STOCKDOCCARD_DEFAULT_LAYOUT");
    f = row(14, "Tfrm_DealCard", "Карточка сделки", 14);
    t << fields(key(f, "FORM20_DEFAULT_LAYOUT"), 20, "Поля сделки", true, "DataSource_Deal", "ADOQuery_Deal");
    f = row(15, "Tfrm_AddNewDeal", "Новая сделка", 20);
    t << key(f, "FORM20_ADDNEW_DEFAULT_LAYOUT");
    f = row(16, "Tfrm_TovarCard", "Карточка товара", 16);
    f.LayoutControls = {QStringLiteral("dxLayoutControlTovar"), QStringLiteral("dxLayoutControlAddInfo")};
    // Keys pair with LayoutControls by position, so both lists need the same length and order; key
    // would set just one.
    f.RegistryKeys = {QStringLiteral("FORM_TOVAR_CARD_DEFAULT_LAYOUT"), QStringLiteral("FORM_TOVAR_CARD_ADDINFO_DEFAULT_LAYOUT")};
    t << fields(f, 14, "Поля карточки товара", false, "DataSource_Tovar", "ADOQuery_Tovar");
    return t;
}

// A function-local static exists from the first call on, so factories can be installed even during
// static initialization.
QHash<int, TCardFormFactory>& factories()
{
    static QHash<int, TCardFormFactory> installed;
    return installed;
}

} // namespace

const QList<TCardForm>& CardForms()
{
    // Never changed after it is built, so the row pointers returned by the lookups stay valid
    // while the program runs.
    static const QList<TCardForm> table = makeTable();
    return table;
}

const TCardForm* CardFormById(int id)
{
    for (const TCardForm& form : CardForms())
        if (form.Id == id)
            return &form;
    return nullptr;
}

// Class names repeat: Tfrm_InsertDoc stands in rows 8 and 9, and the lookup returns 8.
const TCardForm* CardFormByClass(const QString& className)
{
    for (const TCardForm& form : CardForms())
        if (form.ClassName == className)
            return &form;
    return nullptr;
}

QString CardFormClassName(const QObject* form)
{
    if (!form)
        return {};
    const QString name = QString::fromLatin1(form->metaObject()->className());
    // Cuts after the last "::", so "a::b::Tfrm_Project" gives "Tfrm_Project".
    const int colon = int(name.lastIndexOf(QLatin1String("::")));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

// Turns 20 into 15, the one row whose two ids differ. An id that no row asks with, such as 15 or
// 99, comes back unchanged.
int CardFormStoredId(int askedId)
{
    for (const TCardForm& form : CardForms())
        if (form.AskedId == askedId)
            return form.Id;
    return askedId;
}

// A second factory for the same id replaces the first.
void InstallCardFormFactory(int id, TCardFormFactory factory)
{
    factories().insert(id, std::move(factory));
}

// Without a factory the result is an empty std::function; test it before the call, which would
// throw std::bad_function_call.
TCardFormFactory CardFormFactory(int id)
{
    return factories().value(id);
}
