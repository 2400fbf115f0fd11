// Strict reading: whether a record that its item accepts is read as it is
// written, or only leniently: with fields that blanks or several tabs
// separate, fields beyond the record's, a number with bytes after it, a
// keyword the item takes for its default. The writer asks this only in a
// strict write, after the item has read the record; a write that is not
// strict never comes here.
#ifndef VELLPDF_RENDER_STRICTREADING_H
#define VELLPDF_RENDER_STRICTREADING_H

#include <string_view>

#include "render/RecordFault.h"
#include "render/RecordSchema.h"

// RecordFault::None when record is written as its schema row says: each
// field followed by one tab, the last by none (or by white space that is no
// tab), then the text when the row has one; else the first fault found:
// FieldLayout, ExtraFields, then the fault of the first field that does not
// hold what its FieldValue says.
RecordFault StrictRecordFault(std::string_view record, const RecordSchema& schema);

#endif
