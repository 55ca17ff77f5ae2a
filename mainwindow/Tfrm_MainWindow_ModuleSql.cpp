// The base SELECT of a module list, read from SETTING_MODULE_SQL each time a
// list is rebuilt, so that a change of the table reaches the next rebuild. The list
// query that takes it is marked read-only here, in the one place that reads it.
#include "TDataModule1.h"
#include "Tfrm_MainWindow.h"

QString Tfrm_MainWindow::LoadModuleMainSql(int moduleId, ado::Query* target)
{
    if (target)
        target->setReadOnlyText(QStringLiteral("SETTING_MODULE_SQL.MAIN_SQL (модуль %1)").arg(moduleId));
    ado::Query* query = DataModule1->ADOQuery_SETTINGS_MAIN_SQL_MODULE;
    query->close();
    query->paramByName(QStringLiteral("ID_MODULE")).setValue(moduleId);
    // a database error reaches the caller; the query is left closed either way
    QString text;
    try {
        query->open();
        if (!query->isEmpty())
            text = query->fieldByName(QStringLiteral("MAIN_SQL")).asString();
    } catch (...) {
        query->close();
        throw;
    }
    query->close();

    if (text.isEmpty())
        DataModule1->ShowInfoMessage(QStringLiteral("В настройках модуля с кодом № ") + QString::number(moduleId)
                                     + QStringLiteral(" не найден текст запроса SQL, ошибка может повлиять  на "
                                                      "стабильность работы системы. "));
    return text;
}
