#pragma once
// Whether the current user may edit one row of a module (TDataModule1::CanEditRecord for
// the row's counterparty and key). A refusal, or a failure of the check, is said in the
// information window and gives false.
bool MayEditRow(int ModuleId, int CompanyId, int RecordId);
