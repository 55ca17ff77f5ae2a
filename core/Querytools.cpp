/*
 * Small helpers over the ado datasets: a post that runs just when there are unsaved changes, an
 * escaper for LIKE searches and a factory that configures a query without opening it.
 */
#include "Querytools.h"
#include "TDataModule1.h"
#include "ado/DataSet.h"
#include "ado/Query.h"

bool IsDataSetModified(ado::DataSet* DataSet)
{
    if (!DataSet || !DataSet->active())
        return false;
    // typed values live in the edit buffer until posted: a dataset in edit or insert
    // state is the one that has unsaved changes
    const ado::DataSetState state = DataSet->state();
    return state == ado::DataSetState::Edit || state == ado::DataSetState::Insert;
}

void PostIfModified(ado::DataSet* DataSet)
{
    if (IsDataSetModified(DataSet))
        DataSet->post();
}

QString LiteralLikePattern(const QString& Text)
{
    QString escaped = Text;
    // The backslash has to be escaped first; done later, it would double the backslashes put
    // before % and _. The text 5%_a becomes %5\%\_a%.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

ado::Query* NewDataQuery(QObject* Owner, const QString& Name, const QString& Sql, const QString& Table,
                         const QString& KeyField)
{
    // Without the data module the query is still created, but with a null connection.
    auto* q = new ado::Query(DataModule1 ? DataModule1->ADOConnection1 : nullptr, Owner);
    q->setObjectName(Name);
    q->setSql(Sql);
    if (Table.isEmpty()) {
        q->setReadOnly(true);
    } else {
        q->setUpdateTable(Table);
        q->setKeyFields({KeyField});
    }
    return q;
}
