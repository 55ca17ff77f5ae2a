#pragma once
// The configurable cards and dialogs, by card form id (1 to 16): their classes,
// layout controls, the registry keys of their built-in layouts, the custom fields
// they get in design mode, and the id each asks for its default layout. One table,
// read by the data module's layout services and by the form configurator.
//
// The cards' subsystems install a factory per id (a form created with no owner, into
// its global pointer, which its destructor clears); tests install fixture cards. An
// id without a factory opens nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QWidget;

struct TCardForm {
    int Id = 0;
    QString ClassName;
    QString Description;              // DESCRIPTION_FORM of LIST_FORMS_EDITABLE
    // the form's layout controls; the first is the one configurations store, the
    // others only keep a built-in layout in the registry
    QStringList LayoutControls;
    // the key of each control's built-in layout, below FormsKey (value "Layout")
    QStringList RegistryKeys;
    // the custom fields added in design mode: module (-1 none), group caption, and the
    // data source and dataset they bind to, the main window's or the form's own
    int DesignModule = -1;
    QString DesignCaption;
    bool DesignFromMainWindow = false;
    QString DesignDataSource;
    QString DesignDataSet;
    // the id the form passes when it loads its default layout
    int AskedId = 0;
};

// "\SOFTWARE\Quillary CRM\Forms", the parent key of the built-in layouts
extern const QString FormsKey;

const QList<TCardForm>& CardForms();
const TCardForm* CardFormById(int id);
// the first row of the form's class (the class name without namespaces)
const TCardForm* CardFormByClass(const QString& className);
QString CardFormClassName(const QObject* form);
// the id under which configurations store the layout a form asks for by askedId:
// the new-deal dialog asks for 20 and is stored (and opened by the master) as 15
int CardFormStoredId(int askedId);

using TCardFormFactory = std::function<QWidget*()>;
void InstallCardFormFactory(int id, TCardFormFactory factory);
TCardFormFactory CardFormFactory(int id);

// What the configurable forms have in common: the flag of design mode, set by the
// data module before the form shows; its show handler then disables its data
// controls and shows its configurator box with the button ConfigButton.
class TConfigurableForm {
public:
    virtual ~TConfigurableForm() = default;
    bool DesignMode = false;
};
