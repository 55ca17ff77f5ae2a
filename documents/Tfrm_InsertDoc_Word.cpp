// The document card's Word templates: the value of every tag the fill knows, worked out
// once per fill, and the fill itself: a copy of the .docx template with its tags
// replaced and its goods tables grown and filled, written as a new document.
#include "Tfrm_InsertDoc.h"
#include "CardDialogSupport.h"
#include "ErrorText.h"
#include "TDataModule1.h"
#include "Tfrm_ConectWindow.h"
#include "ado/Query.h"
#include "grid/Editors.h"
#include "office/DocumentOutput.h"
#include "office/DocxDocument.h"
#include "office/DocxError.h"
#include "ui_Tfrm_InsertDoc.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

namespace {

// It serves twice: as a tag in the value map and as the text that marks a goods table in the
// template. The fill compares a table cell with it after trimming, so spaces around it in the cell
// do no harm.
const QString GoodsMarker = QStringLiteral("<LIST_TOVAR>");

// tag -> column of a data set's first row
struct ColumnTag {
    // The tag is stored with its angle brackets, exactly as it is searched for. Both strings go
    // through QLatin1String, so they must stay plain ASCII.
    const char* tag;
    const char* column;
};

// These columns are read from one of two data sets, the basis or the requisites, depending on a
// check box. A column renamed in only one of them would leave its tag empty for that choice,
// because a missing column gives empty text and no error.
const ColumnTag OwnSignatoryTags[] = {
    {"<DIR_DOLG>", "DIR_STATUS"},      {"<DIR_DOLG2>", "DIR_STATUS_1"},   {"<DIR_DOLG3>", "DIR_STATUS_2"},
    {"<DIR_FULL_NAME1>", "DIR_NAME"},  {"<DIR_FULL_NAME2>", "DIR_NAME_1"}, {"<DIR_FULL_NAME3>", "DIR_NAME_2"},
    {"<DIR_KR_NAME>", "DIR_NAME_3"},   {"<DEYSTV>", "DEYSTV"},             {"<DEYSTV1>", "DEYSTV1"}};
const ColumnTag OwnBasisTags[] = {
    {"<ATTORNEY_PASP_SERIAL>", "PASS_SERIAL"}, {"<ATTORNEY_PASP_NUMBER>", "PASS_NUMBER"},
    {"<ATTORNEY_PASP_ISSUED_BY>", "PASS_ISSUED_BY"}, {"<ATTORNEY_PASP_DATE_OF_ISSUE>", "PASS_DATE_OF_ISSUE"}};
const ColumnTag OwnRequisitesTags[] = {
    {"<FULL_NAME_COMPANY>", "FULL_NAME"},   {"<KR_NAME_COMPANY>", "KR_NAME"},     {"<FULL_ADRESS_COMPANY>", "ADRES_YUR"},
    {"<FAKT_ADRESS_COMPANY>", "ADRES_FACT"}, {"<POCHT_ADRESS_COMPANY>", "POCHT_ADR"}, {"<TEL_COMPANY>", "TEL_REQUIS"},
    {"<EMAIL_COMPANY>", "E_MAIL"},          {"<INN_COMPANY>", "INN_KPP"},         {"<RS_COMAPNY>", "RS"},
    {"<KR_NAME_BANK_COMPANY>", "BANK_NAME"}, {"<KOR_SCHET_COMPANY>", "KS"},       {"<BIK_COMPANY>", "BIK"},
    {"<GLAV_BUX_KR_NAME>", "GL_BUH"},       {"<OGRN_COMPANY>", "OGRN"},           {"<OKPO_COMPANY>", "OKPO"},
    {"<OKATO_COMPANY>", "OKATO"},           {"<OKTMO_COMPANY>", "OKTMO"},         {"<OKOGU_COMPANY>", "OKOGU"},
    {"<OKFS_COMPANY>", "OKFS"},             {"<OKPF_COMPANY>", "OKPF"},           {"<OKVED_COMPANY>", "OKVED"}};
const ColumnTag ClientLegalTags[] = {
    {"<FULL_NAME_COMPANY_CLIENT>", "FULL_NAME"}, {"<KR_NAME_COMPANY_CLIENT>", "KR_NAME"},
    {"<YUR_ADRESS_COMPANY_CLIENT>", "ADRES_YUR"}, {"<FAKT_ADRESS_COMPANY_CLIENT>", "ADRES_FACT"},
    {"<POCHT_ADRESS_COMPANY_CLIENT>", "POCHT_ADR"}, {"<KONT_TEL_CLIENT_YUR>", "KONT_TEL"}, {"<FAX_CLIENT>", "FAX"},
    {"<EMAIL_YUR>", "EMAIL"}, {"<INN_YUR>", "INN"}, {"<KPP_YUR>", "KPP"}, {"<RS_COMAPNY_CLIENT>", "RS"},
    {"<KR_NAME_BANK_COMPANY_CLIENT>", "BANK_NAME"}, {"<KOR_SCHET_COMPANY_CLIENT>", "KS"},
    {"<BIK_COMPANY_CLIENT>", "BIK"}, {"<INN_BANKA>", "INN_BANKA"}, {"<ADRES_BANK>", "ADRES_BANK"},
    {"<GOROD_BANKA>", "GOROD_BANKA"}, {"<KONT_LISO_COMPANI>", "KONT_LISO_COMPANI"}, {"<OKONH_CLIENT>", "OKONH"},
    {"<OGRN_CLIENT>", "OGRN_CLIENT"}, {"<OKPO_CLIENT>", "OKPO"}, {"<OKATO_CLIENT>", "OKATO"},
    {"<OKTMO_CLIENT>", "OKTMO"}, {"<OKOGU_CLIENT>", "OKOGU"}, {"<OKFS_CLIENT>", "OKFS"}, {"<OKPF_CLIENT>", "OKPF"},
    {"<OKVED_CLIENT>", "OKVED"}, {"<DIR_DOLG_CLIENT>", "DIR_STATUS"}, {"<DIR_DOLG_CLIENT2>", "DIR_STATUS_1"},
    {"<DIR_DOLG_CLIENT3>", "DIR_STATUS_2"}, {"<DIR_FULL_NAME1_CLIENT>", "DIR_NAME"},
    {"<DIR_FULL_NAME2_CLIENT>", "DIR_NAME_1"}, {"<DIR_FULL_NAME3_CLIENT>", "DIR_NAME_2"},
    {"<DIR_KR_NAME_CLIENT>", "DIR_NAME_3"}, {"<DEYSTV_CLIENT>", "DEYSTV_CLIENT"}, {"<DEYSTV1_CLIENT>", "DEYSTV_CLIENT1"}};
const ColumnTag ClientPrivateTags[] = {
    {"<FIO_FUL_FIZ_L>", "FIO_REQUIS_FIZ"}, {"<FIO_FUL_FIZ_L2>", "FIO_REQUIS_FIZ_1"},
    {"<FIO_FUL_FIZ_L3>", "FIO_REQUIS_FIZ_4"}, {"<FIO_KR_FIZ_L>", "FIO_REQUIS_FIZ_3"}, {"<IMENUEM>", "IMENUEM_FIZ"},
    {"<DEYSTV_FIZ>", "DEYSTV_FIZ"}, {"<DEYSTV1_FIZ>", "DEYSTV_FIZ1"}, {"<ADDRESS_FULL_CLIENT>", "ADDRES_PROPIS"},
    {"<ADDRESS_POCHTA_CLIENT>", "ADDRES_POCHTA"}, {"<ADDRESS_FAKT_FIZ>", "ADDRES_FACT"},
    {"<KONT_TEL_CLIENT>", "KONT_TEL"}, {"<FAX_CLIENT_FIZ>", "FAX_FIZ"}, {"<EMAIL_CLIENT_FIZ>", "EMAIL_FIZ"},
    {"<INN_CLIENT>", "INN_REQUIS_FIZ"}, {"<KPP_FIZ>", "KPP"}, {"<NUMBER_SCHET_CLIENT>", "RS_REQUIS_FIZ"},
    {"<KR_NAME_BANK_CLIENT>", "BANK_NAME_REQUIS_FIZ"}, {"<KOR_SCHET_CLIENT>", "KS_REQUIS_FIZ"},
    {"<BIK_CLIENT>", "BIK_BANK"}, {"<INN_BANKA_FIZ>", "INN_BANKA_FIZ"}, {"<ADRES_BANK_FIZ>", "ADRES_BANK_FIZ"},
    {"<GOROD_BANKA_FIZ>", "GOROD_BANKA_FIZ"}, {"<D_R_CLIENT>", "DATE_HAPY"}, {"<MECTO_ROGDEN>", "MESTO_R_FIZ"},
    {"<GRAJDAN>", "GRAJDAN_FIZ"}, {"<KONTAKT_LISO_FIZ>", "KONTAKT_LISO_FIZ"}, {"<Seria_pasp>", "Seria_pasp_FIZ"},
    {"<N_pasp>", "PASPORT_NUMBER"}, {"<DATE_VIDAN_PASP_CL>", "PASPORT_VIDAN_DATA"},
    {"<KEM_VIDAN>", "PASPORT_VIDAN_KEM"}, {"<KOD_PODRAZDELEN>", "KOD_PODRAZDELEN_FIZ"}, {"<OGRN_FIZ>", "OGRN"},
    {"<OKPO_FIZ>", "OKPO"}, {"<OKATO_FIZ>", "OKATO"}, {"<OKTMO_FIZ>", "OKTMO"}, {"<OKOGU_FIZ>", "OKOGU"},
    {"<OKFS_FIZ>", "OKFS"}, {"<OKPF_FIZ>", "OKPF"}, {"<OKVED_FIZ>", "OKVED"}};
const ColumnTag BaseDocumentTags[] = {
    {"<NUMBER_DOC_NA_OSNOV>", "NUMBER_DOC"}, {"<TIP_DOC_NA_OSNOV>", "TIP_DOCUMENT"}, {"<DATE_DOC_NA_OSNOV>", "DATA_DOC"}};
// These are the tags whose values are worked out in code and not copied from a single column. The
// list only feeds KnownWordTags; a tag added here gets a value only if WordTagValues inserts one
// under the same spelling.
const char* const DocumentTags[] = {
    "<NOM_DOC>", "<DATE_DOC>", "<DATE_DOC_KR_FORM>", "<YEAR>", "<YEAR_DOC>", "<MONTH>", "<SUMA>", "<SUMA_PROPIS>",
    "<SUMA_DOC>", "<NDS>", "<NDS_PROPIS>", "<OSNOVANIE>", "<OSNOVANIE_CLIENT>", "<DOP_PRIM>", "<MANAGER_NAME>",
    "<MANAGER_NAME_DOC>", "<ID_COMPANY>", "<LIST_TOVAR>", "<N_PASP_CL>"};

// a decimal as the workstation writes a general number: no trailing zeros
QString generalNumber(const ado::Decimal& Value)
{
    // The text is cut in steps: 12.50 becomes 12.5, and 100.00 loses its zeros and then the bare
    // point, giving 100.
    QString text = Value.toString();
    // Zeros are cut only behind a decimal point. Without this test a whole 1200 would shrink to
    // 12.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // The locale's separator goes in last, since the steps above look for a plain point.
    return text.replace(u'.', QLocale().decimalPoint());
}

// a cell's text without the blanks and control characters around it
QString trimmedCell(const QString& Text)
{
    // The two ends move towards each other and never cross, so a cell of blanks alone ends with
    // from equal to to and gives an empty string.
    int from = 0;
    int to = int(Text.size());
    while (from < to && (Text.at(from).isSpace() || Text.at(from).unicode() < 0x20))
        ++from;
    while (to > from && (Text.at(to - 1).isSpace() || Text.at(to - 1).unicode() < 0x20))
        --to;
    return Text.mid(from, to - from);
}

// the plain text of a column of the data set's current row: empty for an empty or
// closed data set, a missing column or a null; dates in the workstation's short form
QString columnText(ado::DataSet* Data, const char* Column)
{
    // All the ways of having no value end in empty text, so a tag without data is blanked in the
    // document instead of stopping the fill.
    if (!Data || !Data->active() || Data->isEmpty())
        return {};
    const int index = Data->fieldIndex(QLatin1String(Column));
    if (index < 0)
        return {};
    // A negative record number means no current row; the first row is read then. The data set is
    // known not to be empty here, so row 0 exists.
    const QVariant v = Data->value(Data->recNo() < 0 ? 0 : Data->recNo(), index);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDateTime)
        return QLocale().toString(v.toDateTime().date(), QLocale::ShortFormat);
    if (v.metaType().id() == QMetaType::QDate)
        return QLocale().toString(v.toDate(), QLocale::ShortFormat);
    // Decimals are caught before the general conversion so that amounts lose trailing zeros and
    // get the local separator, as they do in the goods table.
    if (v.metaType() == QMetaType::fromType<ado::Decimal>())
        return generalNumber(v.value<ado::Decimal>());
    return v.toString();
}

// N is deduced from the array itself, so the loop covers the whole table without a separate count.
// An insert under a tag already in the map replaces the earlier value.
template <size_t N>
void putColumns(QMap<QString, QString>& Values, ado::DataSet* Data, const ColumnTag (&Tags)[N])
{
    for (const ColumnTag& t : Tags)
        Values.insert(QLatin1String(t.tag), columnText(Data, t.column));
}

} // namespace

// Takes the month as two digits and returns its name in the genitive, as it stands in a date: "03"
// gives "марта". An unpadded "3" matches nothing and gets the fallback text, which is why callers
// pad the number first.
QString Tfrm_InsertDoc::MonthName(const QString& Month)
{
    static const char* const names[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                        "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    for (int m = 1; m <= 12; ++m)
        if (Month == QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')))
            return QString::fromUtf8(names[m - 1]);
    return QStringLiteral("Месяц не определен ...");
}

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid. It holds names only and needs no open document or data set.
const QStringList& Tfrm_InsertDoc::KnownWordTags()
{
    static const QStringList tags = [] {
        QStringList out;
        for (const char* t : DocumentTags)
            out << QLatin1String(t);
        auto add = [&out](const auto& list) {
            for (const ColumnTag& t : list)
                out << QLatin1String(t.tag);
        };
        add(OwnSignatoryTags);
        add(OwnBasisTags);
        add(OwnRequisitesTags);
        add(ClientLegalTags);
        add(ClientPrivateTags);
        add(BaseDocumentTags);
        return out;
    }();
    return tags;
}

// Reads the card's controls and the data sets as they stand at the moment of the call, without
// opening or refreshing any of them. A closed data set therefore yields empty texts for its tags,
// and the caller must have the right records loaded beforehand.
QMap<QString, QString> Tfrm_InsertDoc::WordTagValues()
{
    QMap<QString, QString> v;
    const QDate date = ui->dxDateEdit_date->date();
    const QString month = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString year = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    const QString sum = ui->Edit_summa->text();
    const QString words = ui->Edit_summa_propis->text();
    v.insert(QStringLiteral("<NOM_DOC>"), ui->Edit_numb->text());
    // The day is padded to two digits and put in quotation marks: 5 March 2024 becomes "05" марта
    // 2024. The month and year go in through one arg call, so neither text is scanned again for
    // place markers.
    v.insert(QStringLiteral("<DATE_DOC>"), QStringLiteral("\"%1\" %2 %3").arg(date.day(), 2, 10, QLatin1Char('0'))
                                               .arg(MonthName(month), year));
    v.insert(QStringLiteral("<DATE_DOC_KR_FORM>"), QLocale().toString(date, QLocale::ShortFormat));
    v.insert(QStringLiteral("<YEAR>"), year);
    v.insert(QStringLiteral("<YEAR_DOC>"), year);
    v.insert(QStringLiteral("<MONTH>"), MonthName(month));
    v.insert(QStringLiteral("<SUMA>"), sum);
    v.insert(QStringLiteral("<SUMA_PROPIS>"), words);
    v.insert(QStringLiteral("<SUMA_DOC>"), sum + QStringLiteral(" (") + words + QStringLiteral(") "));
    // the VAT the lines carry: their sums less their sums without VAT
    ado::Decimal vat;
    // VAT is not read from a field but derived line by line: a line of 1200 with 1000 net adds
    // 200. A line with either amount null adds nothing, and if the data set is closed or lacks one
    // of the columns the total stays at its initial value.
    ado::Query* lines = ADOQuery_select_tovar_temp;
    if (lines->active()) {
        const int summa = lines->fieldIndex(QStringLiteral("SUMMA"));
        const int net = lines->fieldIndex(QStringLiteral("SUMMA_WITHOUT_NDS"));
        if (summa >= 0 && net >= 0)
            lines->forEachRow([&](int row) {
                const QVariant s = lines->value(row, summa);
                const QVariant n = lines->value(row, net);
                if (!s.isNull() && !n.isNull())
                    vat += ado::Decimal::fromVariant(s) - ado::Decimal::fromVariant(n);
            });
    }
    // Rounding comes after the summing, so fractions are not lost line by line: two lines of 0.004
    // make 0.008 and round to 0.01, whereas rounded singly they would give 0.
    vat = vat.rounded(2);
    v.insert(QStringLiteral("<NDS>"), generalNumber(vat));
    // The words are made from the text with two fixed decimals, while the figure above drops
    // trailing zeros: a VAT of 200 is shown as 200 but passed on as 200.00. The currency chosen in
    // the card goes along with it.
    v.insert(QStringLiteral("<NDS_PROPIS>"),
             DataModule1->AmountInWords(vat.toString(2), ui->cxLookupComboBoxCurrency->currentData()));
    v.insert(QStringLiteral("<OSNOVANIE>"), ui->ComboBox_osnovanie->currentText());
    v.insert(QStringLiteral("<OSNOVANIE_CLIENT>"), ui->ComboBox_osnovanie_client->currentText());
    v.insert(QStringLiteral("<DOP_PRIM>"), ui->dxMemo_prim->toPlainText());
    v.insert(QStringLiteral("<MANAGER_NAME>"), frm_ConectWindow ? frm_ConectWindow->CurrentUserName : QString());
    v.insert(QStringLiteral("<MANAGER_NAME_DOC>"), ui->DBEdit_manager_ved_progect->text());
    const int company = ChosenCompanyKey(ADOQuery_SELECT_COMPANY);
    // A key of zero or less counts as no company chosen and gives empty text, so no such number
    // gets into the document.
    v.insert(QStringLiteral("<ID_COMPANY>"), company > 0 ? QString::number(company) : QString());
    // The marker stands for itself, so the map holds it as a known tag without giving it any text;
    // the goods rows take its place later.
    v.insert(GoodsMarker, GoodsMarker);
    // the own signatory: from the basis when "Ф.И.О. из доверенности" is ticked, with no
    // fall-back to the requisites
    putColumns(v, ui->CheckBoxFioDover->isChecked() ? ADOQuery_DIR_DOVER : ADOQuery_requis, OwnSignatoryTags);
    putColumns(v, ADOQuery_DIR_DOVER, OwnBasisTags);
    putColumns(v, ADOQuery_requis, OwnRequisitesTags);
    putColumns(v, ADOQuery_requis_yur, ClientLegalTags);
    putColumns(v, ADOQuery_requis_fiz, ClientPrivateTags);
    // The labels are written even when both columns are empty, since only the parts between them
    // come from the client's record.
    v.insert(QStringLiteral("<N_PASP_CL>"), QStringLiteral("Серия: ") + columnText(ADOQuery_requis_fiz, "Seria_pasp_FIZ")
                                                + QStringLiteral(" №: ") + columnText(ADOQuery_requis_fiz, "PASPORT_NUMBER"));
    putColumns(v, ADOQuery_NA_OASNOV_DOC, BaseDocumentTags);
    return v;
}

// Works in stages on a copy in memory, and a file appears only at the last one. A failure before
// that shows a message and returns, leaving LastWordDocument as it was. Opening the template has
// its own handler so that its message differs from that of a failed fill.
void Tfrm_InsertDoc::FillWordTemplate(const QString& Path)
{
    // 1. the template read into memory: the file itself is never written
    office::DocxDocument doc;
    try {
        doc = office::DocxDocument::open(Path);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Шаблон документа не найден.\n") + ExceptionText(e));
        return;
    }
    QString written;
    try {
        // 2. every value once
        const QMap<QString, QString> values = WordTagValues();
        // 3. the tags of the tag table, in key order; a text the program has no value
        // for stays in the document as typed
        ADOQuery_tegs_to_doc->close();
        // Closing and opening again makes the fill use the tag table as it is now, including tags
        // added since the last fill.
        ADOQuery_tegs_to_doc->open();
        const int name = ADOQuery_tegs_to_doc->fieldIndex(QStringLiteral("NAME_TEG_MSWORD"));
        for (int row = 0; ADOQuery_tegs_to_doc->hasRecord(row); ++row) {
            const QString tag = ADOQuery_tegs_to_doc->value(row, name).toString();
            // The lookup is exact, including letter case and brackets. Rows of the tag table with
            // no match in the map are passed over.
            const auto known = values.constFind(tag);
            // The marker must survive this pass, because the goods tables below are recognised by
            // it.
            if (known != values.constEnd() && tag != GoodsMarker)
                doc.replaceAll(tag, known.value());
        }
        // 4. the goods tables: the marker row is the first line, copies of it right
        // after it take the others, so rows below (totals) stay as they are
        ado::Query* lines = ADOQuery_select_tovar_temp;
        const int n = lines->active() ? lines->recordCount() : 0;
        // The order here is the order of the template's cells from left to right: goods, unit,
        // quantity, price, sum. Changing it moves the values to other columns of the printed
        // table.
        const char* const columns[] = {"TOVAR_DOC", "ED_IZM_TOVAR", "KOL_VO", "PRICE", "SUMMA"};
        for (int t = 0; t < doc.tableCount(); ++t) {
            office::DocxTable table = doc.table(t);
            // A goods table needs a heading row at index 0 and the marker row at index 1. Smaller
            // tables are skipped before their cells are touched.
            if (table.rowCount() < 2 || table.cellCount(1) < 1)
                continue;
            if (trimmedCell(table.cellText(1, 0)) != GoodsMarker)
                continue;
            // The marker row already serves one line, so n lines need n - 1 copies: with 3 lines,
            // two rows are added and rows 1 to 3 are filled. This runs before the filling, while
            // row 1 still has its template content.
            for (int r = 1; r < n; ++r)
                table.insertRowAfter(1);
            for (int r = 0; r < n; ++r) {
                // The limit of five matches the columns array and keeps k inside it. A narrower
                // table gets just its first values, and cells beyond the fifth keep what the
                // template has.
                const int cells = std::min(table.cellCount(r + 1), 5);
                for (int k = 0; k < cells; ++k) {
                    const int field = lines->fieldIndex(QLatin1String(columns[k]));
                    // A missing column ends the whole fill through the handler below. The document
                    // exists only in memory at this point, so no half-filled file is left behind.
                    if (field < 0)
                        throw office::DocxError(QStringLiteral("В строках документа нет поля %1").arg(QLatin1String(columns[k])));
                    const QVariant value = lines->value(r, field);
                    // A null clears the cell, which also removes the marker from the first cell
                    // when the goods name is null.
                    table.setCellText(r + 1, k, value.isNull() ? QString()
                                      : value.metaType() == QMetaType::fromType<ado::Decimal>()
                                          ? generalNumber(value.value<ado::Decimal>())
                                          : value.toString());
                }
            }
        }
        // 5. a new document, never over the template
        written = office::DocumentOutput::write(
            doc, TypeEditor->text().trimmed() + (ui->Edit_numb->text().trimmed().isEmpty()
                                                      ? QString()
                                                      : QStringLiteral(" № ") + ui->Edit_numb->text().trimmed()));
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(QStringLiteral("Ошибка формирования документа MS Word\n") + ExceptionText(e));
        return;
    }
    // The path is kept before the document is opened, so it remains known even if opening fails.
    // That failure has its own message, because the file has been written by then.
    LastWordDocument = written;
    try {
        office::DocumentOutput::open(written);
    } catch (const std::exception& e) {
        DataModule1->ShowPlainMessage(ExceptionText(e));
    }
}
