#pragma once
// The fields of a task list that a scheduler's storage maps, as the tasks page maps
// them: for tests and benchmarks that link the view widgets.
#include "views/scheduler/SchedulerStorage.h"
#include <utility>

namespace schedulertest {

inline void mapTaskFields(views::SchedulerStorage& s)
{
    using views::SchedulerRole;
    const std::pair<SchedulerRole, const char*> fields[] = {
        {SchedulerRole::Id, "ID_CONTACT"},
        {SchedulerRole::Start, "DATA_CONTACT"},
        {SchedulerRole::Finish, "DATA_CONTACT_FINAL"},
        {SchedulerRole::ResourceId, "ID_MANAGER"},
        {SchedulerRole::Caption, "DISCRIPTION_VID_CONTCT"},
        {SchedulerRole::Location, "company_name"},
        {SchedulerRole::Message, "PRIMECHANIE"},
        {SchedulerRole::EventType, "TYPE_SCHLURER"},
        {SchedulerRole::Options, "OPTION_SCHLURER"},
        {SchedulerRole::LabelColor, "COLOR_SCHLURER"},
        {SchedulerRole::TaskComplete, "ID_PRIZNAK_CONTACT"},
        {SchedulerRole::ActualStart, "ACTUAL_DATE_START"},
        {SchedulerRole::ActualFinish, "ACTUAL_DATE_FINISH"},
    };
    for (const auto& [role, field] : fields)
        s.setFieldName(role, QLatin1String(field));
    s.setCustomFieldNames({"ID_CONTACT", "ID_COMPANY", "ID_MANAGER", "COMPANY_NAME"});
    s.setResourceFieldNames("ID_MANAGER", "MANAGER_NAME");
}

} // namespace schedulertest
