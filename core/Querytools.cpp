#include "Querytools.h"
#include "ado/DataSet.h"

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
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}
