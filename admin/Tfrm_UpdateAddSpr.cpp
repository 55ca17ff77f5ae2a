/*
 * Edits the current row of the list in frm_AdminAddSpr through that list's own query, without a
 * copy. Typing puts the row into edit state and changes its fields, while only the save button
 * posts it. Leaving the table name asks the database for the matching SELECT, and saving asks
 * again and refuses a name that yields none. Row is the gate for these steps: with no current row
 * they do nothing.
 */
#include "Tfrm_UpdateAddSpr.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_AdminAddSpr.h"
#include "ado/Query.h"
#include "ui_Tfrm_UpdateAddSpr.h"
#include <QLineEdit>
#include <QPushButton>

Tfrm_UpdateAddSpr* frm_UpdateAddSpr = nullptr;

namespace {
const QString TableField = QStringLiteral("TABLE_NAME");
const QString SqlField = QStringLiteral("SQL_TEXT");
} // namespace

Tfrm_UpdateAddSpr::Tfrm_UpdateAddSpr(QWidget* Owner) : QDialog(Owner), ui(std::make_unique<Ui::Tfrm_UpdateAddSpr>())
{
    ui->setupUi(this);
    const std::pair<QLineEdit*, QString> editors[] = {{ui->cxDBTextEdit_TABLE_NAME, TableField},
                                                      {ui->cxDBTextEdit_SPR_NAME, QStringLiteral("SPR_NAME")},
                                                      {ui->cxDBTextEdit_KATEGORY, QStringLiteral("KATEGORY")}};
    // textEdited fires for the user's typing but not for setText, so filling the editors in
    // FormShow does not put the row into edit state. The init-capture copies the field name, which
    // has to outlive the loop.
    for (const auto& [editor, field] : editors)
        connect(editor, &QLineEdit::textEdited, this, [this, field = field](const QString& text) { Write(field, text); });
    // The lookup is a database query, so it waits for Enter or loss of focus and does not run on
    // each keystroke.
    connect(ui->cxDBTextEdit_TABLE_NAME, &QLineEdit::editingFinished, this, &Tfrm_UpdateAddSpr::ShowSqlText);
    connect(ui->cxButton1, &QPushButton::clicked, this, &Tfrm_UpdateAddSpr::cxButton1Click);
}

Tfrm_UpdateAddSpr::~Tfrm_UpdateAddSpr()
{
    if (frm_UpdateAddSpr == this)
        frm_UpdateAddSpr = nullptr;
}

// Asked anew at each use because the list belongs to another window; null when that window is
// gone, or its list is closed or empty.
ado::Query* Tfrm_UpdateAddSpr::Row() const
{
    ado::Query* list = frm_AdminAddSpr ? frm_AdminAddSpr->ADOQuery1 : nullptr;
    return list && list->active() && !list->isEmpty() ? list : nullptr;
}

// DataModule1 must exist. A SELECT of a scalar function without FROM returns one row, so the field
// is read without testing for an empty result.
QString Tfrm_UpdateAddSpr::ListSqlTextOf(const QString& TableName)
{
    ado::Query q(DataModule1->ADOConnection1);
    q.setSql(QStringLiteral("SELECT dbo.LIST_SQL_TEXT_OF(:TABLE_NAME) AS SQL_TEXT"));
    q.paramByName(QStringLiteral("TABLE_NAME")).setValue(TableName.trimmed());
    q.open();
    return q.fieldByName(SqlField).asString();
}

void Tfrm_UpdateAddSpr::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrm_UpdateAddSpr::FormShow()
{
    ado::Query* row = Row();
    // With no row to edit, the whole window is disabled.
    setEnabled(row != nullptr);
    if (!row)
        return;
    ui->cxDBTextEdit_TABLE_NAME->setText(row->fieldByName(TableField).asString());
    ui->cxDBTextEdit_SPR_NAME->setText(row->fieldByName(QStringLiteral("SPR_NAME")).asString());
    ui->cxDBTextEdit_KATEGORY->setText(row->fieldByName(QStringLiteral("KATEGORY")).asString());
    ui->cxDBMemo_SQL_TEXT->setPlainText(row->fieldByName(SqlField).asString());
}

// Changes the field but does not post. edit() is called only from Browse, so a row already being
// edited or newly inserted keeps its state, and a second keystroke just sets the field again.
void Tfrm_UpdateAddSpr::Write(const QString& Field, const QString& Text)
{
    ado::Query* row = Row();
    if (!row)
        return;
    try {
        if (row->state() == ado::DataSetState::Browse)
            row->edit();
        row->fieldByName(Field).setValue(Text);
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(ExceptionText(e));
    }
}

void Tfrm_UpdateAddSpr::ShowSqlText()
{
    QString sql;
    try {
        sql = ListSqlTextOf(ui->cxDBTextEdit_TABLE_NAME->text());
    } catch (const std::exception&) {
        // A failed lookup is treated like an unknown table: the memo is emptied, but the row keeps
        // its SELECT.
        sql.clear();
    }
    ui->cxDBMemo_SQL_TEXT->setPlainText(sql);
    // Writing only a differing text keeps the row out of edit state when the user merely passes
    // through the table name.
    if (!sql.isEmpty() && Row() && Row()->fieldByName(SqlField).asString() != sql)
        Write(SqlField, sql);
}

void Tfrm_UpdateAddSpr::cxButton1Click()
{
    ado::Query* row = Row();
    if (!row)
        return;
    const QString table = ui->cxDBTextEdit_TABLE_NAME->text().trimmed();
    try {
        // The SELECT is made again from the name now in the editor, since the memo may hold the
        // result of an earlier or failed lookup.
        const QString sql = ListSqlTextOf(table);
        if (sql.isEmpty()) {
            DataModule1->ShowInfoMessage(QStringLiteral("Таблица или представление [") + table
                                         + QStringLiteral("] не найдены в базе данных, укажите существующее имя."));
            // Returns before anything is posted; what was typed stays in the row, so the name can
            // be corrected and saved again.
            return;
        }
        ui->cxDBMemo_SQL_TEXT->setPlainText(sql);
        // The row may still be in Browse if nothing was typed, and it must be in edit state before
        // its field is set.
        if (row->state() == ado::DataSetState::Browse)
            row->edit();
        row->fieldByName(SqlField).setValue(sql);
        row->post();
    } catch (const std::exception& e) {
        DataModule1->ShowInfoMessage(QStringLiteral("Ошибка  сохранения: ") + ExceptionText(e));
    }
}
