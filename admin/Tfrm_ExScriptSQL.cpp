/*
 * Splits a script into batches and runs them through a session of its own, holding the work in one
 * open transaction. StartRun checks the right, connects and begins; RunMemo or RunFiles feeds the
 * session; FinishRun either leaves the work pending or ends the transaction. While work is pending
 * a new run is refused, and Commit, Rollback or closing the window decides its fate. m_doneFiles
 * remembers which listed files belong to that pending work, so it is emptied whenever a decision
 * falls.
 */
#include "Tfrm_ExScriptSQL.h"
#include "ErrorText.h"
#include "FileDialogs.h"
#include "TDataModule1.h"
#include "ado/Query.h"
#include "ui_Tfrm_ExScriptSQL.h"
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

Tfrm_ExScriptSQL* frm_ExScriptSQL = nullptr;

namespace {

// the file list, with "<Нет данных>" written over it while it is empty
class TScriptFileList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    // The base class paints first, then the hint is drawn on top; an item view's contents live on
    // its viewport, so the painter opens there and not on the widget itself.
    void paintEvent(QPaintEvent* Event) override
    {
        QTreeWidget::paintEvent(Event);
        if (topLevelItemCount() > 0)
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                         QStringLiteral("<Нет данных>"));
    }
};

// A key for comparing paths only: " C:\Sql\A.sql" and "c:\sql\a.sql" give the same key, while the
// list keeps the path as it was chosen.
QString normalisedPath(const QString& Path) { return Path.trimmed().toLower(); }

// whether the signed-in user's group holds the right to run scripts as its rights row
// stands now; a failure to ask counts as no
bool mayRunScripts()
{
    if (!DataModule1 || !DataModule1->ADOConnection1)
        return false;
    try {
        ado::Query query(DataModule1->ADOConnection1);
        query.setSql(QStringLiteral("SELECT dbo.SESSION_HAS_GENERAL_RIGHT('USE_RUN_SQL') AS GRANTED"));
        query.open();
        // An empty answer counts as no, like an exception or a missing connection, so scripts run
        // only on an explicit yes.
        return !query.isEmpty() && query.fieldByName(QStringLiteral("GRANTED")).asBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

Tfrm_ExScriptSQL::Tfrm_ExScriptSQL(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_ExScriptSQL>())
{
    ui->setupUi(this);
    ui->Memo_SQL->setPlainText(QStringLiteral("/* Введите SQL-скрипт \nдля выполнения */"));
    cxGridFiles = new TScriptFileList(ui->PanelFiles);
    cxGridFiles->setObjectName(QStringLiteral("cxGridFiles"));
    cxGridFiles->setColumnCount(1);
    cxGridFiles->setHeaderLabels({QStringLiteral("Скрипт")});
    cxGridFiles->setHeaderHidden(true);
    cxGridFiles->setRootIsDecorated(false);
    // With sorting on, each inserted path takes its sorted place, and ListedFiles reads from top
    // to bottom. Files therefore run in text order, not in the order they were picked: in one
    // folder "10.sql" runs before "2.sql".
    cxGridFiles->setSortingEnabled(true);
    cxGridFiles->sortByColumn(0, Qt::AscendingOrder);
    ui->PanelFiles->layout()->addWidget(cxGridFiles);

    connect(ui->Button_run, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::Button_runClick);
    connect(ui->Button_commit, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::Button_commitClick);
    connect(ui->Button_rollback, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::Button_rollbackClick);
    connect(ui->dxBarButtonSelect, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::dxBarButtonSelectClick);
    connect(ui->dxBarButtonAdd, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::dxBarButtonAddClick);
    connect(ui->dxBarButtonClear, &QPushButton::clicked, this, &Tfrm_ExScriptSQL::dxBarButtonClearClick);
}

Tfrm_ExScriptSQL::~Tfrm_ExScriptSQL()
{
    // undecided work never outlives the window
    m_session.reset();
    // The global is cleared only if it still points to this window, so a newer instance is left
    // alone.
    if (frm_ExScriptSQL == this)
        frm_ExScriptSQL = nullptr;
}

QStringList Tfrm_ExScriptSQL::ListedFiles() const
{
    QStringList paths;
    for (int i = 0; i < cxGridFiles->topLevelItemCount(); ++i)
        paths << cxGridFiles->topLevelItem(i)->text(0);
    return paths;
}

QStringList Tfrm_ExScriptSQL::LogLines() const
{
    const QString text = ui->Memo_log->toPlainText();
    // Splitting an empty string would give one empty line, so an empty log is answered with an
    // empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

bool Tfrm_ExScriptSQL::WorkPending() const { return m_session && m_session->Pending(); }

void Tfrm_ExScriptSQL::AddLog(const QString& Line) { ui->Memo_log->appendPlainText(Line); }

// Run is the exact opposite of Commit and Rollback: either a new run may start or an old one waits
// for its decision. It has to follow each change of the pending state.
void Tfrm_ExScriptSQL::UpdateCommands()
{
    const bool pending = WorkPending();
    ui->Button_run->setEnabled(!pending);
    ui->Button_commit->setEnabled(pending);
    ui->Button_rollback->setEnabled(pending);
}

// --- a run ---

admin::TScriptSession* Tfrm_ExScriptSQL::StartRun(bool ClearLog)
{
    if (ClearLog)
        ui->Memo_log->clear();
    // Asked anew for each run, so a right withdrawn while the window is open takes effect at the
    // next run.
    if (!mayRunScripts()) {
        AddLog(QStringLiteral("У Вас недостаточно прав на выполнение SQL-скриптов."));
        return nullptr;
    }
    try {
        // The session is built once from the main connection's settings and kept for later runs;
        // Connect and Begin are called for each run. If any of them throws, the reason goes to the
        // log and the caller gets null and must not go on.
        if (!m_session)
            m_session = std::make_unique<admin::TScriptSession>(DataModule1->ADOConnection1->settings());
        m_session->Connect();
        m_session->Begin();
    } catch (const std::exception& e) {
        AddLog(QStringLiteral("Error: ") + ExceptionText(e));
        return nullptr;
    }
    return m_session.get();
}

void Tfrm_ExScriptSQL::FinishRun()
{
    if (m_session && m_session->Pending()) {
        // A limit of zero or less means there is no deadline to announce, so the second sentence
        // is left out; a limit of 600 adds that the server cancels the work after 600 seconds of
        // idleness.
        const int limit = m_session->IdleLimitSeconds();
        AddLog(QStringLiteral("Изменения не зафиксированы: нажмите «Зафиксировать», чтобы сохранить их, или "
                              "«Откатить», чтобы отменить.")
               + (limit <= 0 ? QString()
                             : QStringLiteral(" Без решения сервер отменит их через %1 с бездействия.").arg(limit)));
    } else {
        // Nothing waits for a decision, yet StartRun has begun a transaction; it is ended here so
        // that it does not stay open until the next run.
        if (m_session)
            m_session->Rollback();
        m_doneFiles.clear();
    }
    UpdateCommands();
}

void Tfrm_ExScriptSQL::RunMemo()
{
    admin::TScriptSession* session = StartRun(false);
    if (!session)
        return;
    // the script is split at its own line breaks only, never where the memo wraps it
    ui->Memo_SQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QStringList lines = ui->Memo_SQL->toPlainText().split(QLatin1Char('\n'));
    ui->Memo_SQL->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    try {
        session->RunScript(admin::SplitScriptBatches(lines));
        AddLog(QStringLiteral("Complete ..... Скрипт успешно выполнен "));
    } catch (const std::exception& e) {
        ui->Memo_log->setPlainText(QStringLiteral("Error: ") + ExceptionText(e));
    }
    FinishRun();
}

void Tfrm_ExScriptSQL::RunFiles()
{
    // Cleared here and not by StartRun, so that the old log also goes when the list is empty and
    // no run starts.
    ui->Memo_log->clear();
    const QStringList files = ListedFiles();
    if (files.isEmpty())
        return;
    admin::TScriptSession* session = StartRun(false);
    if (!session)
        return;
    for (const QString& path : files) {
        QStringList lines;
        QString error;
        // A file that cannot be read and a script that fails end up in the same place: both leave
        // done false and the reason in error.
        bool done = admin::ReadScriptFile(path, lines, error);
        if (done) {
            try {
                session->RunScript(admin::SplitScriptBatches(lines));
            } catch (const std::exception& e) {
                error = ExceptionText(e);
                done = false;
            }
        }
        if (!done) {
            AddLog(QStringLiteral("Ошибка в скрипте ") + path + QStringLiteral(":"));
            AddLog(error);
            // Later files may build on the failed one, so none of them is started. Files already
            // done keep their work in the transaction, and FinishRun offers the decision on it.
            break;
        }
        AddLog(QStringLiteral("Complete ..... Скрипт ") + path + QStringLiteral(" успешно выполнен "));
        m_doneFiles << path;
    }
    FinishRun();
}

void Tfrm_ExScriptSQL::Button_runClick()
{
    // Checked again here because the slot can be called without the button.
    if (WorkPending())
        return;   // the button is off until the last run is decided
    if (ui->cxPageControl1->currentWidget() == ui->cxTabSheetScript)
        RunMemo();
    else
        RunFiles();
}

void Tfrm_ExScriptSQL::Button_commitClick()
{
    if (!WorkPending())
        return;
    try {
        m_session->Commit();
        // Walked from the end because taking a row out shifts those after it. Only files in
        // m_doneFiles go; the failed one and those not reached stay listed for another run.
        AddLog(QStringLiteral("Изменения зафиксированы."));
        // the files committed leave the list
        for (int i = cxGridFiles->topLevelItemCount() - 1; i >= 0; --i)
            if (m_doneFiles.contains(cxGridFiles->topLevelItem(i)->text(0)))
                delete cxGridFiles->takeTopLevelItem(i);
    } catch (const std::exception& e) {
        AddLog(QStringLiteral("Изменения не зафиксированы, сервер их отменил: ") + ExceptionText(e));
    }
    // Cleared after a failed commit too: that work is gone, and the files stay in the list because
    // the exception skipped the removal.
    m_doneFiles.clear();
    UpdateCommands();
}

void Tfrm_ExScriptSQL::Button_rollbackClick()
{
    if (!WorkPending())
        return;
    m_session->Rollback();
    m_doneFiles.clear();
    AddLog(QStringLiteral("Изменения отменены."));
    UpdateCommands();
}

// --- the file list ---

void Tfrm_ExScriptSQL::AddFiles(const QStringList& Paths, bool Replace)
{
    if (Replace)
        cxGridFiles->clear();
    // Built after the possible clear, so with Replace it starts empty.
    QStringList listed;
    for (const QString& path : ListedFiles())
        listed << normalisedPath(path);
    for (const QString& path : Paths) {
        if (!Replace && listed.contains(normalisedPath(path)))
            continue;
        // Paths added in this call count as well, so one that occurs twice in Paths is added once.
        listed << normalisedPath(path);
        // The tree given as parent takes the item and owns it.
        new QTreeWidgetItem(cxGridFiles, QStringList{path});
    }
    if (QTreeWidgetItem* first = cxGridFiles->topLevelItem(0))
        cxGridFiles->setCurrentItem(first);
}

void Tfrm_ExScriptSQL::dxBarButtonSelectClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = QStringLiteral("MS SQL|*.sql");
    dialog.MultiSelect = true;
    // Cancelling must not empty the present list, hence the test before the replacing call.
    if (dialog.Execute(this) && !dialog.Files.isEmpty())
        AddFiles(dialog.Files, true);
}

void Tfrm_ExScriptSQL::dxBarButtonAddClick()
{
    TFileDialog dialog(TFileDialog::Open, this);
    dialog.Filter = QStringLiteral("MS SQL|*.sql");
    dialog.MultiSelect = true;
    if (dialog.Execute(this))
        AddFiles(dialog.Files, false);
}

void Tfrm_ExScriptSQL::dxBarButtonClearClick() { cxGridFiles->clear(); }

// --- closing ---

void Tfrm_ExScriptSQL::done(int Result)
{
    // Closing a QDialog ends up in done, so this is where pending work is settled. Both slots
    // handle the decision in full, log and buttons included; a commit that fails is logged and the
    // window closes all the same.
    if (WorkPending()) {
        if (DataModule1->AskYesNo(QStringLiteral(
                "Изменения, внесенные скриптами, не зафиксированы. Зафиксировать их? (Иначе они будут отменены.)")))
            Button_commitClick();
        else
            Button_rollbackClick();
    }
    QDialog::done(Result);
}
