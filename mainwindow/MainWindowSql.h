#pragma once
// Base SELECT texts of the main window that list pages, report windows, cards
// and the search window copy and extend with their own conditions, grouping and
// order. Readers copy a text into their query and append to the copy; the stored
// texts stay as they are for the whole run (only MessengerSql and the three
// pivot-report texts are replaced by the windows that own them).
//
// Period parameters: :DAT1 and :DAT2 are always bound as typed date-time values
// (QDateTime), never pasted into the text. The main window passes the start at
// 00:00:00 of the first day and the end at 23:59:59 of the last day; the period
// conditions below count the whole second named by :DAT2 (up to, not including,
// the next second), so a row at 23:59:59.5 of the last day is inside and the next
// day's midnight is not.
#include <QString>
#include <array>

// The server has no session variables for a period: list SQL binds :DAT1 and
// :DAT2 directly where the conditions use them, so the prelude that list builders
// put in front of a period-filtered text is empty. It is kept so that every list
// builder can still start its text with it.
inline const QString PeriodPreludeSql;

// End of a period: the start of the second after :DAT2 (exclusive bound).
inline const QString PeriodEndSql =
    QStringLiteral("(date_trunc('second', CAST(:DAT2 AS timestamp)) + interval '1 second')");

// Tasks whose interval from DATA_CONTACT to DATA_CONTACT_FINAL overlaps the period.
inline const QString TaskPeriodConditionSql = QStringLiteral(
    " AND ( (list_contact_company.data_contact >= CAST(:DAT1 AS timestamp) AND list_contact_company.data_contact < ")
    + PeriodEndSql
    + QStringLiteral(") OR (list_contact_company.DATA_CONTACT_FINAL >= CAST(:DAT1 AS timestamp) AND "
                     "list_contact_company.DATA_CONTACT_FINAL < ")
    + PeriodEndSql
    + QStringLiteral(") OR (CAST(:DAT1 AS timestamp) BETWEEN list_contact_company.data_contact AND "
                     "list_contact_company.DATA_CONTACT_FINAL) OR (CAST(:DAT2 AS timestamp) BETWEEN "
                     "list_contact_company.data_contact AND list_contact_company.DATA_CONTACT_FINAL) ) ");

// Projects whose interval from DATE_START_PROJECT to DATE_FINAL_PROJECT overlaps the period.
inline const QString ProjectPeriodConditionSql = QStringLiteral(
    "AND ( (LIST_PROJECT_COMPANY.DATE_START_PROJECT >= CAST(:DAT1 AS timestamp) AND "
    "LIST_PROJECT_COMPANY.DATE_START_PROJECT < ")
    + PeriodEndSql
    + QStringLiteral(") OR (LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT >= CAST(:DAT1 AS timestamp) AND "
                     "LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT < ")
    + PeriodEndSql
    + QStringLiteral(") OR (CAST(:DAT1 AS timestamp) BETWEEN LIST_PROJECT_COMPANY.DATE_START_PROJECT AND "
                     "LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT) OR (CAST(:DAT2 AS timestamp) BETWEEN "
                     "LIST_PROJECT_COMPANY.DATE_START_PROJECT AND LIST_PROJECT_COMPANY.DATE_FINAL_PROJECT) ) ");

// Deals whose own period from DATE_START to DATE_FINISH overlaps the period; a deal
// with neither date is never listed.
inline const QString DealPeriodConditionSql = QStringLiteral(
    " AND ( (LIST_DEAL.DATE_START >= CAST(:DAT1 AS timestamp) AND LIST_DEAL.DATE_START < ")
    + PeriodEndSql
    + QStringLiteral(") OR (LIST_DEAL.DATE_FINISH >= CAST(:DAT1 AS timestamp) AND LIST_DEAL.DATE_FINISH < ")
    + PeriodEndSql
    + QStringLiteral(") OR (CAST(:DAT1 AS timestamp) BETWEEN LIST_DEAL.DATE_START AND LIST_DEAL.DATE_FINISH) "
                     "OR (CAST(:DAT2 AS timestamp) BETWEEN LIST_DEAL.DATE_START AND LIST_DEAL.DATE_FINISH) ) ");

// The name of the month of a date (%1: a date expression) as the server spells it
// for the firm's language: "январь" .. "декабрь".
inline const QString MonthNameSql = QStringLiteral(
    "(ARRAY['январь','февраль','март','апрель','май','июнь','июль','август','сентябрь','октябрь',"
    "'ноябрь','декабрь'])[extract(month FROM %1)::int]");

// Current-user registry key of the main window's settings and the value that
// tells whether task rows are painted whole by their state.
inline const QString SettingsRegistryKey = QStringLiteral("\\SOFTWARE\\Quillary CRM\\Forms\\SETTINGS");
inline const QString ContactSelectTypeByStateValue = QStringLiteral("CONTACT_SELECT_TYPE_BY_STATE");

struct TMainWindowSqlTexts {
    TMainWindowSqlTexts();

    QString SqlTaskStats;          // task counts per user, kind and result
    QString SqlPayments;           // payments with everything the payments report shows
    QString SqlStockDocs;          // stock documents with sums, type, state and warehouses
    QString SqlStockDocGoods;      // goods lines with their stock document and counterparty
    QString SqlStockGoodsLines;    // goods lines with document number and unit
    QString SqlTasks;              // tasks for the calls-and-meetings report
    QString SqlDepartments;        // departments of the own firm
    QString SqlUsers;              // users
    QString SqlGoodsSold;          // quantity and sum per goods item (caller groups)
    QString SqlDocuments;          // documents with payments, balance and stock sums
    QString SqlContactBirthdays;   // contact persons with their birthday
    QString SqlCompanyBirthdays;   // counterparties with their founding day
    QString SqlMessagesPeriod;     // messages of the user within :DAT1 .. :DAT2
    QString SqlMessagesAll;        // all messages of the user
    QString SqlMessagesUnread;     // unread messages addressed to the user
    QString SqlMailings;           // mailings with their author
    QString SqlProjectSteps;       // project steps with the project's completion
    QString SqlCompaniesFull;      // counterparties for the full counterparty report
    QString SqlCompaniesContacts;  // the same, one row per contact person
    QString SqlCompaniesAddresses; // the same, one row per additional address
    QString SqlAttachedFiles;      // attached files with document, counterparty, author

    // The counterparty pivot report's last texts for the keyword search: index 0
    // counterparties, 1 contact persons, 2 addresses. Empty until the report sets them.
    std::array<QString, 3> PivotReportSqlTexts;

    // The text the messenger list was last built from, and whether that build
    // applied the period; starts as SqlMessagesAll without the period.
    QString MessengerSql;
    bool MessengerUsePeriod = false;
};
