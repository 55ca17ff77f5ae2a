/*
 * Asks for one day and turns the main window's counterparty list into a search result for it.
 * Showing the dialog presets the day; either search button or Enter in the date editor then leads
 * to cxButton1Click, which has the main window rebuild ADOQuery1, may append a date condition, and
 * opens it. The result lives in that shared query, so nothing is handed back except the dialog's
 * accepted or rejected code.
 */
#include "Tfrm_Filtr.h"
#include "Tfrm_MainWindow.h"
#include "ado/Query.h"
#include "ui_Tfrm_Filtr.h"
#include "ui_Tfrm_MainWindow.h"
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

Tfrm_Filtr* frm_Filtr = nullptr;

Tfrm_Filtr::Tfrm_Filtr(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_Filtr>())
{
    ui->setupUi(this);
    for (QPushButton* search : {ui->cxButton1, ui->dxBarLargeButton1})
        connect(search, &QPushButton::clicked, this, [this] { cxButton1Click(); });
    connect(ui->dxBarLargeButton2, &QPushButton::clicked, this, [this] { cxButton2Click(); });
    ui->DateTimePicker_data->installEventFilter(this);
}

Tfrm_Filtr::~Tfrm_Filtr()
{
    if (frm_Filtr == this)
        frm_Filtr = nullptr;
}

void Tfrm_Filtr::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as a restore after minimising; they must
    // not reset a day already picked.
    if (!event->spontaneous())
        FormShow();
}

bool Tfrm_Filtr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->DateTimePicker_data && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Commits half-typed text first, so the search reads the day as typed; returning true
            // then keeps Enter from also pressing a default button.
            ui->DateTimePicker_data->interpretText();
            cxButton1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrm_Filtr::FormShow()
{
    ui->DateTimePicker_data->setDate(frm_MainWindow ? frm_MainWindow->Today() : QDate::currentDate());
}

void Tfrm_Filtr::cxButton1Click()
{
    Tfrm_MainWindow* mw = frm_MainWindow;
    if (Mode == 1) {
        mw->ui->Panel_filtr->show();
        mw->ui->CheckBox_filtr->setChecked(true);
    }
    // every counterparty the user may read, whatever the list's scope
    mw->ReloadCompanyList(mw->ADOQuery1, -1);
    if (ui->CheckBox_Data->isChecked()) {
        // the last task starts before the day, or there is no task at all (a task
        // without a counterparty changes neither)
        mw->ADOQuery1->SQL() << QStringLiteral(" AND ")
                             << QStringLiteral(
                                    " (COMPANY.ID_COMPANY IN (SELECT ID_COMPANY FROM LIST_CONTACT_COMPANY GROUP BY "
                                    "ID_COMPANY HAVING max(DATA_CONTACT) < :DATA_LAST ) or NOT EXISTS (SELECT 1 FROM "
                                    "LIST_CONTACT_COMPANY WHERE LIST_CONTACT_COMPANY.ID_COMPANY = COMPANY.ID_COMPANY))");
        // Midnight is the bound: for 10 May, a last task at 23:59 on 9 May matches, one at 00:00
        // on 10 May does not.
        mw->ADOQuery1->paramByName(QStringLiteral("DATA_LAST"))
            .setValue(QDateTime(ui->DateTimePicker_data->date(), QTime(0, 0)));
    }
    mw->ui->Panel_filtr->show();
    mw->ui->CheckBox_filtr->setChecked(true);
    mw->ADOQuery1->open();
    // Reached only when the list opened; an exception above leaves the dialog up.
    accept();
}

void Tfrm_Filtr::cxButton2Click() { reject(); }
