// The benchmarks' generated catalogs hold records that all differ and load as
// generated, the same seed always giving the same file; the processors a
// benchmark names and pins itself to are the ones its mask allows; medians.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <tqfdui/catalog/FieldCatalog.h>
#include <tqfdui/catalog/FieldCategory.h>
#include <tqhost/base/CTypedPtrArray.h>
#include <tqhost/base/StringUtil.h>
#include "CatalogGenerator.h"
#include "Median.h"
#include "Processors.h"

namespace {

std::string catalogText(int fields, std::uint64_t seed) {
  std::string text;
  TqBench::writeCatalog(fields, seed, [&](const std::string& piece) { text += piece; });
  return text;
}

// How many names a FieldCategories text lists.
int listed(const std::string& categories) {
  int names = 1;
  for (char c : categories) names += c == ',' || c == ';';
  return names;
}

TEST(GeneratedCatalog, EveryFieldDiffersFromTheOthers) {
  for (int fields : {1, 300, 20000}) {
    SCOPED_TRACE(fields);
    std::set<unsigned> ids;
    std::set<std::string> names, codes, displayNames, formatsAndCategories;
    for (int i = 0; i < fields; ++i) {
      const TqBench::GeneratedField field = TqBench::generatedField(i, fields, TqBench::kCatalogSeed);
      ids.insert(field.fieldId);
      names.insert(field.name);
      codes.insert(field.code);
      displayNames.insert(field.displayName);
      formatsAndCategories.insert(field.formatType + "|" + field.format + "|" + field.categories);
      EXPECT_GE(listed(field.categories), 1);
      EXPECT_LE(listed(field.categories), 4);
    }
    const std::size_t n = static_cast<std::size_t>(fields);
    EXPECT_EQ(ids.size(), n);
    EXPECT_EQ(names.size(), n);
    EXPECT_EQ(codes.size(), n);
    EXPECT_EQ(displayNames.size(), n);
    // Formats and category lists are drawn from smaller sets, yet hardly two fields share both.
    EXPECT_GE(formatsAndCategories.size(), n * 9 / 10);
  }
}

TEST(GeneratedCatalog, TheSeedAloneDecidesTheFile) {
  const std::string first = catalogText(500, 7);
  EXPECT_EQ(first, catalogText(500, 7));
  EXPECT_NE(first, catalogText(500, 8));
  // Neighbouring fields share nothing but their frame: their seeds follow each other.
  const TqBench::GeneratedField a = TqBench::generatedField(10, 500, 7);
  const TqBench::GeneratedField b = TqBench::generatedField(11, 500, 7);
  EXPECT_NE(a.categories, b.categories);
  EXPECT_NE(a.displayName.substr(0, a.displayName.rfind(' ')), b.displayName.substr(0, b.displayName.rfind(' ')));
}

// The catalog loads with every record, and each field is found again by its
// id, name and code, in the categories its list names: what the lookup and
// load benchmarks ask.
TEST(GeneratedCatalog, LoadsAsGenerated) {
  char pattern[] = "/tmp/tq_test_bench_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string path = std::string(pattern) + "/catalog.fdc";
  struct Case {
    int fields;
    int categories;
    int types;
  };
  for (const Case& c : {Case{150, 1, 1}, Case{2500, 25, 2}, Case{12000, 120, 12}}) {
    SCOPED_TRACE(c.fields);
    ASSERT_TRUE(TqBench::writeCatalogFile(path, c.fields, TqBench::kCatalogSeed));
    CTqFdUiFieldCatalog catalog;
    ASSERT_TRUE(catalog.Load(TqUt::fromUtf8(path).c_str()));
    EXPECT_EQ(catalog.GetFieldCount(), c.fields);
    EXPECT_EQ(catalog.GetCategoryCount(), c.categories);
    EXPECT_EQ(catalog.GetFormatTypeCount(), c.types);
    EXPECT_EQ(catalog.GetDataTypeCount(), c.types);
    EXPECT_EQ(catalog.GetUnitCount(), c.types);
    for (int i : {0, c.fields / 3, c.fields - 1}) {
      const TqBench::GeneratedField field = TqBench::generatedField(i, c.fields, TqBench::kCatalogSeed);
      CTqFdUiField* byId = catalog.GetField(field.fieldId);
      ASSERT_NE(byId, nullptr);
      EXPECT_EQ(byId, catalog.GetFieldAt(i));
      CTqFdUiField* found = nullptr;
      EXPECT_TRUE(catalog.GetField(TqUt::fromUtf8(field.name).c_str(), &found, nullptr, 1));
      EXPECT_EQ(found, byId);
      EXPECT_TRUE(catalog.GetField(TqUt::fromUtf8(field.code).c_str(), &found, nullptr, 0));
      EXPECT_EQ(found, byId);
      CTypedPtrArray<CTqFdUiFieldCategory*> categories;
      EXPECT_EQ(catalog.GetCategory(byId, categories), listed(field.categories));
      EXPECT_NE(catalog.GetFormatType(TqUt::fromUtf8(field.formatType).c_str()), nullptr);
    }
  }
  std::remove(path.c_str());
  rmdir(pattern);
}

TEST(GeneratedCatalog, DataTypesAndUnitsOfTheBenchmarkTakeTheGeneratedOnesPlace) {
  TqBench::CatalogOptions options;
  options.generatedDataTypesAndUnits = false;
  options.moreLists = "<Units><Unit name=\"only\"/></Units>\n";
  std::string text;
  TqBench::writeCatalog(
      3000, 1, [&](const std::string& piece) { text += piece; }, options);
  EXPECT_EQ(text.find("<DataTypes>"), std::string::npos);
  EXPECT_NE(text.find(options.moreLists), std::string::npos);
  EXPECT_NE(text.find("<FormatTypes>"), std::string::npos);
}

TEST(Processors, ListsWriteRunsAsRanges) {
  struct Case {
    std::vector<int> cpus;
    std::string list;
  };
  const Case cases[] = {{{}, ""},
                        {{0}, "0"},
                        {{0, 1, 2, 3}, "0-3"},
                        {{0, 1, 2, 3, 8}, "0-3,8"},
                        {{1, 3, 5}, "1,3,5"},
                        {{2, 3, 7, 8, 9, 14}, "2-3,7-9,14"}};
  for (const Case& c : cases) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int cpu : c.cpus) CPU_SET(cpu, &mask);
    EXPECT_EQ(TqBench::processorList(mask), c.list);
  }
}

// Pins a child process as a benchmark does, with TQ_BENCH_CPU set to `wanted`
// (or unset for null), and tells which processor the child then ran on alone:
// -1 when it did not pin, -2 when its mask was not that one processor or not
// one the parent may use.
int pinnedInChild(const char* wanted) {
  cpu_set_t parent;
  CPU_ZERO(&parent);
  if (sched_getaffinity(0, sizeof(parent), &parent) != 0) return -3;
  pid_t child = fork();
  if (child == 0) {
    if (wanted)
      setenv("TQ_BENCH_CPU", wanted, 1);
    else
      unsetenv("TQ_BENCH_CPU");
    const TqBench::Processors processors = TqBench::pinToOneProcessor();
    if (processors.pinned < 0) _exit(255);
    cpu_set_t now;
    CPU_ZERO(&now);
    const bool alone = sched_getaffinity(0, sizeof(now), &now) == 0 && CPU_COUNT(&now) == 1 &&
                       CPU_ISSET(processors.pinned, &now) && CPU_ISSET(processors.pinned, &parent) &&
                       processors.allowed == TqBench::processorList(parent) && processors.count == CPU_COUNT(&parent);
    _exit(alone ? processors.pinned : 254);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
  const int code = WEXITSTATUS(status);
  return code == 255 ? -1 : code == 254 ? -2 : code;
}

TEST(Processors, PinsToOneProcessorTheMaskAllows) {
  cpu_set_t mask;
  CPU_ZERO(&mask);
  ASSERT_EQ(sched_getaffinity(0, sizeof(mask), &mask), 0);
  int first = -1, last = -1;
  for (int cpu = 0; cpu < 254; ++cpu)
    if (CPU_ISSET(cpu, &mask)) {
      if (first < 0) first = cpu;
      last = cpu;
    }
  ASSERT_GE(first, 0);
  // Exit statuses carry the processor: the test covers processors up to 253.
  EXPECT_EQ(pinnedInChild(nullptr), last);
  EXPECT_EQ(pinnedInChild(std::to_string(first).c_str()), first);
  // A processor outside the mask, or no number at all, leaves the usual choice.
  for (const char* wrong : {"100000", "-1", "two", ""}) EXPECT_EQ(pinnedInChild(wrong), last) << wrong;
}

TEST(Median, OfOddEvenAndNoValues) {
  struct Case {
    std::vector<double> values;
    double median;
  };
  const Case cases[] = {{{}, 0.0}, {{3}, 3.0}, {{5, 1, 2}, 2.0}, {{4, 1, 3, 2}, 2.5}, {{9, 1, 1, 1, 100}, 1.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(TqBench::median(c.values), c.median);
}

}  // namespace
