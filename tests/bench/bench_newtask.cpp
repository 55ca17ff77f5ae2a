// The new task dialog's two long writes, each against as many bare ADD_NEW_CONTACT
// calls in one transaction, in the same run: a task for each of 5,000 ticked
// counterparties of the main window's list, and a daily series over ten years. Each at
// most 3 times the bare calls.
#include "BenchMainWindow.h"
#include "BenchSupport.h"
#include "BenchTiming.h"
#include "MessageSeam.h"
#include "TDataModule1.h"
#include "TestDatabase.h"
#include "Tfrm_InsertContact.h"
#include "Tfrm_MainWindow.h"
#include "ado/Connection.h"
#include "ado/Decimal.h"
#include "ado/Query.h"
#include "ui_Tfrm_InsertContact.h"
#include <QApplication>
#include <cstdio>
#include <memory>

namespace {
// Times two jobs in turn, a task for many counterparties and a long series for one, and checks
// before each timing that an untimed click stores the expected number of tasks. One dialog builder
// and one bare loop serve both jobs: a flag picks the job in the first, and the list left empty
// picks it in the second. The counterparty list of the main window is opened once and stays open
// for both. LIST_CONTACT_COMPANY is emptied before the checks and by each prepare step, so the
// counts start from zero.
constexpr int Companies = 5000;
const QDate SeriesFirst(2020, 1, 1);
const QDate SeriesLast(2029, 12, 31);

// the bare calls: one task per counterparty key (or per day for one counterparty)
void bareCalls(const QList<int>& companies, const QList<QDate>& days)
{
    ado::StoredProc p(DataModule1->ADOConnection1);
    p.setProcedureName(QStringLiteral("ADD_NEW_CONTACT"));
    ado::Transaction t(*DataModule1->ADOConnection1);
    // One of the two lists is meant to be empty and the other sets the number of calls. Two filled
    // lists would have to be equally long, since i indexes both.
    const int n = int(std::max(companies.size(), days.size()));
    for (int i = 0; i < n; ++i) {
        const QDate day = days.isEmpty() ? QDate(2026, 3, 10) : days[i];
        p.paramByName(QStringLiteral("ID_COMPANY")).setValue(companies.isEmpty() ? 1 : companies[i]);
        p.paramByName(QStringLiteral("ID_VID_CONTACT")).setValue(1);
        p.paramByName(QStringLiteral("ID_PRIZNAK_CONTACT")).setValue(1);
        p.paramByName(QStringLiteral("DATA_CONTACT")).setValue(QDateTime(day, QTime(10, 0)));
        p.paramByName(QStringLiteral("PRIMECHANIE")).setValue(QStringLiteral("Позвонить"));
        p.paramByName(QStringLiteral("ID_CONTACT_MAN")).setValue(0);
        p.paramByName(QStringLiteral("ID_MANAGER")).setValue(10);
        p.paramByName(QStringLiteral("DATA_CONTACT_FINAL")).setValue(QDateTime(day, QTime(11, 0)));
        p.paramByName(QStringLiteral("ID_MANAGER_EXE")).setValue(10);
        p.paramByName(QStringLiteral("IS_HOT")).setValue(0);
        p.execProc();
    }
    // All calls share this single commit, 5,000 of them in the bulk job, so the bare time holds no
    // commit per task.
    t.commit();
}

// Returns a filled but unshown dialog: bulk ticks the box for all ticked counterparties, otherwise
// a daily series is set up. The caller owns it; frm_InsertContact merely points at it.
std::unique_ptr<Tfrm_InsertContact> newDialog(bool bulk)
{
    auto d = std::make_unique<Tfrm_InsertContact>(nullptr);
    frm_InsertContact = d.get();
    d->ADOQuery_COMPANY->paramByName(QStringLiteral("ID_COMPANY")).setValue(1);
    d->ADOQuery_COMPANY->open();
    // A non-editable QComboBox takes setCurrentText only if an item has exactly that text, so this
    // and the next line must match the names seeded in VID_CONTACT and MANAGERS.
    d->ui->suiComboBox1->setCurrentText(QStringLiteral("Звонок"));
    d->ui->ComboBox_SelectUsers->setCurrentText(QStringLiteral("Пользователь 0"));
    d->ui->dxMemo1->setPlainText(QStringLiteral("Позвонить"));
    // The four editors are set one at a time, so start and finish do not agree until the last is
    // done; the flag is up for just that stretch.
    d->Initializing = true;
    d->ui->DateTimePicker1->setDate(QDate(2026, 3, 10));
    d->ui->cxDateEditFinishDate->setDate(QDate(2026, 3, 10));
    d->ui->dxTimeEdit1->setTime(QTime(10, 0));
    d->ui->dxTimeEdit2->setTime(QTime(11, 0));
    d->Initializing = false;
    d->ui->CheckBox_check_company->setChecked(bulk);
    if (!bulk) {
        d->ui->CheckBox_cikle->setChecked(true);
        d->ui->RadioButtonDay->setChecked(true);
        d->ui->DateEdit_START->setDate(SeriesFirst);
        d->ui->DateEdit_END->setDate(SeriesLast);
    }
    return d;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ado::registerDecimalType();
    const ado::ConnectionSettings db = testdb::freshDatabase();
    auto exec = [&db](const QString& sql) { testdb::execAsOwner(db.database, sql); };
    exec(QStringLiteral("INSERT INTO MANAGERS (ID_MANAGER, MANAGER_NAME, LOGIN, ENABLED, ID_GROUP) "
                        "VALUES (10, 'Пользователь 0', 'user0', 'True', 7)"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_MODULE (ID_GROUP, ID_MODULE, ALL_READ, ALL_EDIT) "
                        "VALUES (7, 1, 'True', 'True'), (7, 2, 'True', 'True')"));
    exec(QStringLiteral("INSERT INTO SETTINGS_ADMIN_USER_OTHER (ID_GROUP) VALUES (7)"));
    exec(QStringLiteral("INSERT INTO VID_CONTACT (ID_VID_CONTACT, DISCRIPTION_VID_CONTCT) VALUES (1, 'Звонок')"));
    exec(QStringLiteral("INSERT INTO COMPANY (ID_COMPANY, COMPANY_NAME, ID_MANAGER, ID_CH, TRASH) "
                        "SELECT i, 'ООО Клиент ' || i, 10, 'True', 0 FROM generate_series(1, %1) i").arg(Companies));
    exec(QStringLiteral("ANALYZE"));

    TMessageScript script;
    InstallMessageScript(&script);
    Tfrm_MainWindow* mw = bench::openMainWindow(db, 10, 7, QStringLiteral("Пользователь 0"));
    // Has to come before ReadFilterOf(1) below, whose text becomes part of the list's statement.
    DataModule1->LoadReadFilters(10, 7);
    for (ado::Query* q : mw->PageLists())
        q->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery1->setConnection(DataModule1->ADOConnection1);
    mw->ADOQuery1->setSql(mw->LoadModuleMainSql(1, mw->ADOQuery1) + QLatin1Char('\n') + DataModule1->ReadFilterOf(1)
                          + QStringLiteral("\nORDER BY COMPANY.ID_COMPANY"));
    mw->ADOQuery1->open();
    std::printf("counterparties listed: %d\n", mw->ADOQuery1->recordCount());

    QList<int> companies;
    for (int i = 1; i <= Companies; ++i)
        companies << i;
    QList<QDate> days;
    // Both ends count: ten years with the leap days of 2020, 2024 and 2028 make 3,653 days.
    for (QDate d = SeriesFirst; d <= SeriesLast; d = d.addDays(1))
        days << d;
    auto clear = [&] { exec(QStringLiteral("DELETE FROM LIST_CONTACT_COMPANY")); };
    auto stored = [&] { return testdb::scalar(DataModule1->ADOConnection1, QStringLiteral("SELECT count(*) FROM LIST_CONTACT_COMPANY")).toInt(); };

    bool ok = true;
    // every ticked counterparty
    {
        clear();
        // Unlike the timed clicks, this one uses a temporary dialog that is destroyed before
        // stored() counts.
        newDialog(true)->ToolButtonAddClick();
        const int added = stored();
        if (added != Companies || !script.said.empty()) {
            std::printf("FAIL: the bulk add stored %d tasks (%d expected)\n", added, Companies);
            ok = false;
        }
        std::unique_ptr<Tfrm_InsertContact> dialog;
        // The prepare step must run before the first click, as the dialog pointer starts out null.
        const auto [dialogMs, bareMs] = benchtiming::medianMsInTurns(
            [&] { dialog->ToolButtonAddClick(); }, [&] { bareCalls(companies, {}); },
            [&] {
                clear();
                dialog = newDialog(true);
            });
        std::printf("a task for each of %d ticked counterparties: %.1f ms; bare calls %.1f ms (medians of 11)\n",
                    Companies, dialogMs, bareMs);
        ok = bench::verdict("bulk add", dialogMs / bareMs, 3.0) && ok;
    }
    // a daily series over ten years
    {
        clear();
        // Supplies one yes for the click that follows; the prepare step below sets it anew for its
        // own dialog.
        script.answers = {true};
        newDialog(false)->ToolButtonAddClick();
        const int added = stored();
        // The dialog is expected to store one task more than the series has days, 3,654 for 3,653.
        // The bare side makes 3,653 calls, a difference too small to move the ratio.
        if (added != int(days.size()) + 1) {
            std::printf("FAIL: the series stored %d tasks (%d expected)\n", added, int(days.size()) + 1);
            ok = false;
        }
        std::unique_ptr<Tfrm_InsertContact> dialog;
        const auto [dialogMs, bareMs] = benchtiming::medianMsInTurns(
            [&] { dialog->ToolButtonAddClick(); }, [&] { bareCalls({}, days); },
            [&] {
                clear();
                script.answers = {true};
                dialog = newDialog(false);
            });
        std::printf("a daily series of %d days: %.1f ms; bare calls %.1f ms (medians of 11)\n", int(days.size()),
                    dialogMs, bareMs);
        ok = bench::verdict("daily series", dialogMs / bareMs, 3.0) && ok;
    }
    // Both timed dialogs were local to their blocks, so none is left when the main window closes.
    bench::closeMainWindow(mw);
    return ok ? 0 : 1;
}
