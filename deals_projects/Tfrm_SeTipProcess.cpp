/*
 * Fills a combo box with project templates on first show and, on the button click, passes the
 * chosen position to the new project dialog through the global frm_AddNewProject. Only the index
 * travels, not a template id, so both combo boxes must hold the same rows in the same order.
 */
#include "Tfrm_SeTipProcess.h"
#include "Querytools.h"
#include "Tfrm_AddNewProject.h"
#include "ado/Query.h"
#include "ui_Tfrm_AddNewProject.h"
#include "ui_Tfrm_SeTipProcess.h"
#include <QShowEvent>

Tfrm_SeTipProcess* frm_SeTipProcess = nullptr;

namespace {
// the templates as the new project dialog reads them
const QString TemplatesSql =
    QStringLiteral("SELECT ID_LIST_SPR_PROJECT, NAME_PROJECT FROM LIST_SPR_PROJECT ORDER BY ID_LIST_SPR_PROJECT");
}

Tfrm_SeTipProcess::Tfrm_SeTipProcess(QWidget* Owner)
    : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_SeTipProcess>())
{
    ui->setupUi(this);
    setWindowTitle(QString());
    connect(ui->ToolButton1, &QAbstractButton::clicked, this, [this] { ContinueClick(); });
}

Tfrm_SeTipProcess::~Tfrm_SeTipProcess()
{
    // The global is cleared only when it points to this instance, so destroying another instance
    // leaves it intact.
    if (frm_SeTipProcess == this)
        frm_SeTipProcess = nullptr;
}

void Tfrm_SeTipProcess::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Qt sends a show event on every show; the flag keeps a later one from refilling the list and
    // resetting the choice.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_SeTipProcess::FormShow()
{
    // the new project dialog's own list when it opened this chooser, else the same text
    ado::Query* own = nullptr;
    ado::Query* q = frm_AddNewProject ? frm_AddNewProject->ADOQuery_select_list_tip_progect : nullptr;
    if (!q)
        q = own = NewDataQuery(this, QStringLiteral("ADOQuery_select_list_tip_progect"), TemplatesSql);
    q->close();
    q->open();
    ui->ComboBox_tip_progect->clear();
    const int name = q->fieldIndex(QStringLiteral("NAME_PROJECT"));
    q->forEachRow([&](int row) { ui->ComboBox_tip_progect->addItem(q->value(row, name).toString()); });
    q->close();
    delete own;
    // An empty list gives -1, which ContinueClick() passes on as no selection.
    ui->ComboBox_tip_progect->setCurrentIndex(ui->ComboBox_tip_progect->count() > 0 ? 0 : -1);
    ui->ComboBox_tip_progect->setFocus();
}

void Tfrm_SeTipProcess::ContinueClick()
{
    if (frm_AddNewProject)
        frm_AddNewProject->ui->ComboBox_tip_progect->setCurrentIndex(ui->ComboBox_tip_progect->currentIndex());
    close();
}
