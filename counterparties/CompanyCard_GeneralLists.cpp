// The lists of the card's general page: contact persons, both requisites lists, the
// extra addresses and the six channel lists. They have no rights of their own: every
// change passes the card's one edit right of the counterparty row (asked once per row;
// the companion module's lists ask it on each post), and a refusal is said, cancels the
// list's change and shows the read-only panel.
#include "CompanyCard.h"
#include "ErrorText.h"
#include "RequisitesRules.h"
#include "TDataModule1.h"
#include "TDataModule_COMPANY_DESCRIPT_YUR.h"
#include "Tfrm_ConectWindow.h"
#include "MainWindowLink.h"
#include "WindowHooks.h"
#include "ado/Connection.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "grid/Grid.h"
#include "grid/TableView.h"
#include <QAction>
#include <QBoxLayout>
#include <QDate>
#include <QDateTime>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace {

const QString NoEditRight = QStringLiteral("У Вас недостаточно прав на редактирование данных у этого контрагента.");
const QString LookupQuestion = QStringLiteral(
    "Был использован скроллинг выпадающего списка значений ключевого поля. Сохранить произведенные изменения в строке ?");

// Zero stands in when the connection window does not exist, so callers such as PhoneDialClick get
// a number without a null check of their own.
int currentUserId() { return frm_ConectWindow ? frm_ConectWindow->CurrentUserId : 0; }

// Insert counts as editing too, so a new row not yet stored is posted or cancelled by the callers
// just like a changed one.
bool editing(ado::DataSet* List)
{
    return List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert;
}

// An invalid QVariant comes back for a closed list, an empty list or a field the query does not
// return. Callers lean on that: isNull() means there is no row to work on, toInt() gives 0 and
// toString() gives an empty text.
QVariant focusedValue(const TGeneralList& L, const QString& Field)
{
    if (!L.List->active() || L.List->isEmpty() || L.List->fieldIndex(Field) < 0)
        return {};
    return L.List->fieldByName(Field).value();
}

// a lookup list read again; a failure leaves the codes shown as they are
void reopenQuietly(ado::Query* List)
{
    // Close and open share one try block, so a failed open leaves the lookup closed. setLookup
    // then finds it inactive and gives the column an empty item list.
    try {
        List->close();
        List->open();
    } catch (const std::exception&) {
    }
}

// a designed placeholder of the general page becomes a grid with one table view
grid::TableView* gridInPlaceOf(QWidget* Form, const QString& Placeholder, const QString& ViewName)
{
    QWidget* placeholder = Form->findChild<QWidget*>(Placeholder);
    auto* g = new grid::Grid;
    if (placeholder) {
        // replaceWidget hands the old layout item back to the caller, who owns it, hence the
        // delete around the call. The placeholder widget itself survives the swap and is deleted
        // separately.
        if (QLayout* holder = placeholder->parentWidget()->layout())
            delete holder->replaceWidget(placeholder, g);
        delete placeholder;
    }
    // The grid takes over the placeholder's object name after the old widget is gone, so a later
    // search of the form by that name finds the grid.
    g->setObjectName(Placeholder);
    auto* view = g->addView<grid::TableView>(ViewName);
    view->setEditing(true);
    return view;
}

grid::Column* addColumn(grid::TableView* View, const QString& Field, const QString& Caption, bool Visible = true,
                        grid::EditorKind Kind = grid::EditorKind::Text)
{
    // A column that the view already has for this field is reused and just gets its caption and
    // visibility again. A new one is named from the view and the field, so a view named
    // cxGridPhonesView gives cxGridPhonesViewtelephone for the field telephone.
    grid::Column* c = View->columnByFieldName(Field);
    if (!c) {
        c = View->addColumn(View->objectName() + Field);
        c->setFieldName(Field);
    }
    c->setCaption(Caption);
    c->setVisible(Visible);
    // With the default Text kind the editor is left alone, so a column that was already there
    // keeps the editor it had.
    if (Kind != grid::EditorKind::Text)
        c->setEditor(grid::EditorProperties::ofKind(Kind));
    return c;
}

// a lookup column: shows the list's text for the stored key
void setLookup(grid::Column* Column, ado::Query* Lookup, const QString& KeyField, const QString& TextField)
{
    // The column's present editor is the starting point, so its other settings survive. The items
    // are cleared first because the after-open handlers call this at each opening, and the entries
    // would otherwise pile up.
    grid::EditorProperties p = Column->editor();
    p.lookupItems.clear();
    if (Lookup && Lookup->active())
        for (int row = 0; Lookup->hasRecord(row); ++row)
            p.lookupItems.append(views::LookupItem{Lookup->value(row, Lookup->fieldIndex(KeyField)),
                                                   Lookup->value(row, Lookup->fieldIndex(TextField)).toString()});
    Column->setEditor(p);
}

} // namespace

QList<TGeneralList*> TCompanyCard::GeneralLists()
{
    // The pointers are borrowed: the objects stay owned by m_generalLists, so a caller must not
    // delete them. The list itself is a fresh copy in the order in which the lists were added.
    QList<TGeneralList*> lists;
    for (auto& l : m_generalLists)
        lists << l.get();
    return lists;
}

// Names are compared exactly, case included, and an unknown one gives nullptr. The click handlers
// below dereference the result at once, so the names contacts, addresses, phones and emails must
// stay registered in BuildGeneralLists.
TGeneralList* TCompanyCard::GeneralList(const QString& Name)
{
    for (auto& l : m_generalLists)
        if (l->Name == Name)
            return l.get();
    return nullptr;
}

TGeneralList& TCompanyCard::AddGeneralList(const QString& Name, ado::Query* List, grid::TableView* View,
                                           const QString& Key)
{
    // Each list lives in its own heap object, so its address does not move when m_generalLists
    // grows. The lambdas connected during the build rely on this, as they keep plain pointers to
    // the lists.
    auto l = std::make_unique<TGeneralList>();
    l->Name = Name;
    l->List = List;
    l->View = View;
    l->KeyField = Key;
    m_generalLists.push_back(std::move(l));
    return *m_generalLists.back();
}

// Builds the lists in a fixed order: contacts, both requisites, addresses, channels, and then
// BindGeneralList over all of them. Nothing here looks for a list added earlier, so a second call
// would add every list again. The flag fiz picks the captions and the few behaviours that differ
// on a private person's card.
void TCompanyCard::BuildGeneralLists()
{
    const bool fiz = m_kind.PrivatePerson;
    // Makes an action owned by the card and puts it first on the bar. Without a bar the action
    // still exists, so the connections made later need no null check.
    auto action = [this](QToolBar* Bar, const QString& Name, const QString& Caption) {
        auto* a = new QAction(Caption, this);
        a->setObjectName(Name);
        if (Bar) {
            // before the "Таблица колонок" button when the bar has one
            QList<QAction*> present = Bar->actions();
            if (present.isEmpty())
                Bar->addAction(a);
            else
                Bar->insertAction(present.first(), a);
        }
        return a;
    };
    auto barOf = [this](const QString& Name) { return findChild<QToolBar*>(Name); };

    // lookups
    ADOQuery_list_status_contact_man = NewQuery(QStringLiteral("ADOQuery_list_status_contact_man"),
                                                QStringLiteral("select * from list_status_contact_man"));
    ADOQuery_FILL_LIST_TIP_TELEPHONES = NewQuery(QStringLiteral("ADOQuery_FILL_LIST_TIP_TELEPHONES"),
                                                 QStringLiteral("SELECT * FROM LIST_TIP_TELEPHONES"));
    ADOQuery_LIST_SPR_TIP_ADDRESS = NewQuery(QStringLiteral("ADOQuery_LIST_SPR_TIP_ADDRESS"),
                                             QStringLiteral("SELECT * FROM LIST_SPR_TIP_ADDRESS"));
    // Both requisites queries are filtered by the counterparty and are not opened here. They wait
    // for their page to be shown, or for the first "Добавить".
    ADOQuery_REQUIS = NewQuery(QStringLiteral("ADOQuery_REQUIS"),
                               QStringLiteral("SELECT * FROM LIST_REQUIS_COMPANY WHERE ID_COMPANY = :ID_COMPANY"),
                               QStringLiteral("LIST_REQUIS_COMPANY"), QStringLiteral("ID_REQUIS"));
    ADOQuery_REQUIS_FIZ = NewQuery(QStringLiteral("ADOQuery_REQUIS_FIZ"),
                                   QStringLiteral("SELECT * FROM LIST_REQUIS_FIZ WHERE ID_COMPANY = :ID_COMPANY"),
                                   QStringLiteral("LIST_REQUIS_FIZ"), QStringLiteral("ID_LIST_REQUIS_FIZ"));
    cxGridDBTableView2->setDataSource(new ado::DataSource(ADOQuery_REQUIS, this));
    cxGrid1DBTableView1->setDataSource(new ado::DataSource(ADOQuery_REQUIS_FIZ, this));

    // --- contact persons ---
    {
        TGeneralList& l = AddGeneralList(QStringLiteral("contacts"), ADOQuery2, cxGrid9DBTableView1,
                                         QStringLiteral("ID_CONTACT_MAN"));
        l.SaveErrorPrefix = QStringLiteral("Не удается сохранить данные:");
        // A change of one of these fields in the grid makes the before-post ask whether to store
        // the row. Fields not named here are posted without that question.
        l.AskedFields = {QStringLiteral("id_list_status_contact_man"), QStringLiteral("SEX")};
        grid::TableView* v = l.View;
        addColumn(v, QStringLiteral("contact_man_name"), fiz ? QStringLiteral("Имя") : QStringLiteral("Ф.И.О"))->setReadOnly(true);
        grid::EditorProperties position = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        position.onButtonClick = [this](QObject*, int) { ContactManPositionClick(); };
        addColumn(v, QStringLiteral("discription_contact_man"), fiz ? QStringLiteral("Кем приходится") : QStringLiteral("Должность"))
            ->setEditor(position);
        // "Статус" stands before "Пол"
        if (grid::Column* designed = v->columnByFieldName(QStringLiteral("SEX")))
            v->removeColumn(designed);
        // On a private person's card the status column is hidden rather than left out, because the
        // after-open handler below looks it up by field name and hands it straight to setLookup,
        // which needs a column.
        addColumn(v, QStringLiteral("id_list_status_contact_man"), QStringLiteral("Статус"), !fiz);
        grid::Column* sex = addColumn(v, QStringLiteral("SEX"), QStringLiteral("Пол"));
        grid::EditorProperties sexes = sex->editor();
        // The sex is stored as the displayed word itself, so key and text are the same string in
        // both items.
        for (const char* s : {"Мужской", "Женский"})
            sexes.lookupItems.append(views::LookupItem{QString::fromUtf8(s), QString::fromUtf8(s)});
        sex->setEditor(sexes);
        v->setCellAutoHeight(true);
        QToolBar* bar = barOf(QStringLiteral("ContactManToolBar"));
        l.AddButton = action(bar, QStringLiteral("ContactManAdd"), QStringLiteral("Добавить"));
        // Passing no bar keeps this action from being put in front of "Добавить". It is inserted
        // by position just below, which gives the order add, open, save, then whatever the bar
        // held before, then refresh and trash.
        l.OpenButton = action(nullptr, QStringLiteral("ContactManOpen"), fiz ? QStringLiteral("Подробней") : QStringLiteral("Подробнее"));
        if (bar)
            bar->insertAction(bar->actions().value(1), l.OpenButton);
        l.SaveButton = new QAction(QStringLiteral("Сохранить"), this);
        l.SaveButton->setObjectName(QStringLiteral("ContactManSave"));
        if (bar)
            bar->insertAction(bar->actions().value(2), l.SaveButton);
        l.RefreshButton = new QAction(QStringLiteral("Обновить"), this);
        l.RefreshButton->setObjectName(QStringLiteral("ContactManRefresh"));
        l.DeleteButton = new QAction(QStringLiteral("В корзину"), this);
        l.DeleteButton->setObjectName(QStringLiteral("ContactManTrash"));
        if (bar)
            bar->addActions({l.RefreshButton, l.DeleteButton});
        connect(l.AddButton, &QAction::triggered, this, [this] { ContactManAddClick(); });
        connect(l.OpenButton, &QAction::triggered, this, [this] { ContactManOpenClick(); });
        connect(l.SaveButton, &QAction::triggered, this, [this] { BarButton_SAVE_CONTACT_MANClick(); });
        connect(l.DeleteButton, &QAction::triggered, this, [this] { ContactManTrashClick(); });
        // Setting handled tells the grid that the double click has been dealt with here, and the
        // person's card opens instead.
        v->OnCellDblClick = [this](grid::TableView*, int, grid::Column*, bool& handled) {
            handled = true;
            ContactManOpenClick();
        };
        connect(v, &grid::TableView::keyPressed, this, [this, t = l.DeleteButton](int key) {
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                ContactManOpenClick();
            else if (key == Qt::Key_Delete && t->isEnabled())
                ContactManTrashClick();
        });
        // Runs at each opening of the contacts and refreshes two kinds of lookups: the status
        // texts of this grid and the names in the owner columns of the channel lists.
        // GeneralLists() is read when the handler runs, so the channels registered further down
        // are included. A list without an ID_CONTACT_MAN column, such as web, is passed over.
        ADOQuery2->AfterOpen = [this, v](ado::DataSet&) {
            reopenQuietly(ADOQuery_list_status_contact_man);
            setLookup(v->columnByFieldName(QStringLiteral("id_list_status_contact_man")), ADOQuery_list_status_contact_man,
                      QStringLiteral("ID_LIST_STATUS_CONTACT_MAN"), QStringLiteral("STATUS_CONTACT_MAN"));
            // the owner columns of the channel lists show the persons' names
            for (TGeneralList* channel : GeneralLists())
                if (grid::Column* owner = channel->View->columnByFieldName(QStringLiteral("ID_CONTACT_MAN")))
                    if (channel->Name != QLatin1String("contacts"))
                        setLookup(owner, ADOQuery2, QStringLiteral("ID_CONTACT_MAN"), QStringLiteral("contact_man_name"));
        };
    }

    // --- requisites, both kinds ---
    const struct { const char* name; ado::Query* list; grid::TableView* view; const char* key; const char* bar;
                   const char* save; } requisites[] = {
        {"requisitesYur", ADOQuery_REQUIS, cxGridDBTableView2, "ID_REQUIS", "RequisitesYurToolBar", "RequisitesYurSave"},
        {"requisitesFiz", ADOQuery_REQUIS_FIZ, cxGrid1DBTableView1, "ID_LIST_REQUIS_FIZ", "RequisitesFizToolBar",
         "RequisitesFizSave"}};
    // Both requisites lists go through the same steps, and the names in the table become prefixes
    // of the action names: requisitesYur gives requisitesYurAdd, requisitesYurDetails and so on.
    // The save action is the exception and takes its full name from the table.
    for (const auto& r : requisites) {
        TGeneralList& l = AddGeneralList(QLatin1String(r.name), r.list, r.view, QLatin1String(r.key));
        l.SaveErrorPrefix = QStringLiteral("Ошибка  сохранения: ");
        l.ExportFile = QStringLiteral("RequesCompanyList.xls");
        grid::TableView* v = l.View;
        grid::EditorProperties details = grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit);
        // The handlers outlive this pass of the loop, so they capture the pointer by value. It
        // stays valid as long as m_generalLists holds the list.
        TGeneralList* lp = &l;
        details.onButtonClick = [this, lp](QObject*, int) { RequisitesDetails(*lp); };
        if (l.Name == QLatin1String("requisitesYur")) {
            // Each row holds field, caption and visibility, where a third string starting with 1
            // shows the column. So KR_NAME, INN and BANK_NAME are visible at first and the others
            // are created hidden. Captions are read as UTF-8 because they are Cyrillic, while the
            // field names are plain Latin.
            const char* const columns[][3] = {
                {"ID_REQUIS", "ID реквизитов", "0"},       {"ID_COMPANY", "ID контрагента", "0"},
                {"KR_NAME", "Краткое наименование", "1"},  {"FULL_NAME", "Полное наименование", "0"},
                {"ADRES_YUR", "Юридический адрес", "0"},   {"INN", "ИНН", "1"},
                {"KPP", "КПП", "0"},                       {"OKPO", "ОКПО", "0"},
                {"BANK_NAME", "Банк", "1"},                {"KS", "Кор.счет", "0"},
                {"BIK", "БИК", "0"},                       {"DIR_NAME", "ФИО подпись", "0"},
                {"DIR_STATUS", "Должность", "0"},          {"GL_BUH", "Гл.бухгалтер", "0"},
                {"ADRES_FACT", "Адрес фактический", "0"},  {"KONT_TEL", "Конт.тел", "0"}};
            for (const auto& c : columns)
                addColumn(v, QLatin1String(c[0]), QString::fromUtf8(c[1]), c[2][0] == '1');
            // The button in this cell opens the same details window as "Подробней" and a double
            // click, through RequisitesDetails.
            v->columnByFieldName(QStringLiteral("KR_NAME"))->setEditor(details);
            v->columnByFieldName(QStringLiteral("FULL_NAME"))->setEditor(grid::EditorProperties::ofKind(grid::EditorKind::ButtonEdit));
            v->columnByFieldName(QStringLiteral("BANK_NAME"))->setReadOnly(true);
        } else {
            const char* const columns[][3] = {
                {"ID_LIST_REQUIS_FIZ", "ID реквизитов", "0"}, {"FIO_REQUIS_FIZ", "Ф.И.О.", "1"},
                {"ADDRES_PROPIS", "Адрес регистрации", "0"},  {"INN_REQUIS_FIZ", "ИНН", "1"},
                {"BANK_NAME_REQUIS_FIZ", "Банк", "1"},        {"PASPORT_NUMBER", "Паспорт №", "1"}};
            for (const auto& c : columns)
                addColumn(v, QLatin1String(c[0]), QString::fromUtf8(c[1]), c[2][0] == '1');
            v->columnByFieldName(QStringLiteral("FIO_REQUIS_FIZ"))->setEditor(details);
            v->columnByFieldName(QStringLiteral("BANK_NAME_REQUIS_FIZ"))->setReadOnly(true);
        }
        addColumn(v, QStringLiteral("USE_DEFAULT"), QStringLiteral("По умолчанию"), true, grid::EditorKind::CheckBox);
        QToolBar* bar = barOf(QLatin1String(r.bar));
        l.AddButton = action(bar, QLatin1String(r.name) + QStringLiteral("Add"), QStringLiteral("Добавить"));
        l.OpenButton = new QAction(fiz ? QStringLiteral("Подробнее") : QStringLiteral("Подробней"), this);
        l.OpenButton->setObjectName(QLatin1String(r.name) + QStringLiteral("Details"));
        l.SaveButton = new QAction(QStringLiteral("Сохранить"), this);
        l.SaveButton->setObjectName(QLatin1String(r.save));
        l.RefreshButton = new QAction(QStringLiteral("Обновить"), this);
        l.RefreshButton->setObjectName(QLatin1String(r.name) + QStringLiteral("Refresh"));
        l.DeleteButton = new QAction(QStringLiteral("Удалить"), this);
        l.DeleteButton->setObjectName(QLatin1String(r.name) + QStringLiteral("Delete"));
        auto* bases = new QAction(QStringLiteral("Список значений на [основании]"), this);
        bases->setObjectName(QLatin1String(r.name) + QStringLiteral("Bases"));
        l.ExportButton = new QAction(QStringLiteral("Экспорт списка"), this);
        l.ExportButton->setObjectName(QLatin1String(r.name) + QStringLiteral("Export"));
        if (bar) {
            // QList::value gives a null pointer when the bar has fewer actions, and insertAction
            // with a null pointer appends. So the button lands right after "Добавить" when
            // something follows it, and at the end when nothing does.
            bar->insertAction(bar->actions().value(1), l.OpenButton);
            bar->insertAction(bar->actions().value(2), l.SaveButton);
            bar->addActions({l.RefreshButton, l.DeleteButton, bases, l.ExportButton});
        }
        connect(l.AddButton, &QAction::triggered, this, [this, lp] { RequisitesAdd(*lp); });
        connect(l.OpenButton, &QAction::triggered, this, [this, lp] { RequisitesDetails(*lp); });
        connect(bases, &QAction::triggered, this, [this] { RequisitesBases(); });
        v->OnCellDblClick = [this, lp](grid::TableView*, int, grid::Column*, bool& handled) {
            handled = true;
            RequisitesDetails(*lp);
        };
        if (l.Name == QLatin1String("requisitesYur"))
            connect(v, &grid::TableView::keyPressed, this, [this, lp](int key) {
                if (key == Qt::Key_Return || key == Qt::Key_Enter)
                    RequisitesDetails(*lp);
            });
        // the mark "По умолчанию" is stored by its own rule, never by the grid
        v->OnEditing = [this, lp](grid::TableView*, grid::Column* column, bool& allow) {
            // Refusing the edit keeps the checkbox from changing the row, and the click is turned
            // into RequisitesDefaultToggled. Letting the grid write the value would store this
            // mark alone and leave the mark of the other requisites standing.
            if (column && column->fieldName().compare(QStringLiteral("USE_DEFAULT"), Qt::CaseInsensitive) == 0) {
                allow = false;
                RequisitesDefaultToggled(*lp);
            }
        };
    }
    // the requisites open with their page, and follow the row once open
    if (auto* pages = findChild<QTabWidget*>(QStringLiteral("cxPageControlRequisites")))
        connect(pages, &QTabWidget::currentChanged, this, [this](int page) {
            // Without an open card row there is no counterparty to read the requisites for, so the
            // page change does nothing then, nor does it in design mode.
            if (DesignMode || !ADOQuery1->active())
                return;
            ado::Query* list = page == 0 ? ADOQuery_REQUIS : ADOQuery_REQUIS_FIZ;
            // Page 0 is the legal list and any other page the private one. A list that is already
            // open is left as it is, since GeneralPageRowChanged keeps it in step with the card. A
            // failed opening is not reported, and while the list stays closed the next page change
            // tries again.
            if (!list->active())
                try {
                    ReopenForCompany(list);
                } catch (const std::exception&) {
                }
        });

    // --- extra addresses ---
    {
        TGeneralList& l = AddGeneralList(QStringLiteral("addresses"), ADOQuery_SELECT_LIST_ADD_ADDRESS,
                                         cxGrid_AdressesDBTableView1, QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY"));
        l.SaveErrorPrefix = QStringLiteral("Ошибка  сохранения: ");
        l.ExportFile = QStringLiteral("ListAddressCompany.xls");
        l.AskedFields = {QStringLiteral("ID_TIP_ADDRESS")};
        // In the addresses grid Enter stores the row on a legal card, but not on a private
        // person's card.
        l.EnterSaves = !fiz;
        grid::TableView* v = l.View;
        addColumn(v, QStringLiteral("ADD_ADDRESS_COMPANY"), QStringLiteral("Адрес"));
        addColumn(v, QStringLiteral("PRIM_ADDRESS_COMPANY"), QStringLiteral("Примечания"));
        addColumn(v, QStringLiteral("ID_TIP_ADDRESS"), QStringLiteral("Тип адреса"));
        addColumn(v, QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY"),
                  fiz ? QStringLiteral("ID_LIST_ADD адреса") : QStringLiteral("ID адреса"), false);
        v->setCellAutoHeight(true);
        QToolBar* bar = barOf(QStringLiteral("AddressesToolBar"));
        l.AddButton = action(bar, QStringLiteral("AddressAdd"), QStringLiteral("Добавить"));
        l.SaveButton = new QAction(QStringLiteral("Сохранить"), this);
        l.SaveButton->setObjectName(QStringLiteral("AddressSave"));
        l.RefreshButton = new QAction(QStringLiteral("Обновить"), this);
        l.RefreshButton->setObjectName(QStringLiteral("AddressRefresh"));
        l.DeleteButton = new QAction(QStringLiteral("Удалить"), this);
        l.DeleteButton->setObjectName(QStringLiteral("AddressDelete"));
        l.ExportButton = new QAction(QStringLiteral("Экспорт списка"), this);
        l.ExportButton->setObjectName(QStringLiteral("AddressExport"));
        l.ExportButton->setToolTip(QStringLiteral("Excel"));
        if (bar) {
            bar->insertAction(bar->actions().value(1), l.SaveButton);
            bar->addActions({l.RefreshButton, l.DeleteButton, l.ExportButton});
        }
        connect(l.AddButton, &QAction::triggered, this, [this] { AddressAddClick(); });
        connect(l.DeleteButton, &QAction::triggered, this, [this] { AddressDeleteClick(); });
    }

    // --- the six channel lists ---
    struct Channel {
        const char* name; ado::Query* list; const char* placeholder; const char* view; const char* key;
        const char* bar; const char* post; const char* empty;
    };
    // One row per channel: list name, query, the designed placeholder and the view that replaces
    // it, key field, toolbar, name of the post action and the text for an empty grid. Adding a
    // channel also takes a branch for its columns below, because the last else serves whatever is
    // not matched by name.
    const Channel channels[] = {
        {"phones", ADOQuery_Phones, "cxGridPhones", "cxGridPhonesView", "ID_TELPHONE", "BarPhones", "PhonesPost",
         "<Нет телефонов>"},
        {"emails", ADOQuery_select_email, "cxGridEmails", "cxGridEmailsView", "id_email", "BarEmails", "EmailsPost",
         " <Нет E-mail>"},
        {"skype", CompanyDataModule->ADOQuery_SKYPE_NUMBERS, "cxGridSkype", "cxGridSkypeView", "ID_LIST_SKYPE", "BarSkype",
         "SkypePost", " <Нет Skype>"},
        {"icq", CompanyDataModule->ADOQuery_LIST_ICQ_NUMBERS, "cxGridIcq", "cxGridIcqView", "ID_LIST_ICQ", "BarIcq",
         "IcqPost", " <Нет ICQ>"},
        {"web", CompanyDataModule->ADOQuery_LIST_ADD_URL_ADDRESS_COMPANY, "cxGridWeb", "cxGridWebView",
         "ID_LIST_ADD_URL_ADDRESS_COMPANY", "BarWeb", "WebPost", " <Нет Web-адресов>"},
        {"communications", CompanyDataModule->ADOQuery_LIST_ADD_COMMUNICATION, "cxGridCommunications",
         "cxGridCommunicationsView", "ID_ADD_COMMUNICATION", "BarCommunications", "CommunicationsPost",
         " <Нет доп. средств связи>"}};
    for (const Channel& ch : channels) {
        grid::TableView* v = gridInPlaceOf(this, QLatin1String(ch.placeholder), QLatin1String(ch.view));
        v->setDataSource(new ado::DataSource(ch.list, this));
        TGeneralList& l = AddGeneralList(QLatin1String(ch.name), ch.list, v, QLatin1String(ch.key));
        l.GridPost = true;
        // Where the query belongs decides this, not the channel's name. BindGeneralList uses the
        // flag to choose between the card's own before-post and the one of the companion module.
        l.Companion = ch.list->parent() == CompanyDataModule;
        const QString name = l.Name;
        // A helper rather than a fixed step, because the owner column stands at a different place
        // in each grid and the web list has none.
        auto owner = [&] { addColumn(v, QStringLiteral("ID_CONTACT_MAN"), QStringLiteral("Принадлежит")); };
        if (name == QLatin1String("phones")) {
            addColumn(v, QStringLiteral("telephone"), QStringLiteral("Телефон"));
            addColumn(v, QStringLiteral("ADD_TEL_NUMBER"), QStringLiteral("Доб."));
            addColumn(v, QStringLiteral("fax"), QStringLiteral("Тип"));
            owner();
            addColumn(v, QStringLiteral("ISMAIN"), QStringLiteral("Основной"), true, grid::EditorKind::CheckBox);
            l.AskedFields = {QStringLiteral("fax"), QStringLiteral("ID_CONTACT_MAN")};
        } else if (name == QLatin1String("emails")) {
            grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
            mail.prefix = QStringLiteral("mailto:");
            mail.allowedSchemes = {QStringLiteral("mailto")};
            addColumn(v, QStringLiteral("email"), QStringLiteral("E-mail"))->setEditor(mail);
            owner();
            l.AskedFields = {QStringLiteral("ID_CONTACT_MAN")};
        } else if (name == QLatin1String("skype")) {
            addColumn(v, QStringLiteral("SKYPE_NAME"), QStringLiteral("Skype"));
            owner();
            l.AskedFields = {QStringLiteral("ID_CONTACT_MAN")};
        } else if (name == QLatin1String("icq")) {
            addColumn(v, QStringLiteral("ICQ_NUMBER"), QStringLiteral("ICQ"));
            owner();
            l.AskedFields = {QStringLiteral("ID_CONTACT_MAN")};
        } else if (name == QLatin1String("web")) {
            grid::EditorProperties web = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
            web.prefix = QStringLiteral("http://");
            web.allowedSchemes = {QStringLiteral("http"), QStringLiteral("https")};
            addColumn(v, QStringLiteral("ADD_URL_ADDRESS_COMPANY"), QStringLiteral("Web-адрес"))->setEditor(web);
            addColumn(v, QStringLiteral("PRIM_URL_ADDRESS_COMPANY"), QStringLiteral("Примечание"), true,
                      grid::EditorKind::Memo);
        } else {
            addColumn(v, QStringLiteral("COMMUNICATION"), QStringLiteral("Дополнительно"));
            addColumn(v, QStringLiteral("PRIM"), QStringLiteral("Описание"), true, grid::EditorKind::Memo);
            owner();
            l.AskedFields = {QStringLiteral("ID_CONTACT_MAN")};
        }
        QToolBar* bar = barOf(QLatin1String(ch.bar));
        auto command = [&](const QString& suffix, const QString& caption) {
            auto* a = new QAction(caption, this);
            // The first three letters, Bar, are cut from the toolbar's name, so BarPhones gives
            // PhonesAdd, PhonesSave and PhonesDelete.
            a->setObjectName(QLatin1String(ch.bar).mid(3) + suffix);
            if (bar)
                bar->addAction(a);
            return a;
        };
        // The actions are appended as they are created, so the order of these calls is the order
        // on the toolbar. "Набрать" and "Написать" therefore stand between add and save.
        l.AddButton = command(QStringLiteral("Add"), QStringLiteral("Добавить"));
        if (name == QLatin1String("phones"))
            connect(command(QStringLiteral("Dial"), QStringLiteral("Набрать")), &QAction::triggered, this,
                    [this] { PhoneDialClick(); });
        if (name == QLatin1String("emails"))
            connect(command(QStringLiteral("Write"), QStringLiteral("Написать")), &QAction::triggered, this,
                    [this] { EmailWriteClick(); });
        l.SaveButton = command(QStringLiteral("Save"), QStringLiteral("Сохранить"));
        l.RefreshButton = command(QStringLiteral("Refresh"), QStringLiteral("Обновить"));
        l.DeleteButton = command(QStringLiteral("Delete"), QStringLiteral("Удалить"));
        // the grid's own post: available exactly while a change waits
        l.PostButton = new QAction(this);
        l.PostButton->setObjectName(QLatin1String(ch.post));
        l.PostButton->setEnabled(false);
        TGeneralList* lp = &l;
        // The post action is also the receiver of this connection, so Qt drops the connection when
        // the action is destroyed and the handler never touches a dead one.
        connect(ch.list, &ado::DataSet::stateChanged, l.PostButton, [lp] { lp->PostButton->setEnabled(editing(lp->List)); });
        connect(l.PostButton, &QAction::triggered, this, [lp] {
            // The open cell editor is posted before the row, so that the text still being typed is
            // part of what is stored. The state is looked at after that, and a row with no waiting
            // change is not posted.
            if (lp->View->activeEditor())
                lp->View->postEditor();
            if (editing(lp->List))
                lp->List->post();
        });
        connect(l.AddButton, &QAction::triggered, this, [this, lp] { GeneralListAdd(*lp); });
        if (fiz)
            v->setEmptyText(QString::fromUtf8(ch.empty));
        if (name == QLatin1String("phones")) {
            v->OnEditing = [this](grid::TableView*, grid::Column* column, bool& allow) {
                // As with the default mark of the requisites, the click never edits the cell.
                // MainPhoneToggled stores the mark, since setting it has to clear the mark of the
                // other phones.
                if (column && column->fieldName().compare(QStringLiteral("ISMAIN"), Qt::CaseInsensitive) == 0) {
                    allow = false;
                    MainPhoneToggled();
                }
            };
            ADOQuery_Phones->AfterOpen = [this, v](ado::DataSet&) {
                reopenQuietly(ADOQuery_FILL_LIST_TIP_TELEPHONES);
                // the type is stored as its name
                setLookup(v->columnByFieldName(QStringLiteral("fax")), ADOQuery_FILL_LIST_TIP_TELEPHONES,
                          QStringLiteral("TIP_TELEPHONES"), QStringLiteral("TIP_TELEPHONES"));
            };
        }
        // the legal card stores a waiting row of other communications on any press in the grid
        if (name == QLatin1String("communications") && !fiz)
            connect(v, &grid::TableView::cellClicked, this, [this, lp] {
                // Storing goes through GeneralListSave, so the edit right is asked and the lookup
                // question is left out, just as with the save button.
                if (editing(lp->List))
                    GeneralListSave(*lp);
            });
    }
    // the companion module's refusals are said and shown like the card's own
    CompanyDataModule->OnChannelRefused = [this] {
        DataModule1->ShowInfoMessage(NoEditRight);
        GroupBox_read_only->show();
    };
    ADOQuery_SELECT_LIST_ADD_ADDRESS->AfterOpen = [this](ado::DataSet&) {
        // The address types are read once and kept, and a later opening of the addresses reads
        // them again only if the list is closed. The phone types and contact statuses, by
        // contrast, are read again each time.
        if (!ADOQuery_LIST_SPR_TIP_ADDRESS->active())
            reopenQuietly(ADOQuery_LIST_SPR_TIP_ADDRESS);
        setLookup(cxGrid_AdressesDBTableView1->columnByFieldName(QStringLiteral("ID_TIP_ADDRESS")),
                  ADOQuery_LIST_SPR_TIP_ADDRESS, QStringLiteral("ID_TIP_ADDRESS"), QStringLiteral("TIP_ADDRESS"));
    };

    // Binding comes last because it reads the buttons and flags that the blocks above have filled
    // in. A button created after this point would stay without its shared handler.
    for (auto& l : m_generalLists)
        BindGeneralList(*l);
}

// the families every list shares: save, refresh, delete, export, Enter, the question,
// the save button's state and the before-post guard
void TCompanyCard::BindGeneralList(TGeneralList& L)
{
    TGeneralList* lp = &L;
    // The contacts are left out because their save button is already connected to
    // BarButton_SAVE_CONTACT_MANClick, and a second connection would store the row twice per
    // click.
    if (L.SaveButton && L.Name != QLatin1String("contacts"))
        connect(L.SaveButton, &QAction::triggered, this, [this, lp] { GeneralListSave(*lp); });
    if (L.RefreshButton)
        connect(L.RefreshButton, &QAction::triggered, this, [this, lp] { GeneralListRefresh(*lp); });
    // Contacts and addresses have delete handlers of their own: one sends the person to the trash,
    // the other deletes by a command. Connecting the shared delete as well would ask the user
    // twice and delete in two ways.
    if (L.DeleteButton && L.Name != QLatin1String("contacts") && L.Name != QLatin1String("addresses"))
        connect(L.DeleteButton, &QAction::triggered, this, [this, lp] { GeneralListDelete(*lp); });
    if (L.ExportButton)
        connect(L.ExportButton, &QAction::triggered, this, [this, lp] { GeneralListExport(*lp); });
    L.View->OnEditKeyDown = [this, lp](grid::TableView* view, grid::Column*, int key) {
        // The editor is posted first, so the typed value reaches the row before it is saved. Lists
        // with EnterSaves off leave Enter to the grid.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lp->EnterSaves) {
            view->postEditor();
            if (lp->Name == QLatin1String("contacts"))
                BarButton_SAVE_CONTACT_MANClick();
            else
                GeneralListSave(*lp);
        }
    };
    // the grid's own delete key passes the gate like "Удалить"
    if (L.GridPost)
        connect(L.View, &grid::TableView::keyPressed, this, [this, lp](int key) {
            if (key == Qt::Key_Delete)
                GeneralListDelete(*lp);
        });
    // Exactly one before-post is set per list. The card's lists use GeneralListBeforePost, while
    // for the companion's lists just the lookup question is put here and the rest is left to
    // ChannelBeforePost.
    if (!L.Companion)
        L.List->BeforePost = [this, lp](ado::DataSet&) { GeneralListBeforePost(*lp); };
    else
        L.List->BeforePost = [this, lp](ado::DataSet&) {
            // Drops an error text left over from an earlier post, so that a failure of this one is
            // not reported with the wrong message.
            lp->View->setOwnEditErrorHandler({});
            if (!m_listSaving && !lp->AskedFields.isEmpty()) {
                const QStringList changed = lp->List->modifiedFields();
                for (const QString& f : lp->AskedFields)
                    if (changed.contains(f, Qt::CaseInsensitive)) {
                        // On a "no" the row has already been cancelled, so ChannelBeforePost must
                        // not run. On a "yes" the break ends the search, and the user is asked
                        // once even if both fax and ID_CONTACT_MAN were changed.
                        if (!AskLookupPost(*lp))
                            return;
                        break;
                    }
            }
            CompanyDataModule->ChannelBeforePost(lp->List);
        };
    // after-edit enables "Сохранить", after-post disables it (and the after-cancel where the list has one)
    if (!L.GridPost && MainWindowLink) {
        const bool requisites = L.Name.startsWith(QLatin1String("requisites"));
        // On a legal card a cancel disables the save button of the contacts and of both requisites
        // lists. On a private person's card it does so for the contacts alone, and for the
        // addresses on neither card.
        const bool cancelDisables = L.Name == QLatin1String("contacts") || (requisites && !m_kind.PrivatePerson);
        MainWindowLink->BindSaveButtonState(L.List, L.SaveButton, cancelDisables);
        // The save button of the addresses starts enabled, while those of the contacts and
        // requisites wait for the first edit.
        L.SaveButton->setEnabled(L.Name == QLatin1String("addresses"));
    }
}

// Message shows the refusal text and Cancel drops the row under edit, while the read-only panel is
// shown in either case. Add and delete pass Cancel as false, so a change already waiting in the
// row stays there. Saves, posts and the two mark toggles pass true.
void TCompanyCard::RefuseListEdit(TGeneralList& L, bool Message, bool Cancel)
{
    if (Message)
        DataModule1->ShowInfoMessage(NoEditRight);
    if (Cancel && editing(L.List)) {
        L.List->cancel();
        // nothing is left to save (the private card's buttons have no after-cancel step)
        if (L.SaveButton && !L.GridPost && L.Name != QLatin1String("addresses"))
            L.SaveButton->setEnabled(false);
    }
    GroupBox_read_only->show();
}

// A lookup value changed in the grid: stored on "yes" (a failure of that store has its
// own text), the stored values back on "no".
bool TCompanyCard::AskLookupPost(TGeneralList& L)
{
    // A false result means that the row has already been cancelled and the caller has to leave its
    // before-post without filling in any field. A true result means that the post goes on.
    if (!DataModule1->AskYesNo(LookupQuestion)) {
        L.List->cancel();   // the stored values come back; nothing is written
        return false;
    }
    // the post under way reports a failure through the grid once it is over; the next
    // post starts without this text
    L.View->setOwnEditErrorHandler([view = QPointer<grid::TableView>(L.View)](const QString&) {
        DataModule1->ShowPlainMessage(QStringLiteral("Не удалось сохранить измененные данные в базе."));
        // The handler is still running here, so it is cleared on the next turn of the event loop
        // instead of being replaced under itself. The view is both the timer's context and a
        // guarded pointer, so nothing happens if it is destroyed in between.
        QTimer::singleShot(0, view, [view] {
            if (view)
                view->setOwnEditErrorHandler({});
        });
    });
    return true;
}

// Every post of a row, by whatever path: the lookup question (a change of a lookup
// column made in the grid), then the card's edit right, then what the list fills in.
void TCompanyCard::GeneralListBeforePost(TGeneralList& L)
{
    L.View->setOwnEditErrorHandler({});
    // The question is for changes that the grid stores by itself, for example when the type of a
    // phone was scrolled and the user moves to another row. A save by button or Enter sets
    // m_listSaving and skips it, and so does an inserted row, whose state is not Edit.
    if (!m_listSaving && L.List->state() == ado::DataSetState::Edit && !L.AskedFields.isEmpty()) {
        const QStringList changed = L.List->modifiedFields();
        for (const QString& f : L.AskedFields)
            if (changed.contains(f, Qt::CaseInsensitive)) {
                if (!AskLookupPost(L))
                    return;
                break;
            }
    }
    // The right is asked here even when the button's handler has asked it before, because a post
    // started by the grid passes no other check on the card's side.
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, true);
        return;
    }
    // Requisites and e-mails get the current counterparty at each post. A phone gets it when the
    // field is empty, so a value already stored there is kept. The contacts and addresses are not
    // filled in here.
    if (L.Name.startsWith(QLatin1String("requisites")) || L.Name == QLatin1String("emails")
        || (L.Name == QLatin1String("phones") && L.List->fieldByName(QStringLiteral("ID_COMPANY")).isNull()))
        L.List->fieldByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
    // On a legal card each post of a contact writes today's date with the time set to 00:00, so
    // the field carries a day and no hour.
    if (L.Name == QLatin1String("contacts") && !m_kind.PrivatePerson)
        L.List->fieldByName(QStringLiteral("STATUS_CONTACT_MAN_DATE_CHANGED")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// "Добавить" of a channel list: an empty row of the counterparty stored at once, then
// the user types into it
void TCompanyCard::GeneralListAdd(TGeneralList& L)
{
    // Cancel is false: a refused "Добавить" has started no row of its own, so there is nothing of
    // this action to undo.
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, false);
        return;
    }
    try {
        L.List->insert();
        // The counterparty is set before the post, because the row is stored empty otherwise and
        // could not be found again by the counterparty. The before-post still runs and asks for
        // the right once more.
        L.List->fieldByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        L.List->post();
        L.View->setFocus();
        // The row goes back into edit after it was stored, so the user's typing changes the stored
        // row. The check covers a list that shows no row after the post.
        if (!L.List->isEmpty())
            L.List->edit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка добавления позиции ") + ExceptionText(e));
    }
}

void TCompanyCard::GeneralListSave(TGeneralList& L)
{
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, true);
        return;
    }
    // Marks the post as asked for by the user, which keeps the lookup question away. It has to be
    // reset on the error path as well, or later posts by the grid would go through without the
    // question.
    m_listSaving = true;
    try {
        // A channel list is saved through its post action, which also closes an open editor. The
        // others are put into edit and posted directly, whether or not a change was waiting, and a
        // closed or empty list is left alone.
        if (L.GridPost) {
            L.PostButton->trigger();
        } else if (L.List->active() && !L.List->isEmpty()) {
            L.List->edit();
            L.List->post();
        }
    } catch (const std::exception& e) {
        m_listSaving = false;
        DataModule1->ShowInfoMessage(L.SaveErrorPrefix + ExceptionText(e));
        return;
    }
    m_listSaving = false;
}

void TCompanyCard::GeneralListDelete(TGeneralList& L)
{
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, false);
        return;
    }
    // The check for a row comes before the question, so the user is not asked to confirm a delete
    // on a closed or empty list.
    if (!L.List->active() || L.List->isEmpty())
        return;
    const bool requisites = L.Name.startsWith(QLatin1String("requisites"));
    if (!DataModule1->AskYesNo(requisites ? QStringLiteral("Удалить запись ?") : QStringLiteral("Удалить запись?")))
        return;
    try {
        // A waiting change is dropped before the delete, so that it is not stored on the way.
        if (editing(L.List))
            L.List->cancel();
        L.List->deleteRecord();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TCompanyCard::GeneralListRefresh(TGeneralList& L)
{
    try {
        const QVariant key = focusedValue(L, L.KeyField);
        // The channel lists are simply read again, and so is any list without a focused row. The
        // contacts, requisites and addresses return to the row that was focused, found by its key
        // field.
        if (L.GridPost || key.isNull()) {
            L.List->close();
            L.List->open();
        } else {
            DataModule1->ReopenAndLocate(key.toInt(), L.List, L.KeyField);
        }
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TCompanyCard::GeneralListExport(TGeneralList& L)
{
    // The export is done by the main window, so without the link the button does nothing.
    // ExportFile is set for the requisites and the addresses, the lists that have this button.
    if (MainWindowLink)
        MainWindowLink->ExportGridToExcel(L.View, L.ExportFile);
}

// --- requisites ---

void TCompanyCard::RequisitesAdd(TGeneralList& L)
{
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, false);
        return;
    }
    try {
        // The requisites open with their page, so the list can still be closed when the first row
        // is added. It is opened for the current counterparty first, because the insert needs an
        // open list.
        if (!L.List->active())
            ReopenForCompany(L.List);
        L.List->insert();
        L.List->post();   // the counterparty comes from the before-post
        L.List->edit();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(L.SaveErrorPrefix + ExceptionText(e));
    }
}

void TCompanyCard::RequisitesDetails(TGeneralList& L)
{
    const QVariant key = focusedValue(L, L.KeyField);
    // The null key covers a closed list, an empty one and a row without a key value. The double
    // click and the Enter key also arrive here, so the check cannot be left to the button.
    if (key.isNull())
        return;   // the window needs a row
    try {
        TModalWindow w(L.Name == QLatin1String("requisitesYur") ? QStringLiteral("Tfrm_AboutRequisCompanyYur")
                                                                : QStringLiteral("Tfrm_AboutRequisCompanyFiz"),
                       false);
        // The window gets the key of the row and the list's own query, so it works with the same
        // dataset that the grid shows.
        w.Set("RequisitesId", key.toInt()).SetObject("CallerQuery", L.List);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::RequisitesBases()
{
    try {
        TModalWindow w(QStringLiteral("Tfrm_SelectListSprOsnovDocCompany"), false);
        // The bases belong to the counterparty and not to a requisites row, so the window needs no
        // focused row and opens alike from both lists.
        w.Set("CompanyId", CurrentCompanyId());
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

// The default mark: unmarking stores the row at once; marking asks, then stores the row
// and clears the mark of every other row of the kind in one transaction.
void TCompanyCard::RequisitesDefaultToggled(TGeneralList& L)
{
    if (!L.List->active() || L.List->isEmpty())
        return;
    const bool yur = L.Name == QLatin1String("requisitesYur");
    // An empty value and "False" in any letter case count as not marked, and any other text as
    // marked. So a new row with no value gives marking true, and a row holding "True" gives
    // marking false and is unmarked without a question.
    const QString stored = L.List->fieldByName(QStringLiteral("USE_DEFAULT")).asString();
    // The key is read before the post and the reopening below, since either may move the list to
    // another row.
    const int key = L.List->fieldByName(L.KeyField).asInteger();
    const bool marking = stored.isEmpty() || stored.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0;
    if (marking
        && !DataModule1->AskYesNo(QStringLiteral("Установка данной отметки означает, что реквизиты будут использоваться "
                                                 "по умолчанию, установить отметку ?")))
        return;   // the mark is not set; nothing is stored
    if (!CompanyEditAllowed()) {
        RefuseListEdit(L, true, true);
        return;
    }
    try {
        // A change still waiting in the row is stored first, because the reopening at the end
        // would lose it. The flag keeps the lookup question out of this post, and the catch resets
        // it if the post fails.
        if (editing(L.List)) {
            m_listSaving = true;
            L.List->post();
            m_listSaving = false;
        }
        counterparties::StoreRequisitesDefault(yur ? counterparties::LegalRequisites() : counterparties::PrivateRequisites(),
                                               key, CurrentCompanyId(), marking);
        // The marks were changed in the database and not through this list, so it has to be read
        // again to show the cleared rows. The focus returns to the toggled one by its key.
        DataModule1->ReopenAndLocate(key, L.List, L.KeyField);
    } catch (const std::exception& e) {
        m_listSaving = false;
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- contact persons ---

void TCompanyCard::ContactManAddClick()
{
    if (!CompanyEditAllowed()) {
        RefuseListEdit(*GeneralList(QStringLiteral("contacts")), true, false);
        return;
    }
    try {
        TModalWindow w(QStringLiteral("Tfrm_InsertContactMen"), true);
        w.Set("CompanyId", CurrentCompanyId()).SetObject("CallerContactQuery", ADOQuery2);
        if (m_kind.PrivatePerson)
            w.Set("RelationHint", QStringLiteral("[Приходится]"));
        w.ShowModal();
        // The e-mails and phones are read again once the window closes, whatever the user did in
        // it. The contacts are not read here: the window was given their query itself. The phones
        // query names its parameter in lower case, hence the second argument.
        ReopenForCompany(ADOQuery_select_email);
        ReopenForCompany(ADOQuery_Phones, QStringLiteral("id_company"));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::ContactManOpenClick()
{
    TGeneralList& l = *GeneralList(QStringLiteral("contacts"));
    const int person = focusedValue(l, QStringLiteral("ID_CONTACT_MAN")).toInt();
    if (MainWindowLink)
        MainWindowLink->OpenContactPersonCard(person, CurrentCompanyId(), true);
    // The person's card can change more than the contact row, so the e-mails, the phones and the
    // contacts are all read again. GeneralListRefresh comes last and returns to the same person by
    // the key.
    try {
        ReopenForCompany(ADOQuery_select_email);
        ReopenForCompany(ADOQuery_Phones, QStringLiteral("id_company"));
        GeneralListRefresh(l);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// the save of the focused person; the position picker calls it back
void TCompanyCard::BarButton_SAVE_CONTACT_MANClick()
{
    TGeneralList& l = *GeneralList(QStringLiteral("contacts"));
    GeneralListSave(l);
}

void TCompanyCard::ContactManPositionClick()
{
    // The picker writes into the focused row, so a closed or empty list ends the click before any
    // window is made.
    if (!ADOQuery2->active() || ADOQuery2->isEmpty())
        return;
    try {
        TModalWindow w(QStringLiteral("Tfrm_SelectSprDescriptContactMan"), true);
        w.Set("TargetField", QStringLiteral("discription_contact_man")).SetObject("TargetFieldDataSet", ADOQuery2);
        // The row is put into edit before the window is shown, because the picker is told to write
        // its choice into a field of this very dataset.
        ADOQuery2->edit();
        // On a legal card the picker also receives the card, so that it can have the row saved at
        // once. On a private person's card it gets no such request, and the choice waits in the
        // row until it is saved.
        if (!m_kind.PrivatePerson)
            w.Set("SaveCardContact", 1).SetObject("CompanyCard", this);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::ContactManTrashClick()
{
    TGeneralList& l = *GeneralList(QStringLiteral("contacts"));
    if (!l.DeleteButton->isEnabled())
        return;
    // The record number is taken before the question and the trash call, because it names the
    // loaded row to remove at the end.
    const int record = l.View->focusedRecord();
    if (record < 0 || !ADOQuery2->active() || ADOQuery2->isEmpty()) {
        DataModule1->ShowInfoMessage(QStringLiteral("Позиция не выбрана. Укажите позицию и повторите попытку."));
        return;
    }
    if (!CompanyEditAllowed()) {
        RefuseListEdit(l, true, false);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Отправить указанную позицию в корзину ?")))
        return;
    const int key = focusedValue(l, QStringLiteral("ID_CONTACT_MAN")).toInt();
    // The row leaves the grid only when the trash call reports success, and it is removed from the
    // loaded rows without reading the list again. After a false result the person stays in the
    // list.
    if (DataModule1->SendToTrash(0, key))
        l.View->removeLoadedRecord(record);
}

// --- extra addresses ---

void TCompanyCard::AddressAddClick()
{
    if (!CompanyEditAllowed()) {
        RefuseListEdit(*GeneralList(QStringLiteral("addresses")), true, false);
        return;
    }
    try {
        TModalWindow w(QStringLiteral("Tfrm_AddAdress"), false);
        // The window is handed the addresses query, so the list is not read again here after it
        // closes.
        w.Set("CompanyId", CurrentCompanyId()).SetObject("CallerAddressQuery", ADOQuery_SELECT_LIST_ADD_ADDRESS);
        w.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
    }
}

void TCompanyCard::AddressDeleteClick()
{
    TGeneralList& l = *GeneralList(QStringLiteral("addresses"));
    if (!CompanyEditAllowed()) {
        RefuseListEdit(l, true, false);
        return;
    }
    if (!DataModule1->AskYesNo(QStringLiteral("Вы действительно хотите удалить выбранный адрес?")))
        return;
    try {
        // The row is deleted by its key with a command of its own, not through the list, so the
        // list must be read again afterwards. With no focused row the parameter is null, and since
        // an SQL comparison with null matches nothing, no address is deleted.
        ado::Command ADOCommand_DELETE_ADD_ADDRESS(DataModule1->ADOConnection1);
        ADOCommand_DELETE_ADD_ADDRESS.setCommandText(
            QStringLiteral("DELETE FROM LIST_ADD_ADDRESS_COMPANY WHERE ID_LIST_ADD_ADDRESS_COMPANY = :ID_ADDRESS"));
        ADOCommand_DELETE_ADD_ADDRESS.paramByName(QStringLiteral("ID_ADDRESS"))
            .setValue(focusedValue(l, QStringLiteral("ID_LIST_ADD_ADDRESS_COMPANY")));
        ADOCommand_DELETE_ADD_ADDRESS.execute();
        ADOQuery_SELECT_LIST_ADD_ADDRESS->close();
        ADOQuery_SELECT_LIST_ADD_ADDRESS->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

// --- phones and e-mails ---

// "Основной" toggled: the mark stored, and when set, every other phone of the
// counterparty (its persons' included) cleared in the same statement
void TCompanyCard::MainPhoneToggled()
{
    TGeneralList& l = *GeneralList(QStringLiteral("phones"));
    if (!ADOQuery_Phones->active() || ADOQuery_Phones->isEmpty())
        return;
    if (!CompanyEditAllowed()) {
        RefuseListEdit(l, true, true);
        return;
    }
    const int key = ADOQuery_Phones->fieldByName(QStringLiteral("ID_TELPHONE")).asInteger();
    // An empty ISMAIN reads as false, so the first click on a phone never marked before sets the
    // mark. Unlike the default mark of the requisites, this one is set without a question.
    const bool marking = !ADOQuery_Phones->fieldByName(QStringLiteral("ISMAIN")).value().toBool();
    try {
        // Typed changes are posted before the update, since the list is reopened afterwards and
        // would lose them. m_listSaving keeps the lookup question away during this post.
        if (editing(ADOQuery_Phones)) {
            m_listSaving = true;
            ADOQuery_Phones->post();
            m_listSaving = false;
        }
        ado::Command set(DataModule1->ADOConnection1);
        // When marking, the comparison in the statement is itself the new value. With phones 5, 7
        // and 9 and key 7, phone 7 becomes true and the others false. The second half of the
        // condition reaches the clicked phone even if its ID_COMPANY is not this counterparty's.
        // Unmarking touches the clicked phone alone.
        if (marking) {
            set.setCommandText(QStringLiteral("UPDATE LIST_TELEPHONES SET ISMAIN = (ID_TELPHONE = :ID_TELPHONE) "
                                              "WHERE ID_COMPANY = :ID_COMPANY OR ID_TELPHONE = :ID_TELPHONE"));
            set.paramByName(QStringLiteral("ID_COMPANY")).setValue(CurrentCompanyId());
        } else {
            set.setCommandText(QStringLiteral("UPDATE LIST_TELEPHONES SET ISMAIN = false WHERE ID_TELPHONE = :ID_TELPHONE"));
        }
        set.paramByName(QStringLiteral("ID_TELPHONE")).setValue(key);
        set.execute();
        // The reopening is wrapped in an update block so that the grid does not repaint the steps
        // in between.
        l.View->beginUpdate();
        DataModule1->ReopenAndLocate(key, ADOQuery_Phones, QStringLiteral("ID_TELPHONE"));
        l.View->endUpdate();
    } catch (const std::exception& e) {
        m_listSaving = false;
        // The error may come before beginUpdate or after it, so the state is checked. An update
        // block left open would keep the grid from repainting.
        if (l.View->isUpdating())
            l.View->endUpdate();
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void TCompanyCard::PhoneDialClick()
{
    if (!MainWindowLink)
        return;
    TGeneralList& l = *GeneralList(QStringLiteral("phones"));
    // The soft phone is closed before the new number is dialled, so the order of these two calls
    // matters. A phone without an owner passes 0 as the person, and a list without a row passes an
    // empty number.
    MainWindowLink->CloseSoftPhone();
    MainWindowLink->DialPhoneNumber(CurrentCompanyId(), focusedValue(l, QStringLiteral("ID_CONTACT_MAN")).toInt(),
                                    currentUserId(), focusedValue(l, QStringLiteral("telephone")).toString());
}

void TCompanyCard::EmailWriteClick()
{
    TGeneralList& l = *GeneralList(QStringLiteral("emails"));
    const QString address = focusedValue(l, QStringLiteral("email")).toString();
    // An empty address covers both a list without a row and a row just added and not yet filled
    // in, and then nothing is opened or said.
    if (address.isEmpty())
        return;
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    // The allowed schemes are limited to mailto, matching the link built here, and a refusal by
    // openHyperlink is shown to the user together with the address.
    mail.allowedSchemes = {QStringLiteral("mailto")};
    if (!grid::openHyperlink(QStringLiteral("mailto:") + address, mail))
        DataModule1->ShowInfoMessage(QStringLiteral("Адрес не открыт: ") + address);
}

// the general page when the card's row changes: the read-only state starts again and
// the requisites opened so far follow the row
void TCompanyCard::GeneralPageRowChanged()
{
    // Requisites that were never opened are left closed, as their page will open them for the
    // current row when it is shown. Each list has its own try block, so a failure of the first
    // does not keep the second from following the card.
    for (ado::Query* list : {ADOQuery_REQUIS, ADOQuery_REQUIS_FIZ})
        if (list && list->active())
            try {
                ReopenForCompany(list);
            } catch (const std::exception&) {
            }
    // The personal fields belong to the private person's card, so they are read again for the new
    // row on that card alone.
    if (m_kind.PrivatePerson)
        ReadPersonalFields();
}
