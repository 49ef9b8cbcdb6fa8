// tqfields dump --json FILE: every record of a catalog file as the catalog loads it, as JSON.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqhost/runtime/HostApplication.h>
#include "CatalogInput.h"
#include "CatalogSchema.h"
#include "CatalogTool.h"
#include "Command.h"
#include "Json.h"

namespace {

using namespace TqTool;

using TqCatalogSchema::listKey;
using TqCatalogSchema::MemberRef;
using TqCatalogSchema::Tag;

Json resolved(TqUtResString& text) {
  text.LoadFromResource(nullptr);
  return jsonString(text.GetText().view());
}

// A member's value: numbers as JSON numbers (a factor that is not finite is
// null: JSON has no infinities), texts as strings, resource texts resolved.
Json valueOf(const MemberRef& member) {
  struct Value {
    Json operator()(std::uint32_t* v) const { return *v; }
    Json operator()(std::int32_t* v) const { return *v; }
    Json operator()(double* v) const { return *v; }
    Json operator()(CStdStr* v) const { return jsonString(v->view()); }
    Json operator()(TqUtResString* v) const { return resolved(*v); }
    Json operator()(TqString* v) const { return jsonString(v->str()); }
  };
  return std::visit(Value{}, member);
}

// Every member of a record that the catalog file fills, in the record's order.
template <class Record>
Json recordJson(Record& record) {
  Json out = Json::object();
  TqCatalogSchema::forEachMember(
      record, [&](const TqCatalogSchema::Member& member, const MemberRef& value) { out[member.key] = valueOf(value); });
  return out;
}

// Each list goes out a record at a time: the records of a large catalog are
// never held as JSON all together.
void writeFields(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList(listKey(Tag::Fields));
  for (int i = 0; i < catalog.GetFieldCount(); ++i) out.element(recordJson(*catalog.GetFieldAt(i)));
}

// The index of each member in the list of fields. The fields' places are
// sorted by address, made only when a category has members.
class FieldPlaces {
public:
  explicit FieldPlaces(CTqFdUiFieldCatalog& catalog) : catalog_(catalog) {}
  // The index of the field, or -1 when it is none of the catalog's.
  int indexOf(const CTqFdUiField* field) {
    if (places_.empty() && catalog_.GetFieldCount() > 0) {
      places_.reserve(static_cast<std::size_t>(catalog_.GetFieldCount()));
      for (int i = 0; i < catalog_.GetFieldCount(); ++i) places_.emplace_back(catalog_.GetFieldAt(i), i);
      std::sort(places_.begin(), places_.end());
    }
    auto it = std::lower_bound(places_.begin(), places_.end(), std::make_pair(field, 0));
    return it != places_.end() && it->first == field ? it->second : -1;
  }

private:
  CTqFdUiFieldCatalog& catalog_;
  std::vector<std::pair<const CTqFdUiField*, int>> places_;
};

void writeCategories(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  FieldPlaces places(catalog);
  out.beginList(listKey(Tag::Categories));
  for (int i = 0; i < catalog.GetCategoryCount(); ++i) {
    CTqFdUiFieldCategory* c = catalog.GetCategoryAt(i);
    Json members = Json::array();
    for (CTqFdUiField* member : c->fields) {
      const int index = places.indexOf(member);
      if (index >= 0) members.push_back(index);
    }
    Json category = recordJson(*c);
    category["members"] = std::move(members);
    out.element(category);
  }
}

void writeDataTypes(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList(listKey(Tag::DataTypes));
  for (int i = 0; i < catalog.GetDataTypeCount(); ++i) out.element(recordJson(*catalog.GetDataTypeAt(i)));
}

void writeUnits(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList(listKey(Tag::Units));
  for (int i = 0; i < catalog.GetUnitCount(); ++i) out.element(recordJson(*catalog.GetUnitAt(i)));
}

void writeFormatTypes(JsonObjectWriter& out, CTqFdUiFieldCatalog& catalog) {
  out.beginList(listKey(Tag::FormatTypes));
  for (int i = 0; i < catalog.GetFormatTypeCount(); ++i) {
    CTqFdUiFieldFormatType* t = catalog.GetFormatTypeAt(i);
    Json formats = Json::array();
    for (const auto& format : t->formats) formats.push_back(recordJson(*format));
    Json formatType = recordJson(*t);
    formatType[listKey(Tag::Formats)] = std::move(formats);
    out.element(formatType);
  }
}

// The shape of the output, from the members the schema gives each record:
// {"path": FILE, "fields": [{"fieldId", ...}...], ...}.
template <class Record>
std::string membersShape(const std::string& more = "") {
  std::string out;
  for (const TqCatalogSchema::Member& member : TqCatalogSchema::kMembers)
    if (member.record == TqCatalogSchema::kRecordTag<Record>)
      out += std::string(out.empty() ? "" : ", ") + "\"" + member.key + "\"";
  return "[{" + out + more + "}...]";
}

std::string jsonShape() {
  auto list = [](Tag tag) { return std::string(", \"") + listKey(tag) + "\": "; };
  return "{\"path\": FILE" + list(Tag::Fields) + membersShape<CTqFdUiField>() + list(Tag::Categories) +
         membersShape<CTqFdUiFieldCategory>(", \"members\": [index into fields...]") + list(Tag::DataTypes) +
         membersShape<CTqFdUiDataType>() + list(Tag::Units) + membersShape<CTqFdUiUnit>() + list(Tag::FormatTypes) +
         membersShape<CTqFdUiFieldFormatType>(list(Tag::Formats) + membersShape<TQFDUI_FORMAT>()) + "}";
}

class DumpCommand final : public Command {
public:
  DumpCommand()
      : Command({
            .name = "dump",
            .synopsis = "--json FILE",
            .summary = "print every record of a catalog file as JSON",
            .description = "Loads a catalog file into a catalog of its own, as the library loads one, and prints "
                           "every record with every member, texts resolved, as one JSON document. JSON is the only "
                           "format; --json says so, so that another format can come later. A file that does not "
                           "load is explained on standard error, with the library's own message. '-' reads the "
                           "catalog from standard input (a pipe too), named <stdin> in the document.",
            .examples = {"tqfields dump --json Support/TqFields.fdc", "generate-catalog | tqfields dump --json -"},
            .exitStatuses = {{kExitOk, "the file loaded and was printed"},
                             {kExitFailure, "the file did not load"},
                             {kExitUsage, kUsageOrFileTrouble}},
            .json = jsonShape() +
                    "\n\nNumbers are JSON numbers (a conversion factor that is not finite is null), texts are "
                    "strings.",
            .rank = 30,
        }) {}

  void declare(CLI::App& app) override {
    app.add_flag("--json", json_, "print the records as JSON (the only format, required)");
    app.add_option("FILE", file_, "the catalog file; - reads standard input")->required()->type_name("FILE");
  }

  int run(const GlobalOptions&) override {
    if (!json_) {
      std::fprintf(stderr, "tqfields dump: the output format is JSON, and --json says so: tqfields dump --json %s\n",
                   file_.c_str());
      return kExitUsage;
    }
    HeldMessages messages;  // the library's, on standard error after the cause of a failure
    TqHostApplication app(messages.presenter());
    CTqFdUiFieldCatalog catalog;
    std::string shownName;
    if (int status = loadCatalogArgument(file_, catalog, shownName)) return status;
    messages.release();
    JsonObjectWriter out(stdout);
    out.member("path", catalog.GetPath().IsEmpty() ? Json(shownName) : jsonString(catalog.GetPath().view()));
    writeFields(out, catalog);
    writeCategories(out, catalog);
    writeDataTypes(out, catalog);
    writeUnits(out, catalog);
    writeFormatTypes(out, catalog);
    return kExitOk;
  }

private:
  bool json_ = false;
  std::string file_;
};

const Registration<DumpCommand> registration;

}  // namespace
