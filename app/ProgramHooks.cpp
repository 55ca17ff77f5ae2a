/*
 * Runs the install functions of the subsystems one after another at program start. main calls it
 * once the data module, the main window and the login window exist, and before it creates the
 * reminder and the remaining long-lived windows. No result is returned and no state is kept here.
 */
#include "ProgramHooks.h"
#include "ChannelPickerHooks.h"
#include "ContactCardHooks.h"
#include "ContactPersonDialogHooks.h"
#include "CustomFieldsAdministration.h"
#include "DealCardHooks.h"
#include "DocumentHooks.h"
#include "FinanceHooks.h"
#include "FormConfigAdministration.h"
#include "ImportHooks.h"
#include "MaintenanceWindows.h"
#include "NewDealHooks.h"
#include "NewProjectHooks.h"
#include "NewTaskHooks.h"
#include "PickerHooks.h"
#include "ProjectCardHooks.h"
#include "ProjectTemplateHistoryHooks.h"
#include "RightsAdministration.h"
#include "ReportHooks.h"
#include "RequisitesWindowHooks.h"
#include "StatusListHooks.h"
#include "StockWindowHooks.h"
#include "TaskCardHooks.h"
#include "TaskHistoryHooks.h"
#include "TaskListHooks.h"
#include "Tfrm_Filter2.h"
#include "Tfrm_NewTxtNotePad.h"
#include "Tfrm_SearchCompanyAccessLimited.h"
#include "Tfrm_SelectVisibleFieldGrid.h"
#include "Tfrm_SerchCompanyInDoc.h"
#include "Tfrm_ShowSpr.h"
#include "Tfrm_SoftPhone.h"

// Nothing is caught here: an exception in one installer skips those after it and ends in the catch
// blocks of main, which show the error; the message loop is then never started. A new subsystem
// needs its include above and its own call in this list.
void InstallProgramHooks()
{
    admin::InstallAdminServices();
    counterparties::InstallCounterpartyWindows();
    counterparties::InstallCompanyPicker();
    tasks::InstallMessageWindows();
    tasks::InstallReferenceListWindows();
    tasks::InstallNewTaskWindows();
    deals_projects::InstallNewDealWindows();
    deals_projects::InstallNewProjectWindows();
    tasks::InstallContactCardWindows();
    tasks::InstallTaskCardWindows();
    tasks::InstallContactPersonDialogs();
    counterparties::InstallChannelPickers();
    counterparties::InstallRequisitesWindows();
    counterparties::InstallTaskHistoryWindow();
    communications::InstallCommunicationWindows();
    mainwindow::InstallSearchWindows();
    deals_projects::InstallProjectTemplateHistoryWindows();
    deals_projects::InstallProjectCardWindows();
    deals_projects::InstallDealCardWindows();
    deals_projects::InstallStatusListWindows();
    stock::InstallStockWindows();
    finance::InstallFinanceWindows();
    admin::InstallRightsAdministration();
    documents::InstallDocumentWindows();
    reports::InstallReportWindows();
    admin::InstallColumnChooser();
    deals_projects::InstallPickerWindows();
    imports::InstallImportWindows();
    admin::InstallCustomFieldsAdministration();
    admin::InstallMaintenanceWindows();
    admin::InstallFormConfigAdministration();
}
