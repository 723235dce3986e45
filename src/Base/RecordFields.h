#pragma once
// How a stored record lists its fields for the save file and its tools.
//
// Each record class declares a static `VisitOwnFields(self, visit)` that calls
// `visit(FieldAccess, storedName, field)` once per field the class itself declares, in
// declaration order. Base classes are visited by the caller, so a mapping can lay the fields
// out as the save file's format wants (own fields, inherited public ones, then the bases'
// private ones under "<Base>+name").
namespace Base {

enum class FieldAccess { Public, Private };

}  // namespace Base
