/*
 * Shows the contact persons of one counterparty in a read-only grid and keeps that list fresh
 * around the dialogs opened from it. The constructor builds the query, toolbar and grid but reads
 * nothing; the first data comes when the window is shown and FormShow has taken the counterparty
 * from the caller. Adding, opening a card and refreshing all end by reading the list again and
 * updating the empty-list label. Choosing can write the person's name into a field of the caller's
 * dataset before the dialog is accepted.
 */
#include "Tfrm_ContactMan.h"
#include "ErrorText.h"
#include "MainWindowLink.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/DataSource.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/TableView.h"
#include "ui_Tfrm_ContactMan.h"
#include <QAction>
#include <QLabel>
#include <QShowEvent>
#include <QToolBar>

Tfrm_ContactMan* frm_ContactMan = nullptr;

Tfrm_ContactMan::Tfrm_ContactMan(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ContactMan>())
{
    ui->setupUi(this);
    ADOQuery1 = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, this);
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    // The left join keeps a person without a phone as one row with a null TELEPHONE, while a
    // person with three phones takes three rows. ID_CONTACT_MAN therefore repeats, and newid()
    // gives each row an id of its own. The sort keeps one person's rows together.
    ADOQuery1->setSql(QStringLiteral(
        "SELECT newid() AS id, m.ID_CONTACT_MAN, m.contact_man_name, m.discription_contact_man, "
        "m.DISCRIPTION_CONTACT_MAN2, t.TELEPHONE, m.ID_COMPANY, t.ID_TELPHONE "
        "FROM LIST_CONTACT_MAN m LEFT JOIN LIST_TELEPHONES t ON t.ID_CONTACT_MAN = m.ID_CONTACT_MAN "
        "WHERE m.ID_COMPANY = :id_company AND coalesce(m.TRASH, 0) = 0 ORDER BY m.ID_CONTACT_MAN, t.ID_TELPHONE"));
    ADOQuery1->paramByName(QStringLiteral("id_company")).setDataType(QMetaType::Int);
    ADOQuery1->setReadOnly(true);
    DataSource1 = new ado::DataSource(ADOQuery1, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));

    dxBarManager1Bar1 = new QToolBar(QStringLiteral("Управление списком"), this);
    dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
    dxBarManager1Bar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto command = [this](const char* name, const QString& caption) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        dxBarManager1Bar1->addAction(a);
        return a;
    };
    dxBarButtonAdd = command("dxBarButtonAdd", QStringLiteral("Добавить"));
    ToolButton2 = command("ToolButton2", QStringLiteral("Подробнее"));
    dxBarButtonRefresh = command("dxBarButtonRefresh", QStringLiteral("Обновить"));
    connect(dxBarButtonAdd, &QAction::triggered, this, &Tfrm_ContactMan::AddClick);
    connect(ToolButton2, &QAction::triggered, this, &Tfrm_ContactMan::DetailsClick);
    connect(dxBarButtonRefresh, &QAction::triggered, this, &Tfrm_ContactMan::RefreshClick);
    connect(ui->ToolButton1, &QToolButton::clicked, this, &Tfrm_ContactMan::ChooseClick);
    ui->verticalLayout->insertWidget(0, dxBarManager1Bar1);

    grid::TableView* v = cxGrid1DBTableView1 = new grid::TableView(this);
    v->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // replaceWidget returns the layout item of the replaced placeholder and leaves it to the
    // caller, hence the delete. The placeholder widget itself stays alive outside the layout, so
    // it is hidden next.
    delete ui->verticalLayout->replaceWidget(ui->cxGrid1, v);
    ui->cxGrid1->hide();
    v->setDataSource(DataSource1);
    v->setEditing(false);
    v->setFooter(true);
    auto add = [v](const char* field, const QString& caption, int width) {
        grid::Column* c = v->addColumn(QStringLiteral("cxGrid1DBTableView1") + QLatin1String(field));
        c->setFieldName(QLatin1String(field));
        c->setCaption(caption);
        c->setWidth(width);
        c->setReadOnly(true);
        return c;
    };
    grid::Column* name = add("contact_man_name", QStringLiteral(" ФИО"), 220);
    name->setFooterSummary(grid::SummaryKind::Count);
    name->setFooterFormat(QStringLiteral("Всего: %1"));
    add("discription_contact_man", QStringLiteral("Должность"), 150)->setFooterSummary(grid::SummaryKind::Count);
    add("TELEPHONE", QStringLiteral("Телефон"), 140);
    add("DISCRIPTION_CONTACT_MAN2", QStringLiteral("Примечание"), 180);
    add("ID_CONTACT_MAN", QStringLiteral("ID_CONTACT_MAN"), 60)->setVisible(false);
    connect(v, &grid::TableView::cellDoubleClicked, this, [this] {
        // The double click obeys the state of the button, so disabling ToolButton2 turns off both
        // ways to the card.
        if (ToolButton2->isEnabled())
            DetailsClick();
    });
    connect(v, &grid::TableView::keyPressed, this, [this](int key) {
        if (key == Qt::Key_Insert)
            AddClick();
    });
    // Catches resets of the rows that do not come through the handlers below.
    connect(ADOQuery1, &ado::DataSet::rowsReset, this, [this] { UpdateEmptyText(); });

    Label_empty = new QLabel(QStringLiteral("<Нет контактных лиц>"), this);
    Label_empty->setObjectName(QStringLiteral("Label_empty"));
    Label_empty->setAlignment(Qt::AlignCenter);
    ui->verticalLayout->insertWidget(ui->verticalLayout->indexOf(v) + 1, Label_empty);
    Label_empty->hide();
}

Tfrm_ContactMan::~Tfrm_ContactMan()
{
    // The global may already point to a newer window, which must not be cleared by the end of an
    // older one.
    if (frm_ContactMan == this)
        frm_ContactMan = nullptr;
}

void Tfrm_ContactMan::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; they must not reread the list and lose the current row.
    if (!event->spontaneous())
        FormShow();
}

// the counterparty of the caller's current row, from the source the caller bound
void Tfrm_ContactMan::FormShow()
{
    // CallerDataSource wins; the property on the query is the fallback for callers that bind the
    // query itself.
    QObject* bound = CallerDataSource ? CallerDataSource : ADOQuery1->property("DataSource").value<QObject*>();
    // If there is no source, no open row or no ID_COMPANY field, the parameter is left as it was.
    if (auto* source = qobject_cast<ado::DataSource*>(bound))
        if (ado::DataSet* caller = source->dataSet(); caller && caller->active() && !caller->isEmpty()
                                                      && caller->fieldIndex(QStringLiteral("ID_COMPANY")) >= 0)
            ADOQuery1->paramByName(QStringLiteral("id_company"))
                .setValue(caller->fieldByName(QStringLiteral("ID_COMPANY")).asInteger());
    try {
        // Closing first makes the query run again with the new id_company, also when the window is
        // shown a second time.
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

void Tfrm_ContactMan::UpdateEmptyText() { Label_empty->setVisible(!ADOQuery1->active() || ADOQuery1->isEmpty()); }

// Gives 0 when the list is closed or empty, so callers can treat 0 as no person.
int Tfrm_ContactMan::CurrentInt(const char* Field) const
{
    if (!ADOQuery1->active() || ADOQuery1->isEmpty())
        return 0;
    return ADOQuery1->fieldByName(QLatin1String(Field)).asInteger();
}

// Two separate steps: if the dialog cannot be opened, the list is left alone. The dialog's answer
// is not looked at, so the list is read again after a cancel too.
void Tfrm_ContactMan::AddClick()
{
    try {
        TModalWindow dialog(QStringLiteral("Tfrm_InsertContactMen"), true);
        dialog.Set("CompanyId", ADOQuery1->paramByName(QStringLiteral("id_company")).value().toInt());
        dialog.ShowModal();
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка вызова окна ") + ExceptionText(e));
        return;
    }
    try {
        ADOQuery1->close();
        ADOQuery1->open();
        // The query sorts by ID_CONTACT_MAN, so this lands on the person with the highest key.
        ADOQuery1->last();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

void Tfrm_ContactMan::DetailsClick()
{
    // The key is taken before the card opens, because the later reread needs it to find the same
    // person again.
    const int person = CurrentInt("ID_CONTACT_MAN");
    if (MainWindowLink)
        MainWindowLink->OpenContactPersonCard(person, CurrentInt("ID_COMPANY"), false);
    if (person > 0)
        try {
            DataModule1->ReopenAndLocate(person, ADOQuery1, QStringLiteral("ID_CONTACT_MAN"));
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
        }
    UpdateEmptyText();
}

void Tfrm_ContactMan::RefreshClick()
{
    try {
        // CurrentInt is evaluated before the call starts, so the key still comes from the row that
        // was current before the reopening.
        DataModule1->ReopenAndLocate(CurrentInt("ID_CONTACT_MAN"), ADOQuery1, QStringLiteral("ID_CONTACT_MAN"));
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
    UpdateEmptyText();
}

void Tfrm_ContactMan::ChooseClick()
{
    auto* target = qobject_cast<ado::DataSet*>(TargetFieldDataSet);
    // Without a pick request, a target or a current row, nothing is written and the dialog is
    // simply accepted.
    if (PickIntoField == 1 && target && !TargetField.isEmpty() && ADOQuery1->active() && !ADOQuery1->isEmpty())
        try {
            // A failed write shows its reason and returns before accept(), so the window stays
            // open and the caller does not take the pick as done.
            target->fieldByName(TargetField).setValue(ADOQuery1->fieldByName(QStringLiteral("contact_man_name")).value());
        } catch (const std::exception& e) {
            DataModule1->ShowInfoMessage(ExceptionText(e));
            return;
        }
    accept();
}
