#include "ChannelListSupport.h"
#include "CardDialogSupport.h"
#include "TDataModule1.h"
#include "Tfrm_ContactManDiscript.h"
#include "ado/Query.h"
#include "grid/Column.h"
#include "grid/Editors.h"
#include "grid/TableView.h"

namespace channels {

bool Editing(const ado::DataSet* List)
{
    return List && (List->state() == ado::DataSetState::Edit || List->state() == ado::DataSetState::Insert);
}

grid::Column* AddColumn(grid::TableView* View, const QString& Field, const QString& Caption, grid::EditorKind Kind)
{
    grid::Column* c = View->addColumn(View->objectName() + Field);
    c->setFieldName(Field);
    c->setCaption(Caption);
    if (Kind != grid::EditorKind::Text)
        c->setEditor(grid::EditorProperties::ofKind(Kind));
    return c;
}

grid::Column* AddEmailColumn(grid::TableView* View, const QString& Caption)
{
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    mail.prefix = QStringLiteral("mailto:");
    mail.allowedSchemes = {QStringLiteral("mailto")};
    grid::Column* c = AddColumn(View, QStringLiteral("EMAIL"), Caption);
    c->setEditor(mail);
    return c;
}

void ReloadPhoneTypes(ado::Query* Types, grid::TableView* Phones)
{
    quietly([Types, Phones] {
        Types->close();
        Types->open();
        grid::Column* type = Phones->columnByFieldName(QStringLiteral("FAX"));
        grid::EditorProperties p = type->editor();
        p.lookupItems.clear();
        const int name = Types->fieldIndex(QStringLiteral("TIP_TELEPHONES"));
        Types->forEachRow([&](int row) {
            const QVariant text = Types->value(row, name);
            p.lookupItems.append(views::LookupItem{text, text.toString()});
        });
        type->setEditor(p);
    });
}

void PostPending(grid::TableView* View, ado::DataSet* List)
{
    if (View->activeEditor())
        View->postEditor();
    if (Editing(List))
        List->post();
}

void WriteTo(const QString& Address)
{
    const QString target = Tfrm_ContactManDiscript::MailtoTarget(Address);
    if (target.isEmpty())
        return;
    grid::EditorProperties mail = grid::EditorProperties::ofKind(grid::EditorKind::HyperLink);
    mail.allowedSchemes = {QStringLiteral("mailto")};
    if (!grid::openHyperlink(target, mail))
        DataModule1->ShowInfoMessage(QStringLiteral("Адрес не открыт: ") + Address);
}

} // namespace channels
