// Data type and format queries.
#include <tqfdui/formats/DataTypeQueries.h>

#include <memory>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/manager/FieldManager.h>

namespace {

// The text of a catalog resource string once it is resolved against the host's
// current resource module; the resolution stays in the record.
const CStdStr& resolvedText(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return text.GetText();
}

// Hands a new record to the caller's array; the record is deleted here if the
// array cannot take it, and belongs to the caller once it is in.
template <class Record>
void handOver(std::unique_ptr<Record> record, CTypedPtrArray<Record*>& array) {
  array.Add(record.get());
  static_cast<void>(record.release());  // the array's now
}

}  // namespace

int TqFdUiGetDataTypes(CTypedPtrArray<TQFDUI_DATATYPE_INFO*>& dataTypes) {
  const CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (!catalog) return dataTypes.GetSize();
  try {
    for (int i = 0; i < catalog->GetDataTypeCount(); ++i) {
      CTqFdUiDataType* dataType = catalog->GetDataTypeAt(i);
      if (!dataType) continue;
      auto info = std::make_unique<TQFDUI_DATATYPE_INFO>();
      info->displayName = resolvedText(dataType->displayName);
      info->dataType = dataType->dataType;
      handOver(std::move(info), dataTypes);
    }
  } catch (...) {
    // Out of memory: what was appended stays the caller's, and counts.
  }
  return dataTypes.GetSize();
}

int TqFdUiGetFormats(const TqDataType& dataType, CTypedPtrArray<TQFDUI_FORMAT_INFO*>& formats) {
  const CTqFdUiDataType* record = TqFdUiGetDataType(dataType);
  if (!record || record->formatType.IsEmpty()) return 0;
  return TqFdUiGetFormats(record->formatType, formats);
}

int TqFdUiGetFormats(const CStdStr& formatTypeName, CTypedPtrArray<TQFDUI_FORMAT_INFO*>& formats) {
  const CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  if (!catalog) return 0;
  CTqFdUiFieldFormatType* formatType = catalog->GetFormatType(formatTypeName);
  if (!formatType) return 0;
  try {
    for (const std::unique_ptr<TQFDUI_FORMAT>& entry : formatType->formats) {
      if (!entry) continue;
      auto info = std::make_unique<TQFDUI_FORMAT_INFO>();
      info->displayName = resolvedText(entry->displayName);
      info->formatString = resolvedText(entry->formatString);
      info->version = entry->version;
      handOver(std::move(info), formats);
    }
  } catch (...) {
    // Out of memory: what was appended stays the caller's, and counts.
  }
  return formats.GetSize();
}

CTqFdUiDataType* TqFdUiGetDataType(const TqDataType& dataType) {
  const CTqFdUiFieldCatalog* catalog = TqFdUiGetFieldCatalog();
  return catalog ? catalog->GetDataType(dataType) : nullptr;
}

CStdStr TqFdUiGetFormatType(const TqDataType& dataType) {
  if (dataType.valueType == 0) return CStdStr();
  const CTqFdUiDataType* record = TqFdUiGetDataType(dataType);
  return record ? record->formatType : CStdStr();
}

CStdStr TqFdUiGetDisplayName(const TqDataType& dataType) {
  CTqFdUiDataType* record = TqFdUiGetDataType(dataType);
  return record ? resolvedText(record->displayName) : CStdStr();
}
