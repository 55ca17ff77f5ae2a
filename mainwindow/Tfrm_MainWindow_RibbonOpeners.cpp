// The reference lists of every subsystem as the ribbon's "Справочники" menus, the
// counterparty list's menu and a few tiles open them: one opener for all, each list
// created through its window hook, put into its plain list mode, shown modally and
// deleted. Nothing of the main window is reloaded afterwards.
#include "Tfrm_MainWindow.h"
#include "WindowHooks.h"
#include "grid/TableView.h"
#include "ui_Tfrm_MainWindow.h"
#include "views/TileControl.h"
#include <QAction>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// A single static table drives the openers. Each row ties a window class to its caption, a flag, a
// failure prefix and an optional preparation step. BuildRibbonOpeners turns the rows into actions,
// files them by class name in m_ribbonOpenerCommands and hangs them in the menus. A triggered
// action carries only the class name back to RunRibbonOpener, which finds the row again and hands
// its fields to ShowWindow. The class name is thus the key throughout and must be spelled alike in
// the table, the menu lists and the direct calls.
const QString OpenFailed = QStringLiteral("Ошибка вызова окна ");        // one blank
const QString OpenFailed2 = QStringLiteral("Ошибка вызова окна  ");      // two blanks
const QString OpenFailedProperty = QStringLiteral("Ошибка вызова окна свойства ");

// A list window's own choosing button switched off: the list is only looked at.
std::function<void(TModalWindow&)> withoutChoosing(const QString& button)
{
    // The button name is captured by value because the function is kept in the static table and
    // runs long after this call has returned; a reference would dangle by then.
    return [button](TModalWindow& w) { w.SetCommandEnabled(button, false); };
}

// Columns of a list shown by their position: a tree list (QTreeView) or a grid view.
void showColumns(TModalWindow& w, const QString& list, const QList<int>& columns)
{
    // The component is fetched as a plain QObject and the casts below decide how its columns are
    // reached, since the two kinds of list have no common column interface. A null pointer would
    // fail both casts and end in the throw.
    QObject* component = w.Component(list);
    if (auto* tree = qobject_cast<QTreeView*>(component)) {
        for (int c : columns)
            tree->setColumnHidden(c, false);
        return;
    }
    if (auto* table = qobject_cast<grid::TableView*>(component)) {
        // A position the grid view has no column for is skipped silently, while a component of the
        // wrong kind throws.
        for (int c : columns)
            if (grid::Column* column = table->column(c))
                column->setVisible(true);
        return;
    }
    throw TWindowError(w.ClassName() + QStringLiteral(": компонент ") + list + QStringLiteral(" другого вида."));
}

// The column of a field in the window's grid views, shown.
void showFieldColumn(TModalWindow& w, const QString& field)
{
    // The search covers nested children too and stops at the first view holding the field, so a
    // column of the same field in a later view keeps its state.
    for (grid::TableView* view : w.Window()->findChildren<grid::TableView*>())
        if (grid::Column* column = view->columnByFieldName(field)) {
            column->setVisible(true);
            return;
        }
    // Reached only when no grid view of the window has the field, so a renamed field shows up as
    // an error and not as a column quietly left hidden.
    throw TWindowError(w.ClassName() + QStringLiteral(": нет колонки ") + field + QLatin1Char('.'));
}

} // namespace

// The rows are built on the first call and then shared by reference for the rest of the run. Their
// order sets only the order in which the actions are created, as the menus name their own entries.
// Keep one row per class: with two, RunRibbonOpener would always take the first, while the menus
// would show the action of the last.
const std::vector<Tfrm_MainWindow::TRibbonOpener>& Tfrm_MainWindow::RibbonOpeners()
{
    // caption, window, its global names it while shown, failure prefix ("" = none), fields
    static const std::vector<TRibbonOpener> rows = {
        // counterparties
        {QStringLiteral("Типы контрагентов"), QStringLiteral("Tfrm_SelectTipCompany"), true, OpenFailedProperty,
         withoutChoosing(QStringLiteral("ToolButtonSelect"))},
        {QStringLiteral("Виды деятельности "), QStringLiteral("Tfrm_ListSprRodDeayt"), true, OpenFailed2,
         withoutChoosing(QStringLiteral("ToolButton1"))},
        {QStringLiteral("Источники информации о Вашем предприятии"), QStringLiteral("Tfrm_ListSprInformInCompany"),
         true, OpenFailed2,
         [](TModalWindow& w) {
             // the cost of each source, which the pickers of the cards leave hidden
             showFieldColumn(w, QStringLiteral("SUM_ZATRAT"));
             w.SetCommandEnabled(QStringLiteral("ToolButton1"), false);
         }},
        {QStringLiteral("Список банков"), QStringLiteral("Tfrm_ListBank"), true, OpenFailed2,
         [](TModalWindow& w) { w.Set("ListOnly", 1); }},
        {QStringLiteral("Типы телефонов"), QStringLiteral("Tfrm_SelectListTipTel"), true, OpenFailed2, {}},
        {QStringLiteral("Часовые пояса"), QStringLiteral("Tfrm_SelectTimeZone"), true, OpenFailed2,
         [](TModalWindow& w) { w.Set("PickMode", 0); }},
        {QStringLiteral("Статусы контактных лиц"), QStringLiteral("Tfrm_ListStatusContactMan"), true, QString(), {}},
        // tasks
        {QStringLiteral("Типы задач"), QStringLiteral("Tfrm_SelectTipContact"), true, OpenFailed, {}},
        {QStringLiteral("Статусы задач"), QStringLiteral("Tfrm_SelectPriznakContact"), true, OpenFailed, {}},
        {QStringLiteral("Важность задач"), QStringLiteral("Tfrm_SelectListStatusContact"), true, OpenFailed2, {}},
        {QStringLiteral("Стандартные результаты задач"), QStringLiteral("Tfrm_SelectListStandartOtvet"), true,
         OpenFailed2, withoutChoosing(QStringLiteral("ToolButton1"))},
        {QStringLiteral("Стандартные цели задач"), QStringLiteral("Tfrm_SelectListStandartCel"), true, OpenFailed2,
         withoutChoosing(QStringLiteral("ToolButton1"))},
        // projects
        {QStringLiteral("Конструктор процессов"), QStringLiteral("Tfrm_SelectTipProject"), true, OpenFailed2, {}},
        {QStringLiteral("Статусы заказов"), QStringLiteral("Tfrm_SelectPriznalProject"), true, OpenFailed2, {}},
        {QStringLiteral("Статусы этапов заказов"), QStringLiteral("Tfrm_SelectListStatusStepsProgect"), true,
         OpenFailed2, {}},
        // documents
        {QStringLiteral("Типы документов"), QStringLiteral("Tfrm_SelectTipDocuments"), true, OpenFailed, {}},
        {QStringLiteral("Статусы документов"), QStringLiteral("Tfrm_SelectPriznakDocuments"), true, OpenFailed, {}},
        {QStringLiteral("Реквизиты Вашего предприятия"), QStringLiteral("Tfrm_ListSprRequis"), true, OpenFailed2, {}},
        // finance
        {QStringLiteral("Форма оплаты"), QStringLiteral("Tfrm_SelectFormsOplat"), true, OpenFailed, {}},
        {QStringLiteral("Признак оплаты"), QStringLiteral("Tfrm_SelectPriznakOpl"), true, OpenFailed, {}},
        {QStringLiteral("Валюты"), QStringLiteral("Tfrm_ActiveCurrency"), true, OpenFailed, {}},
        {QStringLiteral("Курс валют"), QStringLiteral("Tfrm_ListExchange"), true, OpenFailed,
         [](TModalWindow& w) {
             // the rates of every currency, nothing handed back
             w.Set("PickMode", true);
             // Preparation runs at every opening, since the window is created anew each time, so
             // the panel has to be hidden again here.
             w.Component<QWidget>(QStringLiteral("CHOICE_PANEL"))->hide();
         }},
        {QStringLiteral("Счета"), QStringLiteral("Tfrm_SetSchetMony"), true, QString(),
         [](TModalWindow& w) { showColumns(w, QStringLiteral("cxDBTreeList1"), {2, 3, 4}); }},
        {QStringLiteral("Статьи"), QStringLiteral("Tfrm_SetStatMony"), true, QString(), {}},
        // stock: held by the opener alone
        {QStringLiteral("Типы складских документов"), QStringLiteral("Tfrm_SelectStockDocType"), false, OpenFailed, {}},
        {QStringLiteral("Статусы складских документов"), QStringLiteral("Tfrm_SelectStockDocState"), false, OpenFailed,
         {}},
        // messages (the service screen's tiles)
        {QStringLiteral("Типы сообщений"), QStringLiteral("Tfrm_ListTipNotepadMessage"), true, QString(), {}},
        {QStringLiteral("Признаки сообщений"), QStringLiteral("Tfrm_ListPriznakNotepadMessage"), true, QString(), {}},
    };
    return rows;
}

// Looks the class up in the table by a linear search, and the first match ends it. The menu
// actions, the tiles and the service screen's message lists all come through here, so a change to
// a row reaches each of them.
void Tfrm_MainWindow::RunRibbonOpener(const QString& ClassName)
{
    for (const TRibbonOpener& row : RibbonOpeners())
        if (row.ClassName == ClassName) {
            // For rows written with {} Prepare is an empty function, which ShowWindow therefore
            // receives unset.
            ShowWindow(row.ClassName, row.StoreGlobal, row.FailurePrefix, row.Prepare);
            return;
        }
    // A class name without a row is an error and not a silent no-op, so a misspelt name is noticed
    // at the first click.
    throw TWindowError(ClassName + QStringLiteral(": окно не подключено к программе."));
}

QList<QAction*> Tfrm_MainWindow::RibbonOpenerCommands(const QString& ClassName) const
{
    // An unknown class gives an empty list, and value() adds no entry to the hash.
    // Tfrm_ActiveCurrency gives two actions, so a caller has to treat the whole list and not just
    // its first element.
    return m_ribbonOpenerCommands.value(ClassName);
}

// Needs the finished ui and is meant to run once: a second run would create every action again and
// add the entries to the menus twice. The actions come first because the menus below pick them out
// of the local hash by class name.
void Tfrm_MainWindow::BuildRibbonOpeners()
{
    // one command per list (two for the currencies), named after its window
    QHash<QString, QAction*> command;
    for (const TRibbonOpener& row : RibbonOpeners()) {
        auto* action = new QAction(row.Caption, this);
        // mid(5) cuts off the leading "Tfrm_", so "Tfrm_ListBank" becomes "dxBarButton_ListBank".
        // A class without that five-character prefix would lose part of its real name.
        action->setObjectName(QStringLiteral("dxBarButton_") + row.ClassName.mid(5));
        connect(action, &QAction::triggered, this, [this, name = row.ClassName] { RunRibbonOpener(name); });
        command.insert(row.ClassName, action);
        m_ribbonOpenerCommands[row.ClassName].append(action);
    }
    // This second currency action stays out of the local hash, where it would replace the table's
    // own "Валюты" action that the finance menu needs. It is handed to the documents menu
    // separately, and the 2 in its object name keeps the two apart.
    auto* currency = new QAction(QStringLiteral("Валюта"), this);
    currency->setObjectName(QStringLiteral("dxBarButton_ActiveCurrency2"));
    connect(currency, &QAction::triggered, this, [this] { RunRibbonOpener(QStringLiteral("Tfrm_ActiveCurrency")); });
    m_ribbonOpenerCommands[QStringLiteral("Tfrm_ActiveCurrency")].append(currency);

    // the "Справочники" menus of the pages; a menu made here drops down from its button
    auto addToMenu = [this, &command](QAction* item, const QStringList& classes, QAction* extra = nullptr) {
        QMenu* menu = item->menu();
        if (!menu) {
            menu = new QMenu(item->text(), this);
            menu->setObjectName(item->objectName() + QStringLiteral("Menu"));
            item->setMenu(menu);
            // Every tool bar is asked, as the item may sit on several; one that does not hold it
            // returns null and is passed over. InstantPopup makes a plain click on the button open
            // the menu.
            for (QToolBar* bar : findChildren<QToolBar*>())
                if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(item)))
                    button->setPopupMode(QToolButton::InstantPopup);
        } else if (!menu->isEmpty()) {
            // Entries already in the menu are kept and set apart by a line; an empty menu gets
            // none, so it does not begin with a separator.
            menu->addSeparator();
        }
        // The entries follow the order of the given names. A name missing from the table would
        // yield a null action, which Qt refuses with a warning, leaving the entry out.
        for (const QString& name : classes)
            menu->addAction(command.value(name));
        if (extra)
            menu->addAction(extra);
    };
    // Used twice, for the ribbon menu and the counterparty list's menu. Both show the same QAction
    // objects, so disabling one action greys it in both places.
    const QStringList companyLists = {QStringLiteral("Tfrm_SelectTipCompany"), QStringLiteral("Tfrm_ListSprRodDeayt"),
                                      QStringLiteral("Tfrm_ListSprInformInCompany"), QStringLiteral("Tfrm_ListBank"),
                                      QStringLiteral("Tfrm_SelectListTipTel"), QStringLiteral("Tfrm_SelectTimeZone"),
                                      QStringLiteral("Tfrm_ListStatusContactMan")};
    addToMenu(ui->BarSubItem_spr1, companyLists);
    addToMenu(ui->BarSubItem_spr2,
              {QStringLiteral("Tfrm_SelectTipContact"), QStringLiteral("Tfrm_SelectPriznakContact"),
               QStringLiteral("Tfrm_SelectListStatusContact"), QStringLiteral("Tfrm_SelectListStandartOtvet"),
               QStringLiteral("Tfrm_SelectListStandartCel")});
    addToMenu(ui->BarSubItem_spr3,
              {QStringLiteral("Tfrm_SelectTipProject"), QStringLiteral("Tfrm_SelectPriznalProject"),
               QStringLiteral("Tfrm_SelectListStatusStepsProgect")});
    addToMenu(ui->BarSubItem_spr4,
              {QStringLiteral("Tfrm_SelectTipDocuments"), QStringLiteral("Tfrm_SelectPriznakDocuments"),
               QStringLiteral("Tfrm_ListSprRequis")},
              currency);
    addToMenu(ui->BarSubItem_spr5,
              {QStringLiteral("Tfrm_SelectFormsOplat"), QStringLiteral("Tfrm_SelectPriznakOpl"),
               QStringLiteral("Tfrm_ActiveCurrency"), QStringLiteral("Tfrm_ListExchange"),
               QStringLiteral("Tfrm_SetSchetMony"), QStringLiteral("Tfrm_SetStatMony")});
    addToMenu(ui->BarSubItem_spr6,
              {QStringLiteral("Tfrm_SelectStockDocType"), QStringLiteral("Tfrm_SelectStockDocState")});

    // the counterparty list's menu: its own " Справочники"
    auto* companyMenu = new QMenu(QStringLiteral(" Справочники"), this);
    companyMenu->setObjectName(QStringLiteral("dxBarSubItemCompanyListDirectories"));
    for (const QString& name : companyLists)
        companyMenu->addAction(command.value(name));
    // addMenu takes no ownership of the submenu; the main window given as its parent deletes it.
    ui->dxBarPopupMenu1->addMenu(companyMenu);

    // the filter tiles' "Справочник типов контрагентов", and the goods catalogue of the
    // administration tab
    connect(ui->TileControlFilterMenuItem19, &QAbstractButton::clicked, this,
            [this] { RunRibbonOpener(QStringLiteral("Tfrm_SelectTipCompany")); });
    // The goods catalogue has no row in the table and goes straight to its own handler, so
    // RibbonOpenerCommands does not know this command.
    connect(ui->BarLargeButton_LIST_TOVAR, &QAction::triggered, this, [this] { dxBarButtonGoodDirectoryClick(); });
}
