#include "Tfrm_ShowSpr.h"
#include "NeighbourServices.h"
#include "TDataModule1.h"
#include "WindowHooks.h"
#include "ado/AdoError.h"
#include "ado/Query.h"
#include "ui_Tfrm_ShowSpr.h"
#include <QAbstractButton>
#include <QRegularExpression>

Tfrm_ShowSpr* frm_ShowSpr = nullptr;

namespace {

const QString NameField = QStringLiteral("NAME");

// a table name as a list may give it: a plain name, with or without the schema
bool IsPlainTableName(const QString& Name)
{
    static const QRegularExpression plain(QStringLiteral("^(?:dbo\\.)?[A-Za-z_][A-Za-z0-9_]{0,62}$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return plain.match(Name).hasMatch();
}

} // namespace

TReferenceListShape Tfrm_ShowSpr::ListShape()
{
    TReferenceListShape s;
    s.Caption = QStringLiteral("Список значений");
    s.KeyField = QStringLiteral("ID");
    s.NameField = NameField;
    s.Columns = {{NameField, QStringLiteral("Наименование"), 300, 100}};
    s.FindHint = QStringLiteral("<ключевое слово для поиска>");
    s.ChoicePanel = true;
    s.ChoiceButton = QStringLiteral("ToolButton1");
    // a double click and Enter on a row choose even while "Выбрать" is disabled
    s.DoubleClick = TReferenceListShape::Gesture::Always;
    s.EnterOnRow = TReferenceListShape::Gesture::Always;
    s.EmptyText = QStringLiteral("Список пуст");
    s.DeleteFailureErrorBox = true;
    return s;
}

Tfrm_ShowSpr::Tfrm_ShowSpr(QWidget* Owner)
    : TReferenceListWindow(ListShape(), Owner), ui(std::make_unique<Ui::Tfrm_ShowSpr>())
{
    ui->setupUi(this);
    BindControls();
}

Tfrm_ShowSpr::~Tfrm_ShowSpr()
{
    // the global names only a window that exists
    if (frm_ShowSpr == this)
        frm_ShowSpr = nullptr;
}

QString Tfrm_ShowSpr::WriteTableOf(const QString& SqlText)
{
    const QString text = SqlText.trimmed();
    if (text.isEmpty())
        return {};
    if (DataModule1 && DataModule1->ADOConnection1) {
        ado::Query registered(DataModule1->ADOConnection1);
        registered.setSql(QStringLiteral("SELECT TABLE_NAME FROM SETTING_LIST_SPR WHERE SQL_TEXT = :SQL_TEXT "
                                         "AND coalesce(TABLE_NAME, '') <> '' ORDER BY ID"));
        registered.paramByName(QStringLiteral("SQL_TEXT")).setValue(SqlText);
        registered.open();
        if (!registered.isEmpty()) {
            const QString table = registered.fieldByName(QStringLiteral("TABLE_NAME")).asString().trimmed();
            return IsPlainTableName(table) ? table : QString();
        }
    }
    static const QRegularExpression fixed(
        QStringLiteral("^SELECT\\s+\\*\\s+FROM\\s+((?:dbo\\.)?[A-Za-z_][A-Za-z0-9_]*)"
                       "(?:\\s+ORDER\\s+BY\\s+[A-Za-z_][A-Za-z0-9_]*(?:\\s+(?:ASC|DESC))?"
                       "(?:\\s*,\\s*[A-Za-z_][A-Za-z0-9_]*(?:\\s+(?:ASC|DESC))?)*)?\\s*;?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = fixed.match(text);
    return m.hasMatch() && IsPlainTableName(m.captured(1)) ? m.captured(1) : QString();
}

void Tfrm_ShowSpr::PrepareList()
{
    ADOQuery_SELECT->close();
    ADOQuery_SELECT->setSql(SqlText);
    // the list's SELECT may be kept in the database: it may read, never write
    ADOQuery_SELECT->setReadOnlyText(QStringLiteral("SETTING_LIST_SPR.SQL_TEXT"));
    try {
        m_table = WriteTableOf(SqlText);
    } catch (const std::exception&) {
        m_table.clear();   // the registration unreadable: the list is only viewed
    }
    ADOQuery_SELECT->setUpdateTable(m_table);
    ADOQuery_SELECT->setReadOnly(m_table.isEmpty());
}

void Tfrm_ShowSpr::showEvent(QShowEvent* event)
{
    if (!m_prepared) {
        m_prepared = true;
        PrepareList();
    }
    TReferenceListWindow::showEvent(event);
}

void Tfrm_ShowSpr::ApplyGate(bool Allowed)
{
    // a list whose table is not known is only viewed and chosen from
    TReferenceListWindow::ApplyGate(Allowed && !m_table.isEmpty());
}

void Tfrm_ShowSpr::CheckRow(ado::DataSet& Data)
{
    TReferenceListWindow::CheckRow(Data);
    // a row "Добавить" writes starts without a name; a name once typed cannot be wiped
    if (Data.state() == ado::DataSetState::Edit && Data.fieldByName(NameField).asString().trimmed().isEmpty())
        throw ado::Error(QStringLiteral("Наименование не может быть пустым."));
}

void Tfrm_ShowSpr::WriteChoice()
{
    // an empty list hands an empty text
    const QString name = ADOQuery_SELECT->active() && !ADOQuery_SELECT->isEmpty()
                             ? ADOQuery_SELECT->fieldByName(NameField).asString()
                             : QString();
    if (TargetDataSet && TargetDataSet->state() == ado::DataSetState::Browse)
        TargetDataSet->edit();
    SetControlText(TargetControl, name);
    SetControlText(TargetControl2, name);
    if (TargetField)
        TargetField->setValue(name);
    // the targets of a caller that opened the window by its class name
    TReferenceListWindow::WriteChoice();
}

void Tfrm_ShowSpr::ChooseClick()
{
    // an empty list chooses too: the targets get an empty text
    if (TryWriteChoice())
        close();
}

void Tfrm_ShowSpr::ToolButton1Click()
{
    if (ChoiceEnabled())
        ChooseClick();
}

namespace admin {

void InstallAdminServices()
{
    // the region picker of the counterparty list and card
    InstallWindowHook<Tfrm_ShowSpr>(QStringLiteral("Tfrm_ShowSpr"), &frm_ShowSpr);
    NeighbourServices().ShowReferenceListWindow = [](const QString& SqlText, bool Selectable,
                                                     ado::DataSet* TargetDataSet, QWidget* TargetControl,
                                                     std::optional<ado::Field> TargetField,
                                                     QWidget* TargetControl2) {
        frm_ShowSpr = new Tfrm_ShowSpr(nullptr);
        std::unique_ptr<Tfrm_ShowSpr> window(frm_ShowSpr);
        window->ChoiceButton->setEnabled(Selectable);
        window->SqlText = SqlText;
        window->TargetControl = TargetControl;
        window->TargetControl2 = TargetControl2;
        window->TargetField = TargetField;
        window->TargetDataSet = TargetDataSet;
        window->exec();
    };
}

} // namespace admin
